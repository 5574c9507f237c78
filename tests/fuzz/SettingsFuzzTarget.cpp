// Fuzz target: the per-user settings file.
//
// Input: one byte that picks the user's locale (with its top bit set: there is no settings
// file at all), then the bytes of the settings file. The
// target writes the file, loads the language as the first query of a process does
// (isEnglish with nothing loaded), then clicks the language button of a real editor twice
// (toggleLanguage). It checks:
//  - nothing crashes, whatever the file holds (XML, the framework's binary and compressed
//    property formats, or garbage);
//  - the first query answers from "lang" when the framework reads that key from the file,
//    and from the locale otherwise, and leaves the file as it was;
//  - after each click the process answers the new language, the button names it, and the
//    file is well-formed XML that holds "lang" with the new value and every other key the
//    framework read from the fuzzed file, with the values the framework itself gives them
//    when it writes and reads them back; only a value that the framework cannot store in a
//    form it reads back is left out.
//
// The settings folder is redirected into a temporary folder for the whole run.

#include "FuzzCheck.h"

#include "Language.h"
#include "VeskAudioProcessor.h"
#include "VeskEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

/** The friend that VeskEditor names: reaches the language button and its click. */
struct VeskEditorInspector
{
    static void toggleLanguage (VeskEditor& e)              { e.toggleLanguage(); }
    static juce::TextButton& languageButton (VeskEditor& e) { return e.languageButton; }
};

namespace
{
    struct Locale
    {
        const char* name;
        bool spanish;
    };

    // Spanish exactly when the locale's language name begins with "es"; an unknown locale
    // counts as English.
    constexpr std::array<Locale, 6> locales { {
        { "en_GB.UTF-8", false }, { "es_ES.UTF-8", true }, { "es_MX", true },
        { "de_DE.UTF-8", false }, { "C", false }, { "", false } } };

    /** The framework, one processor and one editor for the whole run; the settings live in a
        temporary folder that is removed at the end. */
    struct Fixture
    {
        Fixture()
        {
            root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getNonexistentChildFile ("vesk-settings-fuzz", {}, false);
            root.createDirectory();
            ::setenv ("XDG_CONFIG_HOME", root.getFullPathName().toRawUTF8(), 1);
            ::unsetenv ("LC_ALL");
            ::unsetenv ("LC_NUMERIC");
            ::setenv ("LANG", "en_GB.UTF-8", 1);

            gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
            processor = std::make_unique<VeskAudioProcessor>();
            editor = std::make_unique<VeskEditor> (*processor);

            settingsFile = openSettings()->getFile();
            scratchFile = root.getChildFile ("scratch.settings");

            VESK_FUZZ_CHECK (settingsFile.isAChildOf (root), "settings file outside the test folder: %s",
                             settingsFile.getFullPathName().toRawUTF8());
        }

        ~Fixture()
        {
            editor.reset();
            processor.reset();
            gui.reset();
            root.deleteRecursively();
        }

        juce::File root, settingsFile, scratchFile;
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
        std::unique_ptr<VeskAudioProcessor> processor;
        std::unique_ptr<VeskEditor> editor;
    };

    Fixture& fixture()
    {
        static Fixture f;
        return f;
    }

    /** What the framework reads from a file, with the options the display uses. */
    juce::StringPairArray readAsTheFrameworkDoes (const juce::File& file)
    {
        juce::PropertiesFile::Options options;
        options.millisecondsBeforeSaving = -1;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile properties (file, options);
        return properties.getAllProperties();
    }

    /** The values the framework gives these keys once it has written them and read them back:
        it stores a value that parses as XML as an element, and reads that back in its own
        single-line form. */
    juce::StringPairArray roundTripThroughTheFramework (const juce::StringPairArray& values, const juce::File& scratch)
    {
        scratch.deleteFile();
        {
            juce::PropertiesFile::Options options;
            options.millisecondsBeforeSaving = -1;
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            juce::PropertiesFile properties (scratch, options);

            for (int i = 0; i < values.size(); ++i)
                properties.setValue (values.getAllKeys()[i], values.getAllValues()[i]);

            properties.saveIfNeeded();
        }
        return readAsTheFrameworkDoes (scratch);
    }

    juce::String describe (const juce::StringPairArray& values)
    {
        juce::String text;
        for (int i = 0; i < values.size(); ++i)
            text << "\n    [" << values.getAllKeys()[i] << "] = [" << values.getAllValues()[i] << "]";
        return text;
    }

