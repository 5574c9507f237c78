// The correlation meter painted into an image at the window's real meter size, checked on a
// few pixels: needle and bar by sign, the 3 s minimum mark, the figure and the dash.

#include "EditorTestSupport.h"
#include "Formatting.h"

namespace
{
    // The meter's area inside a larger black image, as the window lays it out (398 x 56).
    const juce::Rectangle<int> meterArea { 10, 5, 398, 56 };
    const juce::Rectangle<int> headerRow { 10, 5, 398, 18 };
    const juce::Rectangle<int> trackRow { 10, 23, 398, 20 };
    const juce::Rectangle<int> scaleRow { 10, 43, 398, 14 };
    constexpr int trackMiddle = 33;  // a row inside the track, bar, needle and mark

    const juce::String totalTitle { "CORRELATION" };
    const juce::String lowsTitle { "LOW-END CORRELATION  < 150 Hz" };

    const juce::String minus = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"));

    juce::Image blankImage()
    {
        juce::Image image (juce::Image::ARGB, 420, 70, false, juce::SoftwareImageType());
        image.clear (image.getBounds(), juce::Colours::black);
        return image;
    }

    bool isSandish (juce::Colour c) { return c.getRed() > 0x80 && c.getGreen() > 0x80 && c.getBlue() < 0xc0; }
    bool isDark (juce::Colour c)    { return c.getRed() <= 0x40 && c.getGreen() <= 0x40 && c.getBlue() <= 0x40; }

    template <typename Predicate>
    int countPixels (const juce::Image& image, juce::Rectangle<int> area, Predicate&& predicate)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (predicate (image.getPixelAt (x, y)))
                    ++count;

        return count;
    }
}

class CorrelationMeterTest : public displaytest::EditorTest
{
protected:
    void setReading (bool fast, int band, float correlation, float levelDb)
    {
        BandReading r;
        r.correlation = correlation;
        r.levelDb = levelDb;
        auto& set = fast ? processor.analyser.fastReadings : processor.analyser.slowReadings;
        set[static_cast<size_t> (band)].store (r);
    }

    /** Sets both the 300 ms and the 3 s reading of a band. */
    void setBoth (int band, float correlation, float levelDb)
    {
        setReading (true, band, correlation, levelDb);
        setReading (false, band, correlation, levelDb);
    }

    juce::Image paintMeter (int band, float minimum)
    {
        auto image = blankImage();
        juce::Graphics g (image);
        Inspector::paintCorrelation (ed(), g, meterArea, band == 0 ? totalTitle : lowsTitle, band, minimum);
        return image;
    }

    /** The header as it must look: the title on the left, the given figure on the right. */
    static juce::Image expectedHeader (const juce::String& title, const juce::String& figure, juce::Colour colour)
    {
        auto image = blankImage();
        juce::Graphics g (image);
        g.setColour (ui::Palette::textDim);
        g.setFont (ui::boldFont (11.0f));
        g.drawText (title, headerRow.toFloat(), juce::Justification::centredLeft, true);
        g.setColour (colour);
        g.setFont (juce::Font (juce::FontOptions (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain)));
        g.drawText (figure, headerRow.toFloat(), juce::Justification::centredRight, true);
        return image;
    }

