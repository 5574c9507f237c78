#include "Language.h"

std::atomic<int> languageSetting { -1 };
bool isEnglish() { return true; }
std::unique_ptr<juce::PropertiesFile> openSettings() { return std::make_unique<juce::PropertiesFile> (juce::PropertiesFile::Options()); }
