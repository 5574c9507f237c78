#include "EditorTestSupport.h"

#include "SettingsLocation.h"
#include "UserLocale.h"

#include <map>

#if JUCE_LINUX || JUCE_BSD
 #include <grp.h>
 #include <pwd.h>
 #include <sys/stat.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

using displaytest::EditorTest;
using displaytest::ScopedEnvironmentVariable;
using displaytest::settingsFile;

namespace
{
    using Keys = std::vector<std::pair<juce::String, juce::String>>;

    /** The locale environment for one test: LANG as given (or unset), LC_ALL and LC_NUMERIC unset. */
    struct ScopedLocale
    {
        explicit ScopedLocale (std::optional<juce::String> lang)
            : all ("LC_ALL", std::nullopt), numeric ("LC_NUMERIC", std::nullopt), language ("LANG", std::move (lang))
        {
        }

        ScopedEnvironmentVariable all, numeric, language;
    };

    juce::String settingsXml (const Keys& keys)
    {
        juce::String xml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n");
        for (const auto& [name, value] : keys)
            xml << "  <VALUE name=\"" << name << "\" val=\"" << value << "\"/>\n";
        return xml + "</PROPERTIES>\n";
    }

    void writeSettings (const juce::String& text)
    {
        const auto file = settingsFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text, false, false, "\n"));
    }

    /** The keys of the settings file as the framework wrote them, checking its layout on the way. */
    std::map<juce::String, juce::String> readSettings()
    {
        std::map<juce::String, juce::String> keys;
        const auto xml = juce::parseXML (settingsFile());

        EXPECT_NE (xml, nullptr) << "settings file is not XML";
        if (xml == nullptr)
            return keys;

        EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
        for (auto* value : xml->getChildIterator())
        {
            EXPECT_TRUE (value->hasTagName ("VALUE"));
            keys[value->getStringAttribute ("name")] = value->getStringAttribute ("val");
        }
        return keys;
    }

    class LanguageTest : public ::testing::Test
    {
    protected:
        void SetUp() override    { displaytest::resetSettingsAndLanguage(); }
        void TearDown() override { displaytest::resetSettingsAndLanguage(); }
    };

    /** An editor built over a clean settings folder; the language loads during its construction. */
    class ToggleTest : public EditorTest
    {
    protected:
        void SetUp() override
        {
            displaytest::resetSettingsAndLanguage();
            EditorTest::SetUp();
        }

        void TearDown() override
        {
            EditorTest::TearDown();
            displaytest::resetSettingsAndLanguage();
        }

        /** What a click on the editor's language button runs. */
        void click (VeskEditor& e)
        {
            auto& button = Inspector::languageButton (e);
            ASSERT_TRUE (button.onClick != nullptr);
            button.onClick();
        }

        void expectHeaderTexts (VeskEditor& e, bool english)
        {
            EXPECT_EQ (Inspector::languageButton (e).getButtonText(), english ? "EN" : "ES");
            EXPECT_EQ (Inspector::languageButton (e).getTooltip(),
                       english ? juce::String ("Language: English (click for Spanish)")
                               : juce::String::fromUTF8 ("Idioma: español (pulsa para inglés)"));
            EXPECT_EQ (Inspector::helpButton (e).getTooltip(),
                       english ? juce::String ("What VESK measures") : juce::String::fromUTF8 ("Qué mide VESK"));
            EXPECT_EQ (Inspector::helpButton (e).getButtonText(), "?");
        }
    };
} // namespace

