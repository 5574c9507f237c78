#include "PainterTestSupport.h"

#include <cmath>

using namespace displaytest;
using Kind = RecordedShape::Kind;

namespace
{
const juce::String englishFooter = utf8 ("Needles and bars: 300 ms \xc2\xb7 figures: 3 s average \xc2\xb7 audio passes untouched");
const juce::String spanishFooter = utf8 ("Agujas y barras: 300 ms \xc2\xb7 cifras: media de 3 s \xc2\xb7 el audio pasa intacto");

class WindowPaintTest : public PainterTest
{
protected:
    const RecordedShape* firstShape (const RecordingContext& rec, juce::Rectangle<float> bounds, juce::Colour colour)
    {
        for (auto& s : rec.shapes)
            if (s.bounds == bounds && s.colour == colour)
                return &s;

        return nullptr;
    }
};
} // namespace

TEST_F (WindowPaintTest, HeaderAndFooterAtInitialSize)
{
    ScopedLanguage english (true);
    processor.monoInput = true;
    ASSERT_EQ (Inspector::languageButton (ed()).getX(), 742);

    const auto rec = recordWindow();

    ASSERT_FALSE (rec.shapes.empty());
    EXPECT_EQ (rec.shapes[0].bounds, juce::Rectangle<float> (0.0f, 0.0f, 820.0f, 480.0f));
    EXPECT_EQ (rec.shapes[0].colour, ui::Palette::background);
    EXPECT_EQ (rec.shapes[1].bounds, juce::Rectangle<float> (0.0f, 0.0f, 820.0f, 48.0f));
    EXPECT_EQ (rec.shapes[1].colour, ui::Palette::panel);

    const struct { juce::String text; juce::Rectangle<float> box; juce::Justification justification; juce::Font font; juce::Colour colour; } expected[] = {
        { "VESK", { 52, 0, 64, 48 }, juce::Justification::centredLeft, ui::boldFont (18.0f), ui::Palette::text },
        { "STEREO AND PHASE INSPECTOR", { 118, 0, 494, 48 }, juce::Justification::centredLeft, ui::boldFont (12.0f), ui::Palette::textDim },
        { "MONO INPUT", { 612, 0, 120, 48 }, juce::Justification::centredRight, ui::boldFont (12.0f), ui::Palette::sand },
        { englishFooter, { 12, 454, 796, 26 }, juce::Justification::centredLeft, plainFont (12.0f), ui::Palette::textDim },
    };

    int previousOrder = rec.shapes[1].order;

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.text);
        const auto* t = rec.findText (e.text);
        EXPECT_TRUE (matchesLayout (t, e.text, e.box, e.justification));
        ASSERT_NE (t, nullptr);
        EXPECT_TRUE (sameFont (t->font, e.font));
        EXPECT_EQ (t->colour, e.colour);
        EXPECT_GT (t->order, previousOrder);
        previousOrder = t->order;
    }

    // The footer band lies under its text, the panels follow it.
    const auto* footer = firstShape (rec, { 0.0f, 454.0f, 820.0f, 26.0f }, ui::Palette::panel);
    ASSERT_NE (footer, nullptr);
    EXPECT_LT (footer->order, rec.findText (englishFooter)->order);
    EXPECT_GT (footer->order, rec.findText ("MONO INPUT")->order);

    // The emblem is drawn inside its 28 px square, between the header band and the title.
    bool emblemDrawn = false;

    for (auto& s : rec.shapes)
        if (s.order > rec.shapes[1].order && s.order < rec.findText ("VESK")->order)
        {
            emblemDrawn = true;
            EXPECT_TRUE (juce::Rectangle<float> (10.0f, 10.0f, 28.0f, 28.0f).expanded (0.01f).contains (s.bounds)) << describe (s);
        }

    EXPECT_EQ (emblemDrawn, Inspector::logo (ed()) != nullptr);
}

