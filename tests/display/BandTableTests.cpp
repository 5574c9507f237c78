/*
 * Checks how Inspector::paintBandTable draws the five-row band table by recording its drawing
 * calls, first at the editor's 820 x 480 size and then at chosen areas. Figures in each row come
 * from the 3 s readings and the loss bars from the 300 ms readings; a row whose level is 30 dB or
 * more under its set's total shows dashes or no bar. Texts are found by their layout box's
 * top-left corner and shapes by kind and colour, so exact coordinates and recording order matter.
 */
#include "PainterTestSupport.h"

using namespace displaytest;
using Kind = RecordedShape::Kind;

namespace
{
// The table at 820 x 480 is (410, 234, 398, 208): a 20 px heading line, then five rows of
// 34 px from y 254. The name column is 135 wide; in a row (inset 6 px) the columns are
// name 416..551, loss 551..698 (figure box 628..698, track 555..624), correlation
// 698..754 and width 754..802.
constexpr float rowHeight = 34.0f;
constexpr float firstRowTop = 254.0f;
// Left edges of the three figure boxes in a row; rows are told apart by rowTop.
constexpr float lossFigureX = 628.0f, correlationX = 698.0f, widthX = 754.0f;

// rowTop (2) = 254 + 68 = 322, the mids row.
float rowTop (int band) { return firstRowTop + rowHeight * (float) band; }

class BandTableTest : public PainterTest
{
protected:
    RecordingContext paintTable (juce::Rectangle<int> area)
    {
        return record ([this, area] (juce::Graphics& g) { Inspector::paintBandTable (ed(), g, area); });
    }

    RecordingContext paintTable()
    {
        // Pins the default area, so the constants above apply to every test that uses this
        // overload.
        EXPECT_EQ (Inspector::bandTableArea (ed()), juce::Rectangle<int> (410, 234, 398, 208));
        return paintTable (Inspector::bandTableArea (ed()));
    }

    /** The text laid out in the box with this top-left corner, or nullptr. */
    static const RecordedText* textAt (const RecordingContext& rec, float x, float y)
    {
        const RecordedText* found = nullptr;

        // Exact match on the origin; a second match resets the result to nullptr, so overlapping
        // texts fail the callers' checks.
        for (auto& t : rec.texts)
            if (t.origin == juce::Point<float> (x, y))
                found = (found == nullptr ? &t : nullptr);

        return found;
    }

    struct RowFigures { const RecordedText* loss; const RecordedText* correlation; const RecordedText* width; };

    static RowFigures figures (const RecordingContext& rec, int band)
    {
        const float y = rowTop (band);
        // Figures share the row's top, each at its own column's left edge.
        return { textAt (rec, lossFigureX, y), textAt (rec, correlationX, y), textAt (rec, widthX, y) };
    }

    static std::vector<const RecordedShape*> ofColour (const RecordingContext& rec, Kind kind, juce::Colour colour)
    {
        std::vector<const RecordedShape*> found;

        // Exact colour, so the sand bars and the line-coloured tracks are told apart; results keep
        // recording order.
        for (auto& s : rec.shapes)
            if (s.kind == kind && s.colour == colour)
                found.push_back (&s);

        return found;
    }

    static juce::Rectangle<float> track (int band)
    {
        // The loss track: 4 px after the name column's end at 551, 69 px wide and 8 px high, 13 px
        // down so it is centred in the 34 px row.
        return { 555.0f, rowTop (band) + 13.0f, 69.0f, 8.0f };
    }
};
} // namespace

