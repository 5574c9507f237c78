/*
 * Checks how Inspector::paintBalance draws the balance meter by recording its drawing calls at the
 * editor's 820 x 480 size. The figure in the header row comes from the 3 s readings, while the
 * needle and the translucent bar come from the 300 ms readings, so each test silences the other
 * set to isolate one. Sand-coloured shapes identify the needle and bar, and a background-coloured
 * fill identifies each tick.
 */
#include "PainterTestSupport.h"

using namespace displaytest;
using Kind = RecordedShape::Kind;

namespace
{
// The balance meter's area at 820 x 480: header row y 172..190, track 190..210, scale 210..224.
constexpr float x = 410.0f, w = 398.0f, trackTop = 190.0f, trackHeight = 20.0f;
// Header and scale boxes in which the title, figure and scale labels must be laid out.
const juce::Rectangle<float> headerRow (410.0f, 172.0f, 398.0f, 18.0f);
const juce::Rectangle<float> scaleRow (410.0f, 210.0f, 398.0f, 14.0f);

class BalanceMeterTest : public PainterTest
{
protected:
    // Checks the area at the default size first, so the fixed coordinates above hold.
    RecordingContext paintMeter()
    {
        EXPECT_EQ (Inspector::balanceArea (ed()), juce::Rectangle<int> (410, 172, 398, 56));
        return record ([this] (juce::Graphics& g) { Inspector::paintBalance (ed(), g, Inspector::balanceArea (ed())); });
    }

    /** The figure: the one text right-aligned in the header row. */
    static const RecordedText* figure (const RecordingContext& rec)
    {
        // Matches on the header row's top-left corner, leaving the title out; a second match
        // resets the result to nullptr, so two candidate figures fail the callers' ASSERT_NE.
        const RecordedText* found = nullptr;

        for (auto& t : rec.texts)
            if (t.origin == headerRow.getPosition() && t.text != "BALANCE L / R")
                found = (found == nullptr ? &t : nullptr);

        return found;
    }

    static std::vector<const RecordedShape*> sandShapes (const RecordingContext& rec)
    {
        std::vector<const RecordedShape*> found;

        // Alpha is ignored, so both the translucent bar and the opaque needle are collected, in
        // recording order.
        for (auto& s : rec.shapes)
            if (s.colour.withAlpha (1.0f) == ui::Palette::sand)
                found.push_back (&s);

        return found;
    }
};
} // namespace

TEST_F (BalanceMeterTest, FigureFollowsTheSlowBalance)
{
    // One decimal after rounding; a value that rounds to 0.0 shows as 0 dB with no side letter,
    // and the letter comes from the sign, positive being R. Spanish uses a comma as the decimal
    // separator.
    const struct { float balance; const char* english; const char* spanish; } cases[] = {
        { 0.0f, "0 dB", "0 dB" },
        { 0.049f, "0 dB", "0 dB" },
        { -0.049f, "0 dB", "0 dB" },
        { 0.05f, "R 0.1 dB", "R 0,1 dB" },      // the smallest magnitude with a side letter
        { -0.05f, "L 0.1 dB", "L 0,1 dB" },
        { -3.24f, "L 3.2 dB", "L 3,2 dB" },
        { 20.0f, "R 20.0 dB", "R 20,0 dB" },    // beyond the track the figure keeps the value
        { 60.0f, "R 60.0 dB", "R 60,0 dB" },
        { -60.0f, "L 60.0 dB", "L 60,0 dB" },
    };

    // The 300 ms set is silent: the figure depends on the 3 s set alone.
    publish (processor, Set::fast, BandIndex::total, BandReading::silence());

    for (const auto& c : cases)
    {
        publish (processor, Set::slow, BandIndex::total, makeReading (-20.0f, 0.0f, 0.0f, 0.0f, c.balance));

        for (const bool english : { true, false })
        {
            ScopedLanguage language (english);
            const auto expected = utf8 (english ? c.english : c.spanish);
            SCOPED_TRACE (expected);

            const auto rec = paintMeter();
            const auto* text = figure (rec);
            ASSERT_NE (text, nullptr);
            EXPECT_EQ (text->text, expected);
            EXPECT_TRUE (matchesLayout (text, expected, headerRow, juce::Justification::centredRight));
            EXPECT_EQ (text->colour, ui::Palette::text);
            EXPECT_TRUE (sameFont (text->font, monoFont (14.0f)));
            // No needle or bar, since the 300 ms set is silent.
            EXPECT_TRUE (sandShapes (rec).empty());
        }
    }
}

TEST_F (BalanceMeterTest, SilenceShowsDashWithoutNeedle)
{
    publishAll (processor, BandReading::silence());
    const auto rec = paintMeter();

    const auto* text = figure (rec);
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->text, emDash);
    EXPECT_EQ (text->colour, ui::Palette::textDim);
    EXPECT_TRUE (sandShapes (rec).empty());

    // Title, track, ticks and scale are still drawn.
    const auto* title = rec.findText ("BALANCE L / R");
    EXPECT_TRUE (matchesLayout (title, "BALANCE L / R", headerRow, juce::Justification::centredLeft));
    ASSERT_NE (title, nullptr);
    EXPECT_TRUE (sameFont (title->font, ui::boldFont (11.0f)));
    EXPECT_EQ (title->colour, ui::Palette::textDim);

    // The track is the only rounded rectangle, with corner size 3.
    const auto tracks = rec.shapesOfKind (Kind::fillRoundedRect);
    ASSERT_EQ (tracks.size(), 1u);
    EXPECT_EQ (tracks[0]->bounds, juce::Rectangle<float> (x, trackTop, w, trackHeight));
    EXPECT_FLOAT_EQ (tracks[0]->size, 3.0f);
    EXPECT_EQ (tracks[0]->colour, ui::Palette::line);

    EXPECT_TRUE (matchesLayout (rec.findText ("L 12"), "L 12", scaleRow, juce::Justification::centredLeft));
    EXPECT_TRUE (matchesLayout (rec.findText ("0"), "0", scaleRow, juce::Justification::centred));
    EXPECT_TRUE (matchesLayout (rec.findText ("R 12"), "R 12", scaleRow, juce::Justification::centredRight));

    for (const auto* label : { "L 12", "0", "R 12" })
        if (const auto* t = rec.findText (label))
        {
            EXPECT_TRUE (sameFont (t->font, plainFont (10.0f)));
            EXPECT_EQ (t->colour, ui::Palette::textDim);
        }
}

