/*
 * Provides the window's font helpers and a LookAndFeel_V4 subclass that draws controls from the
 * Palette. The constructor maps framework colour IDs onto palette colours for components that look
 * colours up. The overrides paint buttons, combo boxes and tooltips as flat rounded shapes, using
 * the palette and the bold or plain fonts defined here. Text buttons come in two styles. Buttons
 * that toggle on click, or that carry a true "dot" property, get an indicator dot beside their
 * label. All others get centred text, tinted by an optional "colour" property.
 */
#include "ZivadizeLookAndFeel.h"

#include <cwctype>

namespace ui
{

juce::Font boldFont (float height)
{
    // An empty family name with the style "Bold" keeps the framework's default face and asks only
    // for its bold style.
    return juce::Font (juce::FontOptions (juce::String(), "Bold", height));
}

juce::Font plainFont (float height)
{
    // The default face in its plain style, at the given height.
    return juce::Font (juce::FontOptions (juce::String(), height, juce::Font::plain));
}

juce::Font monoFont (float height)
{
    // The framework's default monospaced face, so figures keep a fixed advance per digit.
    return juce::Font (juce::FontOptions (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain));
}

ZivadizeLookAndFeel::ZivadizeLookAndFeel()
{
    // Each ID is set once, so any component drawn with this look-and-feel that asks for one of
    // these colours gets the palette value instead of the V4 scheme.
    setColour (juce::ResizableWindow::backgroundColourId,            Palette::background);
    setColour (juce::TextButton::buttonColourId,                     Palette::line);
    setColour (juce::TextButton::textColourOffId,                    Palette::text);
    setColour (juce::TextButton::textColourOnId,                     Palette::text);
    setColour (juce::ComboBox::backgroundColourId,                   Palette::line);
    setColour (juce::ComboBox::textColourId,                         Palette::text);
    setColour (juce::ComboBox::outlineColourId,                      Palette::transparent);
    setColour (juce::ComboBox::arrowColourId,                        Palette::textDim);
    setColour (juce::PopupMenu::backgroundColourId,                  Palette::panel);
    setColour (juce::PopupMenu::textColourId,                        Palette::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId,       Palette::line);
    setColour (juce::PopupMenu::highlightedTextColourId,             Palette::accent);
    setColour (juce::TextEditor::backgroundColourId,                 Palette::line);
    setColour (juce::TextEditor::textColourId,                       Palette::text);
    setColour (juce::TextEditor::outlineColourId,                    Palette::transparent);
    setColour (juce::TextEditor::focusedOutlineColourId,             Palette::accent);
    setColour (juce::CaretComponent::caretColourId,                  Palette::accent);
    setColour (juce::ScrollBar::thumbColourId,                       Palette::line.brighter (0.2f));
    setColour (juce::TooltipWindow::backgroundColourId,              Palette::line);
    setColour (juce::TooltipWindow::textColourId,                    Palette::text);
    setColour (juce::AlertWindow::backgroundColourId,                Palette::panel);
    setColour (juce::AlertWindow::textColourId,                      Palette::text);
    setColour (juce::AlertWindow::outlineColourId,                   Palette::line);
    setColour (juce::Label::textColourId,                            Palette::text);
}

//==============================================================================
void ZivadizeLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Hover and press share one shade, 12% brighter than the resting line colour.
    const auto lit = shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown;
    g.setColour (lit ? Palette::line.brighter (0.12f) : Palette::line);
    // The rectangle is inset 1 px on each side with 4 px corners; jmax keeps its size at zero for
    // buttons under 2 px wide or tall.
    g.fillRoundedRectangle (1.0f, 1.0f,
                            (float) juce::jmax (0, button.getWidth() - 2),
                            (float) juce::jmax (0, button.getHeight() - 2),
                            4.0f);
}

juce::Font ZivadizeLookAndFeel::getTextButtonFont (juce::TextButton& button, int)
{
    // A lone symbol such as "?" is drawn larger than a word such as "EN".
    const auto text = button.getButtonText();

    // Example: "?" has length 1 and is not a letter, so it gets 15 px; "EN" has length 2 and gets
    // 11 px, as does a lone letter such as "A".
    if (text.length() == 1 && ! std::iswalpha ((wint_t) text[0]))
        return boldFont (15.0f);

    return boldFont (11.0f);
}

void ZivadizeLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                          bool shouldDrawButtonAsHighlighted, bool)
{
    // The button height fills the signature only; the font chosen depends on the text alone.
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);

    const auto text = button.getButtonText();
    const auto w = button.getWidth();
    const auto h = button.getHeight();

    // Either condition picks the dot style; a plain button falls through to the centred-text path
    // below.
    const auto dotStyle = button.getClickingTogglesState()
                          || static_cast<bool> (button.getProperties().getWithDefault ("dot", false));

    if (dotStyle)
    {
        // The dot, a 6 px gap and the text are centred together.
        const auto textWidth = juce::jmin (juce::GlyphArrangement::getStringWidth (font, text),
                                           (float) (w - 6 - 14));
        // The dot, the gap and the capped text width are centred as one group. Example: width 100
        // and text 40 px give dotX = 50 - 52 / 2 = 24, so the text starts at 36. The cap at width
        // less 20 px stops a long label from pushing the dot far off the left edge.
        const auto dotX = (float) (w / 2) - (textWidth + 6.0f + 6.0f) * 0.5f;
        const auto on = button.getToggleState();

        g.setColour (on ? Palette::accent : Palette::line.brighter (0.35f));
        g.fillEllipse (dotX, (float) (h / 2 - 3), 6.0f, 6.0f);

        // jmin keeps the text start inside the button, and the width below keeps a 4 px right
        // margin, floored at zero.
        const auto left = juce::jmin ((int) (dotX + 6.0f + 6.0f), w);

        g.setColour (on || shouldDrawButtonAsHighlighted ? Palette::text : Palette::text.withAlpha (0.8f));
        // One line only, which the framework may squeeze horizontally down to 70% before it
        // truncates.
        g.drawFittedText (text, left, 0, juce::jmax (0, w - left - 4), h,
                          juce::Justification::centredLeft, 1, 0.7f);
        return;
    }

    // The property holds a colour string as written by Colour::toString; without it, the palette
    // text colour is round-tripped through the same parse.
    const auto colourText = button.getProperties().getWithDefault ("colour", Palette::text.toString()).toString();
    auto colour = juce::Colour::fromString (colourText);

    // Unhovered text has its alpha set to 0.85, replacing any alpha stored in the property;
    // hovered text uses the colour as stored.
    if (! shouldDrawButtonAsHighlighted)
        colour = colour.withAlpha (0.85f);

    g.setColour (colour);
    g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h),
                juce::Justification::centred, false);
}

//==============================================================================
juce::Font ZivadizeLookAndFeel::getPopupMenuFont()
{
    return boldFont (13.0f);
}

//==============================================================================
void ZivadizeLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                        int, int, int, int, juce::ComboBox&)
{
    // The box background matches a resting button: the same inset, colour and corner radius.
    g.setColour (Palette::line);
    g.fillRoundedRectangle (1.0f, 1.0f,
                            (float) juce::jmax (0, width - 2),
                            (float) juce::jmax (0, height - 2),
                            4.0f);

    const auto w = (float) width;
    const auto middle = (float) height * 0.5f;

    // A downward triangle 8 px wide and 5 px tall, its tip 12 px from the right edge and just
    // below the vertical middle.
    juce::Path arrow;
    arrow.startNewSubPath (w - 16.0f, middle - 2.0f);
    arrow.lineTo (w - 8.0f, middle - 2.0f);
    arrow.lineTo (w - 12.0f, middle + 3.0f);
    arrow.closeSubPath();

    g.setColour (Palette::textDim);
    g.fillPath (arrow);
}

juce::Font ZivadizeLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return boldFont (12.0f);
}

void ZivadizeLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // A box narrower than the arrow's room leaves the label empty rather than negative.
    label.setBounds (6, 0, juce::jmax (0, box.getWidth() - 24), box.getHeight());
    // Setting the font here keeps the label text in the same font that getComboBoxFont reports.
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
void ZivadizeLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // The whole tooltip is filled first; the text is then inset 8 px at the sides and 4 px at top
    // and bottom.
    g.fillAll (Palette::line);

    g.setColour (Palette::text);
    g.setFont (plainFont (13.0f));
    // Up to four lines are allowed before the framework squeezes or truncates the text.
    g.drawFittedText (text, 8, 4, juce::jmax (0, width - 16), juce::jmax (0, height - 8),
                      juce::Justification::centredLeft, 4);
}

} // namespace ui
