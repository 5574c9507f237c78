#include "Language.h"

#include "SettingsLocation.h"
#include "UserLocale.h"

#include <algorithm>
#include <initializer_list>

std::atomic<int> languageSetting { -1 };

namespace
{
    /** True when the bytes are well-formed UTF-8 (RFC 3629): no stray continuation byte, no
        sequence cut short, no overlong form, nothing beyond U+10FFFF. */
    bool isWellFormedUtf8 (const juce::uint8* bytes, size_t size)
    {
        for (size_t i = 0; i < size;)
        {
            const auto lead = bytes[i++];

            if (lead < 0x80)
                continue;

            size_t extra = 0;
            juce::uint8 low = 0x80, high = 0xbf;   // the range of the byte after the lead

            if (lead >= 0xc2 && lead <= 0xdf)      { extra = 1; }
            else if (lead >= 0xe0 && lead <= 0xef) { extra = 2; low = lead == 0xe0 ? 0xa0 : 0x80; }
            else if (lead >= 0xf0 && lead <= 0xf4) { extra = 3; low = lead == 0xf0 ? 0x90 : 0x80; high = lead == 0xf4 ? 0x8f : 0xbf; }
            else                                   { return false; }

            if (size - i < extra || bytes[i] < low || bytes[i] > high)
                return false;

            for (const auto end = i + extra; i < end; ++i)
                if ((bytes[i] & 0xc0) != 0x80)
                    return false;
        }

        return true;
    }

    /** True when the text holds a processing instruction ("<?...?>") past an XML declaration at
        its start. The framework's XML reader never gets past one inside an element that is
        followed by text: it skips the instruction, steps back to take the text with its leading
        blanks, meets the instruction again, and loops for ever. Settings need none, so any
        such instruction is refused. */
    bool holdsInstruction (const juce::String& text)
    {
        const auto trimmed = text.trimStart();
        return trimmed.substring (trimmed.startsWith ("<?") ? 2 : 0).contains ("<?");
    }

    /** Whether the framework can write this element as the single line of text it keeps as a
        setting's value (it does so for a value stored as XML whenever it reads the file).

        Its writer puts an element that follows text, and everything inside it, on lines of
        their own; in the single-line form it has no line break to write there and passes a
        null pointer on. Such an element is safe only where it would write no line break: its
        children that are elements each follow text, its last child is text, and it has at
        most one attribute (a longer list is wrapped; one attribute never is). */
    bool writesOnOneLine (const juce::XmlElement& element, bool onLinesOfItsOwn)
    {
        if (onLinesOfItsOwn && element.getNumAttributes() > 1)
            return false;

        bool afterText = false;

        for (auto* child : element.getChildIterator())
        {
            if (child->isTextElement())
            {
                afterText = true;
                continue;
            }

            if ((onLinesOfItsOwn && ! afterText) || ! writesOnOneLine (*child, afterText))
                return false;

            afterText = false;
        }

        return ! onLinesOfItsOwn || element.getFirstChildElement() == nullptr || afterText;
    }

    /** Whether the framework can read this file without running off the end of a buffer,
        looping for ever or crashing.

        The framework takes the keys and values of its binary forms (a file that starts with
        "PROP", or "CPRP" and then gzip data) as raw bytes, and parses any other file as XML
        straight from its bytes; in both cases it steps over multi-byte characters by their
        lead byte without checking what follows, so bytes that are not well-formed UTF-8 carry
        it past the end of the text or of the string it copies them into. Its XML reader first
        looks at only the first 8192 bytes, so a character cut at that point does the same.
        A file with a UTF-16 byte-order mark is converted to a string first. */
    bool frameworkReadsSafely (const juce::File& file)
    {
        if (! file.existsAsFile())
            return true;

        juce::MemoryBlock data;
        if (! file.loadFileAsData (data))
            return true;   // nothing the framework can read either

        const auto startsWith = [] (const juce::MemoryBlock& block, std::initializer_list<juce::uint8> prefix)
        {
            return block.getSize() >= prefix.size()
                    && std::equal (prefix.begin(), prefix.end(), static_cast<const juce::uint8*> (block.getData()));
        };

        // The binary forms: a count of entries (after the form's mark), then the strings.
        const auto stringsAreWellFormed = [] (const juce::MemoryBlock& block, size_t stringsStart)
        {
            return block.getSize() <= stringsStart
                    || isWellFormedUtf8 (static_cast<const juce::uint8*> (block.getData()) + stringsStart,
                                         block.getSize() - stringsStart);
        };

        if (startsWith (data, { 'P', 'R', 'O', 'P' }))
            return stringsAreWellFormed (data, 8);

        if (startsWith (data, { 'C', 'P', 'R', 'P' }))
        {
            juce::MemoryInputStream compressed (data, false);
            compressed.skipNextBytes (4);
            juce::GZIPDecompressorInputStream gzip (compressed);
            juce::MemoryBlock expanded;
            juce::MemoryOutputStream (expanded, false).writeFromInputStream (gzip, -1);
            return stringsAreWellFormed (expanded, 4);
        }

        // Text: UTF-16 with its byte-order mark (converted to a string before parsing), or else
        // UTF-8, which the reader walks in place.
        if (! (startsWith (data, { 0xfe, 0xff }) || startsWith (data, { 0xff, 0xfe })))
        {
            constexpr size_t headerBytes = 8192;
            const auto* bytes = static_cast<const juce::uint8*> (data.getData());

            if (! isWellFormedUtf8 (bytes, data.getSize())
                 || (data.getSize() > headerBytes && (bytes[headerBytes] & 0xc0) == 0x80))
                return false;
        }

        const auto text = juce::String::createStringFromData (data.getData(), (int) data.getSize());

        if (holdsInstruction (text))
            return false;

        // With the checks above the text parses safely; the framework then turns each value held
        // as XML back into text, which must be possible on one line.
        if (const auto properties = juce::parseXMLIfTagMatches (text, "PROPERTIES"))
            for (auto* value : properties->getChildWithTagNameIterator ("VALUE"))
                if (auto* content = value->getFirstChildElement(); content != nullptr && ! writesOnOneLine (*content, false))
                    return false;

        return true;
    }
}

bool frameworkStoresReadably (const juce::String& value)
{
    if (holdsInstruction (value))
        return false;

    const auto xml = juce::parseXML (value);
    return xml == nullptr || writesOnOneLine (*xml, false);
}

namespace
{
    juce::PropertiesFile::Options settingsOptions()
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
        return options;
    }
}

bool settingsMayBeWritten()
{
    // The framework saves through a new file that it renames over the old one, which would
    // replace even a file its user made read-only.
    const auto file = settingsFileFor (settingsOptions());
    return ! file.existsAsFile() || file.hasWriteAccess();
}

std::unique_ptr<juce::PropertiesFile> openSettings()
{
    const auto options = settingsOptions();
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
