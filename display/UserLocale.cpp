/*
 * Reports the language of the user's regional-format locale as a lower-case ISO 639 name. On
 * Windows the system is asked directly; elsewhere the POSIX locale variables are read. Either way
 * it answers "en" whenever nothing usable is found.
 */
#include "UserLocale.h"

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#else
 #include <cstdlib>
#endif

#if JUCE_WINDOWS

juce::String userLocaleLanguageName()
{
    // 255 of the 256 units are offered, so the text always ends in a zero.
    wchar_t name[256] = {};

    // A return of zero or less means the call failed, so the English default is given.
    if (GetLocaleInfoW (LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, name, 255) <= 0)
        return "en";

    return juce::String (name);
}

#else

juce::String userLocaleLanguageName()
{
    juce::String locale;

    for (auto* variable : { "LC_ALL", "LC_NUMERIC", "LANG" })
    {
        if (const char* value = std::getenv (variable); value != nullptr && *value != 0)
        {
            locale = juce::String::fromUTF8 (value);
            break;
        }
    }

    // Example: "es_ES.UTF-8" stops at the underscore and gives "es"; "C.UTF-8" gives "c", which
    // the next check treats as unknown.
    const auto end = locale.indexOfAnyOf ("_.@");
    const auto language = (end >= 0 ? locale.substring (0, end) : locale).toLowerCase();

    if (language.isEmpty() || language == "c" || language == "posix")
        return "en";

    return language;
}

#endif
