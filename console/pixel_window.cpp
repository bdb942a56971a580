#include "console/pixel_window.h"

#include "console/key_codes.h"

#if XUB_HAVE_SDL2

#include <SDL.h>

#include <deque>

namespace {

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int scale = 0;
    bool shown = false;            // the texture holds an image
    bool drop_text = false;        // the text event of the last key press was taken as a key already
    std::deque<DecodedKey> keys;
};
Window win;

void redraw() {
    if (!win.renderer) return;
    SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
    SDL_RenderClear(win.renderer);
    if (win.shown) SDL_RenderCopy(win.renderer, win.texture, nullptr, nullptr);
}

void handle_event(const SDL_Event& ev) {
    switch (ev.type) {
    case SDL_QUIT:
        win.keys.push_back(DecodedKey{0x1B, 0});  // the window's close button
        break;
    case SDL_KEYDOWN: {
        const DecodedKey k = window_translate_key(ev.key.keysym.sym, ev.key.keysym.mod);
        win.drop_text = k.code != 0;
        if (k.code != 0) win.keys.push_back(k);
        break;
    }
    case SDL_TEXTINPUT: {
        if (win.drop_text) {
            win.drop_text = false;
            break;
        }
        DecodedKey keys[SDL_TEXTINPUTEVENT_TEXT_SIZE];
        const int n = window_translate_text(ev.text.text, keys, SDL_TEXTINPUTEVENT_TEXT_SIZE);
        for (int i = 0; i < n; ++i) win.keys.push_back(keys[i]);
        break;
    }
    case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_RESTORED ||
            ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            redraw();
            SDL_RenderPresent(win.renderer);
        }
        break;
    default:
        break;
    }
}

}  // namespace

bool window_supported() { return true; }

bool window_open(int scale, std::string& error) {
    if (win.window) return true;
    // The program keeps its own signal handlers (the terminal is given back on SIGTERM).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("ウィンドウを開けません (ディスプレイがありません: ") + SDL_GetError() + ")";
        return false;
    }
    if (scale <= 0) scale = 2;
    SDL_Rect desk;
    if (SDL_GetDisplayUsableBounds(0, &desk) == 0)
        while (scale > 1 && (PIXEL_WIDTH * scale > desk.w || PIXEL_HEIGHT * scale > desk.h)) --scale;
    win.window = SDL_CreateWindow("XUB", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, PIXEL_WIDTH * scale,
                                  PIXEL_HEIGHT * scale, 0);
    if (win.window) win.renderer = SDL_CreateRenderer(win.window, -1, 0);
    if (win.renderer)
        win.texture = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                        PIXEL_WIDTH, PIXEL_HEIGHT);
    if (!win.texture) {
        error = std::string("ウィンドウを開けません (") + SDL_GetError() + ")";
        window_close();
        return false;
    }
    win.scale = scale;
    SDL_StartTextInput();
    redraw();
    SDL_RenderPresent(win.renderer);
    return true;
}

bool window_is_open() { return win.window != nullptr; }

int window_scale() { return win.scale; }

void window_close() {
    if (win.texture) SDL_DestroyTexture(win.texture);
    if (win.renderer) SDL_DestroyRenderer(win.renderer);
    if (win.window) SDL_DestroyWindow(win.window);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    win = Window{};
}

void window_show(const RgbImage& image) {
    if (!win.texture || image.width != PIXEL_WIDTH || image.height != PIXEL_HEIGHT) return;
    SDL_UpdateTexture(win.texture, nullptr, image.rgb.data(), PIXEL_WIDTH * 3);
    win.shown = true;
    redraw();
    SDL_RenderPresent(win.renderer);
}

bool window_wait_key(int timeout_ms, DecodedKey& key) {
    if (!win.window) return false;
    const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(timeout_ms < 0 ? 0 : timeout_ms);
    SDL_Event ev;
    while (win.keys.empty()) {
        int got;
        if (timeout_ms < 0) {
            got = SDL_WaitEvent(&ev);
        } else {
            const Uint64 now = SDL_GetTicks64();
            if (now >= deadline) {
                got = SDL_PollEvent(&ev);
                if (!got) break;
            } else {
                got = SDL_WaitEventTimeout(&ev, static_cast<int>(deadline - now));
            }
        }
        if (got) handle_event(ev);
    }
    if (win.keys.empty()) return false;
    key = win.keys.front();
    win.keys.pop_front();
    return true;
}

