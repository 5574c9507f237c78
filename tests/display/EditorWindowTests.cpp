/*
 * Checks the plugin editor that the fixture's ed() returns. The tests cover its state right after
 * construction: geometry, scope buffers, timer, size limits, shared look-and-feel, children and
 * header texts in each language. They also check that the processor's createEditor builds this
 * editor type over the same processor. The emblem tests parse the embedded SVG resource, and they
 * expect drawableFromSvgText to give null for text that is not a complete svg-rooted document. The
 * last test opens the editor as a real desktop window and writes a PNG snapshot next to the test
 * executable.
 */
#include "EditorTestSupport.h"

#include "BinaryData.h"
#include "Emblem.h"

using displaytest::EditorTest;
using displaytest::ScopedLanguage;

TEST_F (EditorTest, StateRightAfterConstruction)
{
    auto& e = ed();

    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 820, 480));
    EXPECT_EQ (Inspector::scopeArea (e), juce::Rectangle<int> (12, 60, 382, 382));
    // The density buffer holds one entry per pixel of the square scope area: 382 × 382 = 145924
    // entries.
    EXPECT_EQ (Inspector::scopeDensity (e).size(), (size_t) (382 * 382));

    EXPECT_TRUE (Inspector::tickPoints (e).empty());
    // The point list starts empty, but its capacity already equals scopeCapacity, so filling it up
    // to that count needs no reallocation.
    EXPECT_EQ (Inspector::tickPoints (e).capacity(), (size_t) StereoAnalyser::scopeCapacity);

    // Both correlation histories start with 1.0 in every slot, not zero.
    for (const auto* history : { &Inspector::correlationHistory (e), &Inspector::lowCorrelationHistory (e) })
        EXPECT_TRUE (std::all_of (history->begin(), history->end(), [] (float v) { return v == 1.0f; }));

    EXPECT_EQ (Inspector::historyIndex (e), 0);
    EXPECT_EQ (Inspector::scopeZoom (e), 1.0f);
    EXPECT_EQ (Inspector::heldPeak (e), 0.0f);
    // The editor keeps the fixture's processor itself, so the test compares addresses rather than
    // contents.
    EXPECT_EQ (&Inspector::processor (e), &processor);

    // The 33 ms timer is running; no tick has happened yet (nothing runs the message loop here).
    EXPECT_TRUE (Inspector::isTimerRunning (e));
    EXPECT_EQ (Inspector::timerInterval (e), 33);

    // Resizable by the host and by the corner resizer, within the limits.
    EXPECT_TRUE (e.isResizable());
    // ASSERT stops the test here if there is no constrainer, before the dereferences below.
    ASSERT_NE (e.getConstrainer(), nullptr);
    EXPECT_EQ (e.getConstrainer()->getMinimumWidth(), 640);
    EXPECT_EQ (e.getConstrainer()->getMinimumHeight(), 400);
    EXPECT_EQ (e.getConstrainer()->getMaximumWidth(), 1800);
    EXPECT_EQ (e.getConstrainer()->getMaximumHeight(), 1100);

    // Look-and-feel on the editor, inherited by the buttons and the tooltip window.
    auto* lnf = &Inspector::lookAndFeel (e);
    EXPECT_EQ (&e.getLookAndFeel(), lnf);
    EXPECT_EQ (&Inspector::languageButton (e).getLookAndFeel(), lnf);
    EXPECT_EQ (&Inspector::helpButton (e).getLookAndFeel(), lnf);
    EXPECT_EQ (&Inspector::tooltipWindow (e).getLookAndFeel(), lnf);

    // Children: the two visible buttons, the hidden tooltip window and the corner resizer (the
    // last two stay on top of the others).
    EXPECT_EQ (e.getNumChildComponents(), 4);
    EXPECT_EQ (Inspector::tooltipWindow (e).getParentComponent(), &e);
    EXPECT_FALSE (Inspector::tooltipWindow (e).isVisible());
    EXPECT_EQ (Inspector::languageButton (e).getParentComponent(), &e);
    EXPECT_EQ (Inspector::helpButton (e).getParentComponent(), &e);
    EXPECT_TRUE (Inspector::languageButton (e).isVisible());
    EXPECT_TRUE (Inspector::helpButton (e).isVisible());
    ASSERT_NE (e.resizableCorner, nullptr);
    EXPECT_EQ (e.resizableCorner->getParentComponent(), &e);
    // The 18 × 18 corner sits flush with the bottom-right edge: 820 − 18 = 802 and 480 − 18 = 462.
    EXPECT_EQ (e.resizableCorner->getBounds(), juce::Rectangle<int> (802, 462, 18, 18));

    // The run starts in English (see the test environment): label and tooltips are already set.
    EXPECT_EQ (Inspector::languageButton (e).getButtonText(), "EN");
    EXPECT_EQ (Inspector::languageButton (e).getTooltip(), "Language: English (click for Spanish)");
    EXPECT_EQ (Inspector::helpButton (e).getButtonText(), "?");
    EXPECT_EQ (Inspector::helpButton (e).getTooltip(), "What VESK measures");
    // The language button is a plain push button, so a click does not toggle any state of its own.
    EXPECT_FALSE (Inspector::languageButton (e).getClickingTogglesState());

    // The emblem resource turned into a drawable.
    EXPECT_NE (Inspector::logo (e), nullptr);
}

