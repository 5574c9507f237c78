// The display tick, driven directly: ring drain, held peak and zoom, the persistence trail
// and its image, the two correlation histories and the repaint request.

#include "EditorTestSupport.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace
{
    // The trail colour's premultiplied bytes at a few alphas: (c * a + 127) / 256 per component.
    struct Premultiplied { int a, r, g, b; };

    constexpr Premultiplied accentAt89  { 89, 21, 70, 63 };
    constexpr Premultiplied accentAt255 { 255, 0x3c, 0xc8, 0xb4 };

    /** Counts the whole-component repaint requests that reach the editor. */
    struct RepaintCounter final : public juce::CachedComponentImage
    {
        explicit RepaintCounter (int& c) : count (c) {}

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++count; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { return true; }
        void releaseResources() override {}

        int& count;
    };
}

class TickTest : public displaytest::EditorTest
{
protected:
    void tick() { Inspector::timerCallback (ed()); }

    StereoAnalyser& analyser() { return processor.analyser; }

    /** Publishes a point the way the processor does, from a left/right pair. */
    void push (float mid, float side)
    {
        analyser().pushScopePoint (static_cast<double> (mid) + side, static_cast<double> (mid) - side);
    }

    /** Gives the vectorscope a w x h area with fresh cells and a cleared image, as the layout does. */
    void setScopeSize (int w, int h)
    {
        Inspector::scopeArea (ed()) = { 12, 60, w, h };
        Inspector::scopeDensity (ed()).assign (static_cast<size_t> (w * h), 0.0f);
        Inspector::scopeImage (ed()) = juce::Image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h),
                                                    true, juce::SoftwareImageType());
    }

    float cell (int column, int row)
    {
        return Inspector::scopeDensity (ed())[static_cast<size_t> (row * Inspector::scopeArea (ed()).getWidth() + column)];
    }

    float cellSum()
    {
        const auto& cells = Inspector::scopeDensity (ed());
        return std::accumulate (cells.begin(), cells.end(), 0.0f);
    }

    /** The stored (premultiplied) bytes of one trail pixel. */
    juce::PixelARGB rawPixel (int x, int y)
    {
        const juce::Image::BitmapData data (Inspector::scopeImage (ed()), juce::Image::BitmapData::readOnly);
        return *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y));
    }

    void expectPixel (int x, int y, Premultiplied expected)
    {
        const auto p = rawPixel (x, y);
        EXPECT_EQ (p.getAlpha(), expected.a);
        EXPECT_EQ (p.getRed(), expected.r);
        EXPECT_EQ (p.getGreen(), expected.g);
        EXPECT_EQ (p.getBlue(), expected.b);
    }

    void setFast (int band, float correlation, float levelDb)
    {
        BandReading r;
        r.correlation = correlation;
        r.levelDb = levelDb;
        analyser().fastReadings[static_cast<size_t> (band)].store (r);
    }
};

//==============================================================================
TEST_F (TickTest, DrainsEveryPublishedPointInOrderAndAdvancesTheReadIndex)
{
    setScopeSize (40, 40);

    for (int i = 0; i < 100; ++i)
        push (0.001f * static_cast<float> (i), -0.002f * static_cast<float> (i));

    tick();

    const auto& points = Inspector::tickPoints (ed());
    ASSERT_EQ (points.size(), 100u);
    EXPECT_FLOAT_EQ (points[37].mid, 0.037f);
    EXPECT_FLOAT_EQ (points[37].side, -0.074f);
    EXPECT_EQ (analyser().scopeReadIndex.load(), 100u);

    // The next tick starts empty.
    tick();
    EXPECT_TRUE (Inspector::tickPoints (ed()).empty());
}

TEST_F (TickTest, DrainsAcrossTheWrapOfTheIndices)
{
    analyser().scopeReadIndex.store (0xfffffff0u);
    analyser().scopeWriteIndex.store (0xfffffff0u);

    for (int i = 0; i < 32; ++i)
        push (static_cast<float> (i) / 64.0f, 0.0f);

    tick();

    const auto& points = Inspector::tickPoints (ed());
    ASSERT_EQ (points.size(), 32u);
    EXPECT_EQ (points.front().mid, 0.0f);
    EXPECT_EQ (points.back().mid, 31.0f / 64.0f);
    EXPECT_EQ (analyser().scopeReadIndex.load(), 16u);
}

