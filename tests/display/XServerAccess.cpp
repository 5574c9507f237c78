#include "XServerAccess.h"

#if defined(__linux__)

 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
 #include <dlfcn.h>

namespace xserver
{
namespace
{
    // The libraries are opened at run time, as the framework itself does with X11, so the
    // tests need no X development packages beyond the headers the framework already uses.
    struct Api
    {
        Display* (*openDisplay) (const char*) = nullptr;
        int (*closeDisplay) (Display*) = nullptr;
        int (*sync) (Display*, Bool) = nullptr;
        int (*defaultScreen) (Display*) = nullptr;
        Window (*rootWindow) (Display*, int) = nullptr;
        int (*displayWidth) (Display*, int) = nullptr;
        int (*displayHeight) (Display*, int) = nullptr;
        XImage* (*getImage) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int) = nullptr;
        Bool (*testQueryExtension) (Display*, int*, int*, int*, int*) = nullptr;
        int (*testFakeButtonEvent) (Display*, unsigned int, Bool, unsigned long) = nullptr;
        int (*testFakeMotionEvent) (Display*, int, int, int, unsigned long) = nullptr;

        Display* display = nullptr;

        Api()
        {
            auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);

            if (x11 == nullptr)
                return;

            load (x11, openDisplay, "XOpenDisplay");
            load (x11, closeDisplay, "XCloseDisplay");
            load (x11, sync, "XSync");
            load (x11, defaultScreen, "XDefaultScreen");
            load (x11, rootWindow, "XRootWindow");
            load (x11, displayWidth, "XDisplayWidth");
            load (x11, displayHeight, "XDisplayHeight");
            load (x11, getImage, "XGetImage");

            if (auto* xtst = dlopen ("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL))
            {
                load (xtst, testQueryExtension, "XTestQueryExtension");
                load (xtst, testFakeButtonEvent, "XTestFakeButtonEvent");
                load (xtst, testFakeMotionEvent, "XTestFakeMotionEvent");
            }

            if (openDisplay != nullptr && closeDisplay != nullptr && sync != nullptr)
                display = openDisplay (nullptr);
        }

        ~Api()
        {
            if (display != nullptr)
                closeDisplay (display);
        }

        template <typename Function>
        static void load (void* library, Function& function, const char* name)
        {
            function = reinterpret_cast<Function> (dlsym (library, name));
        }
    };

    Api& api()
    {
        static Api instance;
        return instance;
    }
}

bool canFakeInput()
{
    auto& x = api();

    if (x.display == nullptr || x.testQueryExtension == nullptr || x.testFakeButtonEvent == nullptr)
        return false;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return x.testFakeMotionEvent != nullptr
        && x.testQueryExtension (x.display, &eventBase, &errorBase, &major, &minor) != False;
}

bool fakeMotion (int x, int y)
{
    if (! canFakeInput())
        return false;

    auto& server = api();
    server.testFakeMotionEvent (server.display, -1, x, y, CurrentTime);
    server.sync (server.display, False);
    return true;
}

bool fakeButton (unsigned int button, bool press)
{
    if (! canFakeInput())
        return false;

    auto& x = api();
    x.testFakeButtonEvent (x.display, button, press ? True : False, CurrentTime);
    x.sync (x.display, False);
    return true;
}

bool grabScreen (ScreenImage& result)
{
    auto& x = api();

    if (x.display == nullptr || x.getImage == nullptr || x.defaultScreen == nullptr
        || x.rootWindow == nullptr || x.displayWidth == nullptr || x.displayHeight == nullptr)
        return false;

    const auto screen = x.defaultScreen (x.display);
    const auto width = x.displayWidth (x.display, screen);
    const auto height = x.displayHeight (x.display, screen);

    auto* image = x.getImage (x.display, x.rootWindow (x.display, screen), 0, 0,
                              (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap);

    if (image == nullptr)
        return false;

    // Spreads a channel mask's bits over 0..255.
    const auto channel = [] (unsigned long pixel, unsigned long mask) -> std::uint32_t
    {
        if (mask == 0)
            return 0;

        int shift = 0;
        while (((mask >> shift) & 1u) == 0)
            ++shift;

        const auto maximum = mask >> shift;
        return (std::uint32_t) (((pixel & mask) >> shift) * 255u / maximum);
    };

    result.width = width;
    result.height = height;
    result.pixels.resize ((size_t) width * (size_t) height);

    for (int y = 0; y < height; ++y)
        for (int x0 = 0; x0 < width; ++x0)
        {
            const auto pixel = XGetPixel (image, x0, y);
            result.pixels[(size_t) y * (size_t) width + (size_t) x0] =
                0xff000000u
                | (channel (pixel, image->red_mask) << 16)
                | (channel (pixel, image->green_mask) << 8)
                | channel (pixel, image->blue_mask);
        }

    XDestroyImage (image);
    return true;
}
} // namespace xserver

#else

namespace xserver
{
bool canFakeInput()                    { return false; }
bool fakeButton (unsigned int, bool)   { return false; }
bool grabScreen (ScreenImage&)         { return false; }
}

#endif
