#include "console/pixel_window.h"

#include "console/key_codes.h"

#if XUB_HAVE_SDL2

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <deque>

namespace {

// SDL2 is loaded when a window is first opened, not linked: a run without a window does not
// map SDL and the forty libraries it brings (audio, X11, Wayland, D-Bus ...).
#define XUB_SDL_FUNCTIONS(X)                                                                        \
    X(SetHint) X(WasInit) X(InitSubSystem) X(GetError) X(GetDisplayUsableBounds) X(CreateWindow)    \
    X(DestroyWindow) X(GetWindowSurface) X(FillRect) X(MapRGB) X(GetRGB) X(LockSurface)             \
    X(UnlockSurface) X(UpdateWindowSurface) X(UpdateWindowSurfaceRects) X(StartTextInput)           \
    X(StopTextInput) X(GetTicks64) X(WaitEvent) X(WaitEventTimeout) X(PollEvent)

// One pointer for each name in the list above, typed after SDL's own declaration. A function added
// to that list is declared here and looked up in load_sdl; calls must go through `sdl`, since
// nothing is linked.
struct SdlLibrary {
#define XUB_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
    XUB_SDL_FUNCTIONS(XUB_SDL_MEMBER)
#undef XUB_SDL_MEMBER
    bool loaded = false;
};
SdlLibrary sdl;

constexpr const char* SDL_LIBRARY = "libSDL2-2.0.so.0";

bool load_sdl(std::string& error) {
    if (sdl.loaded) return true;
    // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, and not at some
    // later call.
    void* lib = dlopen(SDL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        error = std::string("ウィンドウを開けません (SDL2 のライブラリを読めません: ") + dlerror() +
                "。Debian: libsdl2-2.0-0)";
        return false;
    }
    // The pointers are gathered in a local copy, so a missing function leaves `sdl` unloaded and a
    // later call starts afresh.
    SdlLibrary found;
// This expands inside load_sdl, so its return leaves that function with the missing name in the
// message.
#define XUB_SDL_LOAD(name)                                                                      \
    found.name = reinterpret_cast<decltype(found.name)>(dlsym(lib, "SDL_" #name));              \
    if (!found.name) {                                                                          \
        error = std::string("ウィンドウを開けません (SDL2 のライブラリに SDL_" #name " がありません)"); \
        dlclose(lib);                                                                           \
        return false;                                                                           \
    }
    XUB_SDL_FUNCTIONS(XUB_SDL_LOAD)
#undef XUB_SDL_LOAD
    found.loaded = true;
    sdl = found;  // kept loaded for the rest of the run
    return true;
}

struct Window {
    SDL_Window* window = nullptr;
    int scale = 0;
    RgbImage last;                 // the picture shown (empty before the first)
    // SDL reports one press as a key event and, for many keys, a text event after it. This flag
    // keeps the pair from giving two keys.
    bool drop_text = false;        // the text event of the last key press was taken as a key already
    std::deque<DecodedKey> keys;
};
Window win;

// Copies the picture's rectangle into the window's surface, each pixel scale x scale.
void blit(const RgbImage& image, int x0, int y0, int x1, int y1) {
    // The surface is asked for each time, because SDL replaces it when the window's size changes.
    SDL_Surface* surface = sdl.GetWindowSurface(win.window);
    if (!surface) return;
    if (SDL_MUSTLOCK(surface)) sdl.LockSurface(surface);
    const int bpp = surface->format->BytesPerPixel, s = win.scale;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb c = image.at(x, y);
            const Uint32 value = sdl.MapRGB(surface->format, c.r, c.g, c.b);
            for (int dy = 0; dy < s; ++dy) {
                auto* line = static_cast<uint8_t*>(surface->pixels) + static_cast<long>(y * s + dy) * surface->pitch;
                for (int dx = 0; dx < s; ++dx) {
                    uint8_t* p = line + static_cast<long>(x * s + dx) * bpp;
                    if (bpp == 4)
                        std::memcpy(p, &value, 4);
                    else if (bpp == 2) {
                        // Narrowing first picks the low 16 bits by value, whatever the machine's
                        // byte order.
                        const Uint16 v16 = static_cast<Uint16>(value);
                        std::memcpy(p, &v16, 2);
                    } else {
                        std::memcpy(p, &value, static_cast<size_t>(bpp));
                    }
                }
            }
        }
    }
    if (SDL_MUSTLOCK(surface)) sdl.UnlockSurface(surface);
}

void handle_event(const SDL_Event& ev) {
    switch (ev.type) {
    case SDL_QUIT:
        win.keys.push_back(DecodedKey{KEYCODE_ESC, 0});  // the window's close button
        break;
    case SDL_KEYDOWN: {
        // This must come before the translation, which knows only F1 to F10 and would lose F12.
        if (ev.key.keysym.sym == SDLK_F12) {  // the snapshot key, taken by the keyboard layer
            win.drop_text = false;
            win.keys.push_back(DecodedKey{KEYCODE_F12, 0});
            break;
        }
        const DecodedKey k = sdl_window_translate_key(ev.key.keysym.sym, ev.key.keysym.mod);
        // GRPH with a letter is taken here, so any text it also sends is dropped. A plain letter
        // has code 0 here and arrives through its text event, which is why an untaken press clears
        // the flag.
        win.drop_text = k.code != 0;
        if (k.code != 0) win.keys.push_back(k);
        break;
    }
    case SDL_TEXTINPUT: {
        if (win.drop_text) {
            win.drop_text = false;
            break;
        }
        // Each key uses up at least one byte of the text, so an array as long as SDL's text buffer
        // cannot run out.
        DecodedKey keys[SDL_TEXTINPUTEVENT_TEXT_SIZE];
        const int n = sdl_window_translate_text(ev.text.text, keys, SDL_TEXTINPUTEVENT_TEXT_SIZE);
        for (int i = 0; i < n; ++i) win.keys.push_back(keys[i]);
        break;
    }
    case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_RESTORED ||
            ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // The surface may be new or its contents lost, so the whole picture is drawn again
            // from the kept copy; before the first picture there is only the surface to send.
            if (!win.last.rgb.empty()) blit(win.last, 0, 0, PIXEL_WIDTH, PIXEL_HEIGHT);
            sdl.UpdateWindowSurface(win.window);
        }
        break;
    default:
        break;
    }
}

}  // namespace

