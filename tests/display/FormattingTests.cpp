// Figures, dashes and band labels, checked byte for byte in both languages, and the
// loudness rule that decides whether a reading is shown at all.

#include "EditorTestSupport.h"
#include "Formatting.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{
    // UTF-8 of the three typographic characters the display writes.
    const std::string minus = "\xe2\x88\x92";   // U+2212
    const std::string emDash = "\xe2\x80\x94";  // U+2014
    const std::string enDash = "\xe2\x80\x93";  // U+2013

    // Comparing std::string values checks the UTF-8 byte for byte, and a failure prints the bytes.
    std::string utf8 (const juce::String& s) { return s.toStdString(); }

    // Only the level varies between readings; the correlation is fixed at 0.5, so isLoudEnough's
    // result depends on the levels alone.
    BandReading atLevel (float levelDb)
    {
        BandReading r;
        r.correlation = 0.5f;
        r.levelDb = levelDb;
        return r;
    }
}

TEST (Formatting, FormatNumberInBothLanguages)
{
    struct Case { double value; int decimals; std::string english, spanish; };

    const Case cases[] = {
        { -0.004,  2, "0.00",            "0,00" },             // reads as zero: no sign
        { -0.006,  2, minus + "0.01",    minus + "0,01" },
        { -3.26,   1, minus + "3.3",     minus + "3,3" },
        { 0.0,     1, "0.0",             "0,0" },
        { -0.0,    1, "0.0",             "0,0" },              // negative zero carries no sign
        { 0.25,    2, "0.25",            "0,25" },             // never a plus sign
        { 0.5,     2, "0.50",            "0,50" },             // trailing zero kept
        { 1234.5,  1, "1234.5",          "1234,5" },           // no grouping
        { -60.0,   1, minus + "60.0",    minus + "60,0" },
        { -0.05,   1, minus + "0.1",     minus + "0,1" },      // exactly at the threshold: kept
        { -0.0499, 1, "0.0",             "0,0" },
        // Correlations arrive as floats: 0.005f is just under 0.005 and reads as zero.
        { static_cast<double> (0.005f),  2, "0.00", "0,00" },
        { static_cast<double> (-0.005f), 2, "0.00", "0,00" },
        { static_cast<double> (0.0051f), 2, "0.01", "0,01" },
        { static_cast<double> (-1.0f),   2, minus + "1.00", minus + "1,00" },
    };

    for (const auto& c : cases)
    {
        // The loop checks many cases, so each failure is tagged with the value and decimals that
        // produced it.
        SCOPED_TRACE (testing::Message() << "value " << c.value << ", decimals " << c.decimals);

        {
            // Each language gets its own block, so ScopedLanguage puts the setting back before the
            // other language is tried.
            const displaytest::ScopedLanguage english (true);
            EXPECT_EQ (utf8 (formatNumber (c.value, c.decimals)), c.english);
        }
        {
            const displaytest::ScopedLanguage spanish (false);
            EXPECT_EQ (utf8 (formatNumber (c.value, c.decimals)), c.spanish);
        }
    }
}

TEST (Formatting, LanguageSwitchBetweenCallsChangesTheSeparator)
{
    const displaytest::ScopedLanguage restore (true);

    // Storing 1 (English) and then 0 (Spanish) straight into languageSetting shows that
    // formatNumber and bandName read the setting on every call. The guard above restores the
    // language afterwards.
    languageSetting.store (1);
    EXPECT_EQ (utf8 (formatNumber (-0.75, 2)), minus + "0.75");
    EXPECT_EQ (utf8 (bandName (1)), "LOWS");

    languageSetting.store (0);
    EXPECT_EQ (utf8 (formatNumber (-0.75, 2)), minus + "0,75");
    EXPECT_EQ (utf8 (bandName (1)), "GRAVES");
}

