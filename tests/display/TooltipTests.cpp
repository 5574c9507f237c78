// The editor's own tooltips: which help text the editor answers for each position of
// the real pointer over its window, in both languages.

#include "DesktopTestSupport.h"

namespace
{
    // Which help text a pointer position should produce; none stands for the empty string the
    // editor answers where no panel owns the point.
    enum class Panel { none, scope, correlation, balance, bandTable };

    // The help texts, written out here in plain UTF-8 so they are checked independently
    // of how the editor spells them.
    juce::String helpText (Panel panel, bool english)
    {
        // Each panel returns its fixed text in the chosen language; none falls out of the switch
        // to the empty string, so a none case compares the tooltip against an empty juce::String.
        switch (panel)
        {
            case Panel::scope:
                // The literals go through fromUTF8 so their accented letters and the minus sign
                // become the same code points the editor's strings hold, rather than being read
                // byte by byte.
                return juce::String::fromUTF8 (english
                    ? "Vectorscope: each dot is one sample in M/S. A vertical line is mono; a round blob, wide stereo; a horizontal line, out of phase. The zoom follows the level so it always fills the view."
                    : "Vectorscopio: cada punto es una muestra en M/S. Una raya vertical es mono; una mancha redonda, estéreo ancho; una raya horizontal, contrafase. El zoom sigue al nivel para que se vea igual de grande.");
            case Panel::correlation:
                return juce::String::fromUTF8 (english
                    ? "+1: L and R identical (mono). 0: unrelated (wide stereo). Below 0: out of phase, they cancel when summed to mono. The sand mark is the minimum of the last 3 s."
                    : "+1: L y R iguales (mono). 0: sin relación (estéreo ancho). Bajo 0: en contrafase, se anulan al sumar a mono. La marca de arena es el mínimo de los últimos 3 s.");
            case Panel::balance:
                return juce::String::fromUTF8 (english
                    ? "Level difference between L and R. \"L 1.5 dB\": the left is 1.5 dB louder."
                    : "Diferencia de nivel entre L y R. \"L 1,5 dB\": la izquierda suena 1,5 dB más fuerte.");
            case Panel::bandTable:
                return juce::String::fromUTF8 (english
                    ? "Loss: how much the level drops when L and R are summed to mono (0 dB = none; −3 dB = uncorrelated stereo). Width: 0 % mono, 100 % independent L and R, 200 % out of phase."
                    : "Se pierde: cuánto baja el nivel al sumar L y R a mono (0 dB = nada; −3 dB = estéreo descorrelado). Ancho: 0 % mono, 100 % L y R independientes, 200 % contrafase.");
            case Panel::none:
                break;
        }

        return {};
    }

    // Used only in failure messages, to name the panel whose text was expected.
    const char* panelName (Panel panel)
    {
        switch (panel)
        {
            case Panel::scope:       return "vectorscope";
            case Panel::correlation: return "correlation";
            case Panel::balance:     return "balance";
            case Panel::bandTable:   return "band table";
            case Panel::none:        break;
        }

        return "none";
    }

    // One probe: a label for the trace, a point in editor coordinates, and the panel whose text
    // that point must give.
    struct PositionCase
    {
        const char* where;
        juce::Point<int> position;
        Panel expected;
    };

    using TooltipTest = displaytest::DesktopEditorTest;
}

// Checks the expected texts themselves: both band-table texts use the minus sign U+2212, not a
// hyphen-minus. The English one has no non-breaking space either.
TEST (TooltipTexts, ExpectedTextsCarryTheExactCharacters)
{
    // Guards the expectations below against a look-alike character typed by mistake.
    EXPECT_TRUE (helpText (Panel::bandTable, true).containsChar (0x2212));
    EXPECT_TRUE (helpText (Panel::bandTable, false).containsChar (0x2212));
    EXPECT_FALSE (helpText (Panel::bandTable, true).containsChar ('-'));
    EXPECT_FALSE (helpText (Panel::bandTable, true).containsChar (0x00a0));
    // The balance example keeps its quotes, with a decimal point in English and a decimal comma in
    // Spanish.
    EXPECT_TRUE (helpText (Panel::balance, true).contains ("\"L 1.5 dB\""));
    EXPECT_TRUE (helpText (Panel::balance, false).contains ("\"L 1,5 dB\""));
    // The Spanish scope text must keep its é after decoding, or every Spanish comparison would
    // fail for the wrong reason.
    EXPECT_TRUE (helpText (Panel::scope, false).containsChar (0x00e9));
}