// Tells only what the build contains; whether a display can be reached is found out by
// sdl_window_open.
bool sdl_window_supported() { return true; }

bool sdl_window_open(int scale, std::string& error) {
    // With a window already open the call succeeds and the requested scale is ignored.
    if (win.window) return true;
    if (!load_sdl(error)) return false;
    // The program keeps its own signal handlers (the terminal is given back on SIGTERM).
    sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's surface straight to the display (X11's shared memory): SDL would otherwise
    // put it through OpenGL, which without a graphics card is Mesa's software renderer, whose
    // threads cost more than the drawing itself.
    sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A desktop's display only: without one SDL would fall back to an invisible window. An
    // SDL_VIDEODRIVER in the environment still chooses for itself.
    std::string drivers;
    // With both displays present the list is "x11,wayland", and SDL tries the names in that order.
    if (std::getenv("DISPLAY")) drivers = "x11";
    if (std::getenv("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty() && !std::getenv("SDL_VIDEODRIVER")) {
        error = "ウィンドウを開けません (ディスプレイがありません: DISPLAY も WAYLAND_DISPLAY もありません)";
        return false;
    }
    sdl.SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    // The driver hint has to be set before this, as SDL reads it when video starts. Video is still
    // up if a window was opened earlier, so that case skips the start.
    if (!sdl.WasInit(SDL_INIT_VIDEO) && sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("ウィンドウを開けません (ディスプレイがありません: ") + sdl.GetError() + ")";
        return false;
    }
    // Zero or less asks for the default of 2. On a usable area of 1920 x 1040, a scale of 3 needs
    // 1920 x 1200 and is lowered to 2, which needs 1280 x 800. The scale never goes below 1, and
    // stays as asked if the area is unknown.
    if (scale <= 0) scale = 2;
    SDL_Rect desk;
    if (sdl.GetDisplayUsableBounds(0, &desk) == 0)
        while (scale > 1 && (PIXEL_WIDTH * scale > desk.w || PIXEL_HEIGHT * scale > desk.h)) --scale;
    win.window = sdl.CreateWindow("XUB", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, PIXEL_WIDTH * scale,
                                  PIXEL_HEIGHT * scale, 0);
    SDL_Surface* surface = win.window ? sdl.GetWindowSurface(win.window) : nullptr;
    // blit works out its addresses from the scale alone, so the surface must have exactly this
    // size, and at least two bytes a pixel for its colour values.
    if (!surface || surface->w != PIXEL_WIDTH * scale || surface->h != PIXEL_HEIGHT * scale ||
        surface->format->BytesPerPixel < 2) {
        // SDL's error text is read before closing, since the closing calls may replace it.
        // sdl_window_close copes with a null window as well as a half-opened one.
        error = std::string("ウィンドウを開けません (") + sdl.GetError() + ")";
        sdl_window_close();
        return false;
    }
    win.scale = scale;
    sdl.FillRect(surface, nullptr, sdl.MapRGB(surface->format, 0, 0, 0));
    sdl.UpdateWindowSurface(win.window);
    // Characters reach handle_event only as text events, which SDL sends while text input is on.
    sdl.StartTextInput();
    return true;
}

