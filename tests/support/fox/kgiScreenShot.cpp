/*
 * Copies a rectangle of the X root window into a row-major vector of RGB values, then answers
 * pixel counts and PPM dumps from that copy. settle() repeats a cycle until the caller's predicate
 * accepts a shot or kgiTestWaitUntil's time limit passes: let the toolkit handle events, repaint,
 * flush, then take a fresh shot.
 */
#include "support/fox/kgiScreenShot.h"

#include "support/kgiTestWait.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <thread>

void PrintTo(const kgiRgb& c, std::ostream* out)
{
    *out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

kgiScreenShot::kgiScreenShot(FX::FXApp* app, int x, int y, int width, int height)
{
    Display* d = static_cast<Display*>(app->getDisplay());
    Window root = DefaultRootWindow(d);
    int screen = DefaultScreen(d);
    // An empty rectangle, or one reaching past the screen, leaves w and h at 0 and pixels empty,
    // so valid() reports false.
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > DisplayWidth(d, screen) ||
        y + height > DisplayHeight(d, screen))
        return;
    XImage* image = XGetImage(d, root, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return;
    w = width;
    h = height;
    pixels.reserve(size_t(w) * size_t(h));
    // A 24-bit TrueColor screen, as Xvfb and every desktop today.
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            unsigned long p = XGetPixel(image, col, row);
            // The channels come from a 0xRRGGBB pixel: p = 0x336699 gives r 0x33, g 0x66, b 0x99.
            pixels.push_back({int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)});
        }
    XDestroyImage(image);
}

kgiScreenShot kgiScreenShot::settle(FX::FXApp* app, int x, int y, int width, int height,
                                    const std::function<bool(const kgiScreenShot&)>& ready)
{
    // A zero-sized request makes an invalid shot; if every later reading also fails, this invalid
    // shot is what settle() returns.
    kgiScreenShot shot(app, 0, 0, 0, 0);  // none yet
    bool first = true;
    const bool shown = kgiTestWaitUntil([&] { return shot.valid() && ready(shot); },
                                        [&] {
                                            // The first capture does not sleep, so a screen that
                                            // is already ready costs no delay; later rounds pause
                                            // 10 ms to let the server draw.
                                            if (!first)
                                                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                            first = false;
                                            app->runWhileEvents();
                                            app->repaint();
                                            app->flush(true);
                                            shot = kgiScreenShot(app, x, y, width, height);
                                        });
    EXPECT_TRUE(shown) << "the screen at (" << x << ", " << y << ") never showed what was waited for";
    return shot;
}

int kgiScreenShot::count(int x, int y, int width, int height,
                         const std::function<bool(kgiRgb)>& test) const
{
    int n = 0;
    // Rows and columns past the shot's height or width are skipped, so all() on a rectangle
    // reaching beyond the edge gets a count below width * height and returns false.
    for (int row = y; row < y + height && row < h; ++row)
        for (int col = x; col < x + width && col < w; ++col)
            n += test(at(col, row)) ? 1 : 0;
    return n;
}

void kgiScreenShot::save(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary);
    // The P6 header is followed by raw bytes, one char per channel, which holds because the
    // constructor only stores values 0..255.
    out << "P6\n" << w << " " << h << "\n255\n";
    for (const kgiRgb& p : pixels)
        out << char(p.r) << char(p.g) << char(p.b);
}