TEST_F (BandTableTest, HeadingsNamesAndRangesInBothLanguages)
{
    // Both languages share CORREL., and the total's name is the same in both.
    const struct { bool english; const char* headings[4]; const char* names[5]; } languages[] = {
        { true, { "MONO SUM", "LOSS", "CORREL.", "WIDTH" }, { "TOTAL", "LOWS", "MIDS", "PRESENCE", "HIGHS" } },
        { false, { "SUMA A MONO", "SE PIERDE", "CORREL.", "ANCHO" }, { "TOTAL", "GRAVES", "MEDIOS", "PRESENCIA", "AGUDOS" } },
    };

    // The heading line is not inset: its columns are 6 px wider on either side than the rows'.
    const juce::Rectangle<float> headingBoxes[] = {
        { 410.0f, 234.0f, 135.0f, 20.0f }, { 545.0f, 234.0f, 159.0f, 20.0f },
        { 704.0f, 234.0f, 56.0f, 20.0f }, { 760.0f, 234.0f, 48.0f, 20.0f },
    };

    for (const auto& language : languages)
    {
        ScopedLanguage scoped (language.english);
        const auto rec = paintTable();

        for (int i = 0; i < 4; ++i)
        {
            const juce::String heading (language.headings[i]);
            SCOPED_TRACE (heading);
            const auto* t = rec.findText (heading);
            EXPECT_TRUE (matchesLayout (t, heading, headingBoxes[i],
                                        i == 0 ? juce::Justification::centredLeft : juce::Justification::centredRight));
            ASSERT_NE (t, nullptr);
            EXPECT_TRUE (sameFont (t->font, ui::boldFont (11.0f)));
            EXPECT_EQ (t->colour, ui::Palette::textDim);
        }

        for (int band = 0; band < 5; ++band)
        {
            const juce::String name (language.names[band]);
            SCOPED_TRACE (name);
            const auto* t = rec.findText (name);
            EXPECT_TRUE (matchesLayout (t, name, { 416.0f, rowTop (band), 135.0f, rowHeight }, juce::Justification::centredLeft));
            ASSERT_NE (t, nullptr);
            EXPECT_TRUE (sameFont (t->font, ui::boldFont (12.0f)));
            // Only the total row uses full-strength text; the band names are drawn at alpha 230.
            EXPECT_EQ (t->colour, band == 0 ? ui::Palette::text : ui::Palette::text.withAlpha ((juce::uint8) 230));
        }

        // At this width every range label fits beside its name.
        for (int band = 1; band < 5; ++band)
        {
            // Band 0, the total, is left out of the range checks.
            const auto range = bandRange (band);
            SCOPED_TRACE (range);
            const auto* t = rec.findText (range);
            ASSERT_NE (t, nullptr);
            EXPECT_FLOAT_EQ (t->origin.y, rowTop (band));
            EXPECT_TRUE (sameFont (t->font, plainFont (11.0f)));
            EXPECT_EQ (t->colour, ui::Palette::textDim);
        }
    }
}

TEST_F (BandTableTest, RowHeightsFollowTheTableHeight)
{
    // At 128 px the 20 px heading leaves 108 px, too little for five 34 px rows: four rows of 22
    // take 88 and the last gets 20. At 190 px the 170 px below the heading fits five full rows
    // exactly.
    const struct { int height; std::vector<int> rows; } cases[] = {
        { 128, { 22, 22, 22, 22, 20 } },   // the editor's least height: the last row gets what is left
        { 190, { 34, 34, 34, 34, 34 } },
        { 208, { 34, 34, 34, 34, 34 } },   // the last 18 px stay empty
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        const juce::Rectangle<int> area (410, 234, 398, c.height);
        const auto rec = paintTable (area);

        std::vector<int> nameHeights;
        // Tops accumulate from just under the heading: 234 + 20 = 254.
        float top = 254.0f;

        for (int band = 0; band < 5; ++band)
        {
            const auto h = (float) c.rows[(size_t) band];
            const auto name = bandName (band);

            if (h > 0.0f)
                EXPECT_TRUE (matchesLayout (rec.findText (name), name, { 416.0f, top, 135.0f, h }, juce::Justification::centredLeft))
                    << "row " << band;
            else
                EXPECT_TRUE (rec.findTexts (name).empty()) << "row " << band;

            top += h;
        }

        // Rows 0, 2 and 4 are shaded across the full width, rows 1 and 3 are not.
        std::vector<juce::Rectangle<float>> expectedShading;
        top = 254.0f;

        for (int band = 0; band < 5; ++band)
        {
            const auto h = (float) c.rows[(size_t) band];

            if (band % 2 == 0 && h > 0.0f)
                expectedShading.emplace_back (410.0f, top, 398.0f, h);

            top += h;
        }

        std::vector<juce::Rectangle<float>> shading;

        // Empty rectangles are skipped, so only visible shading counts.
        for (auto* s : ofColour (rec, Kind::fillRect, ui::Palette::panel))
            if (! s->bounds.isEmpty())
                shading.push_back (s->bounds);

        EXPECT_EQ (shading, expectedShading);

        // Nothing is drawn below the fifth row.
        for (auto& s : rec.shapes)
            EXPECT_LE (s.bounds.getBottom(), top) << describe (s);

        // After the loop, top is the fifth row's bottom, e.g. 254 + 108 = 362 at height 128, which
        // equals the area's bottom.
        for (auto& t : rec.texts)
            EXPECT_LT (t.origin.y, std::max (top, 254.0f)) << t.text;
    }
}