bool sdl_window_is_open() { return win.window != nullptr; }

int sdl_window_scale() { return win.scale; }

// SDL's video stays up for the next window: taking it down and up again can fail for a moment
// on X11 (SDL 2.26).
void sdl_window_close() {
    if (win.window) {
        sdl.StopTextInput();
        sdl.DestroyWindow(win.window);
    }
    // This also drops waiting keys and the last picture, so the next window's first picture is
    // drawn in full.
    win = Window{};
}

void sdl_window_show(const RgbImage& image) {
    // A picture of another size is ignored, because the comparison and the copy below assume the
    // fixed size.
    if (!win.window || image.width != PIXEL_WIDTH || image.height != PIXEL_HEIGHT) return;
    // Only the rows and columns that changed go to the display (the clock changes a few cells a second).
    int x0 = 0, y0 = 0, x1 = PIXEL_WIDTH, y1 = PIXEL_HEIGHT;
    if (!win.last.rgb.empty()) {
        // The box starts inside out, so the first row that differs sets all its edges. If only
        // columns 8-15 of rows 16-31 changed, it ends as x 8 to 16 and y 16 to 32, which at scale
        // 2 is a rectangle of 16 x 32 at (16, 32).
        x0 = PIXEL_WIDTH, y0 = PIXEL_HEIGHT, x1 = 0, y1 = 0;
        const size_t line = static_cast<size_t>(PIXEL_WIDTH) * 3;
        for (int y = 0; y < PIXEL_HEIGHT; ++y) {
            const uint8_t* a = &image.rgb[static_cast<size_t>(y) * line];
            const uint8_t* b = &win.last.rgb[static_cast<size_t>(y) * line];
            if (std::memcmp(a, b, line) == 0) continue;
            if (y < y0) y0 = y;
            y1 = y + 1;
            // The two scans need no limit: the row is known to differ, so each stops at a
            // differing pixel.
            int first = 0, last = PIXEL_WIDTH - 1;
            while (std::memcmp(a + first * 3, b + first * 3, 3) == 0) ++first;
            while (std::memcmp(a + last * 3, b + last * 3, 3) == 0) --last;
            if (first < x0) x0 = first;
            if (last + 1 > x1) x1 = last + 1;
        }
        // A changed row sets y1 to at least 1, so 0 means that no row differed.
        if (y1 == 0) return;  // nothing changed
    }
    blit(image, x0, y0, x1, y1);
    const SDL_Rect rect{x0 * win.scale, y0 * win.scale, (x1 - x0) * win.scale, (y1 - y0) * win.scale};
    sdl.UpdateWindowSurfaceRects(win.window, &rect, 1);
    // Kept for the next comparison and for redrawing when the window is uncovered.
    win.last = image;
}