//==============================================================================
TEST (UserLocale, LanguageNameFromTheLocaleEnvironment)
{
    struct Case
    {
        std::optional<juce::String> all, numeric, lang;
        const char* expected;
    };

    const Case cases[] = {
        { std::nullopt, std::nullopt, "es_AR.UTF-8",   "es" },
        { std::nullopt, std::nullopt, "de_DE",         "de" },
        { std::nullopt, std::nullopt, "es",            "es" },
        { std::nullopt, std::nullopt, "ES_es.utf8",    "es" },
        { std::nullopt, std::nullopt, "sr_RS@latin",   "sr" },
        { std::nullopt, std::nullopt, "pt.UTF-8",      "pt" },
        { std::nullopt, std::nullopt, "ast_ES",        "ast" },
        // The first non-empty of LC_ALL, LC_NUMERIC, LANG decides.
        { "fr_FR.UTF-8", "es_ES",     "en_US",         "fr" },
        { std::nullopt, "es_MX.UTF-8", "en_US.UTF-8",  "es" },
        { "",           "",            "it_IT",        "it" },
        { "",           "nl_NL",       "",             "nl" },
        // Unknown: nothing set, the C and POSIX locales, an empty name.
        { std::nullopt, std::nullopt, std::nullopt,    "en" },
        { "",           "",            "",             "en" },
        { "C",          "es_ES",       "es_ES",        "en" },
        { std::nullopt, std::nullopt, "C.UTF-8",       "en" },
        { std::nullopt, "POSIX",       "es_ES",        "en" },
        { std::nullopt, std::nullopt, "_ES.UTF-8",     "en" },
    };

    for (const auto& c : cases)
    {
        ScopedEnvironmentVariable all ("LC_ALL", c.all), numeric ("LC_NUMERIC", c.numeric), lang ("LANG", c.lang);
        EXPECT_EQ (userLocaleLanguageName(), c.expected)
            << c.all.value_or ("(unset)") << " / " << c.numeric.value_or ("(unset)") << " / " << c.lang.value_or ("(unset)");
    }
}

TEST (SettingsLocation, FileIsVeskSettingsInTheVendorFolderOfTheConfigHome)
{
    const auto expected = displaytest::settingsRoot().getChildFile ("Tobrevanesca").getChildFile ("Vesk.settings");
    EXPECT_EQ (settingsFile(), expected);

    const auto settings = openSettings();
    EXPECT_EQ (settings->getFile(), expected);

    // Nothing is written by a change alone, only by an explicit save or the object's release.
    displaytest::resetSettingsAndLanguage();
    settings->setValue ("lang", 1);
    EXPECT_FALSE (expected.exists());
    EXPECT_TRUE (settings->saveIfNeeded());
    EXPECT_TRUE (expected.existsAsFile());
    displaytest::resetSettingsAndLanguage();
}

