/*
 * Works out where the per-user settings file lives. On Windows, Linux and BSD it builds the path
 * itself from the application-data folder, and on Linux and BSD an absolute XDG_CONFIG_HOME is
 * used for that folder; other systems keep the framework's default file.
 */
#include "SettingsLocation.h"

#include <cstdlib>

juce::File userApplicationDataFolder()
{
   #if JUCE_LINUX || JUCE_BSD
    if (const char* configHome = std::getenv ("XDG_CONFIG_HOME"))
    {
        const auto path = juce::String::fromUTF8 (configHome);

        // A relative or empty value falls through to the framework's folder.
        if (juce::File::isAbsolutePath (path))
            return juce::File (path);
    }
   #endif

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File settingsFileFor (const juce::PropertiesFile::Options& options)
{
   #if JUCE_WINDOWS || JUCE_LINUX || JUCE_BSD
    const auto folder = userApplicationDataFolder();

    if (folder == juce::File())
        return {};

    return folder.getChildFile (options.folderName)
                 .getChildFile (options.applicationName + options.filenameSuffix);
   #else
    return options.getDefaultFile();
   #endif
}