bool sdl_window_wait_key(int timeout_ms, DecodedKey& key) {
    if (!win.window) return false;
    // The end time is fixed once, so events that give no key, such as mouse movement, do not
    // lengthen the wait. A negative timeout waits until a key comes.
    const Uint64 deadline = sdl.GetTicks64() + static_cast<Uint64>(timeout_ms < 0 ? 0 : timeout_ms);
    SDL_Event ev;
    while (win.keys.empty()) {
        int got;
        if (timeout_ms < 0) {
            got = sdl.WaitEvent(&ev);
        } else {
            const Uint64 now = sdl.GetTicks64();
            if (now >= deadline) {
                // Past the deadline the events already waiting are still handled, one a round,
                // until a key turns up or none is left. A timeout of 0 therefore still finds a key
                // that has been pressed.
                got = sdl.PollEvent(&ev);
                if (!got) break;
            } else {
                got = sdl.WaitEventTimeout(&ev, static_cast<int>(deadline - now));
            }
        }
        if (got) handle_event(ev);
    }
    if (win.keys.empty()) return false;
    key = win.keys.front();
    win.keys.pop_front();
    return true;
}

// Keeps the window drawn while no key is wanted: typed keys, F12 among them, are thrown away, but
// the close button still queues an ESC. Keys queued earlier stay.
void sdl_window_serve_events(int timeout_ms) {
    if (!win.window) return;
    SDL_Event ev;
    // Only the first call waits; the rest empty the queue without waiting.
    for (int got = sdl.WaitEventTimeout(&ev, timeout_ms); got; got = sdl.PollEvent(&ev)) {
        if (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP || ev.type == SDL_TEXTINPUT ||
            ev.type == SDL_TEXTEDITING)
            continue;
        handle_event(ev);
    }
    // The text event that the flag was waiting for may have been thrown away above; left set, it
    // would swallow the next typed character.
    win.drop_text = false;
}

// Needs no open window. Code 0 means that the press is not a key of its own here, and any
// character it types comes as text.
DecodedKey sdl_window_translate_key(int32_t sym, uint16_t mod) {
    const int16_t shift = static_cast<int16_t>(((mod & KMOD_SHIFT) ? SHIFT_BIT : 0) | ((mod & KMOD_CTRL) ? CTRL_BIT : 0) |
                                               ((mod & KMOD_ALT) ? GRPH_BIT : 0));
    int16_t code = 0;
    switch (sym) {
    case SDLK_UP: code = KEYCODE_UP; break;
    case SDLK_DOWN: code = KEYCODE_DOWN; break;
    case SDLK_LEFT: code = KEYCODE_LEFT; break;
    case SDLK_RIGHT: code = KEYCODE_RIGHT; break;
    // The names cross over: ROLL UP moves the text up, which brings the next page.
    case SDLK_PAGEDOWN: code = KEYCODE_ROLL_UP; break;
    case SDLK_PAGEUP: code = KEYCODE_ROLL_DOWN; break;
    case SDLK_HOME: code = KEYCODE_HOME; break;
    case SDLK_END: code = KEYCODE_HELP; break;
    case SDLK_INSERT: code = KEYCODE_INS; break;
    case SDLK_DELETE: code = KEYCODE_DEL; break;
    default: break;
    }
    // Relies on the codes of F1 to F10 being consecutive on both sides: F3 gives KEYCODE_F1 + 2.
    if (sym >= SDLK_F1 && sym <= SDLK_F10) code = static_cast<int16_t>(KEYCODE_F1 + (sym - SDLK_F1));
    if (code != 0) return make_key(code, shift);
    // The keys a terminal sends as control bytes, without a shift state (SHIFT+TAB apart).
    switch (sym) {
    case SDLK_ESCAPE: return DecodedKey{KEYCODE_ESC, 0};
    case SDLK_RETURN: case SDLK_KP_ENTER: return DecodedKey{0x0D, 0};
    case SDLK_BACKSPACE: return DecodedKey{0x08, 0};
    case SDLK_TAB: return DecodedKey{0x09, static_cast<int16_t>(shift & SHIFT_BIT)};
    default: break;
    }
    if (sym >= SDLK_a && sym <= SDLK_z) {
        const bool ctrl = shift & CTRL_BIT, alt = shift & GRPH_BIT;
        // Letters become control codes: CTRL+C gives 3, and CTRL+M gives 0x0D, the same as Return.
        // With CTRL and GRPH both held neither branch applies, and the press is left to its text
        // event.
        if (ctrl && !alt) return DecodedKey{static_cast<int16_t>(sym - SDLK_a + 1), 0};
        // GRPH+A gives 0x241 and GRPH+Z 0x241 + 25 = 0x25A.
        if (alt && !ctrl) return DecodedKey{static_cast<int16_t>(0x241 + (sym - SDLK_a)), GRPH_BIT};
    }
    return DecodedKey{};
}

