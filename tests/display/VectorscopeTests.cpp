/*
 * Paints the vectorscope panel into a recording context and checks what was drawn and in what
 * order: the background, one circle, four grid lines, the trail image, direction labels, the
 * title, and either the zoom read-out or the no-signal notice. Each test sets up the editor state
 * it needs first: the area, the zoom, the published readings or the language. The constants at the
 * top give the panel geometry at the initial 820 x 480 layout. Two tests cover odd and empty
 * areas.
 */
#include "PainterTestSupport.h"

using namespace displaytest;
using Kind = RecordedShape::Kind;

namespace
{
class VectorscopeTest : public PainterTest
{
protected:
    // Records everything paintVectorscope draws in one call, with each shape and text tagged by
    // its drawing order.
    RecordingContext paintScope()
    {
        return record ([this] (juce::Graphics& g) { Inspector::paintVectorscope (ed(), g); });
    }

    // A 24 x 16 box centred on the label's anchor. For M at (203, 72) it gives (191, 64, 24, 16).
    static juce::Rectangle<float> labelBox (float ax, float ay) { return { ax - 12.0f, ay - 8.0f, 24.0f, 16.0f }; }
};

// At 820 x 480 the panel is (12, 60, 382, 382): centre (203, 251), radius 189.
constexpr float cx = 203.0f, cy = 251.0f, radius = 189.0f;
// The offset of a 45-degree point on the circle: 189 x 0.70710677, about 133.643 px on each axis.
const float diagonal = radius * 0.70710677f;
} // namespace

TEST_F (VectorscopeTest, PanelGridAndTrailAtInitialSize)
{
    // All the constants above assume this exact area, so the test stops if the layout differs.
    ASSERT_EQ (Inspector::scopeArea (ed()), juce::Rectangle<int> (12, 60, 382, 382));

    const auto rec = paintScope();

    ASSERT_FALSE (rec.shapes.empty());
    const auto& background = rec.shapes.front();
    EXPECT_EQ (background.kind, Kind::fillRect);
    EXPECT_EQ (background.bounds, juce::Rectangle<float> (12.0f, 60.0f, 382.0f, 382.0f));
    EXPECT_EQ (background.colour, ui::Palette::panel);

    const auto circles = rec.shapesOfKind (Kind::drawEllipse);
    ASSERT_EQ (circles.size(), 1u);
    // The circle is inset 2 px from the panel: (12 + 2, 60 + 2), with a diameter of 382 - 4 = 378
    // = 2 x radius.
    EXPECT_EQ (circles[0]->bounds, juce::Rectangle<float> (14.0f, 62.0f, 378.0f, 378.0f));
    EXPECT_FLOAT_EQ (circles[0]->size, 1.0f);
    EXPECT_EQ (circles[0]->colour, ui::Palette::line);

    const auto lines = rec.shapesOfKind (Kind::drawLine);
    ASSERT_EQ (lines.size(), 4u);

    // Vertical, horizontal, then the two diagonals, each spanning the full circle through the
    // centre.
    const juce::Line<float> expectedLines[] = {
        { cx, cy - radius, cx, cy + radius },
        { cx - radius, cy, cx + radius, cy },
        { cx - diagonal, cy - diagonal, cx + diagonal, cy + diagonal },
        { cx + diagonal, cy - diagonal, cx - diagonal, cy + diagonal },
    };

    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (lines[i]->line, expectedLines[i]);
        EXPECT_FLOAT_EQ (lines[i]->size, 1.0f);
        EXPECT_EQ (lines[i]->colour, ui::Palette::line);
    }

    // The trail image is drawn unscaled at the panel's corner, after the grid and before the labels.
    const auto images = rec.shapesOfKind (Kind::drawImage);
    ASSERT_EQ (images.size(), 1u);
    EXPECT_EQ (images[0]->bounds, juce::Rectangle<float> (12.0f, 60.0f, 382.0f, 382.0f));
    // The image drawn must be the same one the tick writes the trail into.
    EXPECT_TRUE (images[0]->image == Inspector::scopeImage (ed()));
    EXPECT_TRUE (images[0]->colour.isOpaque());
    EXPECT_GT (images[0]->order, lines.back()->order);
    ASSERT_FALSE (rec.texts.empty());
    EXPECT_LT (images[0]->order, rec.texts.front().order);
}