TEST_F (EditorTest, ConstructionInSpanishShowsSpanishHeaderTexts)
{
    // ScopedLanguage with false selects Spanish until the end of the test. A second editor is
    // built so that its constructor reads that language.
    ScopedLanguage spanish { false };
    VeskEditor second (processor);

    EXPECT_EQ (Inspector::languageButton (second).getButtonText(), "ES");
    // fromUTF8 makes the accented literal's bytes read as UTF-8, so it compares equal to the
    // editor's text.
    EXPECT_EQ (Inspector::languageButton (second).getTooltip(), juce::String::fromUTF8 ("Idioma: español (pulsa para inglés)"));
    EXPECT_EQ (Inspector::helpButton (second).getButtonText(), "?");
    EXPECT_EQ (Inspector::helpButton (second).getTooltip(), juce::String::fromUTF8 ("Qué mide VESK"));
}

TEST_F (EditorTest, TheProcessorCreatesThisEditor)
{
    // createEditor hands over a new editor; the unique_ptr deletes it when the test ends.
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    // dynamic_cast gives null if createEditor returned some other editor type, and the ASSERT then
    // stops the test.
    auto* editorMade = dynamic_cast<VeskEditor*> (created.get());
    ASSERT_NE (editorMade, nullptr);
    EXPECT_EQ (&Inspector::processor (*editorMade), &processor);
    EXPECT_EQ (editorMade->getWidth(), 820);
}

//==============================================================================
TEST (Emblem, ResourceIsOurSvgDrawing)
{
    // The explicit size bounds the read to the resource's bytes.
    const auto text = juce::String::fromUTF8 (BinaryData::emblema_pequeno_svg, BinaryData::emblema_pequeno_svgSize);
    const auto svg = juce::parseXML (text);

    ASSERT_NE (svg, nullptr);
    EXPECT_TRUE (svg->hasTagName ("svg"));
    EXPECT_EQ (svg->getStringAttribute ("viewBox"), "0 0 128 128");
    EXPECT_TRUE (text.contains ("#d7b579"));
    EXPECT_TRUE (text.contains ("#0c1112"));

    const auto logo = loadLogo();
    ASSERT_NE (logo, nullptr);

    const auto bounds = logo->getDrawableBounds();
    EXPECT_FALSE (bounds.isEmpty());
    // The drawn content must lie inside the 128 × 128 viewBox declared above.
    EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, 128.0f, 128.0f).contains (bounds)) << bounds.toString();
}

TEST (Emblem, TextThatIsNotAnSvgDocumentGivesNoDrawable)
{
    const auto resource = std::string (BinaryData::emblema_pequeno_svg, (size_t) BinaryData::emblema_pequeno_svgSize);
    // Half of the resource leaves elements unclosed.
    const auto half = resource.substr (0, resource.size() / 2);

    const std::pair<const char*, std::string> cases[] = {
        { "empty text",                    "" },
        { "not XML",                       "an emblem" },
        { "unclosed element",              "<svg viewBox=\"0 0 128 128\"><circle r=\"4\"/>" },
        { "the resource cut in half",      half },
        { "well-formed, root is not svg",  "<html><svg viewBox=\"0 0 128 128\"><circle r=\"4\"/></svg></html>" },
    };

    for (const auto& [what, text] : cases)
        EXPECT_EQ (drawableFromSvgText (text.data(), (int) text.size()), nullptr) << what;

    // Null data must give null even with a nonzero length.
    EXPECT_EQ (drawableFromSvgText (nullptr, 651), nullptr) << "no data";

    // The length is honoured: the whole resource parses, and bytes past the given length are not read.
    EXPECT_NE (drawableFromSvgText (resource.data(), (int) resource.size()), nullptr);
    // The junk lies past the length passed in, so the parse succeeds only if that length is
    // honoured.
    const auto padded = resource + "<junk";
    EXPECT_NE (drawableFromSvgText (padded.data(), (int) resource.size()), nullptr);
}

//==============================================================================
TEST_F (EditorTest, OpensAsARealWindowAndLeavesAScreenshot)
{
    ScopedLanguage english { true };

    auto& e = ed();
    e.setOpaque (true);
    // This creates a native window with a title bar and resize handles, so the test needs a
    // working display.
    e.addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
    e.setVisible (true);

    ASSERT_TRUE (e.isOnDesktop());
    ASSERT_NE (e.getPeer(), nullptr);
    EXPECT_TRUE (e.isShowing());

    // The snapshot covers the whole editor with its children at scale 1.0, so the image is 820 ×
    // 480.
    const auto shot = e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (shot.getBounds(), juce::Rectangle<int> (0, 0, 820, 480));

    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getSiblingFile ("vesk_editor_820x480.png");
    // FileOutputStream appends to an existing file, so the old screenshot is deleted first and the
    // size check then reflects this run alone.
    file.deleteFile();
    {
        // The inner block closes the stream before the size is read.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (shot, out));
    }
    EXPECT_GT (file.getSize(), 0);

    // Removing the editor from the desktop destroys its native window before the editor itself
    // goes.
    e.removeFromDesktop();
}