TEST_F (BandTableTest, LossFigure)
{
    // The threshold test is inclusive: -40 itself shows the less-than form, while -39.96 stays a
    // number even though it rounds to 40.0, so the threshold applies to the unrounded value.
    const struct { float loss; const char* english; const char* spanish; } cases[] = {
        { -40.0f, "< \xe2\x88\x92" "40 dB", "< \xe2\x88\x92" "40 dB" },
        { -60.0f, "< \xe2\x88\x92" "40 dB", "< \xe2\x88\x92" "40 dB" },
        { -39.96f, "\xe2\x88\x92" "40.0 dB", "\xe2\x88\x92" "40,0 dB" },
        { -3.01f, "\xe2\x88\x92" "3.0 dB", "\xe2\x88\x92" "3,0 dB" },
        { 0.0f, "0.0 dB", "0,0 dB" },
    };

    for (const auto& c : cases)
    {
        publish (processor, Set::slow, BandIndex::mids, makeReading (-10.0f, 0.5f, c.loss, 80.0f));

        for (const bool english : { true, false })
        {
            ScopedLanguage language (english);
            const auto expected = utf8 (english ? c.english : c.spanish);
            SCOPED_TRACE (expected);

            const auto rec = paintTable();
            const auto* t = figures (rec, BandIndex::mids).loss;
            ASSERT_NE (t, nullptr);
            EXPECT_EQ (t->text, expected);
            EXPECT_TRUE (matchesLayout (t, expected, { lossFigureX, rowTop (2), 70.0f, rowHeight }, juce::Justification::centredRight));
            EXPECT_EQ (t->colour, ui::Palette::text);
            EXPECT_TRUE (sameFont (t->font, monoFont (13.0f)));
        }
    }
}

TEST_F (BandTableTest, CorrelationFigureAndColour)
{
    // Zero is written with no sign and positive values with a plus: 0.006 rounds to +0.01 while
    // 0.005 still reads 0.00. The colour follows the unrounded sign, so -0.003 warns although it
    // reads 0.00.
    const struct { float correlation; const char* english; const char* spanish; juce::Colour colour; } cases[] = {
        { -0.003f, "0.00", "0,00", ui::Palette::warning },   // reads as zero, coloured by its sign
        { 0.004f, "0.00", "0,00", ui::Palette::text },
        { 0.005f, "0.00", "0,00", ui::Palette::text },
        { 0.006f, "+0.01", "+0,01", ui::Palette::text },
        { -0.25f, "\xe2\x88\x92" "0.25", "\xe2\x88\x92" "0,25", ui::Palette::warning },
        { 1.0f, "+1.00", "+1,00", ui::Palette::text },
    };

    for (const auto& c : cases)
    {
        publish (processor, Set::slow, BandIndex::presence, makeReading (-10.0f, c.correlation, -3.0f, 100.0f));

        for (const bool english : { true, false })
        {
            ScopedLanguage language (english);
            const auto expected = utf8 (english ? c.english : c.spanish);
            SCOPED_TRACE (expected);

            const auto rec = paintTable();
            const auto* t = figures (rec, BandIndex::presence).correlation;
            ASSERT_NE (t, nullptr);
            EXPECT_EQ (t->text, expected);
            EXPECT_TRUE (matchesLayout (t, expected, { correlationX, rowTop (3), 56.0f, rowHeight }, juce::Justification::centredRight));
            EXPECT_EQ (t->colour, c.colour);
            EXPECT_TRUE (sameFont (t->font, monoFont (13.0f)));
        }
    }
}