TEST_F (VectorscopeTest, DirectionLabelsAndTitle)
{
    struct Label { juce::String text; float ax, ay; };
    // M sits 10 px below the circle's top, at 251 - 189 + 10 = 72. L and R sit 4 px inward and 6
    // px above the upper diagonal ends. +S is on the left and -S on the right, 10 px above the
    // centre line.
    const Label labels[] = {
        { "M", 203.0f, 72.0f },
        { "L", cx - diagonal + 4.0f, cy - diagonal - 6.0f },
        { "R", cx + diagonal - 4.0f, cy - diagonal - 6.0f },
        { "+S", 28.0f, 241.0f },
        { minus + "S", 378.0f, 241.0f },
    };

    // 203 - 133.643 + 4 = 73.357 and 251 - 133.643 - 6 = 111.357.
    EXPECT_NEAR (labels[1].ax, 73.357f, 0.001f);
    EXPECT_NEAR (labels[1].ay, 111.357f, 0.001f);
    EXPECT_NEAR (labels[2].ax, 332.643f, 0.001f);

    for (const bool english : { true, false })
    {
        ScopedLanguage language (english);
        const auto rec = paintScope();

        for (const auto& label : labels)
        {
            SCOPED_TRACE (label.text);
            const auto* text = rec.findText (label.text);
            EXPECT_TRUE (matchesLayout (text, label.text, labelBox (label.ax, label.ay), juce::Justification::centred));

            if (text != nullptr)
            {
                EXPECT_TRUE (sameFont (text->font, ui::boldFont (12.0f)));
                EXPECT_EQ (text->colour, ui::Palette::textDim);
            }
        }

        // Only the title is translated; the direction labels are the same in both languages.
        const juce::String title = english ? "VECTORSCOPE" : "VECTORSCOPIO";
        const auto* text = rec.findText (title);
        // The title box is the panel inset by 8 px at the sides and 6 px at top and bottom: (12 +
        // 8, 60 + 6, 382 - 16, 382 - 12).
        EXPECT_TRUE (matchesLayout (text, title, { 20.0f, 66.0f, 366.0f, 370.0f }, juce::Justification::bottomLeft));

        if (text != nullptr)
        {
            EXPECT_TRUE (sameFont (text->font, plainFont (11.0f)));
            EXPECT_EQ (text->colour, ui::Palette::textDim);
        }
    }
}

TEST_F (VectorscopeTest, ZoomReadOutInDecibels)
{
    ScopedLanguage english (true);
    // A -20 dB reading keeps the signal loud enough that the zoom read-out, not the notice, is
    // drawn.
    publishAll (processor, makeReading (-20.0f));

    const struct { float zoom; const char* text; } cases[] = {
        { 85.0f, "ZOOM +39 dB" },     // 38.59 dB, the largest zoom the tick produces
        { 1.0f, "ZOOM +0 dB" },
        { 0.95f, "ZOOM +0 dB" },      // -0.45 dB rounds to 0, which keeps the plus sign
        { 0.85f, "ZOOM -1 dB" },      // -1.41 dB, written with a hyphen-minus
        { 0.0f, "ZOOM -100 dB" },     // no gain at all is shown as the floor
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The zoom is set directly, with no tick, so the read-out shows exactly this value. For
        // example, 20 x log10 (85) = 38.59 rounds to +39.
        Inspector::scopeZoom (ed()) = c.zoom;
        const auto rec = paintScope();

        const auto* text = rec.findText (c.text);
        EXPECT_TRUE (matchesLayout (text, c.text, { 20.0f, 66.0f, 366.0f, 370.0f }, juce::Justification::bottomRight));

        if (text != nullptr)
        {
            EXPECT_TRUE (sameFont (text->font, plainFont (11.0f)));
            EXPECT_EQ (text->colour, ui::Palette::textDim);
        }

        EXPECT_TRUE (rec.findTexts ("NO SIGNAL").empty());
    }
}