TEST (SettingsLocation, ConfigHomeMustBeAnAbsolutePath)
{
    const auto home = displaytest::settingsRoot().getChildFile ("home");
    ScopedEnvironmentVariable fakeHome ("HOME", home.getFullPathName());

    {
        ScopedEnvironmentVariable configHome ("XDG_CONFIG_HOME", home.getChildFile ("elsewhere").getFullPathName());
        EXPECT_EQ (userApplicationDataFolder(), home.getChildFile ("elsewhere"));
    }

    for (const std::optional<juce::String> ignored : { std::optional<juce::String>(), std::optional<juce::String> (""),
                                                       std::optional<juce::String> ("relative/config") })
    {
        ScopedEnvironmentVariable configHome ("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ (userApplicationDataFolder(), home.getChildFile (".config")) << ignored.value_or ("(unset)");
    }
}

//==============================================================================
TEST_F (LanguageTest, FirstLoadFromTheFileOrTheLocale)
{
    struct Case
    {
        const char* what;
        std::optional<juce::String> file;
        const char* locale;
        bool english;
    };

    const Case cases[] = {
        { "no file, Spanish locale",             std::nullopt,                            "es_AR.UTF-8", false },
        { "no file, German locale",              std::nullopt,                            "de_DE",       true },
        { "no file, English locale",             std::nullopt,                            "en_US.UTF-8", true },
        { "no file, C locale",                   std::nullopt,                            "C",           true },
        { "1 under a Spanish locale",            settingsXml ({ { "lang", "1" } }),       "es_ES.UTF-8", true },
        { "0 under an English locale",           settingsXml ({ { "lang", "0" } }),       "en_GB.UTF-8", false },
        { "key in other case, Spanish locale",   settingsXml ({ { "LANG", "1" } }),       "es_ES.UTF-8", false },
        { "key in other case, English locale",   settingsXml ({ { "Lang", "0" } }),       "en_GB.UTF-8", true },
        { "only other keys, Spanish locale",     settingsXml ({ { "volume", "1" } }),     "es_ES.UTF-8", false },
        { "2",                                   settingsXml ({ { "lang", "2" } }),       "en_GB.UTF-8", false },
        { "text that is no number",              settingsXml ({ { "lang", "abc" } }),     "en_GB.UTF-8", false },
        { "empty value",                         settingsXml ({ { "lang", "" } }),        "en_GB.UTF-8", false },
        { "negative",                            settingsXml ({ { "lang", "-1" } }),      "en_GB.UTF-8", false },
        { "leading blanks",                      settingsXml ({ { "lang", " 1" } }),      "es_ES.UTF-8", true },
        { "number then text",                    settingsXml ({ { "lang", "1abc" } }),    "es_ES.UTF-8", true },
        { "corrupt file, Spanish locale",        juce::String ("this is not a settings file"), "es_ES.UTF-8", false },
        { "corrupt file, English locale",        juce::String ("<PROPERTIES><VALUE name="),    "en_GB.UTF-8", true },
        { "empty file, Spanish locale",          juce::String(),                          "es_ES.UTF-8", false },
        { "other root element, Spanish locale",  juce::String ("<SETTINGS><VALUE name=\"lang\" val=\"1\"/></SETTINGS>"), "es_ES.UTF-8", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        displaytest::resetSettingsAndLanguage();
        ScopedLocale locale (juce::String (c.locale));

        if (c.file.has_value())
            writeSettings (*c.file);

        const auto file = settingsFile();
        const auto before = file.existsAsFile() ? file.loadFileAsString() : juce::String();

        EXPECT_EQ (isEnglish(), c.english);
        EXPECT_GE (languageSetting.load(), 0);
        EXPECT_EQ (languageSetting.load() == 1, c.english);

        // Loading writes nothing: no file appears, an existing one keeps its bytes.
        EXPECT_EQ (file.existsAsFile(), c.file.has_value());
        if (c.file.has_value())
            EXPECT_EQ (file.loadFileAsString(), before);
        EXPECT_FALSE (file.getParentDirectory().isDirectory() && ! c.file.has_value());

        // The choice is cached: later changes to the file or the locale do not reach this process.
        writeSettings (settingsXml ({ { "lang", c.english ? "0" : "1" } }));
        ScopedLocale otherLocale (juce::String (c.english ? "es_ES" : "en_US"));
        EXPECT_EQ (isEnglish(), c.english);
    }
}

TEST_F (LanguageTest, SettingsPathThatIsAFolderFallsBackToTheLocale)
{
    ScopedLocale locale (juce::String ("es_CL.UTF-8"));
    ASSERT_TRUE (settingsFile().createDirectory());
    EXPECT_FALSE (isEnglish());
}

// The framework parses XML straight from the file's bytes and can run past the end of text that
// is not UTF-8: such files count as unreadable, the locale decides, and the file is left alone.
TEST_F (LanguageTest, FileTheFrameworkCannotReadSafelyCountsAsUnreadable)
{
    const auto bytesOf = [] (const juce::String& text) { return std::string (text.toRawUTF8()); };
    const auto englishFile = bytesOf (settingsXml ({ { "lang", "1" } }));

    // A value long enough that byte 8192, where the framework's first look at the file stops,
    // falls inside or just after a two-byte character that starts at the given byte.
    const auto withLongValue = [] (size_t accentAt)
    {
        const std::string head = "<PROPERTIES><VALUE name=\"lang\" val=\"1\"/><VALUE name=\"n\" val=\"";
        return head + std::string (accentAt - head.size(), 'x') + "\xc3\xa9\"/></PROPERTIES>";
    };

    // The framework's binary form: "PROP", the number of entries, then keys and values.
    const auto binaryFile = [] (std::initializer_list<std::string> strings)
    {
        std::string bytes ("PROP");
        const auto count = static_cast<int> (strings.size() / 2);
        bytes.append (reinterpret_cast<const char*> (&count), sizeof (count));   // little-endian
        for (const auto& text : strings)
            bytes += text + '\0';
        return bytes;
    };

    // UTF-16, little-endian, with its byte-order mark, of ASCII text.
    const auto utf16 = [] (const std::string& ascii)
    {
        std::string bytes ("\xff\xfe");
        for (const char c : ascii)
            bytes += std::string { c, '\0' };
        return bytes;
    };

    const std::string instructionInElement = "<PROPERTIES><VALUE name=\"lang\" val=\"1\"/><?x?>text</PROPERTIES>";

    // A value held as XML, which the framework turns back into one line of text when it reads it.
    const auto withXmlValue = [] (const std::string& content)
    {
        return "<PROPERTIES><VALUE name=\"lang\" val=\"1\"/><VALUE name=\"v\">" + content + "</VALUE></PROPERTIES>";
    };

    struct Case
    {
        const char* what;
        std::string bytes;
        bool readable;
    };

    const Case cases[] = {
        { "well-formed with accents",            bytesOf (settingsXml ({ { "lang", "1" }, { "name", juce::String::fromUTF8 ("espa\xc3\xb1ol") } })), true },
        { "a byte that is no UTF-8 in a value",  "<PROPERTIES><VALUE name=\"lang\" val=\"1\"/><VALUE name=\"n\" val=\"\xff\"/></PROPERTIES>", false },
        { "lead byte without its followers",     bytesOf (settingsXml ({ { "lang", "1" } })) + "<!-- \xe2\x82 -->", false },
        { "0xff inside the header",              "<?xml version=\"1.0\" encod\xff\xff\xff\xffing=\"UTF-8\"?>\n" + englishFile.substr (englishFile.find ('\n') + 1), false },
        { "lead byte as the last byte",          englishFile + "\xf0", false },
        { "character cut at byte 8192",          withLongValue (8191), false },
        { "character ending at byte 8192",       withLongValue (8190), true },
        { "overlong form of a slash",            englishFile + "<!-- \xc0\xaf -->", false },
        { "instruction and text in an element",  instructionInElement, false },
        { "the same in UTF-16",                  utf16 (instructionInElement), false },
        { "UTF-16",                              utf16 (englishFile), true },
        { "declaration after blanks",            "\n  " + englishFile, true },
        { "byte-order mark and declaration",     "\xef\xbb\xbf" + englishFile, true },
        { "binary form",                         binaryFile ({ "lang", "1", "name", "espa\xc3\xb1ol" }), true },
        { "binary form, a key that is no UTF-8", binaryFile ({ "lang", "1", "\xe0\x80\x80", "x" }), false },
        { "XML value of nested elements",        withXmlValue ("<a x=\"1\" y=\"2\"><b><c/></b>t</a>"), true },
        { "XML value, text around an element",   withXmlValue ("<a>t<b x=\"1\">u</b>v<c/></a>"), true },
        { "element after text holding one",      withXmlValue ("<a>t<b><c/></b></a>"), false },
        { "element after text ending in one",    withXmlValue ("<a>t<b>u<c/></b></a>"), false },
        { "element after text, two attributes",  withXmlValue ("<a>t<b x=\"1\" y=\"2\"/></a>"), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        displaytest::resetSettingsAndLanguage();
        ScopedLocale locale (juce::String ("es_ES.UTF-8"));

        const auto file = settingsFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));

        // Readable files say English; unreadable ones leave it to the Spanish locale.
        EXPECT_EQ (isEnglish(), c.readable);

        // The file is where it was, with its bytes, and nothing was left beside it.
        juce::MemoryBlock now;
        ASSERT_TRUE (file.loadFileAsData (now));
        EXPECT_TRUE (now == juce::MemoryBlock (c.bytes.data(), c.bytes.size()));
        EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    }
}

//==============================================================================
TEST_F (ToggleTest, ClickSwitchesTheLanguageAndRemembersIt)
{
    auto& e = ed();
    ASSERT_TRUE (isEnglish());   // English locale, no file
    expectHeaderTexts (e, true);

    click (e);
    EXPECT_FALSE (isEnglish());
    EXPECT_EQ (languageSetting.load(), 0);
    expectHeaderTexts (e, false);
    EXPECT_EQ (readSettings(), (std::map<juce::String, juce::String> { { "lang", "0" } }));

    click (e);
    EXPECT_TRUE (isEnglish());
    EXPECT_EQ (languageSetting.load(), 1);
    expectHeaderTexts (e, true);
    EXPECT_EQ (readSettings(), (std::map<juce::String, juce::String> { { "lang", "1" } }));

    // A new process (the cache forgotten) starts in the remembered language, whatever the locale.
    languageSetting.store (-1);
    ScopedLocale spanishLocale (juce::String ("es_ES.UTF-8"));
    EXPECT_TRUE (isEnglish());
}

TEST_F (ToggleTest, FirstClickInAProcessLoadsTheSettingBeforeFlippingIt)
{
    ScopedLocale spanishLocale (juce::String ("es_ES.UTF-8"));
    writeSettings (settingsXml ({ { "lang", "1" } }));
    languageSetting.store (-1);

    click (ed());

    EXPECT_FALSE (isEnglish());
    EXPECT_EQ (readSettings(), (std::map<juce::String, juce::String> { { "lang", "0" } }));
    expectHeaderTexts (ed(), false);
}

TEST_F (ToggleTest, ClickKeepsTheFilesOtherKeys)
{
    writeSettings (settingsXml ({ { "volume", "7" }, { "lang", "1" }, { "Theme", "dark sand" } }));
    languageSetting.store (-1);

    click (ed());

    EXPECT_EQ (readSettings(), (std::map<juce::String, juce::String> {
                                   { "volume", "7" }, { "lang", "0" }, { "Theme", "dark sand" } }));
}

TEST_F (ToggleTest, ClickReplacesAnUnreadableFileWithAWellFormedOne)
{
    writeSettings ("\x01\x02 not a settings file");
    languageSetting.store (-1);
    ASSERT_TRUE (isEnglish());   // English locale

    click (ed());

    EXPECT_FALSE (isEnglish());
    EXPECT_EQ (readSettings(), (std::map<juce::String, juce::String> { { "lang", "0" } }));
}

TEST_F (ToggleTest, ClickReplacesAFileTheFrameworkCannotReadSafely)
{
    const std::string bytes = "<PROPERTIES><VALUE name=\"lang\" val=\"0\"/><VALUE name=\"n\" val=\"\xf0\"/></PROPERTIES>";
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile().replaceWithData (bytes.data(), bytes.size()));
    languageSetting.store (-1);
    ASSERT_TRUE (isEnglish());   // English locale: the file's "0" is not read

    click (ed());

    EXPECT_FALSE (isEnglish());
    EXPECT_EQ (readSettings(), (std::map<juce::String, juce::String> { { "lang", "0" } }));
}