TEST_F (WindowPaintTest, PanelsArePaintedInOrderWithTheirTitles)
{
    ScopedLanguage english (true);
    const auto rec = recordWindow();

    const auto* scope = firstShape (rec, { 12.0f, 60.0f, 382.0f, 382.0f }, ui::Palette::panel);
    ASSERT_NE (scope, nullptr);
    EXPECT_GT (scope->order, rec.findText (englishFooter)->order);

    const struct { juce::String text; juce::Rectangle<float> box; } titles[] = {
        { "CORRELATION", { 410, 60, 398, 18 } },
        { "LOW-END CORRELATION  < 150 Hz", { 410, 116, 398, 18 } },
        { "BALANCE L / R", { 410, 172, 398, 18 } },
        { "MONO SUM", { 410, 234, 135, 20 } },
    };

    int previousOrder = scope->order;

    for (const auto& title : titles)
    {
        SCOPED_TRACE (title.text);
        const auto* t = rec.findText (title.text);
        EXPECT_TRUE (matchesLayout (t, title.text, title.box, juce::Justification::centredLeft));
        ASSERT_NE (t, nullptr);
        EXPECT_GT (t->order, previousOrder);
        previousOrder = t->order;
    }
}

TEST_F (WindowPaintTest, MetersGetTheMinimaOfTheirHistories)
{
    publish (processor, Set::both, BandIndex::total, makeReading (-10.0f, 0.8f));
    publish (processor, Set::both, BandIndex::lows, makeReading (-15.0f, 0.9f));

    auto& total = Inspector::correlationHistory (ed());
    auto& lows = Inspector::lowCorrelationHistory (ed());
    total.fill (1.0f);
    lows.fill (1.0f);
    total[89] = -0.5f;
    lows[0] = 0.2f;
    lows[40] = 0.3f;

    const auto rec = recordWindow();

    // Each meter marks its minimum 2 px wide at its place on the -1..+1 scale.
    std::vector<float> marks;

    for (auto& s : rec.shapes)
        if (s.kind == Kind::fillRect && s.colour == ui::Palette::sand && s.bounds.getWidth() == 2.0f)
            marks.push_back (s.bounds.getX());

    ASSERT_EQ (marks.size(), 2u);
    EXPECT_NEAR (marks[0], 410.0f + 0.25f * 398.0f - 1.0f, 1.0e-3f);
    EXPECT_NEAR (marks[1], 410.0f + 0.6f * 398.0f - 1.0f, 1.0e-3f);

    // With the histories at their initial 1.0 no mark is drawn.
    total.fill (1.0f);
    lows.fill (1.0f);
    const auto again = recordWindow();

    for (auto& s : again.shapes)
        EXPECT_FALSE (s.kind == Kind::fillRect && s.colour == ui::Palette::sand && s.bounds.getWidth() == 2.0f) << describe (s);
}

TEST_F (WindowPaintTest, LanguageSwitchShowsAtTheNextPaint)
{
    processor.monoInput = true;

    const struct { juce::String english, spanish; } pairs[] = {
        { "STEREO AND PHASE INSPECTOR", utf8 ("INSPECTOR EST\xc3\x89REO Y DE FASE") },
        { "MONO INPUT", "ENTRADA MONO" },
        { englishFooter, spanishFooter },
        { "VECTORSCOPE", "VECTORSCOPIO" },
        { "CORRELATION", utf8 ("CORRELACI\xc3\x93N") },
        { "LOW-END CORRELATION  < 150 Hz", utf8 ("CORRELACI\xc3\x93N DE GRAVES  < 150 Hz") },
        { "MONO SUM", "SUMA A MONO" },
        { "LOWS", "GRAVES" },
    };

    ScopedLanguage start (true);
    const auto before = recordWindow();
    languageSetting.store (0);
    const auto after = recordWindow();

    for (const auto& pair : pairs)
    {
        SCOPED_TRACE (pair.english);
        EXPECT_EQ (before.findTexts (pair.english).size(), 1u);
        EXPECT_TRUE (before.findTexts (pair.spanish).empty());
        EXPECT_EQ (after.findTexts (pair.spanish).size(), 1u);
        EXPECT_TRUE (after.findTexts (pair.english).empty());
    }

    // The Spanish footer is laid out in the same box.
    EXPECT_TRUE (matchesLayout (after.findText (spanishFooter), spanishFooter, { 12, 454, 796, 26 },
                                juce::Justification::centredLeft));
}

