#include "EditorTestSupport.h"

using displaytest::EditorTest;
using R = juce::Rectangle<int>;

namespace
{
    struct LayoutCase
    {
        int width, height;
        R help, language, scope, correlation, lowCorrelation, balance, bandTable;
    };

    const LayoutCase layoutCases[] = {
        // The initial size.
        { 820, 480,   { 780, 10, 28, 28 }, { 742, 10, 34, 28 },
                      { 12, 60, 382, 382 }, { 410, 60, 398, 56 }, { 410, 116, 398, 56 }, { 410, 172, 398, 56 }, { 410, 234, 398, 208 } },
        // The minimum.
        { 640, 400,   { 600, 10, 28, 28 }, { 562, 10, 34, 28 },
                      { 12, 60, 302, 302 }, { 330, 60, 298, 56 }, { 330, 116, 298, 56 }, { 330, 172, 298, 56 }, { 330, 234, 298, 128 } },
        // The maximum: the scope is taller than wide.
        { 1800, 1100, { 1760, 10, 28, 28 }, { 1722, 10, 34, 28 },
                      { 12, 60, 888, 1002 }, { 916, 60, 872, 56 }, { 916, 116, 872, 56 }, { 916, 172, 872, 56 }, { 916, 234, 872, 828 } },
        // Wide and low: a square scope and a very wide right column.
        { 1800, 400,  { 1760, 10, 28, 28 }, { 1722, 10, 34, 28 },
                      { 12, 60, 302, 302 }, { 330, 60, 1458, 56 }, { 330, 116, 1458, 56 }, { 330, 172, 1458, 56 }, { 330, 234, 1458, 128 } },
        // Narrow and tall.
        { 640, 1100,  { 600, 10, 28, 28 }, { 562, 10, 34, 28 },
                      { 12, 60, 308, 1002 }, { 336, 60, 292, 56 }, { 336, 116, 292, 56 }, { 336, 172, 292, 56 }, { 336, 234, 292, 828 } },
        // Below the limits (a host may impose any size): the body has no height left.
        { 100, 70,    { 60, 10, 28, 28 }, { 22, 10, 34, 28 },
                      { 12, 60, 0, 0 }, { 28, 60, 60, 0 }, { 28, 60, 60, 0 }, { 28, 60, 60, 0 }, { 28, 60, 60, 0 } },
        // The header itself is cut: the help button takes what is left and the language button nothing.
        { 30, 30,     { 12, 10, 6, 10 }, { 12, 10, 0, 10 },
                      { 12, 42, 0, 0 }, { 18, 42, 0, 0 }, { 18, 42, 0, 0 }, { 18, 42, 0, 0 }, { 18, 42, 0, 0 } },
        // Nothing at all.
        { 0, 0,       { 12, 10, 0, 0 }, { 12, 10, 0, 0 },
                      { 12, 12, 0, 0 }, { 12, 12, 0, 0 }, { 12, 12, 0, 0 }, { 12, 12, 0, 0 }, { 12, 12, 0, 0 } },
    };

    void expectLayout (VeskEditor& e, const LayoutCase& c)
    {
        SCOPED_TRACE (testing::Message() << c.width << " x " << c.height);

        EXPECT_EQ (Inspector::helpButton (e).getBounds(), c.help);
        EXPECT_EQ (Inspector::languageButton (e).getBounds(), c.language);
        EXPECT_EQ (Inspector::scopeArea (e), c.scope);
        EXPECT_EQ (Inspector::correlationArea (e), c.correlation);
        EXPECT_EQ (Inspector::lowCorrelationArea (e), c.lowCorrelation);
        EXPECT_EQ (Inspector::balanceArea (e), c.balance);
        EXPECT_EQ (Inspector::bandTableArea (e), c.bandTable);

        // One trail cell per pixel of the scope, all zero; the image at least 1 x 1, clear, in main memory.
        const auto w = c.scope.getWidth(), h = c.scope.getHeight();
        const auto& cells = Inspector::scopeDensity (e);
        EXPECT_EQ (cells.size(), (size_t) (w * h));
        EXPECT_TRUE (std::all_of (cells.begin(), cells.end(), [] (float v) { return v == 0.0f; }));

        const auto& image = Inspector::scopeImage (e);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), juce::jmax (1, w));
        EXPECT_EQ (image.getHeight(), juce::jmax (1, h));
        EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
        EXPECT_NE (dynamic_cast<juce::SoftwareImageType*> (image.getPixelData()->createType().get()), nullptr);
        EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2).getARGB(), 0u);
    }
} // namespace

