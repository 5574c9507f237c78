#pragma once

// A second, independent connection to the X server that the display tests run on.
// It moves the pointer and presses its buttons through the server's XTEST extension,
// so motion and clicks reach the framework exactly as a user's mouse would send them,
// and it reads back the screen for screenshots. Kept free of the framework's headers, because X11's
// macros collide with names the framework uses.

#include <cstdint>
#include <vector>

namespace xserver
{
    /** True when an X server answers and offers the XTEST extension. */
    bool canFakeInput();

    /** Moves the pointer to a position on the screen, in physical pixels, as a mouse would.
        Returns false when the event could not be sent. */
    bool fakeMotion (int x, int y);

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
