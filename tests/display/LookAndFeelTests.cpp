/*
 * Checks the editor's look-and-feel by rendering its drawing calls into blank software ARGB images
 * and reading the pixels back: palette constants, colour ids, fonts, text-button backgrounds and
 * text, the dot-style toggle buttons, the combo box and the tooltip. The local helpers create
 * transparent images, find the bounding box of inked pixels under a filter, take the highest
 * alpha, compare two renders' coverage scaled by an alpha, and read the one colour shared by all
 * fully opaque pixels. drawButton renders a button's background and its text into separate images
 * so each can be inspected alone. Tests that need a look-and-feel construct their own.
 */
#include "EditorTestSupport.h"

#include <cmath>
#include <functional>

using ui::Palette;

namespace
{
    juce::Image blankImage (int w, int h)
    {
        // Clearing to ARGB 0 means any pixel with alpha above zero was drawn by the code under
        // test.
        return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    }

    juce::uint32 argbAt (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y).getARGB();
    }

    /** The smallest rectangle holding every pixel with some alpha that the filter accepts. */
    juce::Rectangle<int> inkBounds (const juce::Image& image,
                                    std::function<bool (int, int)> accept = [] (int, int) { return true; })
    {
        // Starting left/top at the far edges and right/bottom at -1 lets the first accepted pixel
        // set all four bounds; right still below zero afterwards means nothing matched.
        int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0 && accept (x, y))
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }

        // Right and bottom are made exclusive, so a single inked pixel at (3, 5) gives the
        // rectangle (3, 5, 1, 1).
        return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
    }

    int maxAlpha (const juce::Image& image)
    {
        int result = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                result = juce::jmax (result, (int) image.getPixelAt (x, y).getAlpha());

        return result;
    }

    /** Every pixel of the dim image has the bright image's coverage scaled by alpha / 255. */
    void expectSameInkAtAlpha (const juce::Image& bright, const juce::Image& dim, int alpha)
    {
        int mismatches = 0;

        for (int y = 0; y < bright.getHeight(); ++y)
            for (int x = 0; x < bright.getWidth(); ++x)
            {
                // For alpha 217, a bright pixel of alpha 255 expects 217 and one of 128 expects
                // lround (108.93) = 109; the tolerance of one absorbs the renderer's own rounding.
                const auto expected = (int) std::lround (bright.getPixelAt (x, y).getAlpha() * alpha / 255.0);
                if (std::abs ((int) dim.getPixelAt (x, y).getAlpha() - expected) > 1)
                    ++mismatches;
            }

        EXPECT_EQ (mismatches, 0);
    }

    /** The colour of the fully opaque pixels (all of them must agree). */
    juce::Colour opaqueInkColour (const juce::Image& image)
    {
        juce::Colour found;
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() == 255)
                {
                    // Only the first opaque pixel is taken without a check; each later one must
                    // equal the one before, so all of them agree when no expectation fails.
                    if (count++ > 0)
                        EXPECT_EQ (c.getARGB(), found.getARGB()) << "at " << x << ", " << y;
                    found = c;
                }

        // With no opaque pixel the returned colour is a default-constructed one, so this check is
        // what makes such a result fail.
        EXPECT_GT (count, 0) << "no fully covered pixel";
        return found;
    }

    struct ButtonPicture
    {
        juce::Image background, text;
    };

    ButtonPicture drawButton (ui::ZivadizeLookAndFeel& lnf, juce::TextButton& button, bool highlighted, bool down,
                              juce::Colour backgroundArgument = juce::Colours::red)
    {
        // Background and text go to separate images so the filled box does not hide the text's
        // coverage in the alpha comparisons.
        ButtonPicture picture { blankImage (button.getWidth(), button.getHeight()),
                                blankImage (button.getWidth(), button.getHeight()) };
        {
            // Each Graphics is destroyed at the end of its block, before the next image is drawn
            // and before the picture is returned.
            juce::Graphics g (picture.background);
            // The red default lets the tests confirm that the background colour does not come from
            // this argument.
            lnf.drawButtonBackground (g, button, backgroundArgument, highlighted, down);
        }
        {
            juce::Graphics g (picture.text);
            lnf.drawButtonText (g, button, highlighted, down);
        }
        return picture;
    }
} // namespace

