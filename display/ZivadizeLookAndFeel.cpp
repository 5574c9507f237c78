#include "ZivadizeLookAndFeel.h"

namespace ui
{
juce::Font boldFont (float height) { return juce::Font (juce::FontOptions (height)); }
ZivadizeLookAndFeel::ZivadizeLookAndFeel() {}
void ZivadizeLookAndFeel::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) {}
juce::Font ZivadizeLookAndFeel::getTextButtonFont (juce::TextButton&, int) { return boldFont (13.0f); }
void ZivadizeLookAndFeel::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) {}
juce::Font ZivadizeLookAndFeel::getPopupMenuFont() { return boldFont (13.0f); }
void ZivadizeLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}
juce::Font ZivadizeLookAndFeel::getComboBoxFont (juce::ComboBox&) { return boldFont (13.0f); }
void ZivadizeLookAndFeel::positionComboBoxText (juce::ComboBox&, juce::Label&) {}
void ZivadizeLookAndFeel::drawTooltip (juce::Graphics&, const juce::String&, int, int) {}
} // namespace ui