TEST_F (WindowPaintTest, HeaderWithoutEmblemOrRoomForTheSubtitle)
{
    ScopedLanguage english (true);
    processor.monoInput = true;
    Inspector::logo (ed()).reset();
    Inspector::languageButton (ed()).setBounds (200, 10, 34, 28);

    const auto rec = recordWindow();

    // No emblem: the title follows the header band directly and keeps its place.
    const auto* title = rec.findText ("VESK");
    EXPECT_TRUE (matchesLayout (title, "VESK", { 52, 0, 64, 48 }, juce::Justification::centredLeft));
    ASSERT_NE (title, nullptr);
    EXPECT_EQ (title->order, rec.shapes[1].order + 1);

    // L - 130 = 70 lies left of 118: the subtitle has no width; the notice ends 10 px before L.
    EXPECT_TRUE (rec.findTexts ("STEREO AND PHASE INSPECTOR").empty());
    EXPECT_TRUE (matchesLayout (rec.findText ("MONO INPUT"), "MONO INPUT", { 70, 0, 120, 48 },
                                juce::Justification::centredRight));

    // With L = 330 the subtitle gets 82 px and ends in an ellipsis.
    Inspector::languageButton (ed()).setBounds (330, 10, 34, 28);
    const auto narrow = recordWindow();
    const juce::String subtitle ("STEREO AND PHASE INSPECTOR");
    const RecordedText* shortened = nullptr;

    for (auto& t : narrow.texts)
        if (t.origin == juce::Point<float> (118.0f, 0.0f))
            shortened = &t;

    ASSERT_NE (shortened, nullptr);
    EXPECT_TRUE (shortened->text.endsWith (juce::String::charToString (0x2026))) << shortened->text;
    EXPECT_TRUE (matchesLayout (shortened, subtitle, { 118, 0, 82, 48 }, juce::Justification::centredLeft));
}

TEST_F (WindowPaintTest, SmallWindowBands)
{
    // Below the resize limits the header takes min(48, H) and the footer what remains, at most 26.
    const struct { int height; float headerH; float footerH; } cases[] = {
        { 60, 48.0f, 12.0f }, { 30, 30.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        ed().setSize (300, c.height);
        const auto rec = recordWindow();

        EXPECT_EQ (rec.shapes[1].bounds, juce::Rectangle<float> (0.0f, 0.0f, 300.0f, c.headerH));
        EXPECT_NE (firstShape (rec, { 0.0f, (float) c.height - c.footerH, 300.0f, c.footerH }, ui::Palette::panel), nullptr);
    }
}

//==============================================================================
namespace
{
juce::Colour pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }

int countPixelsDifferentFrom (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != colour)
                ++count;

    return count;
}
} // namespace

TEST_F (WindowPaintTest, RenderedBandsShadingAndTrail)
{
    ScopedLanguage english (true);

    // One opaque trail pixel, away from the circle, axes and diagonals.
    Inspector::scopeImage (ed()).setPixelAt (100, 50, ui::Palette::accent);

    const auto image = paintEditor();

    EXPECT_EQ (pixel (image, 300, 2), ui::Palette::panel);     // header band
    EXPECT_EQ (pixel (image, 815, 478), ui::Palette::panel);   // footer band
    EXPECT_EQ (pixel (image, 402, 300), ui::Palette::background);  // gap between the panels
    EXPECT_EQ (pixel (image, 5, 200), ui::Palette::background);    // body margin
    EXPECT_EQ (pixel (image, 112, 110), ui::Palette::accent);  // the trail pixel over the panel
    EXPECT_EQ (pixel (image, 113, 110), ui::Palette::panel);

    // Band table rows from y 254, 34 px each: rows 0, 2 and 4 shaded, below them the background.
    for (int band = 0; band < 5; ++band)
        EXPECT_EQ (pixel (image, 411, 256 + 34 * band), band % 2 == 0 ? ui::Palette::panel : ui::Palette::background)
            << "row " << band;

    EXPECT_EQ (pixel (image, 411, 430), ui::Palette::background);

    // No mono notice on a stereo input.
    EXPECT_EQ (countPixelsDifferentFrom (image, { 612, 0, 120, 48 }, ui::Palette::panel), 0);
}