//==============================================================================
TEST (Palette, HoldsTheNineColoursAndTheDerivedShades)
{
    // Pairs of a colour and its exact ARGB value; on failure the expected value is printed in
    // hexadecimal.
    const std::pair<juce::Colour, juce::uint32> cases[] = {
        { Palette::background,  0xff0c1112 },
        { Palette::accent,      0xff3cc8b4 },
        { Palette::text,        0xffe9e4d8 },
        { Palette::textDim,     0xff82908f },
        { Palette::warning,     0xffff6a4d },
        { Palette::panel,       0xff131a1b },
        { Palette::line,        0xff1f2a2b },
        { Palette::sand,        0xffd9c9a3 },
        { Palette::transparent, 0x00000000 },
        // The shades the display derives; the look-and-feel and the painters rely on these values.
        { Palette::line.brighter (0.12f),  0xff374041 },
        { Palette::line.brighter (0.2f),   0xff444d4e },
        { Palette::line.brighter (0.35f),  0xff596161 },
        { Palette::text.withAlpha (0.8f),  0xcce9e4d8 },
        { Palette::text.withAlpha (0.85f), 0xd9e9e4d8 },
        { Palette::text.withAlpha (0.9f),  0xe6e9e4d8 },
        { Palette::sand.withAlpha (0.35f), 0x59d9c9a3 },
    };

    for (const auto& [colour, expected] : cases)
        EXPECT_EQ (colour.getARGB(), expected) << std::hex << expected;
}

TEST (LookAndFeel, SetsTheTwentyFourColourIdsFromThePalette)
{
    ui::ZivadizeLookAndFeel lnf;

    // Exactly the twenty-four ids the look-and-feel sets; the thumb colour equals line.brighter
    // (0.2f) from the palette test.
    const std::pair<int, juce::Colour> cases[] = {
        { juce::ResizableWindow::backgroundColourId,      Palette::background },
        { juce::TextButton::buttonColourId,               Palette::line },
        { juce::TextButton::textColourOffId,              Palette::text },
        { juce::TextButton::textColourOnId,               Palette::text },
        { juce::ComboBox::backgroundColourId,             Palette::line },
        { juce::ComboBox::textColourId,                   Palette::text },
        { juce::ComboBox::outlineColourId,                Palette::transparent },
        { juce::ComboBox::arrowColourId,                  Palette::textDim },
        { juce::PopupMenu::backgroundColourId,            Palette::panel },
        { juce::PopupMenu::textColourId,                  Palette::text },
        { juce::PopupMenu::highlightedBackgroundColourId, Palette::line },
        { juce::PopupMenu::highlightedTextColourId,       Palette::accent },
        { juce::TextEditor::backgroundColourId,           Palette::line },
        { juce::TextEditor::textColourId,                 Palette::text },
        { juce::TextEditor::outlineColourId,              Palette::transparent },
        { juce::TextEditor::focusedOutlineColourId,       Palette::accent },
        { juce::CaretComponent::caretColourId,            Palette::accent },
        { juce::ScrollBar::thumbColourId,                 juce::Colour (0xff444d4e) },
        { juce::TooltipWindow::backgroundColourId,        Palette::line },
        { juce::TooltipWindow::textColourId,              Palette::text },
        { juce::AlertWindow::backgroundColourId,          Palette::panel },
        { juce::AlertWindow::textColourId,                Palette::text },
        { juce::AlertWindow::outlineColourId,             Palette::line },
        { juce::Label::textColourId,                      Palette::text },
    };

    for (const auto& [id, expected] : cases)
        EXPECT_EQ (lnf.findColour (id).getARGB(), expected.getARGB()) << "colour id 0x" << std::hex << id;

    // Everything else keeps the framework's dark scheme.
    juce::LookAndFeel_V4 dark;
    // A few ids outside the table, compared with a freshly built LookAndFeel_V4 to show they are
    // left alone.
    for (const auto id : { (int) juce::Slider::thumbColourId, (int) juce::ListBox::backgroundColourId,
                           (int) juce::TextButton::buttonOnColourId, (int) juce::Label::backgroundColourId })
        EXPECT_EQ (lnf.findColour (id).getARGB(), dark.findColour (id).getARGB()) << "colour id 0x" << std::hex << id;
}

TEST (LookAndFeel, FontsAreBoldWithTheDefaultTypeface)
{
    ui::ZivadizeLookAndFeel lnf;
    juce::ComboBox box;

    const std::pair<juce::Font, float> cases[] = {
        { ui::boldFont (17.5f),           17.5f },
        { lnf.getPopupMenuFont(),         13.0f },
        { lnf.getComboBoxFont (box),      12.0f },
    };

    for (const auto& [font, height] : cases)
    {
        EXPECT_FLOAT_EQ (font.getHeight(), height);
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());   // made from an empty name
        EXPECT_EQ (font.getTypefaceStyle(), "Bold");
        EXPECT_TRUE (font.isBold());
    }
}