TEST_F (BandTableTest, WidthFigureIsRoundedToWholePercent)
{
    // Rounded to whole percent: 99.5 goes up to 100 and 37.4 down to 37; both ends of the 0..200
    // range print unchanged.
    const struct { float width; const char* text; } cases[] = {
        { 99.5f, "100 %" }, { 0.0f, "0 %" }, { 200.0f, "200 %" }, { 37.4f, "37 %" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        publish (processor, Set::slow, BandIndex::highs, makeReading (-10.0f, 0.2f, -3.0f, c.width));

        const auto rec = paintTable();
        const auto* t = figures (rec, BandIndex::highs).width;
        ASSERT_NE (t, nullptr);
        EXPECT_EQ (t->text, c.text);
        EXPECT_TRUE (matchesLayout (t, c.text, { widthX, rowTop (4), 48.0f, rowHeight }, juce::Justification::centredRight));
        EXPECT_EQ (t->colour, ui::Palette::text);
    }
}

TEST_F (BandTableTest, BarsFollowTheFastLossAndFiguresTheSlowReadings)
{
    // The totals differ between the sets: -10 dB fast, 0 dB slow; each row is judged against
    // its own set's total. Lows: 3 s level exactly 30 dB under the 3 s total (figures hidden),
    // 300 ms level 28 dB under the 300 ms total (bar shown). Mids: the reverse.
    publish (processor, Set::fast, BandIndex::total, makeReading (-10.0f, 0.9f, -1.0f, 20.0f));
    publish (processor, Set::slow, BandIndex::total, makeReading (0.0f, 0.9f, -1.0f, 20.0f));
    publish (processor, Set::fast, BandIndex::lows, makeReading (-38.0f, 0.5f, -6.0f, 50.0f));
    publish (processor, Set::slow, BandIndex::lows, makeReading (-30.0f, 0.5f, -6.0f, 50.0f));
    publish (processor, Set::fast, BandIndex::mids, makeReading (-40.0f, 0.5f, -12.0f, 50.0f));
    publish (processor, Set::slow, BandIndex::mids, makeReading (-20.0f, 0.5f, -12.0f, 50.0f));
    publish (processor, Set::both, BandIndex::presence, makeReading (-15.0f, 0.5f, -20.0f, 50.0f));
    publish (processor, Set::both, BandIndex::highs, makeReading (-15.0f, 0.5f, 0.0f, 50.0f));

    const auto rec = paintTable();

    for (int band = 0; band < 5; ++band)
    {
        SCOPED_TRACE (band);
        const auto row = figures (rec, band);
        ASSERT_NE (row.loss, nullptr);
        ASSERT_NE (row.correlation, nullptr);
        ASSERT_NE (row.width, nullptr);

        // Lows hide their figures because the 3 s level of -30 dB is exactly 30 dB under the 0 dB
        // total; mids, 20 dB under, still show theirs.
        const bool shown = band != BandIndex::lows;

        for (auto* t : { row.loss, row.correlation, row.width })
        {
            // Hidden figures are a dash in the dimmed colour; shown ones use the normal text
            // colour.
            EXPECT_EQ (t->text == emDash, ! shown) << t->text;
            EXPECT_EQ (t->colour, shown ? ui::Palette::text : ui::Palette::textDim);
        }
    }

    // Every row has its track; the bars: total 1/12, lows half, mids none, presence full, highs empty.
    const auto tracks = ofColour (rec, Kind::fillRoundedRect, ui::Palette::line);
    ASSERT_EQ (tracks.size(), 5u);

    for (int band = 0; band < 5; ++band)
    {
        EXPECT_EQ (tracks[(size_t) band]->bounds, track (band));
        EXPECT_FLOAT_EQ (tracks[(size_t) band]->size, 2.0f);
    }

    const auto bars = ofColour (rec, Kind::fillRoundedRect, ui::Palette::sand);
    // Four bars, not five: the mids' 300 ms level of -40 dB is 30 dB under the -10 dB total, so no
    // bar is drawn, while highs get a zero-width bar.
    ASSERT_EQ (bars.size(), 4u);

    // Bar width is 69 px times the fast loss over 12 dB, clamped: -1 dB gives 69 / 12, -6 dB gives
    // 34.5, -20 dB fills the track and 0 dB leaves it empty.
    const struct { int band; float width; } expectedBars[] = {
        { BandIndex::total, 69.0f / 12.0f }, { BandIndex::lows, 34.5f }, { BandIndex::presence, 69.0f }, { BandIndex::highs, 0.0f },
    };

    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (expectedBars[i].band);
        // Zeroing the widths compares position and height only; each bar starts at its track's
        // left edge.
        EXPECT_EQ (bars[i]->bounds.withWidth (0.0f), track (expectedBars[i].band).withWidth (0.0f));
        EXPECT_NEAR (bars[i]->bounds.getWidth(), expectedBars[i].width, 1.0e-4f);
        EXPECT_FLOAT_EQ (bars[i]->size, 2.0f);
    }
}