// Rebuilds the picture at its own size from the window's surface. False before the first picture,
// when the surface holds only the black fill.
bool sdl_window_read_back(RgbImage& image) {
    SDL_Surface* surface = win.window ? sdl.GetWindowSurface(win.window) : nullptr;
    if (!surface || win.last.rgb.empty()) return false;
    image.width = PIXEL_WIDTH;
    image.height = PIXEL_HEIGHT;
    image.rgb.resize(static_cast<size_t>(PIXEL_WIDTH) * PIXEL_HEIGHT * 3);
    if (SDL_MUSTLOCK(surface)) sdl.LockSurface(surface);
    const int bpp = surface->format->BytesPerPixel;
    for (int y = 0; y < PIXEL_HEIGHT; ++y)
        for (int x = 0; x < PIXEL_WIDTH; ++x) {
            // The bottom right dot of the pixel's square: the whole square was written.
            const auto* p = static_cast<const uint8_t*>(surface->pixels) +
                            static_cast<long>(y * win.scale + win.scale - 1) * surface->pitch +
                            static_cast<long>(x * win.scale + win.scale - 1) * bpp;
            // Cleared first because fewer than four bytes may be copied into it.
            Uint32 value = 0;
            std::memcpy(&value, p, static_cast<size_t>(bpp));
            uint8_t* out = &image.rgb[(static_cast<size_t>(y) * PIXEL_WIDTH + static_cast<size_t>(x)) * 3];
            // A 16-bit surface holds fewer levels of each colour, so the values may differ
            // slightly from those drawn.
            sdl.GetRGB(value, surface->format, &out[0], &out[1], &out[2]);
        }
    if (SDL_MUSTLOCK(surface)) sdl.UnlockSurface(surface);
    return true;
}

#else  // built without SDL2

bool sdl_window_supported() { return false; }

bool sdl_window_open(int, std::string& error) {
    error = "このビルドにはウィンドウの機能がありません (SDL2 なしで作られました。Debian: libsdl2-dev)";
    return false;
}
bool sdl_window_is_open() { return false; }
int sdl_window_scale() { return 0; }
void sdl_window_close() {}
void sdl_window_show(const RgbImage&) {}
bool sdl_window_wait_key(int, DecodedKey&) { return false; }
void sdl_window_serve_events(int) {}
DecodedKey sdl_window_translate_key(int32_t, uint16_t) { return DecodedKey{}; }
bool sdl_window_read_back(RgbImage&) { return false; }

#endif

// Splits UTF-8 text into keys with the terminal's decoder and returns how many were stored. Once
// max_keys are stored, the rest of the text is dropped.
int sdl_window_translate_text(const char* utf8, DecodedKey* keys, int max_keys) {
    int n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    size_t left = 0;
    while (p[left]) ++left;
    while (left > 0 && n < max_keys) {
        DecodedKey k;
        // SDL's text is UTF-8 whatever the terminal uses, so the encoding is fixed here and not
        // asked of the terminal.
        size_t taken = decode_terminal_key(p, left, true, true, k);
        // Without progress the loop would never end, so the rest of the text is given up.
        if (taken == 0) break;
        // Bytes that decode to no key are passed over, and the keys after them still count.
        if (k.code != 0) keys[n++] = k;
        p += taken;
        left -= taken;
    }
    return n;
}
