#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The per-user folder for application data: on Windows the roaming folder named by %APPDATA%
    (the framework's userApplicationDataDirectory); on Linux $XDG_CONFIG_HOME when it holds an
    absolute path, as the XDG base-directory rules ask, otherwise the framework's answer
    (~/.config). */
juce::File userApplicationDataFolder();

/** Where the per-user properties file with these options lives:
    <application-data folder>/<folderName>/<applicationName><filenameSuffix> (the suffix starts
    with its dot). Empty when the application-data folder is unknown. On other systems, the
    framework's default location. */
juce::File settingsFileFor (const juce::PropertiesFile::Options&);