    /** After a click: the file is well-formed, "lang" holds the new choice, and every other key
        read from the fuzzed file is still there with its value. */
    void checkFileAfterClick (const juce::StringPairArray& before, bool english)
    {
        auto& f = fixture();
        const auto* expectedLang = english ? "1" : "0";

        VESK_FUZZ_CHECK (f.settingsFile.existsAsFile(), "no settings file after a click");

        juce::XmlDocument document (f.settingsFile);
        const auto xml = document.getDocumentElement();
        VESK_FUZZ_CHECK (xml != nullptr && document.getLastParseError().isEmpty(),
                         "the settings file is not well-formed XML: %s", document.getLastParseError().toRawUTF8());
        VESK_FUZZ_CHECK (xml->hasTagName ("PROPERTIES"), "root element %s", xml->getTagName().toRawUTF8());

        const auto after = readAsTheFrameworkDoes (f.settingsFile);
        VESK_FUZZ_CHECK (after.getAllKeys().contains ("lang") && after["lang"] == expectedLang,
                         "lang is [%s], expected %s", after["lang"].toRawUTF8(), expectedLang);

        auto expected = before;
        for (const auto& key : before.getAllKeys())
            if (! frameworkStoresReadably (before[key]))
                expected.remove (juce::StringRef (key));
        expected.set ("lang", expectedLang);
        const auto roundTrip = roundTripThroughTheFramework (expected, f.scratchFile);

        VESK_FUZZ_CHECK (after.size() == expected.size(), "%d keys after the click, expected %d:%s\n  expected:%s",
                         after.size(), expected.size(), describe (after).toRawUTF8(), describe (expected).toRawUTF8());

        for (int i = 0; i < expected.size(); ++i)
        {
            const auto& key = expected.getAllKeys()[i];
            VESK_FUZZ_CHECK (after.getAllKeys().contains (key), "key [%s] lost by the click", key.toRawUTF8());
            VESK_FUZZ_CHECK (after[key] == roundTrip[key], "key [%s] holds [%s], expected [%s]",
                             key.toRawUTF8(), after[key].toRawUTF8(), roundTrip[key].toRawUTF8());

            // A value that is not XML is stored as an attribute and comes back as it was.
            if (juce::parseXML (expected.getAllValues()[i]) == nullptr)
                VESK_FUZZ_CHECK (after[key] == expected.getAllValues()[i], "key [%s] holds [%s], was [%s]",
                                 key.toRawUTF8(), after[key].toRawUTF8(), expected.getAllValues()[i].toRawUTF8());
        }
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& f = fixture();
    auto& editor = *f.editor;

    const auto& locale = locales[size > 0 ? data[0] % locales.size() : 0];
    ::setenv ("LANG", locale.name, 1);

    // The fuzzed file, as a new process would find it, or none at all.
    const bool noFile = size == 0 || (data[0] & 0x80) != 0;

    if (noFile)
    {
        f.settingsFile.getParentDirectory().deleteRecursively();
    }
    else
    {
        f.settingsFile.getParentDirectory().createDirectory();
        // replaceWithData deletes the file when there are no bytes; an empty file is a case too.
        f.settingsFile.deleteFile();
        VESK_FUZZ_CHECK (f.settingsFile.create() && (size == 1 || f.settingsFile.replaceWithData (data + 1, size - 1)),
                         "cannot write the settings file");
    }

    // What the display's own opener loads: the framework's reading of the file, or nothing for
    // a file the framework cannot read safely.
    const auto before = openSettings()->getAllProperties();

    // The first query of a process.
    languageSetting.store (-1);
    const bool english = isEnglish();
    const bool expectedEnglish = before.getAllKeys().contains ("lang") ? before["lang"].getIntValue() == 1
                                                                       : ! locale.spanish;
    VESK_FUZZ_CHECK (english == expectedEnglish, "first query says %s; lang [%s], locale %s",
                     english ? "English" : "Spanish", before["lang"].toRawUTF8(), locale.name);
    VESK_FUZZ_CHECK (languageSetting.load() >= 0, "the first query left nothing loaded");
    VESK_FUZZ_CHECK (! noFile || ! f.settingsFile.exists(), "the first query created a settings file");
    if (! noFile)
    {
        juce::MemoryBlock now;
        const bool loaded = f.settingsFile.loadFileAsData (now);
        VESK_FUZZ_CHECK (loaded && now.getSize() == size - 1
                             && std::equal (data + 1, data + size, static_cast<const uint8_t*> (now.getData())),
                         "the first query changed the settings file");
    }
    VESK_FUZZ_CHECK (noFile || f.settingsFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles) == 1,
                     "the first query left another file beside the settings file");

    // Two clicks: away from the loaded language and back.
    for (const bool nowEnglish : { ! english, english })
    {
        VeskEditorInspector::toggleLanguage (editor);

        VESK_FUZZ_CHECK (isEnglish() == nowEnglish, "after a click the process answers %s",
                         nowEnglish ? "Spanish" : "English");
        VESK_FUZZ_CHECK (VeskEditorInspector::languageButton (editor).getButtonText() == (nowEnglish ? "EN" : "ES"),
                         "the button says %s", VeskEditorInspector::languageButton (editor).getButtonText().toRawUTF8());
        checkFileAfterClick (before, nowEnglish);
    }

    return 0;
}