TEST (Formatting, FormatRoundedIsTheSameInBothLanguages)
{
    struct Case { double value; std::string text; };

    // Halves round away from zero: 2.5 gives "3", −2.5 gives "-3" and 99.5 gives "100". The minus
    // here is the ASCII hyphen, unlike formatNumber's U+2212.
    const Case cases[] = {
        { 99.5,  "100" },
        { -2.5,  "-3" },    // halves away from zero, ASCII hyphen-minus
        { 2.5,   "3" },
        { -0.4,  "0" },     // no sign on zero
        { 0.0,   "0" },
        { 38.6,  "39" },
        { 200.0, "200" },
    };

    for (const bool english : { true, false })
    {
        const displaytest::ScopedLanguage language (english);

        for (const auto& c : cases)
            EXPECT_EQ (utf8 (formatRounded (c.value)), c.text) << "value " << c.value << ", english " << english;
    }
}

TEST (Formatting, NoValueTextIsAnEmDashInBothLanguages)
{
    for (const bool english : { true, false })
    {
        const displaytest::ScopedLanguage language (english);
        EXPECT_EQ (utf8 (noValueText()), emDash);
    }
}

TEST (Formatting, BandNamesAndRanges)
{
    struct Case { int band; std::string english, spanish, range; };

    // Band 0 is the total and has no range. Any index outside 0–4, negative ones included, gets
    // the HIGHS name and an empty range. Ranges are the same text in both languages.
    const Case cases[] = {
        { 0,  "TOTAL",    "TOTAL",     "" },
        { 1,  "LOWS",     "GRAVES",    "< 150 Hz" },
        { 2,  "MIDS",     "MEDIOS",    "150 Hz" + enDash + "1 kHz" },
        { 3,  "PRESENCE", "PRESENCIA", "1" + enDash + "6 kHz" },
        { 4,  "HIGHS",    "AGUDOS",    "> 6 kHz" },
        { 5,  "HIGHS",    "AGUDOS",    "" },
        { 7,  "HIGHS",    "AGUDOS",    "" },
        { -1, "HIGHS",    "AGUDOS",    "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "band " << c.band);

        {
            const displaytest::ScopedLanguage english (true);
            EXPECT_EQ (utf8 (bandName (c.band)), c.english);
            EXPECT_EQ (utf8 (bandRange (c.band)), c.range);
        }
        {
            const displaytest::ScopedLanguage spanish (false);
            EXPECT_EQ (utf8 (bandName (c.band)), c.spanish);
            EXPECT_EQ (utf8 (bandRange (c.band)), c.range);
        }
    }
}

TEST (Formatting, IsLoudEnough)
{
    // Any comparison with NaN is false, so a NaN level or a NaN total hides the reading.
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case { const char* what; float level, totalLevel; bool shown; };

    // A reading is shown only when its level is above −70 dB and less than 30 dB under the total.
    // −40 against −10 is exactly 30 dB under and is hidden, while −39.99 is shown.
    const Case cases[] = {
        { "exactly -70 dB",                     -70.0f,   0.0f,  false },
        { "just above -70 dB",                  -69.99f, -50.0f, true },
        { "exactly 30 dB under the total",      -40.0f,  -10.0f, false },
        { "just less than 30 dB under",         -39.99f, -10.0f, true },
        { "louder than the total",               -5.0f,  -10.0f, true },
        { "silence",                           -200.0f, -200.0f, false },
        { "unprepared engine (all zero)",         0.0f,    0.0f, true },
        { "NaN level",                             nan,  -10.0f, false },
        { "NaN total",                          -10.0f,     nan, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isLoudEnough (atLevel (c.level), atLevel (c.totalLevel)), c.shown) << c.what;

    // The total is judged against itself: only the -70 dB floor counts.
    for (const float level : { -69.9f, -30.0f, 0.0f, 40.0f })
    {
        const auto total = atLevel (level);
        EXPECT_TRUE (isLoudEnough (total, total)) << level;
    }

    // Exactly −70 dB fails the floor even for the total.
    const auto quietTotal = atLevel (-70.0f);
    EXPECT_FALSE (isLoudEnough (quietTotal, quietTotal));
}
