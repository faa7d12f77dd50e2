// The key maps: the fixed scancode table, and the layout override run on a French (AZERTY) table that
// stands in for SDL's layout lookup, with the keypad kept and the world codes stopping at 255.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <map>

#include "PlatformDependent/Linux/Input/InputKeyMaps.h"

namespace
{
// The keys of a French layout that differ from the scancodes' own letters, and delete; every other
// scancode types what SDL says (nothing while its video is not started, as here).
int32_t FrenchLayout(int scancode)
{
    static const std::map<int, int32_t> kFrench = {
        {SDL_SCANCODE_Q, 'a'},  {SDL_SCANCODE_A, 'q'},  {SDL_SCANCODE_W, 'z'},  {SDL_SCANCODE_Z, 'w'},
        {SDL_SCANCODE_SEMICOLON, 'm'}, {SDL_SCANCODE_M, ','}, {SDL_SCANCODE_1, '&'}, {SDL_SCANCODE_2, 0xE9},
        {SDL_SCANCODE_3, '"'},  {SDL_SCANCODE_7, 0xE8}, {SDL_SCANCODE_9, 0xE7}, {SDL_SCANCODE_0, 0xE0},
        {SDL_SCANCODE_GRAVE, 0xB2}, {SDL_SCANCODE_KP_1, 'x'}, {SDL_SCANCODE_DELETE, SDLK_DELETE},
    };
    auto found = kFrench.find(scancode);
    return found != kFrench.end() ? found->second : SDL_GetKeyFromScancode(SDL_Scancode(scancode));
}

// Every scancode types its own character above 127.
int32_t WideLayout(int scancode)
{
    return 0x400 + scancode;
}
}

TEST(InputKeyMaps, TheFixedTableMapsKeyboardUsages)
{
    BuildInputKeyMaps(&FrenchLayout);
    const struct
    {
        int scancode, key;
    } cases[] = {
        {4, 97},    {29, 122},  {30, 49},   {38, 57},   {39, 48},   {40, 13},   {41, 27},   {42, 8},    {44, 32},
        {57, 301},  {58, 282},  {69, 293},  {73, 277},  {76, 0},    {79, 275},  {82, 273},  {84, 267},  {88, 271},
        {89, 257},  {97, 265},  {98, 256},  {99, 266},  {103, 272}, {104, 294}, {106, 296}, {224, 306}, {225, 304},
        {226, 308}, {227, 310}, {228, 305}, {229, 303}, {230, 307}, {231, 309}, {255, 0},   {256, 0},   {-1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.key, MapHIDScancodeToKey(c.scancode)) << c.scancode;
}

TEST(InputKeyMaps, TheLayoutOverridesCharacterKeysAndKeepsTheKeypad)
{
    BuildInputKeyMaps(&FrenchLayout);
    const struct
    {
        int scancode, key;
    } cases[] = {
        {SDL_SCANCODE_Q, 97},       {SDL_SCANCODE_A, 113},   {SDL_SCANCODE_W, 122},    {SDL_SCANCODE_SEMICOLON, 109},
        {SDL_SCANCODE_M, 44},       {SDL_SCANCODE_1, 38},    {SDL_SCANCODE_3, 34},
        // Characters above 127 take the world codes in scancode order.
        {SDL_SCANCODE_2, 160},      {SDL_SCANCODE_7, 161},   {SDL_SCANCODE_9, 162},    {SDL_SCANCODE_0, 163},
        {SDL_SCANCODE_GRAVE, 164},
        {SDL_SCANCODE_KP_1, 257},   {SDL_SCANCODE_RETURN, 13}, {SDL_SCANCODE_F1, 282}, {SDL_SCANCODE_LEFT, 276},
        {SDL_SCANCODE_DELETE, 127}, {SDL_SCANCODE_RSHIFT, 303},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.key, MapSDLScancodeToKey(c.scancode)) << SDL_GetScancodeName(SDL_Scancode(c.scancode));
}

TEST(InputKeyMaps, WorldCodesStopAt255AndLaterKeysKeepTheirFixedEntry)
{
    BuildInputKeyMaps(&WideLayout);
    int nextWorld = 160;
    for (int scancode = 0; scancode < 256; ++scancode)
    {
        const bool keypad = (scancode >= 84 && scancode <= 99) || scancode == 103;
        if (keypad)
            EXPECT_EQ(MapHIDScancodeToKey(scancode), MapSDLScancodeToKey(scancode)) << scancode;
        else if (nextWorld <= 255)
            EXPECT_EQ(nextWorld++, MapSDLScancodeToKey(scancode)) << scancode;
        else
            EXPECT_EQ(MapHIDScancodeToKey(scancode), MapSDLScancodeToKey(scancode)) << scancode;
    }
    EXPECT_EQ(306, MapSDLScancodeToKey(224)) << "no keypad or world code above 255";
    BuildInputKeyMaps();
}

TEST(InputKeyMaps, WithoutVideoTheMapsAreBuiltAtTheFirstLookUpFromSDLsLayout)
{
    // A map of another layout first; the build without video (as at start-up in batch mode) leaves
    // nothing of it: the first look-up builds both maps from SDL's layout.
    ASSERT_EQ(0u, SDL_WasInit(SDL_INIT_VIDEO));
    BuildInputKeyMaps(&WideLayout);
    ASSERT_NE('a', MapSDLScancodeToKey(SDL_SCANCODE_A));
    BuildInputKeyMaps();
    EXPECT_EQ('a', MapSDLScancodeToKey(SDL_SCANCODE_A));
    EXPECT_EQ('1', MapSDLScancodeToKey(SDL_SCANCODE_1));
    EXPECT_EQ(MapHIDScancodeToKey(SDL_SCANCODE_KP_1), MapSDLScancodeToKey(SDL_SCANCODE_KP_1));
}