// The framework stores a value that parses as XML as an element of the file. A value whose element
// it could not turn back into text, or whose parsing never ends, is left out instead of making the
// file unreadable (or the click hang); every other key stays.
TEST_F (ToggleTest, ClickLeavesOutValuesTheFrameworkCannotStoreReadably)
{
    const auto escaped = [] (const char* text)
    {
        return juce::String (text).replace ("<", "&lt;").replace (">", "&gt;").replace ("\"", "&quot;");
    };
    writeSettings (settingsXml ({ { "lang", "0" },
                                  { "plain", "dark sand" },
                                  { "tree", escaped ("<a>t<b x=\"1\">u</b>v</a>") },
                                  { "cut", escaped ("<a>t<b><c/></b></a>") },
                                  { "endless", escaped ("<a><?x?>text</a>") } }));
    languageSetting.store (-1);
    ASSERT_FALSE (isEnglish());   // the file is read: its "0" says Spanish (the locale is English)

    EXPECT_FALSE (frameworkStoresReadably ("<a>t<b><c/></b></a>"));
    EXPECT_FALSE (frameworkStoresReadably ("<a><?x?>text</a>"));
    EXPECT_TRUE (frameworkStoresReadably ("<?xml version=\"1.0\"?><a>t<b x=\"1\">u</b>v</a>"));
    EXPECT_TRUE (frameworkStoresReadably ("dark sand"));

    click (ed());

    EXPECT_TRUE (isEnglish());
    const auto stored = openSettings()->getAllProperties();
    EXPECT_EQ (stored.getAllKeys().joinIntoString (","), "lang,plain,tree");
    EXPECT_EQ (stored["lang"], "1");
    EXPECT_EQ (stored["plain"], "dark sand");
    EXPECT_EQ (stored["tree"], "<a>t<b x=\"1\">u</b>v</a>");
}