TEST_F (TickTest, AFullRingIsDrainedWithoutReallocating)
{
    setScopeSize (64, 64);

    auto& points = Inspector::tickPoints (ed());
    ASSERT_GE (points.capacity(), static_cast<size_t> (StereoAnalyser::scopeCapacity));

    const auto* pointStorage = points.data();
    const auto* cellStorage = Inspector::scopeDensity (ed()).data();

    for (uint32_t i = 0; i < StereoAnalyser::scopeCapacity + 10; ++i)  // the last 10 are dropped
        push (0.1f, 0.1f);

    tick();

    EXPECT_EQ (points.size(), static_cast<size_t> (StereoAnalyser::scopeCapacity));
    EXPECT_EQ (points.data(), pointStorage);
    EXPECT_EQ (Inspector::scopeDensity (ed()).data(), cellStorage);
}

TEST_F (TickTest, PeakHeldPeakAndZoomFollowTheLevel)
{
    ASSERT_EQ (Inspector::heldPeak (ed()), 0.0f);
    ASSERT_EQ (Inspector::scopeZoom (ed()), 1.0f);

    // The peak is the largest magnitude of either coordinate.
    push (0.1f, 0.2f);
    push (-0.5f, 0.3f);
    tick();

    EXPECT_FLOAT_EQ (Inspector::heldPeak (ed()), 0.5f);
    EXPECT_FLOAT_EQ (Inspector::scopeZoom (ed()), 1.0f + (1.7f - 1.0f) * 0.2f);  // target 0.85 / 0.5

    // A smaller peak does not lower the decayed held peak.
    push (0.0f, -0.2f);
    tick();

    EXPECT_FLOAT_EQ (Inspector::heldPeak (ed()), 0.485f);
    const float zoomAfterTwo = 1.14f + (0.85f / 0.485f - 1.14f) * 0.2f;
    EXPECT_FLOAT_EQ (Inspector::scopeZoom (ed()), zoomAfterTwo);

    // A louder peak takes over at once.
    push (0.9f, 0.0f);
    tick();
    EXPECT_FLOAT_EQ (Inspector::heldPeak (ed()), 0.9f);

    // A tick without points: the held peak falls by 0.97.
    tick();
    EXPECT_FLOAT_EQ (Inspector::heldPeak (ed()), 0.9f * 0.97f);
}

TEST_F (TickTest, SilenceFromAFullScalePeakReachesTheMaximumZoom)
{
    Inspector::heldPeak (ed()) = 1.0f;

    for (int i = 0; i < 151; ++i)
        tick();

    EXPECT_GT (Inspector::heldPeak (ed()), 0.01f);

    tick();  // the 152nd
    EXPECT_LE (Inspector::heldPeak (ed()), 0.01f);

    // From here the target is 85, and the zoom closes a fifth of the gap per tick.
    for (int i = 0; i < 200; ++i)
        tick();

    EXPECT_NEAR (Inspector::scopeZoom (ed()), 85.0f, 1.0e-3f);
}

//==============================================================================
TEST_F (TickTest, ASinglePointFadesWithTheExactAlphaSequence)
{
    setScopeSize (64, 64);

    push (0.0f, 0.0f);

    std::vector<int> alphas;

    for (int i = 0; i < 30; ++i)
    {
        tick();
        alphas.push_back (rawPixel (32, 32).getAlpha());

        if (i == 0)
            expectPixel (32, 32, accentAt89);
    }

    const std::vector<int> firstSix { 89, 71, 57, 46, 37, 29 };
    EXPECT_EQ (std::vector<int> (alphas.begin(), alphas.begin() + 6), firstSix);

    for (size_t i = 1; i < 24; ++i)
    {
        EXPECT_LE (alphas[i], alphas[i - 1]) << i;
        EXPECT_GT (alphas[i], 0) << i;
    }

    EXPECT_EQ (alphas[23], 1);  // the 23rd tick after landing

    for (size_t i = 24; i < alphas.size(); ++i)
        EXPECT_EQ (alphas[i], 0) << i;

    // A pixel of alpha 0 stores no colour at all.
    expectPixel (32, 32, { 0, 0, 0, 0 });
}

TEST_F (TickTest, ACellHitOnEveryTickSettlesAtFullBrightness)
{
    setScopeSize (64, 64);

    for (int i = 0; i < 120; ++i)
    {
        push (0.0f, 0.0f);
        tick();
    }

    EXPECT_NEAR (cell (32, 32), 1.75f, 1.0e-4f);
    expectPixel (32, 32, accentAt255);

    // Every other pixel of the area is rewritten as fully transparent.
    expectPixel (0, 0, { 0, 0, 0, 0 });
    expectPixel (63, 63, { 0, 0, 0, 0 });
}

