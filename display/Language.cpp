#include "Language.h"

#include "SettingsLocation.h"
#include "UserLocale.h"

std::atomic<int> languageSetting { -1 };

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

    return std::make_unique<juce::PropertiesFile> (settingsFileFor (options), options);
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
