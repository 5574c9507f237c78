#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>

/** The display language of the whole process: below 0 not loaded yet, 1 English, 0 (or any other value) Spanish. */
extern std::atomic<int> languageSetting;

/** True when the display speaks English. Loads the choice on first use. Message thread only. */
bool isEnglish();

/** False when the settings file exists and this process may not write it (the user made it
    read-only, for example): it is then to be left exactly as it is. */
bool settingsMayBeWritten();

/** Opens the per-user settings file. Never empty; the caller owns it and releases it at once. */
std::unique_ptr<juce::PropertiesFile> openSettings();

/** False for a setting's value that the framework, when saving, would turn into XML it cannot
    parse or cannot read back from the file. */
bool frameworkStoresReadably (const juce::String& value);