// Moves the real pointer to each case's position in both languages and compares the editor's
// tooltip with the expected panel's text.
TEST_F (TooltipTest, EachPositionOfTheWindowGivesItsPanelsTextOrNone)
{
    auto& e = ed();
    // The header and footer cases use fixed coordinates, and those are only meaningful at the
    // initial 820 x 480 size.
    ASSERT_EQ (e.getWidth(), 820);
    ASSERT_EQ (e.getHeight(), 480);

    const auto s = Inspector::scopeArea (e);
    const auto c = Inspector::correlationArea (e);
    const auto l = Inspector::lowCorrelationArea (e);
    const auto b = Inspector::balanceArea (e);
    const auto t = Inspector::bandTableArea (e);

    // The cases below lean on the gaps of the layout; make sure they are there.
    ASSERT_EQ (c.getX() - s.getRight(), 16);
    // The meters touch with no gap: the low meter starts on the correlation meter's bottom line,
    // and the balance meter on the low meter's.
    ASSERT_EQ (l.getY(), c.getBottom());
    ASSERT_EQ (b.getY(), l.getBottom());
    ASSERT_EQ (t.getY() - b.getBottom(), 6);

    // Each panel is probed at its first and last pixel and on the line just past its right or
    // bottom edge. A rectangle excludes its right and bottom lines, so that line gives the text of
    // whichever panel starts there. The correlation meter's bottom line gives the correlation
    // text, because the low meter shares it. The low meter's bottom line gives the balance text. A
    // margin or gap gives none.
    const std::vector<PositionCase> cases {
        { "vectorscope, top-left pixel",                      s.getTopLeft(),                               Panel::scope },
        { "vectorscope, bottom-right pixel",                  { s.getRight() - 1, s.getBottom() - 1 },      Panel::scope },
        { "vectorscope, right edge line (16 px gap)",         { s.getRight(), s.getCentreY() },             Panel::none },
        { "16 px gap, last column before the meters",         { c.getX() - 1, c.getCentreY() },             Panel::none },
        { "vectorscope, bottom edge line (margin)",           { s.getCentreX(), s.getBottom() },            Panel::none },
        { "correlation meter, top-left pixel",                c.getTopLeft(),                               Panel::correlation },
        { "correlation meter, right edge line (margin)",      { c.getRight(), c.getCentreY() },             Panel::none },
        { "correlation meter, bottom edge line (low meter)",  { c.getCentreX(), c.getBottom() },            Panel::correlation },
        { "low correlation meter, centre",                    l.getCentre(),                                Panel::correlation },
        { "low correlation meter, bottom-right pixel",        { l.getRight() - 1, l.getBottom() - 1 },      Panel::correlation },
        { "low meter, bottom edge line (balance meter)",      { l.getCentreX(), l.getBottom() },            Panel::balance },
        { "balance meter, bottom-right pixel",                { b.getRight() - 1, b.getBottom() - 1 },      Panel::balance },
        { "balance meter, bottom edge line (6 px gap)",       { b.getCentreX(), b.getBottom() },            Panel::none },
        { "6 px gap, last row before the table",              { t.getCentreX(), t.getY() - 1 },             Panel::none },
        { "band table, top-left pixel",                       t.getTopLeft(),                               Panel::bandTable },
        { "band table, bottom-right pixel",                   { t.getRight() - 1, t.getBottom() - 1 },      Panel::bandTable },
        { "band table, right edge line (margin)",             { t.getRight(), t.getCentreY() },             Panel::none },
        { "band table, bottom edge line (margin)",            { t.getCentreX(), t.getBottom() },            Panel::none },
        { "header, left of the buttons",                      { 200, 24 },                                  Panel::none },
        { "footer",                                           { 410, 480 - 13 },                            Panel::none },
        { "left margin",                                      { 5, s.getCentreY() },                        Panel::none },
    };

    for (const bool english : { true, false })
    {
        // The language stays switched for the whole pass over the cases and is restored when the
        // guard leaves scope.
        const displaytest::ScopedLanguage language (english);

        for (const auto& testCase : cases)
        {
            SCOPED_TRACE (juce::String (testCase.where) + " at " + testCase.position.toString()
                          + (english ? ", English" : ", Spanish"));

            const auto tip = tooltipAt (testCase.position);
            // If the pointer did not reach the point, the tooltip belongs to some other place, so
            // the case stops here instead of reporting a wrong text.
            ASSERT_EQ (e.getMouseXYRelative().toString(), testCase.position.toString()) << "the pointer did not get there";
            EXPECT_EQ (tip, helpText (testCase.expected, english))
                << "expected the " << panelName (testCase.expected) << " text";
        }
    }
}