TEST (LookAndFeel, TextButtonFontIsLargerForALoneSymbol)
{
    ui::ZivadizeLookAndFeel lnf;

    // One non-letter character gets 15; a single letter, empty text or two characters get 11.
    const std::pair<const char*, float> cases[] = {
        { "?", 15.0f }, { "+", 15.0f }, { "7", 15.0f },
        { "EN", 11.0f }, { "ES", 11.0f }, { "A", 11.0f }, { "", 11.0f }, { "??", 11.0f },
    };

    for (const auto& [text, height] : cases)
    {
        juce::TextButton button (text);
        const auto font = lnf.getTextButtonFont (button, 999);   // the height argument plays no part
        EXPECT_FLOAT_EQ (font.getHeight(), height) << "\"" << text << "\"";
        EXPECT_EQ (font.getTypefaceStyle(), "Bold");
    }
}

//==============================================================================
TEST (LookAndFeel, IdleAndHighlightedTextButtons)
{
    ui::ZivadizeLookAndFeel lnf;
    juce::TextButton button ("EN");
    // The same 34 x 28 as the language button in the editor layout.
    button.setSize (34, 28);

    const auto idle = drawButton (lnf, button, false, false);
    const auto lit = drawButton (lnf, button, true, false);
    const auto pressed = drawButton (lnf, button, false, true);

    // Background: a rounded box inset by one pixel, whatever colour the framework passes in.
    EXPECT_EQ (argbAt (idle.background, 17, 14), 0xff1f2a2bu);
    // Pixel 2 is inside while 0 and 33 are empty, which is the one-pixel inset on a 34-wide
    // button; rows 0 and 27 show the same vertically.
    EXPECT_EQ (argbAt (idle.background, 2, 14), 0xff1f2a2bu);
    EXPECT_EQ (argbAt (idle.background, 0, 14), 0u);
    EXPECT_EQ (argbAt (idle.background, 33, 14), 0u);
    EXPECT_EQ (argbAt (idle.background, 17, 0), 0u);
    EXPECT_EQ (argbAt (idle.background, 17, 27), 0u);
    EXPECT_LT (idle.background.getPixelAt (1, 1).getAlpha(), 255);   // rounded corner
    // Highlighted and pressed both use line.brighter (0.12f), whose value the palette test fixes
    // at 0xff374041.
    EXPECT_EQ (argbAt (lit.background, 17, 14), 0xff374041u);
    EXPECT_EQ (argbAt (pressed.background, 17, 14), 0xff374041u);

    // Text: opaque `text` while highlighted; the same ink at alpha 217 otherwise, pressed or not.
    EXPECT_EQ (opaqueInkColour (lit.text).getARGB(), 0xffe9e4d8u);
    // 217 is text.withAlpha (0.85f): 0.85 x 255 = 216.75, rounded to 0xd9.
    EXPECT_EQ (maxAlpha (idle.text), 217);
    expectSameInkAtAlpha (lit.text, idle.text, 217);
    expectSameInkAtAlpha (lit.text, pressed.text, 217);

    // Centred in the whole button.
    const auto ink = inkBounds (lit.text);
    // A pixel of tolerance allows for glyph rounding around the centre (17, 14) of the 34 x 28
    // button.
    EXPECT_NEAR (ink.getCentreX(), 17, 1);
    EXPECT_NEAR (ink.getCentreY(), 14, 1);
}

TEST (LookAndFeel, ColourPropertyRecoloursPlainButtonText)
{
    ui::ZivadizeLookAndFeel lnf;
    juce::TextButton button ("?");
    button.setSize (28, 28);
    // Palette::accent.toString() yields the colour as a hex string that carries its alpha.
    button.getProperties().set ("colour", Palette::accent.toString());

    const auto idle = drawButton (lnf, button, false, false);
    const auto lit = drawButton (lnf, button, true, false);

    EXPECT_EQ (opaqueInkColour (lit.text).getARGB(), Palette::accent.getARGB());
    EXPECT_EQ (maxAlpha (idle.text), 217);
    expectSameInkAtAlpha (lit.text, idle.text, 217);

    // Six digits give alpha 0: invisible while highlighted, alpha 217 otherwise.
    button.getProperties().set ("colour", "3cc8b4");
    // Highlighted text takes the property colour's own zero alpha, while idle text still reaches
    // 217, so the idle level does not scale the parsed colour's alpha.
    EXPECT_EQ (maxAlpha (drawButton (lnf, button, true, false).text), 0);
    EXPECT_EQ (maxAlpha (drawButton (lnf, button, false, false).text), 217);

    // No hexadecimal digit at all: transparent black.
    button.getProperties().set ("colour", "xyz");
    EXPECT_EQ (maxAlpha (drawButton (lnf, button, true, false).text), 0);
}

