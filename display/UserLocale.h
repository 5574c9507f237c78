#pragma once

#include <juce_core/juce_core.h>

/** The ISO 639 name of the language of the user's default (regional-format) locale, such as
    "es" or "en"; "en" when the system cannot tell.

    On Windows this is the answer of GetLocaleInfoW for LOCALE_USER_DEFAULT and
    LOCALE_SISO639LANGNAME. Elsewhere it comes from the POSIX locale environment: the first
    non-empty of LC_ALL, LC_NUMERIC and LANG (LC_NUMERIC stands for the regional formats; the
    messages locale says which language menus speak, which is not the question here). The name
    is the part before the first '_', '.' or '@', lower-cased; an empty name or the "C" and
    "POSIX" locales count as unknown. */
juce::String userLocaleLanguageName();