TEST_F (ToggleTest, ClickFromAnUnexpectedValueStoresEnglish)
{
    for (const auto* stored : { "2", "abc" })
    {
        SCOPED_TRACE (stored);
        writeSettings (settingsXml ({ { "lang", stored } }));
        languageSetting.store (-1);
        ASSERT_FALSE (isEnglish());

        click (ed());

        EXPECT_TRUE (isEnglish());
        EXPECT_EQ (readSettings(), (std::map<juce::String, juce::String> { { "lang", "1" } }));
    }
}

TEST_F (ToggleTest, ClickWritesNothingWhenTheFileAlreadyHoldsTheNewValue)
{
    // This process runs in English; meanwhile another one stored Spanish.
    languageSetting.store (1);
    const auto text = settingsXml ({ { "lang", "0" } });
    writeSettings (text);
    const auto old = juce::Time (2001, 0, 2, 3, 4, 5);
    ASSERT_TRUE (settingsFile().setLastModificationTime (old));

    click (ed());

    EXPECT_FALSE (isEnglish());
    EXPECT_EQ (settingsFile().getLastModificationTime(), old);
    EXPECT_EQ (settingsFile().loadFileAsString(), text);
}

TEST_F (ToggleTest, ClickThatCannotWriteStillSwitchesThisProcess)
{
    ASSERT_TRUE (isEnglish());
    ASSERT_TRUE (settingsFile().createDirectory());   // the file's place is taken by a folder

    click (ed());

    EXPECT_FALSE (isEnglish());
    expectHeaderTexts (ed(), false);
    EXPECT_TRUE (settingsFile().isDirectory());

    click (ed());
    EXPECT_TRUE (isEnglish());
}