TEST (LookAndFeel, DotStyleOffAndOn)
{
    ui::ZivadizeLookAndFeel lnf;
    juce::TextButton button ("A label far too long for this button");
    // A button that toggles on click is drawn in the dot style with no "dot" property set.
    button.setClickingTogglesState (true);
    button.setSize (60, 24);

    // Text wider than w - 20: the dot lands at x = 4 and the text is fitted into x = 16 to w - 4.
    const auto offIdle = drawButton (lnf, button, false, false).text;
    const auto offLit = drawButton (lnf, button, true, false).text;
    button.setToggleState (true, juce::dontSendNotification);
    const auto onIdle = drawButton (lnf, button, false, false).text;

    // (7, 12) lies inside the dot; off it is line.brighter (0.35f), on it is accent.
    EXPECT_EQ (argbAt (offIdle, 7, 12), 0xff596161u);
    EXPECT_EQ (argbAt (onIdle, 7, 12), Palette::accent.getARGB());
    // The filter x < 12 isolates the dot because the text starts no further left than 16.
    EXPECT_EQ (inkBounds (offIdle, [] (int x, int) { return x < 12; }),
               juce::Rectangle<int> (4, 9, 6, 6));

    const auto notDot = [] (int x, int) { return x >= 12; };
    const auto textInk = inkBounds (offIdle, notDot);
    EXPECT_GE (textInk.getX(), 16);
    // 56 is w - 4 with w = 60.
    EXPECT_LE (textInk.getRight(), 56);
    EXPECT_GT (textInk.getWidth(), 20);   // squeezed or cut, but there

    // Off and idle: text at alpha 204; highlighted or on: opaque.
    auto textOnly = [] (const juce::Image& image)
    {
        // Clearing the first twelve columns removes the dot so the alpha comparisons see only the
        // text.
        auto copy = image.createCopy();
        copy.clear ({ 0, 0, 12, copy.getHeight() });
        return copy;
    };
    // 204 is text.withAlpha (0.8f), 0xcc.
    expectSameInkAtAlpha (textOnly (offLit), textOnly (offIdle), 204);
    // Alpha 255 means the on state's text coverage must match the highlighted coverage pixel for
    // pixel.
    expectSameInkAtAlpha (textOnly (offLit), textOnly (onIdle), 255);
    EXPECT_EQ (opaqueInkColour (textOnly (onIdle)).getARGB(), Palette::text.getARGB());
}

TEST (LookAndFeel, DotStyleCentresDotAndTextTogether)
{
    ui::ZivadizeLookAndFeel lnf;
    juce::TextButton button ("Mono");
    button.getProperties().set ("dot", true);   // style from the property, the button does not toggle
    button.setSize (100, 24);

    const auto picture = drawButton (lnf, button, false, false).text;
    const auto all = inkBounds (picture);
    // The dot is the leftmost ink; the filter takes its six columns plus one more, relying on a
    // gap before the text.
    const auto dot = inkBounds (picture, [&] (int x, int) { return x < all.getX() + 7; });

    EXPECT_EQ (dot.getHeight(), 6);
    // A 6-pixel dot centred in 24 rows starts at (24 - 6) / 2 = 9.
    EXPECT_EQ (dot.getY(), 9);
    EXPECT_EQ (argbAt (picture, dot.getCentreX(), 12), 0xff596161u);
    // The dot and text together are centred: their midpoint is near 50, half of the 100-pixel
    // width.
    EXPECT_NEAR ((all.getX() + all.getRight()) * 0.5, 50.0, 2.0);

    // A "dot" property that does not read as true keeps the plain, centred style.
    button.getProperties().set ("dot", "no");
    const auto plain = inkBounds (drawButton (lnf, button, false, false).text);
    // Plain ink starting more than six pixels right of where the dot began shows no dot was drawn.
    EXPECT_GT (plain.getX(), all.getX() + 6);
    EXPECT_NEAR (plain.getCentreX(), 50, 1);
}