TEST_F (TickTest, TheOriginLandsOnTheTruncatedCentre)
{
    for (const auto size : { juce::Point<int> (101, 60), juce::Point<int> (7, 10), juce::Point<int> (382, 382) })
    {
        SCOPED_TRACE (testing::Message() << size.x << " x " << size.y);

        setScopeSize (size.x, size.y);
        push (0.0f, 0.0f);
        tick();

        EXPECT_FLOAT_EQ (cell (size.x / 2, size.y / 2), 0.35f);
        EXPECT_FLOAT_EQ (cellSum(), 0.35f);
    }
}

TEST_F (TickTest, PositiveSideGoesLeftAndPositiveMidGoesUp)
{
    setScopeSize (100, 100);

    // Keeps the zoom at exactly 1: held peak 0.85 gives the target 1.
    push (0.85f, 0.0f);
    push (0.5f, 0.5f);
    tick();

    ASSERT_EQ (Inspector::scopeZoom (ed()), 1.0f);

    // s = 48: mid 0.85 is 40.8 px above the centre, (0.5, 0.5) 24 px up and left.
    EXPECT_FLOAT_EQ (cell (50, 9), 0.35f);
    EXPECT_FLOAT_EQ (cell (26, 26), 0.35f);
}

TEST_F (TickTest, PositionsJustOutsideTheTopLeftTruncateIntoTheFirstCell)
{
    // 40 x 40: centre 20, radius s = 18. Zoom times coordinate between 20/18 and 21/18
    // puts a point between -1 and 0 on both axes; truncation toward zero makes that cell 0.
    setScopeSize (40, 40);
    Inspector::scopeZoom (ed()) = 1.6148f;

    push (0.75f, 0.75f);
    tick();

    const float zoom = Inspector::scopeZoom (ed());
    const float position = 20.0f - zoom * 0.75f * 18.0f;
    ASSERT_GT (position, -1.0f);
    ASSERT_LT (position, 0.0f);

    EXPECT_FLOAT_EQ (cell (0, 0), 0.35f);
    EXPECT_FLOAT_EQ (cellSum(), 0.35f);
}

TEST_F (TickTest, FarAndHugePointsAreSkipped)
{
    setScopeSize (40, 40);

    const float huge = std::numeric_limits<float>::max();

    push (0.0f, 0.0f);       // the only point that lands
    push (0.0f, huge);
    push (-huge, 0.0f);
    push (3.0e9f, -3.0e9f);
    push (0.0f, -1.0e12f);
    tick();

    EXPECT_FLOAT_EQ (cellSum(), 0.35f);
    EXPECT_EQ (rawPixel (20, 20).getAlpha(), 89);
}

TEST_F (TickTest, AnEmptyAreaSkipsTheTrailButEverythingElseAdvances)
{
    int repaints = 0;
    ed().setVisible (true);
    ed().setCachedComponentImage (new RepaintCounter (repaints));

    // Cells not yet sized for a valid area: nothing of the trail is touched.
    Inspector::scopeArea (ed()) = { 12, 60, 30, 30 };
    Inspector::scopeDensity (ed()).clear();
    Inspector::scopeImage (ed()) = juce::Image (juce::Image::ARGB, 30, 30, false, juce::SoftwareImageType());
    Inspector::scopeImage (ed()).clear ({ 0, 0, 30, 30 }, juce::Colours::red);

    push (0.4f, 0.0f);
    repaints = 0;
    tick();

    EXPECT_EQ (rawPixel (15, 15).getRed(), 255);
    EXPECT_TRUE (Inspector::scopeDensity (ed()).empty());
    EXPECT_EQ (repaints, 1);

    // A zero-width area with old cells: they keep their contents.
    Inspector::scopeArea (ed()) = { 12, 60, 0, 30 };
    Inspector::scopeDensity (ed()).assign (30 * 30, 0.5f);
    Inspector::heldPeak (ed()) = 0.0f;
    Inspector::scopeZoom (ed()) = 1.0f;
    Inspector::historyIndex (ed()) = 0;
    setFast (0, 0.25f, -20.0f);

    push (0.5f, 0.0f);
    tick();

    EXPECT_EQ (analyser().scopeReadIndex.load(), analyser().scopeWriteIndex.load());
    EXPECT_EQ (Inspector::tickPoints (ed()).size(), 1u);
    EXPECT_FLOAT_EQ (Inspector::heldPeak (ed()), 0.5f);
    EXPECT_FLOAT_EQ (Inspector::scopeZoom (ed()), 1.14f);
    EXPECT_EQ (Inspector::correlationHistory (ed())[0], 0.25f);
    EXPECT_EQ (Inspector::historyIndex (ed()), 1);
    EXPECT_EQ (Inspector::scopeDensity (ed())[0], 0.5f);
    EXPECT_EQ (Inspector::scopeDensity (ed())[899], 0.5f);
    EXPECT_EQ (repaints, 2);

    ed().setCachedComponentImage (nullptr);
}