// A window below the editor's limits: the empty panels must not answer, even where their position
// lies over other drawing.
TEST_F (TooltipTest, PanelsWithNoSizeInASmallWindowGiveNoText)
{
    const displaytest::ScopedLanguage english (true);
    auto& e = ed();

    // A host may force a size below the editor's limits. At 300 x 200 the right column has
    // room only for the two correlation meters: the balance meter and the table are empty.
    e.setSize (300, 200);
    // The areas are read only after the message loop has run following the resize.
    displaytest::runMessageLoopFor (100);

    const auto s = Inspector::scopeArea (e);
    const auto l = Inspector::lowCorrelationArea (e);
    const auto b = Inspector::balanceArea (e);
    const auto t = Inspector::bandTableArea (e);
    ASSERT_FALSE (s.isEmpty());
    ASSERT_TRUE (b.isEmpty());
    ASSERT_TRUE (t.isEmpty());
    // The empty balance meter still sits at the low meter's bottom. Its top-left is therefore the
    // first row below the low meter, where no text may appear.
    ASSERT_EQ (b.getY(), l.getBottom());

    EXPECT_EQ (tooltipAt (s.getCentre()), helpText (Panel::scope, true));
    EXPECT_EQ (tooltipAt (l.getCentre()), helpText (Panel::correlation, true));
    // An empty rectangle contains no point, so its own corner gives nothing.
    EXPECT_EQ (tooltipAt (b.getTopLeft()), juce::String()) << "empty balance meter at " << b.toString();
    EXPECT_EQ (tooltipAt (t.getTopLeft()), juce::String()) << "empty band table at " << t.toString();

    // Narrower than its margins: every panel is empty, and nowhere is there a text.
    e.setSize (20, 480);
    displaytest::runMessageLoopFor (100);

    for (const auto& area : { Inspector::scopeArea (e), Inspector::correlationArea (e), Inspector::lowCorrelationArea (e),
                              Inspector::balanceArea (e), Inspector::bandTableArea (e) })
    {
        SCOPED_TRACE (area.toString());
        // At 20 px wide every panel, the vectorscope included, has no area.
        ASSERT_TRUE (area.isEmpty());
        EXPECT_EQ (tooltipAt (area.getTopLeft()), juce::String());
    }

    // A column at x 12, the vectorscope's left edge at the normal size, is scanned every 7 px down
    // the whole height, and none of these points may give a text.
    for (int y = 0; y < e.getHeight(); y += 7)
        EXPECT_EQ (tooltipAt ({ 12, y }), juce::String()) << "at y " << y;
}