TEST_F (WindowPaintTest, RenderedMonoNotice)
{
    processor.monoInput = true;
    const auto image = paintEditor();

    const juce::Rectangle<int> notice (612, 0, 120, 48);
    EXPECT_GT (countPixelsDifferentFrom (image, notice, ui::Palette::panel), 20);

    bool sandFound = false;

    for (int y = notice.getY(); y < notice.getBottom() && ! sandFound; ++y)
        for (int x = notice.getX(); x < notice.getRight() && ! sandFound; ++x)
            sandFound = pixel (image, x, y) == ui::Palette::sand;

    EXPECT_TRUE (sandFound);
}

//==============================================================================
// Screenshots of the whole window fed by real signals through the processor, for people to
// look at: written as PNG files next to the test executable, in a "screenshots" folder.
namespace
{
struct TestSignal
{
    const char* name;
    bool monoInput;
    std::function<void (int sample, float& left, float& right)> generate;
};

std::vector<TestSignal> screenshotSignals()
{
    constexpr double rate = 48000.0;
    auto random = std::make_shared<juce::Random> (20240501);

    return {
        { "silence", false, [] (int, float& l, float& r) { l = r = 0.0f; } },
        { "mono-sine", true, [] (int n, float& l, float& r)
          {
              l = r = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * n / rate);
          } },
        { "wide-noise", false, [random] (int, float& l, float& r)
          {
              l = 0.3f * (random->nextFloat() * 2.0f - 1.0f);
              r = 0.3f * (random->nextFloat() * 2.0f - 1.0f);
          } },
        { "out-of-phase-low-sine", false, [] (int n, float& l, float& r)
          {
              l = 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * 80.0 * n / rate);
              r = -l;
          } },
        { "left-only", false, [random] (int n, float& l, float& r)
          {
              l = 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * n / rate)
                + 0.1f * (random->nextFloat() * 2.0f - 1.0f);
              r = 0.0f;
          } },
    };
}
} // namespace

TEST_F (WindowPaintTest, ScreenshotsOfTestSignals)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory().getChildFile ("screenshots");
    ASSERT_TRUE (folder.createDirectory());

    constexpr double rate = 48000.0;
    constexpr int blockSize = 528;     // three blocks per 33 ms display tick
    constexpr int seconds = 4;

    const juce::Point<int> sizes[] = { { 820, 480 }, { 640, 400 }, { 1800, 1100 } };

    for (const auto& signal : screenshotSignals())
    {
        for (const auto& size : sizes)
        {
            for (const bool english : { true, false })
            {
                ScopedLanguage language (english);
                VeskAudioProcessor proc;
                const int channels = signal.monoInput ? 1 : 2;
                proc.setPlayConfigDetails (channels, channels, rate, blockSize);
                proc.prepareToPlay (rate, blockSize);

                VeskEditor editor (proc);
                Inspector::stopTimer (editor);
                editor.setSize (size.x, size.y);

                juce::AudioBuffer<float> buffer (channels, blockSize);
                juce::MidiBuffer midi;
                int n = 0;

                for (int block = 0; block < (int) (seconds * rate) / blockSize; ++block)
                {
                    for (int i = 0; i < blockSize; ++i, ++n)
                    {
                        float l = 0.0f, r = 0.0f;
                        signal.generate (n, l, r);
                        buffer.setSample (0, i, l);

                        if (channels > 1)
                            buffer.setSample (1, i, r);
                    }

                    proc.processBlock (buffer, midi);

                    if (block % 3 == 2)
                        Inspector::timerCallback (editor);
                }

                const auto shot = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
                ASSERT_EQ (shot.getWidth(), size.x);

                const auto file = folder.getChildFile (juce::String (signal.name) + "-" + juce::String (size.x) + "x"
                                                       + juce::String (size.y) + (english ? "-en" : "-es") + ".png");
                file.deleteFile();
                juce::FileOutputStream out (file);
                ASSERT_TRUE (out.openedOk());
                ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));
            }
        }
    }
}