TEST_F (VectorscopeTest, NoSignalNoticeReplacesZoomWhenTotalIsTooQuiet)
{
    const struct { float level; bool notice; } cases[] = {
        { -70.0f, true },       // the floor itself is too quiet
        { -200.0f, true },      // silence
        { -69.99f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        // Only the total's 300 ms level decides; the 3 s set and the other bands play no part.
        publishAll (processor, makeReading (0.0f));
        publish (processor, Set::fast, BandIndex::total, makeReading (c.level));

        for (const bool english : { true, false })
        {
            ScopedLanguage language (english);
            const auto rec = paintScope();
            // The Spanish notice is given as UTF-8 bytes through utf8.
            const auto notice = english ? juce::String ("NO SIGNAL") : utf8 ("SIN SE\xc3\x91" "AL");

            bool zoomShown = false;

            for (auto& t : rec.texts)
                zoomShown = zoomShown || t.text.startsWith ("ZOOM");

            // The zoom read-out and the notice exclude each other.
            EXPECT_EQ (zoomShown, ! c.notice);

            if (! c.notice)
            {
                EXPECT_TRUE (rec.findTexts (notice).empty());
                continue;
            }

            const auto* text = rec.findText (notice);
            // Centred horizontally, 203 - 100 = 103. Vertically its 20 px box is centred trunc
            // (0.4 x 189) = 75 px below the centre: 251 + 75 - 10 = 316.
            EXPECT_TRUE (matchesLayout (text, notice, { 103.0f, 316.0f, 200.0f, 20.0f }, juce::Justification::centred));

            if (text != nullptr)
            {
                EXPECT_TRUE (sameFont (text->font, ui::boldFont (13.0f)));
                EXPECT_EQ (text->colour, ui::Palette::textDim);
            }
        }
    }
}

TEST_F (VectorscopeTest, OddPanelSizeCentresWithIntegerDivision)
{
    ScopedLanguage english (true);
    // Silent readings bring up the notice, whose box is checked below along with the circle.
    publishAll (processor, BandReading::silence());
    // With an odd width and height, integer division puts the centre at (10 + 100, 20 + 75).
    Inspector::scopeArea (ed()) = { 10, 20, 201, 151 };

    const auto rec = paintScope();

    // Centre (110, 95), radius 151 / 2 - 2 = 73.5.
    const auto circles = rec.shapesOfKind (Kind::drawEllipse);
    ASSERT_EQ (circles.size(), 1u);
    EXPECT_EQ (circles[0]->bounds, juce::Rectangle<float> (110.0f - 73.5f, 95.0f - 73.5f, 147.0f, 147.0f));

    // The notice sits trunc(0.4 * 73.5) = 29 px below the centred box.
    EXPECT_TRUE (matchesLayout (rec.findText ("NO SIGNAL"), "NO SIGNAL", { 10.0f, 114.0f, 200.0f, 20.0f },
                                juce::Justification::centred));
    // The M anchor keeps its 10 px below the circle's top at this radius too.
    EXPECT_TRUE (matchesLayout (rec.findText ("M"), "M", labelBox (110.0f, 95.0f - 73.5f + 10.0f),
                                juce::Justification::centred));
}

TEST_F (VectorscopeTest, EmptyPanelDrawsWithoutFailing)
{
    // An empty area: painting must still finish and record its shapes.
    Inspector::scopeArea (ed()) = {};
    const auto rec = paintScope();

    // The title box is empty, so neither the title nor the read-out is drawn.
    EXPECT_TRUE (rec.findTexts ("VECTORSCOPE").empty());
    EXPECT_FALSE (rec.shapes.empty());
}
