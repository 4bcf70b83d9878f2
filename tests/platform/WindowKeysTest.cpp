// Keys reach scripts with the virtual-key codes the content knows.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/Window.h"

namespace {

// Left and right modifier keys fold into one code (SDLK_LSHIFT gives VK_SHIFT), Pause held with
// Ctrl becomes VK_CANCEL, and a key without a mapping gives 0.
TEST(VirtualKeys, SdlKeysMapToTheirVirtualKeyCodes) {
    struct Case {
        int sdl;
        unsigned mods;
        int vk;
    };
    const Case cases[] = {
        {SDLK_a, 0, 'A'},
        {SDLK_z, KMOD_SHIFT, 'Z'},
        {SDLK_7, 0, '7'},
        {SDLK_F1, 0, VK_F1},
        {SDLK_F12, 0, VK_F12},
        {SDLK_PAUSE, 0, VK_PAUSE},
        {SDLK_PAUSE, KMOD_LCTRL, VK_CANCEL},
        {SDLK_ESCAPE, 0, VK_ESCAPE},
        {SDLK_RETURN, 0, VK_RETURN},
        {SDLK_LSHIFT, 0, VK_SHIFT},
        {SDLK_RCTRL, 0, VK_CONTROL},
        {SDLK_PAGEUP, 0, VK_PRIOR},
        {SDLK_PAGEDOWN, 0, VK_NEXT},
        {SDLK_INSERT, 0, VK_INSERT},
        {SDLK_KP_0, 0, VK_NUMPAD0},
        {SDLK_KP_6, 0, VK_NUMPAD6},
        {SDLK_SPACE, 0, VK_SPACE},
        {SDLK_LEFT, 0, VK_LEFT},
        {SDLK_SEMICOLON, 0, VK_OEM_1},
        {SDLK_QUOTE, 0, VK_OEM_7},
        {SDLK_UNKNOWN, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::VirtualKeyFromSdlKey(c.sdl, c.mods), c.vk) << c.sdl;
}

// Window coordinates can be negative, so the word readers must extend the sign. -5 is stored as
// 0xFFFB in the low word, and reading it unsigned would give 65531. The last check does the same
// for the high word.
TEST(WindowMessages, CoordinatesPackIntoSignedWords) {
    const std::intptr_t packed = MakeLParam(-5, 700);
    EXPECT_EQ(SignedLowWord(packed), -5);
    EXPECT_EQ(SignedHighWord(packed), 700);
    EXPECT_EQ(SignedHighWord(MakeLParam(0, -120)), -120);
}

}  // namespace