    static int headerDifferences (const juce::Image& a, const juce::Image& b)
    {
        int differences = 0;

        for (int y = headerRow.getY(); y < headerRow.getBottom(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++differences;

        return differences;
    }

    void expectFigure (int band, const juce::String& figure, juce::Colour colour)
    {
        const auto painted = paintMeter (band, 1.0f);
        const auto expected = expectedHeader (band == 0 ? totalTitle : lowsTitle, figure, colour);

        // The figure must actually show up, or the comparison proves nothing.
        ASSERT_GT (countPixels (expected, headerRow.withTrimmedLeft (300), [] (juce::Colour c) { return ! isDark (c); }), 0);
        EXPECT_EQ (headerDifferences (painted, expected), 0) << figure;
    }
};

TEST_F (CorrelationMeterTest, FigureTextAndColourFollowTheSlowReading)
{
    struct Case { float correlation; juce::String english, spanish; juce::Colour colour; };

    const Case cases[] = {
        { 1.0f,     "+1.00",         "+1,00",         ui::Palette::text },
        { -1.0f,    minus + "1.00",  minus + "1,00",  ui::Palette::warning },
        { 0.005f,   "0.00",          "0,00",          ui::Palette::text },     // not above 0.005: no plus
        { 0.0051f,  "+0.01",         "+0,01",         ui::Palette::text },
        { -0.003f,  "0.00",          "0,00",          ui::Palette::warning },  // text reads zero, colour follows the sign
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "slow correlation " << c.correlation);

        // The needle follows a different, fast reading; the figure must not.
        setReading (true, 0, 0.7f, -10.0f);
        setReading (false, 0, c.correlation, -12.0f);

        {
            const displaytest::ScopedLanguage english (true);
            expectFigure (0, c.english, c.colour);
        }
        {
            const displaytest::ScopedLanguage spanish (false);
            expectFigure (0, c.spanish, c.colour);
        }
    }
}

TEST_F (CorrelationMeterTest, SilenceShowsTheDashAndNoNeedle)
{
    const displaytest::ScopedLanguage english (true);
    prepare();  // publishes silence everywhere

    expectFigure (0, noValueText(), ui::Palette::textDim);

    const auto image = paintMeter (0, -1.0f);

    // Only the track and its ticks in the track row: no needle, bar or mark.
    EXPECT_EQ (countPixels (image, trackRow, [] (juce::Colour c) { return ! isDark (c); }), 0);
    EXPECT_EQ (image.getPixelAt (100, trackMiddle), ui::Palette::line);

    // Scale labels at the left, centre and right; the bottom 4 px stay empty.
    const auto drawn = [] (juce::Colour c) { return ! isDark (c); };
    EXPECT_GT (countPixels (image, scaleRow.withWidth (30), drawn), 0);
    EXPECT_GT (countPixels (image, scaleRow.withX (194).withWidth (30), drawn), 0);
    EXPECT_GT (countPixels (image, scaleRow.withX (378).withWidth (30), drawn), 0);
    EXPECT_EQ (countPixels (image, { 0, 57, 420, 13 }, [] (juce::Colour c) { return c != juce::Colours::black; }), 0);
}

TEST_F (CorrelationMeterTest, UnpreparedReadingsShowZeroAndACentredNeedle)
{
    // All fields 0: level 0 dB is loud enough, correlation 0.
    {
        const displaytest::ScopedLanguage english (true);
        expectFigure (0, "0.00", ui::Palette::text);
    }
    {
        const displaytest::ScopedLanguage spanish (false);
        expectFigure (0, "0,00", ui::Palette::text);
    }

    const auto image = paintMeter (0, 1.0f);

    // Needle 3 px wide from 207.5: pixels 208 and 209 fully covered. The bar has no width.
    EXPECT_EQ (image.getPixelAt (208, trackMiddle), ui::Palette::accent);
    EXPECT_EQ (image.getPixelAt (209, trackMiddle), ui::Palette::accent);
    EXPECT_EQ (image.getPixelAt (205, trackMiddle), ui::Palette::line);
    EXPECT_EQ (image.getPixelAt (212, trackMiddle), ui::Palette::line);
}

TEST_F (CorrelationMeterTest, NegativeCorrelationDrawsAWarningBarOverTheLeftHalf)
{
    setBoth (0, -1.0f, -10.0f);

    const auto image = paintMeter (0, -1.0f);

    // Needle centred on the track's left edge.
    EXPECT_EQ (image.getPixelAt (10, trackMiddle), ui::Palette::warning);
    EXPECT_EQ (image.getPixelAt (10, 24), ui::Palette::warning);

    // Translucent warning over the left half, between t + 4 and t + th - 4 only.
    const auto bar = image.getPixelAt (100, trackMiddle);
    EXPECT_GT (bar.getRed(), bar.getGreen() + 30);
    EXPECT_EQ (image.getPixelAt (100, 26), ui::Palette::line);
    EXPECT_EQ (image.getPixelAt (100, 27), bar);
    EXPECT_EQ (image.getPixelAt (100, 38), bar);
    EXPECT_EQ (image.getPixelAt (100, 39), ui::Palette::line);
    EXPECT_EQ (image.getPixelAt (300, trackMiddle), ui::Palette::line);

    // A positive needle is accent, with a bar right of the centre.
    setBoth (0, 0.5f, -10.0f);
    const auto positive = paintMeter (0, 1.0f);
    EXPECT_EQ (positive.getPixelAt (308, trackMiddle), ui::Palette::accent);
    const auto positiveBar = positive.getPixelAt (250, trackMiddle);
    EXPECT_GT (positiveBar.getGreen(), positiveBar.getRed() + 30);
    EXPECT_EQ (positive.getPixelAt (150, trackMiddle), ui::Palette::line);
}

TEST_F (CorrelationMeterTest, MinimumMarkOnlyWhenClearlyBelowTheNeedle)
{
    setBoth (0, 0.5f, -10.0f);  // needle at x 308.5, pixels 307 to 309

    // Minimum -0.25: the mark is 2 px wide from 158.25 and 12 px high, rows 27 to 38.
    {
        const auto image = paintMeter (0, -0.25f);
        EXPECT_EQ (image.getPixelAt (159, trackMiddle), ui::Palette::sand);
        EXPECT_EQ (image.getPixelAt (159, 27), ui::Palette::sand);
        EXPECT_EQ (image.getPixelAt (159, 38), ui::Palette::sand);
        EXPECT_EQ (image.getPixelAt (159, 26), ui::Palette::line);
        EXPECT_EQ (image.getPixelAt (159, 39), ui::Palette::line);
        EXPECT_EQ (image.getPixelAt (308, trackMiddle), ui::Palette::accent);
    }

    // 0.02 below the needle: drawn just left of it.
    {
        const auto image = paintMeter (0, 0.48f);
        EXPECT_EQ (image.getPixelAt (304, trackMiddle), ui::Palette::sand);
        EXPECT_EQ (image.getPixelAt (308, trackMiddle), ui::Palette::accent);
    }

    // Less than 0.01 below, equal, or above: no mark at all.
    for (const float minimum : { 0.495f, 0.5f, 0.7f })
    {
        const auto image = paintMeter (0, minimum);
        EXPECT_EQ (countPixels (image, trackRow, isSandish), 0) << minimum;
        EXPECT_EQ (image.getPixelAt (307, trackMiddle), ui::Palette::accent) << minimum;
    }

    // A quiet fast reading hides the mark with the needle, however low the minimum.
    setReading (true, 0, 0.5f, -80.0f);
    const auto quiet = paintMeter (0, -1.0f);
    EXPECT_EQ (countPixels (quiet, trackRow, [] (juce::Colour c) { return ! isDark (c); }), 0);
}

TEST_F (CorrelationMeterTest, LowsCanShowTheDashWhileTheTotalShowsAFigure)
{
    const displaytest::ScopedLanguage english (true);

    setBoth (0, 0.8f, -10.0f);
    setBoth (1, -0.4f, -40.0f);  // exactly 30 dB under the total

    expectFigure (0, "+0.80", ui::Palette::text);
    expectFigure (1, noValueText(), ui::Palette::textDim);

    // Its fast reading fails too: no needle on the lows meter.
    const auto lows = paintMeter (1, -1.0f);
    EXPECT_EQ (countPixels (lows, trackRow, [] (juce::Colour c) { return ! isDark (c); }), 0);

    // Slightly louder lows are shown, in warning.
    setBoth (1, -0.4f, -39.5f);
    expectFigure (1, minus + "0.40", ui::Palette::warning);
    EXPECT_EQ (paintMeter (1, 1.0f).getPixelAt (10 + 119, trackMiddle), ui::Palette::warning);
}