#if JUCE_LINUX || JUCE_BSD
// The framework saves through a new file renamed over the old one, so without a check of its own a
// click would replace a file its user made read-only. Root may write any file, so under root the
// click runs in a child process that has become an unprivileged user owning the settings folder.
TEST_F (ToggleTest, ReadOnlyFileKeepsItsValueWhileTheLanguageSwitches)
{
    const auto text = settingsXml ({ { "lang", "1" }, { "volume", "7" } });
    writeSettings (text);
    languageSetting.store (-1);
    ASSERT_TRUE (isEnglish());

    const auto file = settingsFile();
    const auto path = file.getFullPathName().toStdString();
    const bool asRoot = ::geteuid() == 0;
    uid_t user = 65534;
    gid_t group = 65534;

    if (const auto* nobody = ::getpwnam ("nobody"))
    {
        user = nobody->pw_uid;
        group = nobody->pw_gid;
    }

    if (asRoot)
    {
        // The settings folder and file belong to the unprivileged user; every folder above can be
        // entered by anyone.
        for (auto folder = file.getParentDirectory(); folder != displaytest::settingsRoot().getParentDirectory(); folder = folder.getParentDirectory())
            ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);

        ASSERT_EQ (::chown (file.getParentDirectory().getFullPathName().toRawUTF8(), user, group), 0);
        ASSERT_EQ (::chown (path.c_str(), user, group), 0);
    }

    ASSERT_EQ (::chmod (path.c_str(), 0444), 0);

    struct stat before {};
    ASSERT_EQ (::stat (path.c_str(), &before), 0);

    // What the click must do in the process that runs it: switch to Spanish and show it.
    const auto clickSwitchesToSpanish = [this]
    {
        Inspector::languageButton (ed()).onClick();
        return ! isEnglish() && languageSetting.load() == 0 && Inspector::languageButton (ed()).getButtonText() == "ES";
    };

    if (asRoot)
    {
        const auto child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            // Only plain exits from here: nothing of the test framework runs in the child.
            if (::setgroups (0, nullptr) != 0 || ::setgid (group) != 0 || ::setuid (user) != 0 || ::geteuid() == 0)
                ::_exit (2);

            ::_exit (clickSwitchesToSpanish() ? 0 : 1);
        }

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFEXITED (status));
        EXPECT_EQ (WEXITSTATUS (status), 0) << "1: the click did not switch the language; 2: could not become an unprivileged user";
    }
    else
    {
        EXPECT_TRUE (clickSwitchesToSpanish());
    }

    // The file is the same file, with the same permissions and bytes.
    struct stat after {};
    ASSERT_EQ (::stat (path.c_str(), &after), 0);
    EXPECT_EQ (after.st_ino, before.st_ino);
    EXPECT_EQ (after.st_mode, before.st_mode);
    EXPECT_EQ (after.st_mode & 07777, 0444u);
    EXPECT_EQ (file.loadFileAsString(), text);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    ::chmod (path.c_str(), 0644);
}
#endif

TEST_F (ToggleTest, TwoEditorsShareTheLanguage)
{
    VeskAudioProcessor otherInstance;
    VeskEditor second (otherInstance);
    auto& first = ed();
    expectHeaderTexts (first, true);
    expectHeaderTexts (second, true);

    click (first);

    // Every query in the process now answers Spanish; only the clicked editor renewed its header.
    EXPECT_FALSE (isEnglish());
    expectHeaderTexts (first, false);
    expectHeaderTexts (second, true);

    // A click in the second editor reads the switched value and switches it back.
    click (second);
    EXPECT_TRUE (isEnglish());
    expectHeaderTexts (second, true);
    expectHeaderTexts (first, false);
    EXPECT_EQ (readSettings(), (std::map<juce::String, juce::String> { { "lang", "1" } }));

    // A rebuilt editor shows the current language.
    VeskEditor third (processor);
    expectHeaderTexts (third, true);
}