TEST_F (EditorTest, LayoutAtEverySize)
{
    // Straight after construction: the initial size.
    EXPECT_EQ (ed().getBounds(), R (0, 0, 820, 480));
    expectLayout (ed(), layoutCases[0]);

    // Then every size, in an order that makes each one an actual change. Component::setSize is
    // not held to the resize limits, so the sizes below the minimum are reached too.
    for (const auto& c : layoutCases)
    {
        ed().setSize (c.width + 1, c.height + 1);
        ed().setSize (c.width, c.height);
        expectLayout (ed(), c);
    }
}

TEST_F (EditorTest, HostResizesAreHeldToTheLimits)
{
    const std::pair<R, R> cases[] = {
        { { 0, 0, 100, 100 },   { 0, 0, 640, 400 } },
        { { 0, 0, 5000, 5000 }, { 0, 0, 1800, 1100 } },
        { { 0, 0, 1000, 300 },  { 0, 0, 1000, 400 } },
        { { 0, 0, 1000, 700 },  { 0, 0, 1000, 700 } },
    };

    for (const auto& [asked, expected] : cases)
    {
        ed().setBoundsConstrained (asked);
        EXPECT_EQ (ed().getBounds(), expected) << asked.toString();
        EXPECT_EQ (Inspector::scopeDensity (ed()).size(),
                   (size_t) Inspector::scopeArea (ed()).getWidth() * (size_t) Inspector::scopeArea (ed()).getHeight());
    }
}

TEST_F (EditorTest, ResizeRestartsTheTrailButKeepsZoomPeakAndHistories)
{
    auto& e = ed();

    std::fill (Inspector::scopeDensity (e).begin(), Inspector::scopeDensity (e).end(), 0.7f);
    Inspector::scopeImage (e).setPixelAt (3, 4, juce::Colours::white);
    const auto oldImage = Inspector::scopeImage (e);

    for (int i = 0; i < historyLength; ++i)
    {
        Inspector::correlationHistory (e)[(size_t) i] = -0.01f * (float) i;
        Inspector::lowCorrelationHistory (e)[(size_t) i] = 0.5f - 0.01f * (float) i;
    }
    Inspector::historyIndex (e) = 37;
    Inspector::scopeZoom (e) = 12.5f;
    Inspector::heldPeak (e) = 0.25f;

    const auto histories = Inspector::correlationHistory (e);
    const auto lowHistories = Inspector::lowCorrelationHistory (e);

    e.setSize (1000, 600);

    const auto& cells = Inspector::scopeDensity (e);
    const auto scope = Inspector::scopeArea (e);
    EXPECT_EQ (scope, R (12, 60, 488, 502));
    ASSERT_EQ (cells.size(), (size_t) (488 * 502));
    EXPECT_TRUE (std::all_of (cells.begin(), cells.end(), [] (float v) { return v == 0.0f; }));

    const auto& image = Inspector::scopeImage (e);
    EXPECT_FALSE (image == oldImage);
    EXPECT_EQ (image.getBounds(), R (0, 0, 488, 502));
    EXPECT_EQ (image.getPixelAt (3, 4).getARGB(), 0u);

    EXPECT_EQ (Inspector::correlationHistory (e), histories);
    EXPECT_EQ (Inspector::lowCorrelationHistory (e), lowHistories);
    EXPECT_EQ (Inspector::historyIndex (e), 37);
    EXPECT_EQ (Inspector::scopeZoom (e), 12.5f);
    EXPECT_EQ (Inspector::heldPeak (e), 0.25f);

    // Shrinking to nothing and back works the same way.
    e.setSize (0, 0);
    EXPECT_TRUE (Inspector::scopeDensity (e).empty());
    EXPECT_EQ (Inspector::scopeImage (e).getBounds(), R (0, 0, 1, 1));
    e.setSize (820, 480);
    EXPECT_EQ (Inspector::scopeDensity (e).size(), (size_t) (382 * 382));
    EXPECT_EQ (Inspector::scopeZoom (e), 12.5f);
}
