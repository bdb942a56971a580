/*
 * Drives the SDL window through its public functions and compares the keys and pictures that come
 * back. Key presses and typed text take two paths: translation gives code 0 to a key whose
 * character arrives in a text event, and the text conversion turns that UTF-8 into Shift-JIS
 * codes. The display tests feed both kinds of event through SDL's one queue and read them back as
 * single keys. Without SDL2 just the text conversion and the failed opening are built, and the
 * tests that need a window are skipped when DISPLAY is unset.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "console/key_codes.h"
#include "console/pixel_font.h"
#include "console/pixel_render.h"
#include "console/pixel_window.h"

#if XUB_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

#if XUB_HAVE_SDL2

TEST(PixelWindowKeys, SdlKeysGiveTheTerminalsCodes) {
    struct Case {
        int32_t sym;
        uint16_t mod;
        int16_t code, shift;
    };
    // A shift bit is expected only where the code alone does not tell the whole key: CTRL+x is
    // 0x18 with shift 0, and SHIFT+RETURN is a plain 0x0D, but SHIFT+TAB keeps its bit. Alt with a
    // letter counts up from 0x241, so z gives 0x241 + 25 = 0x25A.
    const Case cases[] = {
        {SDLK_UP, 0, KEYCODE_UP, 0},
        {SDLK_DOWN, KMOD_LSHIFT, KEYCODE_DOWN, SHIFT_BIT},
        {SDLK_LEFT, KMOD_RCTRL, KEYCODE_LEFT, CTRL_BIT},
        {SDLK_RIGHT, KMOD_LALT, KEYCODE_RIGHT, GRPH_BIT},
        {SDLK_PAGEDOWN, 0, KEYCODE_ROLL_UP, 0},
        {SDLK_PAGEUP, 0, KEYCODE_ROLL_DOWN, 0},
        {SDLK_HOME, 0, KEYCODE_HOME, 0},
        {SDLK_HOME, KMOD_LSHIFT, KEYCODE_SHIFT_HOME, SHIFT_BIT},
        {SDLK_END, 0, KEYCODE_HELP, 0},
        {SDLK_INSERT, 0, KEYCODE_INS, 0},
        {SDLK_DELETE, 0, KEYCODE_DEL, 0},
        {SDLK_F1, 0, KEYCODE_F1, 0},
        {SDLK_F10, 0, KEYCODE_F1 + 9, 0},
        {SDLK_F3, KMOD_RSHIFT, KEYCODE_SHIFT_F1 + 2, SHIFT_BIT},
        {SDLK_ESCAPE, 0, 0x1B, 0},
        {SDLK_RETURN, KMOD_LSHIFT, 0x0D, 0},
        {SDLK_KP_ENTER, 0, 0x0D, 0},
        {SDLK_BACKSPACE, 0, 0x08, 0},
        {SDLK_TAB, 0, 0x09, 0},
        {SDLK_TAB, KMOD_LSHIFT, 0x09, SHIFT_BIT},
        {SDLK_x, KMOD_LCTRL, 0x18, 0},
        {SDLK_a, KMOD_LALT, 0x241, GRPH_BIT},
        {SDLK_z, KMOD_RALT, 0x25A, GRPH_BIT},
        // Keys whose text event brings them: no code here.
        {SDLK_a, 0, 0, 0},
        {SDLK_a, KMOD_LSHIFT, 0, 0},
        {SDLK_SPACE, 0, 0, 0},
        {SDLK_F12, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const DecodedKey k = sdl_window_translate_key(c.sym, c.mod);
        EXPECT_EQ(k.code, c.code) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
        EXPECT_EQ(k.shift, c.shift) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
    }
}

#endif

TEST(PixelWindowKeys, TextGivesShiftJisCodes) {
    DecodedKey keys[8];
    // "a", SPACE, "あ", "¥", half-width "ｱ".
    const int n = sdl_window_translate_text("a \xE3\x81\x82\xC2\xA5\xEF\xBD\xB1", keys, 8);
    ASSERT_EQ(n, 5);
    // A double-byte character is one key with its lead byte in the high half. 0x82A0 is above
    // 0x7FFF and so negative as int16_t, which is why the expected value takes the same cast; 0xB1
    // stays positive.
    const int16_t codes[] = {'a', 0x20, static_cast<int16_t>(0x82A0), 0x5C, static_cast<int16_t>(0xB1)};
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(keys[i].code, codes[i]) << i;
        EXPECT_EQ(keys[i].shift, 0) << i;
    }
    // The last argument is the room in the array: of three characters two are stored and the count
    // says 2.
    EXPECT_EQ(sdl_window_translate_text("abc", keys, 2), 2);
}

TEST(PixelWindow, WithoutADisplayOpeningFailsClearly) {
    const char* display = std::getenv("DISPLAY");
    // Copied before unsetenv, which may invalidate the pointer getenv returned. Afterwards the
    // pointer serves only to tell whether the variable was set.
    const std::string saved = display ? display : "";
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string saved_wayland = wayland ? wayland : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::string error;
    EXPECT_FALSE(sdl_window_open(2, error));
    EXPECT_FALSE(sdl_window_is_open());
    // The reason given depends on the build: with SDL2 the message speaks of the display, without
    // it of SDL2 itself.
    if (sdl_window_supported())
        EXPECT_NE(error.find("ディスプレイ"), std::string::npos) << error;
    else
        EXPECT_NE(error.find("SDL2"), std::string::npos) << error;
    // The display tests look at DISPLAY when they start, so it has to be put back. The checks
    // above are EXPECTs, which do not return early, so this is reached even when they fail. A
    // variable that was unset stays unset, not empty.
    if (display) setenv("DISPLAY", saved.c_str(), 1);
    if (wayland) setenv("WAYLAND_DISPLAY", saved_wayland.c_str(), 1);
}

#if XUB_HAVE_SDL2

// Run under a virtual X server (ctest's pixel.window_xvfb); skipped without a display.
struct PixelWindowDisplay : ::testing::Test {
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        std::string error;
        ASSERT_TRUE(sdl_window_open(0, error)) << error;
    }
    // Runs after a skipped or failed SetUp too, so the close must also cope with a window that
    // never opened.
    void TearDown() override { sdl_window_close(); }
};

TEST_F(PixelWindowDisplay, ShowsThePictureAndTakesKeys) {
    EXPECT_EQ(sdl_window_scale(), 2);  // the default; the test server's screen has room for it

    RgbImage image;
    image.width = PIXEL_WIDTH;
    image.height = PIXEL_HEIGHT;
    image.rgb.resize(static_cast<size_t>(PIXEL_WIDTH) * PIXEL_HEIGHT * 3);
    // Each channel has a value of its own and neighbouring pixels differ, so swapped channels or a
    // shift by one pixel would show. Pixel 1 is 13, 93, 173; pixel 20 starts at 260, which wraps
    // to 4.
    for (size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = static_cast<uint8_t>((i / 3) % 640 * 13 + i % 3 * 80);
    sdl_window_show(image);
    RgbImage shown;
    ASSERT_TRUE(sdl_window_read_back(shown));
    // Equal vectors have equal lengths as well, so the read-back has the picture's own size
    // although the window shows it at twice that.
    EXPECT_TRUE(shown.rgb == image.rgb);

    // No key: the wait ends when its time is up.
    DecodedKey key;
    const Uint64 start = SDL_GetTicks64();
    EXPECT_FALSE(sdl_window_wait_key(150, key));
    // Only the lower bound is checked, as a busy machine may take longer.
    EXPECT_GE(SDL_GetTicks64() - start, 150u);

    // Keys through X: xdotool types into the focused window.
    if (std::system("command -v xdotool >/dev/null") == 0) {
        ASSERT_EQ(std::system("xdotool search --sync --name '^XUB$' windowfocus --sync key Down shift+F1 a"), 0);
        // The letter has no code as a key press; it comes from its text event.
        const int16_t expect[][2] = {{KEYCODE_DOWN, 0}, {KEYCODE_SHIFT_F1, SHIFT_BIT}, {'a', 0}};
        for (const auto& e : expect) {
            ASSERT_TRUE(sdl_window_wait_key(3000, key));
            EXPECT_EQ(key.code, e[0]);
            EXPECT_EQ(key.shift, e[1]);
        }
    }

    // Alt with a letter is one key; its text event is not a second.
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = SDLK_q;
    ev.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&ev);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "q");
    SDL_PushEvent(&text);
    ASSERT_TRUE(sdl_window_wait_key(1000, key));
    EXPECT_EQ(key.code, 0x241 + ('q' - 'a'));
    // A wait of 0 takes only what is already queued, so the "q" text would turn up here if it had
    // not been swallowed.
    EXPECT_FALSE(sdl_window_wait_key(0, key));

    // Closing the window is ESC.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    ASSERT_TRUE(sdl_window_wait_key(1000, key));
    EXPECT_EQ(key.code, 0x1B);
}

// While another program runs: keys pressed in the window are dropped, its close is kept as ESC.
TEST_F(PixelWindowDisplay, ServedWhileAProgramRunsKeepsOnlyTheClose) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_DOWN;
    SDL_PushEvent(&down);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "x");
    SDL_PushEvent(&text);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    sdl_window_serve_events(10);  // SDL's poll may end at the last cycle's mark without a wait
    DecodedKey key;
    // The close was queued last, yet it is the first key out: the arrow and the "x" before it are
    // gone.
    ASSERT_TRUE(sdl_window_wait_key(0, key));
    EXPECT_EQ(key.code, 0x1B);
    EXPECT_FALSE(sdl_window_wait_key(0, key));
}

TEST_F(PixelWindowDisplay, ScaleFitsTheDesktop) {
    // The test server's screen is 1600 x 1000: 3 times (1920 x 1200) does not fit, 2 times does.
    sdl_window_close();
    std::string error;
    // A scale too large for the desktop is reduced, not refused, so opening still succeeds.
    ASSERT_TRUE(sdl_window_open(3, error)) << error;
    EXPECT_EQ(sdl_window_scale(), 2);
    sdl_window_close();
    // An explicit 1 is kept although 2 would fit; the fixture's 0 is what asks for the default.
    ASSERT_TRUE(sdl_window_open(1, error)) << error;
    EXPECT_EQ(sdl_window_scale(), 1);
}

#endif

}  // namespace