//==============================================================================
TEST (LookAndFeel, ComboBoxGeometry)
{
    ui::ZivadizeLookAndFeel lnf;
    juce::ComboBox box;
    // Attaching the look-and-feel makes the box's own label take the bounds and font checked
    // below.
    box.setLookAndFeel (&lnf);
    box.setBounds (0, 0, 100, 24);

    auto image = blankImage (100, 24);
    {
        juce::Graphics g (image);
        // The button is drawn as down, with the arrow area 20 pixels wide starting at x = 80.
        lnf.drawComboBox (g, 100, 24, true, 80, 0, 20, 24, box);
    }

    // The rounded box (1, 1, 98, 22) in `line`, nothing outside it.
    EXPECT_EQ (argbAt (image, 50, 2), Palette::line.getARGB());
    EXPECT_EQ (argbAt (image, 2, 12), Palette::line.getARGB());
    EXPECT_EQ (argbAt (image, 97, 12), Palette::line.getARGB());
    // Column 0, column 99 and row 23 lie outside the box (1, 1, 98, 22).
    EXPECT_EQ (argbAt (image, 0, 12), 0u);
    EXPECT_EQ (argbAt (image, 99, 12), 0u);
    EXPECT_EQ (argbAt (image, 50, 23), 0u);

    // The arrow (84, 10), (92, 10), (88, 15) in `textDim`.
    EXPECT_EQ (argbAt (image, 88, 11), Palette::textDim.getARGB());
    const auto arrow = inkBounds (image, [&] (int x, int y)
    {
        // Filtering on the red channel rather than alpha separates the arrow from the box under
        // it, since textDim's red 0x82 is far from line's 0x1f.
        return std::abs ((int) image.getPixelAt (x, y).getRed() - (int) Palette::line.getRed()) > 8;
    });
    // getRight and getBottom are exclusive, so they equal the triangle's corner coordinates 92 and
    // 15.
    EXPECT_EQ (arrow.getX(), 84);
    EXPECT_EQ (arrow.getRight(), 92);
    EXPECT_EQ (arrow.getY(), 10);
    EXPECT_EQ (arrow.getBottom(), 15);

    // The box's own label, placed by positionComboBoxText during layout.
    juce::Label* label = nullptr;
    // Takes the box's Label child, the one positionComboBoxText placed.
    for (auto* child : box.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            label = l;

    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (6, 0, 76, 24));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 12.0f);
    EXPECT_TRUE (label->getFont().isBold());

    // Detaches the look-and-feel so the box is destroyed on its default one.
    box.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, TooltipWrapsInsideItsInsetsOnLine)
{
    ui::ZivadizeLookAndFeel lnf;
    auto image = blankImage (200, 90);
    {
        juce::Graphics g (image);
        // The text is far wider than 200 pixels, so it must wrap.
        lnf.drawTooltip (g, "A tooltip text that is far too long for a single line, so it has to wrap "
                            "over several lines inside the box without any border around it.", 200, 90);
    }

    // Background everywhere outside the text, including the corners (no border).
    for (const auto& [x, y] : { std::pair { 0, 0 }, { 199, 0 }, { 0, 89 }, { 199, 89 }, { 4, 45 }, { 196, 45 } })
        EXPECT_EQ (argbAt (image, x, y), Palette::line.getARGB()) << x << ", " << y;

    const auto text = inkBounds (image, [&] (int x, int y) { return image.getPixelAt (x, y) != Palette::line; });
    // The bounds show insets of 8 horizontally (192 = 200 - 8) and 4 vertically (86 = 90 - 4).
    EXPECT_GE (text.getX(), 8);
    EXPECT_LE (text.getRight(), 192);
    EXPECT_GE (text.getY(), 4);
    EXPECT_LE (text.getBottom(), 86);

    // Count the text lines: runs of rows holding ink.
    int lines = 0;
    // A line is counted at each change from a row without ink to a row with ink.
    bool inLine = false;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        bool ink = false;
        for (int x = 0; x < image.getWidth() && ! ink; ++x)
            ink = image.getPixelAt (x, y) != Palette::line;

        lines += (ink && ! inLine) ? 1 : 0;
        inLine = ink;
    }
    // A range rather than an exact count allows for differences in font metrics.
    EXPECT_GE (lines, 2);
    EXPECT_LE (lines, 4);

    // A tooltip smaller than its insets shows only the background.
    auto tiny = blankImage (15, 7);
    {
        juce::Graphics g (tiny);
        // At 15 pixels wide the two 8-pixel horizontal insets leave no room, so nothing but the
        // background is drawn.
        lnf.drawTooltip (g, "Hidden", 15, 7);
    }
    EXPECT_TRUE (inkBounds (tiny, [&] (int x, int y) { return tiny.getPixelAt (x, y) != Palette::line; }).isEmpty());
}
