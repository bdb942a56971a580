// Test helper for the pixel presenter's whole-program tests:
//   xub_pixel_tool compare A.png B.png [X Y W H]
//                                         decodes both; status 0 when every pixel is the same
//                                         (of the rectangle, when one is given)
//   xub_pixel_tool grab WINDOW OUT.png    the X11 window's pixels (DISPLAY), scaled back to
//                                         640 x 400 by the window's whole factor, as a PNG
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/png_file.h"

#if XUB_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

// Returns 0 for equal pixels, 1 for a difference in size or content, and 2 when a file cannot be
// read. The rectangle is cut off at the right and bottom edges of the image; x0 and y0 are used as
// given.
int compare(const char* a_path, const char* b_path, int x0, int y0, int w, int h) {
    RgbImage a, b;
    std::string error;
    // The second file is not read once the first has failed, so error holds the message of the
    // file that stopped the comparison.
    if (!read_png_file(a_path, a, error) || !read_png_file(b_path, b, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "sizes differ: %dx%d and %dx%d\n", a.width, a.height, b.width, b.height);
        return 1;
    }
    long differing = 0;
    int fx = -1, fy = -1;
    // A width of 0 or less selects the whole size, whatever h says; main passes zeros for this.
    if (w <= 0) w = a.width, h = a.height;
    for (int y = y0; y < y0 + h && y < a.height; ++y)
        for (int x = x0; x < x0 + w && x < a.width; ++x)
            if (!(a.at(x, y) == b.at(x, y))) {
                // The scan goes row by row, so the pixel kept is the topmost one, and the leftmost
                // within its row.
                if (differing++ == 0) fx = x, fy = y;
            }
    if (differing == 0) return 0;
    const Rgb pa = a.at(fx, fy), pb = b.at(fx, fy);
    // Cells are 8 pixels wide and 16 high and are counted from 1: pixel 17,33 lies in row 33 / 16
    // + 1 = 3, column 17 / 8 + 1 = 3.
    std::fprintf(stderr, "%ld pixels differ; the first at %d,%d (cell row %d, column %d): %02X%02X%02X and %02X%02X%02X\n",
                 differing, fx, fy, fy / 16 + 1, fx / 8 + 1, pa.r, pa.g, pa.b, pb.r, pb.g, pb.b);
    return 1;
}

int grab(const char* window_text, const char* out_path) {
#if XUB_HAVE_X11
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    // Base 0 lets the window id be given in decimal or, with 0x, in hexadecimal.
    const Window window = static_cast<Window>(std::strtoul(window_text, nullptr, 0));
    XWindowAttributes attributes;
    // The width must be a multiple of 640 and the height must keep the same proportion. 1280 x 800
    // passes, as 800 * 640 equals 1280 * 400; 1280 x 400 does not.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.width % PIXEL_WIDTH != 0 ||
        attributes.height * PIXEL_WIDTH != attributes.width * PIXEL_HEIGHT) {
        std::fprintf(stderr, "not a window of a whole multiple of 640 x 400\n");
        return 2;
    }
    const int scale = attributes.width / PIXEL_WIDTH;
    XImage* shot = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!shot) {
        std::fprintf(stderr, "XGetImage failed\n");
        return 2;
    }
    RgbImage image;
    image.width = PIXEL_WIDTH;
    image.height = PIXEL_HEIGHT;
    image.rgb.resize(static_cast<size_t>(PIXEL_WIDTH) * PIXEL_HEIGHT * 3);
    // Moves the mask down to bit 0 and stretches the value to 0-255, so the visual's colour depth
    // does not matter. With mask 0xF800 the shift is 11 and the mask becomes 31: a value of 31
    // gives 255 and 16 gives 131. An empty mask gives 0 and divides by 1.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) mask >>= 1, ++shift;
        return static_cast<uint8_t>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    for (int y = 0; y < PIXEL_HEIGHT; ++y)
        for (int x = 0; x < PIXEL_WIDTH; ++x) {
            // One sample, the top left pixel, stands for a whole scale x scale block: at scale 2,
            // output pixel 3,5 comes from window pixel 6,10.
            const unsigned long p = XGetPixel(shot, x * scale, y * scale);
            uint8_t* out = &image.rgb[(static_cast<size_t>(y) * PIXEL_WIDTH + static_cast<size_t>(x)) * 3];
            out[0] = channel(p, shot->red_mask);
            out[1] = channel(p, shot->green_mask);
            out[2] = channel(p, shot->blue_mask);
        }
    XDestroyImage(shot);
    XCloseDisplay(display);
    std::string error;
    if (!write_png_file(out_path, image, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    return 0;
#else
    (void)window_text;
    (void)out_path;
    std::fprintf(stderr, "built without X11\n");
    return 2;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "compare") == 0) return compare(argv[2], argv[3], 0, 0, 0, 0);
    // atoi turns text that is no number into 0, so such a W compares the whole image size.
    if (argc == 8 && std::strcmp(argv[1], "compare") == 0)
        return compare(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]));
    if (argc == 4 && std::strcmp(argv[1], "grab") == 0) return grab(argv[2], argv[3]);
    std::fprintf(stderr, "usage: xub_pixel_tool compare A.png B.png [X Y W H] | grab WINDOW OUT.png\n");
    return 2;
}