DecodedKey window_translate_key(int32_t sym, uint16_t mod) {
    const int16_t shift = static_cast<int16_t>(((mod & KMOD_SHIFT) ? SHIFT_BIT : 0) | ((mod & KMOD_CTRL) ? CTRL_BIT : 0) |
                                               ((mod & KMOD_ALT) ? GRPH_BIT : 0));
    int16_t code = 0;
    switch (sym) {
    case SDLK_UP: code = KEYCODE_UP; break;
    case SDLK_DOWN: code = KEYCODE_DOWN; break;
    case SDLK_LEFT: code = KEYCODE_LEFT; break;
    case SDLK_RIGHT: code = KEYCODE_RIGHT; break;
    case SDLK_PAGEDOWN: code = KEYCODE_ROLL_UP; break;
    case SDLK_PAGEUP: code = KEYCODE_ROLL_DOWN; break;
    case SDLK_HOME: code = KEYCODE_HOME; break;
    case SDLK_END: code = KEYCODE_HELP; break;
    case SDLK_INSERT: code = KEYCODE_INS; break;
    case SDLK_DELETE: code = KEYCODE_DEL; break;
    default: break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F10) code = static_cast<int16_t>(KEYCODE_F1 + (sym - SDLK_F1));
    if (code != 0) return make_key(code, shift);
    // The keys a terminal sends as control bytes, without a shift state (SHIFT+TAB apart).
    switch (sym) {
    case SDLK_ESCAPE: return DecodedKey{0x1B, 0};
    case SDLK_RETURN: case SDLK_KP_ENTER: return DecodedKey{0x0D, 0};
    case SDLK_BACKSPACE: return DecodedKey{0x08, 0};
    case SDLK_TAB: return DecodedKey{0x09, static_cast<int16_t>(shift & SHIFT_BIT)};
    default: break;
    }
    if (sym >= SDLK_a && sym <= SDLK_z) {
        const bool ctrl = shift & CTRL_BIT, alt = shift & GRPH_BIT;
        if (ctrl && !alt) return DecodedKey{static_cast<int16_t>(sym - SDLK_a + 1), 0};
        if (alt && !ctrl) return DecodedKey{static_cast<int16_t>(0x241 + (sym - SDLK_a)), GRPH_BIT};
    }
    return DecodedKey{};
}

bool window_read_back(RgbImage& image) {
    if (!win.renderer || !win.shown) return false;
    const int w = PIXEL_WIDTH * win.scale, h = PIXEL_HEIGHT * win.scale;
    std::vector<uint8_t> full(static_cast<size_t>(w) * h * 3);
    redraw();
    const int r = SDL_RenderReadPixels(win.renderer, nullptr, SDL_PIXELFORMAT_RGB24, full.data(), w * 3);
    SDL_RenderPresent(win.renderer);
    if (r != 0) return false;
    image.width = PIXEL_WIDTH;
    image.height = PIXEL_HEIGHT;
    image.rgb.resize(static_cast<size_t>(PIXEL_WIDTH) * PIXEL_HEIGHT * 3);
    for (int y = 0; y < PIXEL_HEIGHT; ++y)
        for (int x = 0; x < PIXEL_WIDTH; ++x)
            for (int c = 0; c < 3; ++c)
                image.rgb[(static_cast<size_t>(y) * PIXEL_WIDTH + x) * 3 + c] =
                    full[(static_cast<size_t>(y) * win.scale * w + static_cast<size_t>(x) * win.scale) * 3 + c];
    return true;
}

#else  // built without SDL2

bool window_supported() { return false; }

bool window_open(int, std::string& error) {
    error = "このビルドにはウィンドウの機能がありません (SDL2 なしで作られました。Debian: libsdl2-dev)";
    return false;
}
bool window_is_open() { return false; }
int window_scale() { return 0; }
void window_close() {}
void window_show(const RgbImage&) {}
bool window_wait_key(int, DecodedKey&) { return false; }
DecodedKey window_translate_key(int32_t, uint16_t) { return DecodedKey{}; }
bool window_read_back(RgbImage&) { return false; }

#endif

int window_translate_text(const char* utf8, DecodedKey* keys, int max_keys) {
    int n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    size_t left = 0;
    while (p[left]) ++left;
    while (left > 0 && n < max_keys) {
        DecodedKey k;
        size_t taken = decode_terminal_key(p, left, true, true, k);
        if (taken == 0) break;
        if (k.code != 0) keys[n++] = k;
        p += taken;
        left -= taken;
    }
    return n;
}
