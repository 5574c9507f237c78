#include "Language.h"

#include "SettingsLocation.h"
#include "UserLocale.h"

#include <algorithm>
#include <initializer_list>

std::atomic<int> languageSetting { -1 };

namespace
{
    /** True when every byte sequence is well-formed UTF-8: a lead byte C2..F4 followed by
        exactly its number of continuation bytes, nothing else above 7F. */
    bool isWellFormedUtf8 (const juce::uint8* bytes, size_t size)
    {
        for (size_t i = 0; i < size;)
        {
            const auto lead = bytes[i++];

            if (lead < 0x80)
                continue;

            const size_t extra = lead >= 0xc2 && lead <= 0xdf ? 1
                               : lead >= 0xe0 && lead <= 0xef ? 2
                               : lead >= 0xf0 && lead <= 0xf4 ? 3 : 0;

            if (extra == 0 || size - i < extra)
                return false;

            for (const auto end = i + extra; i < end; ++i)
                if ((bytes[i] & 0xc0) != 0x80)
                    return false;
        }

        return true;
    }

    /** Whether the framework can read this file without running off the end of its text.

        The framework tries its binary forms first (a file that starts with "PROP" or "CPRP"),
        which read lengths and strings defensively. Any other file it parses as XML straight
        from the bytes, stepping over multi-byte characters by their lead byte without looking
        at what follows: a lead byte near the end of the text, or one without its continuation
        bytes, carries the parser past the end of its buffer. It first reads only the first
        8192 bytes to check the root element, so a character cut at that point does the same.
        Files with a UTF-16 byte-order mark are converted to a string first and are safe. */
    bool frameworkReadsSafely (const juce::File& file)
    {
        if (! file.existsAsFile())
            return true;

        juce::MemoryBlock data;
        if (! file.loadFileAsData (data))
            return true;   // nothing the framework can read either

        const auto* bytes = static_cast<const juce::uint8*> (data.getData());
        const auto size = data.getSize();
        const auto startsWith = [&] (std::initializer_list<juce::uint8> prefix)
        {
            return size >= prefix.size() && std::equal (prefix.begin(), prefix.end(), bytes);
        };

        if (startsWith ({ 'P', 'R', 'O', 'P' }) || startsWith ({ 'C', 'P', 'R', 'P' })
             || startsWith ({ 0xfe, 0xff }) || startsWith ({ 0xff, 0xfe }))
            return true;

        constexpr size_t headerBytes = 8192;
        return isWellFormedUtf8 (bytes, size)
                && (size <= headerBytes || (bytes[headerBytes] & 0xc0) != 0x80);
    }
}

std::unique_ptr<juce::PropertiesFile> openSettings()
{
    juce::PropertiesFile::Options options;
    options.applicationName          = "Vesk";
    options.filenameSuffix           = ".settings";
    options.folderName               = "Tobrevanesca";
    options.osxLibrarySubFolder      = "Application Support";
    options.commonToAllUsers         = false;
    options.ignoreCaseOfKeyNames     = false;
    options.doNotSave                = false;
    options.millisecondsBeforeSaving = -1;   // never on its own: only an explicit save writes
    options.storageFormat            = juce::PropertiesFile::storeAsXML;
    options.processLock              = nullptr;

    const auto file = settingsFileFor (options);

    // The framework reads the file in the constructor. A file that it cannot read safely counts
    // as one it cannot read at all: it is moved aside while the object is built, so that nothing
    // is loaded from it, and put back at once. Its bytes stay as they are until a click replaces
    // it with a well-formed file, as a click replaces any unreadable one. When it cannot be moved,
    // the object gets no file: nothing is loaded and a click's save fails quietly.
    if (! frameworkReadsSafely (file))
    {
        const auto aside = file.getNonexistentSibling (false);

        if (! file.moveFileTo (aside))
            return std::make_unique<juce::PropertiesFile> (juce::File(), options);

        auto settings = std::make_unique<juce::PropertiesFile> (file, options);
        aside.moveFileTo (file);
        return settings;
    }

    return std::make_unique<juce::PropertiesFile> (file, options);
}

bool isEnglish()
{
    if (const auto loaded = languageSetting.load(); loaded >= 0)
        return loaded == 1;

    int choice = 1;

    {
        const auto settings = openSettings();
        const auto fallback = userLocaleLanguageName().startsWithIgnoreCase ("es") ? 0 : 1;
        choice = settings->getIntValue ("lang", fallback);
    }

    // A negative value (never written by us) means Spanish like any value other than 1; it is
    // cached as 0 so that it does not look like "not loaded yet" and send every query back to
    // the file.
    languageSetting.store (juce::jmax (0, choice));
    return choice == 1;
}
