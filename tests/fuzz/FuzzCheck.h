#pragma once

// Checks inside fuzz targets. A failed check prints what went wrong and aborts, so that
// libFuzzer keeps the input as a crash and the replay driver fails its test.

#include <cstdio>
#include <cstdlib>

#define VESK_FUZZ_CHECK(condition, ...)                                          \
    do                                                                           \
    {                                                                            \
        if (! (condition))                                                       \
        {                                                                        \
            std::fprintf (stderr, "%s:%d: check failed: %s\n  ", __FILE__,       \
                          __LINE__, #condition);                                 \
            std::fprintf (stderr, __VA_ARGS__);                                  \
            std::fprintf (stderr, "\n");                                         \
            std::abort();                                                        \
        }                                                                        \
    } while (false)