TEST_F (BandTableTest, SilenceShowsFifteenDashes)
{
    publishAll (processor, BandReading::silence());
    const auto rec = paintTable();

    const auto dashes = rec.findTexts (emDash);
    // Five rows times three figures give fifteen dashes.
    EXPECT_EQ (dashes.size(), 15u);

    for (auto* t : dashes)
    {
        EXPECT_EQ (t->colour, ui::Palette::textDim);
        EXPECT_TRUE (sameFont (t->font, monoFont (13.0f)));
    }

    EXPECT_TRUE (ofColour (rec, Kind::fillRoundedRect, ui::Palette::sand).empty());
    EXPECT_EQ (ofColour (rec, Kind::fillRoundedRect, ui::Palette::line).size(), 5u);
    // Rows 0, 2 and 4 are shaded even when silent.
    EXPECT_EQ (ofColour (rec, Kind::fillRect, ui::Palette::panel).size(), 3u);
    EXPECT_NE (rec.findText ("MONO SUM"), nullptr);
    EXPECT_NE (rec.findText ("HIGHS"), nullptr);
    EXPECT_NE (rec.findText ("> 6 kHz"), nullptr);
}

TEST_F (BandTableTest, BeforePreparationEveryRowShowsZeroFigures)
{
    // Every published field is 0 until the engine is first prepared: 0 dB passes the rule.
    const auto rec = paintTable();

    // All-zero readings give 0 dB loss, correlation 0.00 and width 0 % in each of the five rows,
    // and any bar drawn has zero width since the loss is 0 dB.
    EXPECT_EQ (rec.findTexts ("0.0 dB").size(), 5u);
    EXPECT_EQ (rec.findTexts ("0.00").size(), 5u);
    EXPECT_EQ (rec.findTexts ("0 %").size(), 5u);
    EXPECT_TRUE (rec.findTexts (emDash).empty());

    for (auto* bar : ofColour (rec, Kind::fillRoundedRect, ui::Palette::sand))
        EXPECT_FLOAT_EQ (bar->bounds.getWidth(), 0.0f);
}

