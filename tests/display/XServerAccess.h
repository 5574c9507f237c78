#pragma once

// A second, independent connection to the X server that the display tests run on.
// It presses the pointer's buttons through the server's XTEST extension, so a click
// reaches the framework exactly as a user's click would, and it reads back the
// screen for screenshots. Kept free of the framework's headers, because X11's
// macros collide with names the framework uses.

#include <cstdint>
#include <vector>

namespace xserver
{
    /** True when an X server answers and offers the XTEST extension. */
    bool canFakeInput();

    /** Presses (true) or releases (false) the given pointer button where the pointer is now.
        Returns false when the event could not be sent. */
    bool fakeButton (unsigned int button, bool press);

    /** The whole root window, 0xAARRGGBB per pixel, row by row. */
    struct ScreenImage
    {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
    };

    /** Reads back the screen; false when no X server answers. */
    bool grabScreen (ScreenImage& result);
}
