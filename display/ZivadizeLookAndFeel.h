#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{

/** The window's colours. Every painter and the look-and-feel take their colours from here. */
struct Palette
{
    static inline const juce::Colour background  { 0xff0c1112 };
    static inline const juce::Colour accent      { 0xff3cc8b4 };
    static inline const juce::Colour text        { 0xffe9e4d8 };
    static inline const juce::Colour textDim     { 0xff82908f };
    static inline const juce::Colour warning     { 0xffff6a4d };
    static inline const juce::Colour panel       { 0xff131a1b };
    static inline const juce::Colour line        { 0xff1f2a2b };
    static inline const juce::Colour sand        { 0xffd9c9a3 };
    static inline const juce::Colour transparent { 0x00000000 };
};

/** The bold font of titles, labels and button texts, at the given height in pixels. */
juce::Font boldFont (float height);

/** The plain font of small labels, the footer and tooltips. */
juce::Font plainFont (float height);

/** The monospaced font of the figures, so that digits line up as they change. */
juce::Font monoFont (float height);

class ZivadizeLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZivadizeLookAndFeel();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZivadizeLookAndFeel)
};

} // namespace ui