TEST_F (BandTableTest, RangeLabelsFitByTheNameAndRangeWidths)
{
    // For each table width and language, a range label is drawn exactly when the name
    // column holds the name, an 8 px gap and the label; then it starts at the larger of
    // that and half the name column (at most 78 px), shortened with an ellipsis if needed.
    const auto nameFont = ui::boldFont (12.0f);
    const auto rangeFont = plainFont (11.0f);

    std::map<bool, std::vector<int>> fittingCount;
    bool sawEllipsis = false;
    int languageDifferences = 0;

    // Steps down in 2 px from 420 to 120, so each language's counts are stored widest first.
    for (int width = 420; width >= 120; width -= 2)
    {
        // The expected name column: 398 gives 13532 / 100 = 135 and 294 gives 99, matching the
        // layouts used elsewhere at those widths.
        const int nameColumn = std::min (std::min (width * 34 / 100, 140), width - 12);
        std::map<bool, std::vector<bool>> shownByLanguage;

        for (const bool english : { true, false })
        {
            ScopedLanguage language (english);
            const auto rec = paintTable ({ 0, 0, width, 190 });
            int count = 0;

            for (int band = 1; band < 5; ++band)
            {
                SCOPED_TRACE (juce::String (width) + (english ? " EN " : " ES ") + bandName (band));
                const auto range = bandRange (band);
                // s is the name's width truncated to whole pixels, plus the 8 px gap.
                const int s = (int) juce::GlyphArrangement::getStringWidth (nameFont, bandName (band)) + 8;
                const bool fits = (float) nameColumn >= (float) s + juce::GlyphArrangement::getStringWidth (rangeFont, range);
                // At 398 px half the 135 px column is 67, so the label starts at the larger of s
                // and 67.
                const int offset = std::max (s, std::min (nameColumn / 2, 78));
                // The test area starts at y 0 with a 20 px heading, so each row sits at 20 + 34 *
                // band.
                const float top = 20.0f + 34.0f * (float) band;

                const RecordedText* drawn = nullptr;

                // Names start at x 6, so the strict lower bound leaves them out and only a range
                // label in that row can match.
                for (auto& t : rec.texts)
                    if (t.origin.y == top && t.origin.x > 6.0f && t.origin.x < 6.0f + (float) nameColumn)
                        drawn = &t;

                ASSERT_EQ (drawn != nullptr, fits);
                shownByLanguage[english].push_back (fits);

                if (fits)
                {
                    ++count;
                    // The label box runs from the offset to the end of the name column and is
                    // never negative in width.
                    const juce::Rectangle<float> box (6.0f + (float) offset, top, (float) std::max (0, nameColumn - offset), 34.0f);
                    EXPECT_TRUE (matchesLayout (drawn, range, box, juce::Justification::centredLeft));
                    // Any drawn text that differs from the full label counts as shortened with an
                    // ellipsis.
                    sawEllipsis = sawEllipsis || drawn->text != range;
                }
            }

            fittingCount[english].push_back (count);
        }

        // Counts widths at which English and Spanish differ in which labels fit.
        if (shownByLanguage[true] != shownByLanguage[false])
            ++languageDifferences;
    }

    // The widest tables show all four labels, the narrowest none, and narrowing never adds one.
    for (auto& [english, counts] : fittingCount)
    {
        SCOPED_TRACE (english);
        EXPECT_EQ (counts.front(), 4);
        EXPECT_EQ (counts.back(), 0);
        // Read from narrowest to widest, the counts must not decrease.
        EXPECT_TRUE (std::is_sorted (counts.rbegin(), counts.rend()));
    }

    // The Spanish names are longer, so some widths show a label in English only; and the
    // shift to half the column cuts some labels short.
    EXPECT_GT (languageDifferences, 0);
    EXPECT_TRUE (sawEllipsis);
}

TEST_F (BandTableTest, NarrowLossColumnDrawsNoTrack)
{
    publishAll (processor, makeReading (-10.0f, 0.5f, -12.0f, 50.0f));

    // 294 px: name column 99, loss column 79, a 1 px track. 293 px: loss column 78, no track.
    {
        const auto rec = paintTable ({ 0, 0, 294, 190 });
        const auto tracks = ofColour (rec, Kind::fillRoundedRect, ui::Palette::line);
        ASSERT_EQ (tracks.size(), 5u);
        // At 294 px the track starts 4 px after the 99 px name column, which is inset by 6, so at
        // x 109; its width is the 79 px loss column minus 4 px on each side and the 70 px figure
        // box, 1 px.
        EXPECT_EQ (tracks[0]->bounds, juce::Rectangle<float> (6.0f + 99.0f + 4.0f, 20.0f + 13.0f, 1.0f, 8.0f));
        // Five bars are drawn even on a 1 px track, one per row.
        EXPECT_EQ (ofColour (rec, Kind::fillRoundedRect, ui::Palette::sand).size(), 5u);
    }

    // The 190 px height keeps all five rows, so three shading rectangles are still recorded even
    // at width 0.
    for (const int width : { 293, 250, 120, 20, 0 })
    {
        SCOPED_TRACE (width);
        const auto rec = paintTable ({ 0, 0, width, 190 });
        // At 293 px the same sum leaves 0 px, and no track or bar is drawn at all.
        EXPECT_TRUE (rec.shapesOfKind (Kind::fillRoundedRect).empty());
        // The figures are still drawn in what is left of their columns.
        EXPECT_EQ (ofColour (rec, Kind::fillRect, ui::Palette::panel).size(), 3u);
    }
}