TEST_F (BalanceMeterTest, TicksAtQuarterCentreAndThreeQuarters)
{
    const auto rec = paintMeter();

    std::vector<juce::Rectangle<float>> ticks;

    // Ticks are the only fills in the background colour, collected in recording order.
    for (auto& s : rec.shapes)
        if (s.kind == Kind::fillRect && s.colour == ui::Palette::background)
            ticks.push_back (s.bounds);

    ASSERT_EQ (ticks.size(), 3u);
    // Each tick is 1 px wide and centred on its fraction: a quarter of 398 is 99.5, so the first
    // starts at 410 + 99.5 - 0.5 = 509.
    EXPECT_EQ (ticks[0], juce::Rectangle<float> (x + w * 0.25f - 0.5f, trackTop, 1.0f, trackHeight));
    EXPECT_EQ (ticks[1], juce::Rectangle<float> (x + w * 0.5f - 0.5f, trackTop, 1.0f, trackHeight));
    EXPECT_EQ (ticks[2], juce::Rectangle<float> (x + w * 0.75f - 0.5f, trackTop, 1.0f, trackHeight));
}

TEST_F (BalanceMeterTest, NeedleAndBarFollowTheFastBalanceClampedToTwelveDecibels)
{
    // The needle sits at x + (balance + 12) / 24 * w with the balance clamped to 12 dB either way:
    // 3 dB gives 410 + 0.625 * 398 = 658.75, and the bar runs from the centre at 609 to it, 49.75
    // px wide.
    const float centre = x + w * 0.5f;

    const struct { float balance; float needleX; } cases[] = {
        { 0.0f, centre },                       // mono: needle at the centre, zero-width bar
        { 3.0f, x + 15.0f / 24.0f * w },
        { -6.0f, x + 0.25f * w },
        { 12.0f, x + w },
        { 20.0f, x + w },                       // beyond the scale the needle stays on the end
        { -60.0f, x },
    };

    // The 3 s set is silent: the needle depends on the 300 ms set alone.
    publish (processor, Set::slow, BandIndex::total, BandReading::silence());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.balance);
        publish (processor, Set::fast, BandIndex::total, makeReading (-20.0f, 0.0f, 0.0f, 0.0f, c.balance));

        const auto rec = paintMeter();
        const auto sand = sandShapes (rec);
        ASSERT_EQ (sand.size(), 2u);

        // The bar is recorded before the needle; it is inset 4 px top and bottom, leaving 12 px of
        // the 20 px track.
        const auto& bar = *sand[0];
        EXPECT_EQ (bar.kind, Kind::fillRect);
        EXPECT_EQ (bar.colour, ui::Palette::sand.withAlpha ((juce::uint8) 89));
        EXPECT_NEAR (bar.bounds.getX(), std::min (c.needleX, centre), 1.0e-3f);
        EXPECT_NEAR (bar.bounds.getWidth(), std::abs (c.needleX - centre), 1.0e-3f);
        EXPECT_FLOAT_EQ (bar.bounds.getY(), trackTop + 4.0f);
        EXPECT_FLOAT_EQ (bar.bounds.getHeight(), trackHeight - 8.0f);

        const auto& needle = *sand[1];
        EXPECT_EQ (needle.kind, Kind::fillRect);
        EXPECT_EQ (needle.colour, ui::Palette::sand);
        // The 3 px needle is centred on its position and spans the track's full height.
        EXPECT_NEAR (needle.bounds.getX(), c.needleX - 1.5f, 1.0e-3f);
        EXPECT_FLOAT_EQ (needle.bounds.getWidth(), 3.0f);
        EXPECT_FLOAT_EQ (needle.bounds.getY(), trackTop);
        EXPECT_FLOAT_EQ (needle.bounds.getHeight(), trackHeight);

        // The figure's set is silent.
        ASSERT_NE (figure (rec), nullptr);
        EXPECT_EQ (figure (rec)->text, emDash);
    }
}

TEST_F (BalanceMeterTest, ShallowAreaGivesNoNegativeBar)
{
    // At 6 dB the needle is 18 / 24 of the 200 px track, at x 150; the 4 px insets on a 6 px track
    // would give the bar -2 px, hence the check for a non-negative height.
    publishAll (processor, makeReading (-20.0f, 0.0f, 0.0f, 0.0f, 6.0f));
    const auto rec = record ([this] (juce::Graphics& g) { Inspector::paintBalance (ed(), g, { 0, 0, 200, 24 }); });

    // 18 px of header leave a 6 px track: the bar has no height, the needle spans the track.
    const auto sand = sandShapes (rec);
    ASSERT_EQ (sand.size(), 2u);
    EXPECT_GE (sand[0]->bounds.getHeight(), 0.0f);
    EXPECT_EQ (sand[1]->bounds, juce::Rectangle<float> (150.0f - 1.5f, 18.0f, 3.0f, 6.0f));
}