//==============================================================================
TEST_F (TickTest, HistoriesRecordOnlyLoudEnoughCorrelations)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        const char* what;
        float totalCorrelation, totalLevel, lowsCorrelation, lowsLevel;
        float expectedTotal, expectedLows;
    };

    const Case cases[] = {
        { "both loud",                       0.4f, -20.0f, -0.3f, -30.0f,    0.4f, -0.3f },
        { "total exactly -70 dB",            0.4f, -70.0f, -0.3f, -60.0f,    1.0f, -0.3f },
        { "total just above -70 dB",         0.4f, -69.9f, -0.3f, -69.0f,    0.4f, -0.3f },
        { "lows exactly 30 dB under",        0.4f, -10.0f, -0.3f, -40.0f,    0.4f,  1.0f },
        { "lows just under 30 dB below",     0.4f, -10.0f, -0.3f, -39.9f,    0.4f, -0.3f },
        { "lows exactly -70 dB",             0.4f, -60.0f, -0.3f, -70.0f,    0.4f,  1.0f },
        { "silence",                         0.0f, -200.0f, 0.0f, -200.0f,   1.0f,  1.0f },
        { "NaN levels",                      0.4f,   nan, -0.3f,   nan,      1.0f,  1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        setFast (0, c.totalCorrelation, c.totalLevel);
        setFast (1, c.lowsCorrelation, c.lowsLevel);

        const auto slot = static_cast<size_t> (Inspector::historyIndex (ed()));
        tick();

        EXPECT_EQ (Inspector::correlationHistory (ed())[slot], c.expectedTotal);
        EXPECT_EQ (Inspector::lowCorrelationHistory (ed())[slot], c.expectedLows);
    }
}

TEST_F (TickTest, ReadingsOfAnUnpreparedEngineCountAsLoud)
{
    // Every reading field is 0 before the first preparation: level 0 dB, correlation 0.
    tick();

    EXPECT_EQ (Inspector::correlationHistory (ed())[0], 0.0f);
    EXPECT_EQ (Inspector::lowCorrelationHistory (ed())[0], 0.0f);
    EXPECT_EQ (Inspector::correlationHistory (ed())[1], 1.0f);
}

TEST_F (TickTest, HistoryIndexWrapsAfterNinetyTicks)
{
    Inspector::historyIndex (ed()) = 89;
    setFast (0, -0.6f, -10.0f);
    tick();

    EXPECT_EQ (Inspector::historyIndex (ed()), 0);
    EXPECT_EQ (Inspector::correlationHistory (ed())[89], -0.6f);

    for (int i = 0; i < historyLength; ++i)
        tick();

    EXPECT_EQ (Inspector::historyIndex (ed()), 0);
}

TEST_F (TickTest, RealAudioFillsTheTrailAndTheHistories)
{
    // The editor's own layout at its initial size: a 382 x 382 vectorscope.
    prepare (48000.0, 480);
    ASSERT_EQ (Inspector::scopeArea (ed()).getWidth(), 382);

    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;

    for (int i = 0; i < 480; ++i)
    {
        const auto v = 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * static_cast<float> (i) / 48000.0f);
        buffer.setSample (0, i, v);
        buffer.setSample (1, i, v);
    }

    for (int block = 0; block < 40; ++block)
        processor.processBlock (buffer, midi);

    // 19200 samples went through; the ring kept the first full ring of them.
    tick();

    EXPECT_EQ (Inspector::tickPoints (ed()).size(), static_cast<size_t> (StereoAnalyser::scopeCapacity));
    EXPECT_GT (cellSum(), 0.0f);

    // Left equals right: every point lies on the vertical axis, column 191.
    EXPECT_GT (rawPixel (191, 191).getAlpha(), 0);
    EXPECT_EQ (rawPixel (150, 191).getAlpha(), 0);

    const float published = analyser().fastReadings[0].load().correlation;
    EXPECT_EQ (Inspector::correlationHistory (ed())[0], published);
    EXPECT_NEAR (published, 1.0f, 1.0e-3f);
}
