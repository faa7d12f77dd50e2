#include "PlatformDependent/Linux/Input/InputKeyMaps.h"

#include <SDL2/SDL.h>

namespace
{
int s_HIDKeyMap[256];
int s_KeyMap[256];
bool s_KeyMapsBuilt = false;
// SDL knows the keyboard layout only once its video is started; until then the map is the fixed table
// and the layout is sampled at the first look-up after the start.
bool s_LayoutPending = false;

void FillHIDKeyMap()
{
    for (int& entry : s_HIDKeyMap)
        entry = 0;
    for (int usage = 4; usage <= 29; ++usage)
        s_HIDKeyMap[usage] = 97 + (usage - 4);
    for (int usage = 30; usage <= 38; ++usage)
        s_HIDKeyMap[usage] = 49 + (usage - 30);
    for (int usage = 58; usage <= 69; ++usage)
        s_HIDKeyMap[usage] = 282 + (usage - 58);
    for (int usage = 89; usage <= 97; ++usage)
        s_HIDKeyMap[usage] = 257 + (usage - 89);
    static const int kPairs[][2] = {
        {39, 48},   {40, 13},   {41, 27},   {42, 8},    {43, 9},    {44, 32},   {45, 45},   {46, 61},   {47, 91},
        {48, 93},   {49, 92},   {51, 59},   {52, 39},   {53, 96},   {54, 44},   {55, 46},   {56, 47},   {57, 301},
        {70, 316},  {71, 302},  {72, 19},   {73, 277},  {74, 278},  {75, 280},  {77, 279},  {78, 281},  {79, 275},
        {80, 276},  {81, 274},  {82, 273},  {83, 300},  {84, 267},  {85, 268},  {86, 269},  {87, 270},  {88, 271},
        {98, 256},  {99, 266},  {102, 320}, {103, 272}, {104, 294}, {105, 295}, {106, 296}, {224, 306}, {225, 304},
        {226, 308}, {227, 310}, {228, 305}, {229, 303}, {230, 307}, {231, 309},
    };
    for (const auto& pair : kPairs)
        s_HIDKeyMap[pair[0]] = pair[1];
}

bool IsKeypadScancode(int scancode)
{
    return (scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PERIOD) || scancode == SDL_SCANCODE_KP_EQUALS;
}

int32_t SDLKeyboardLayout(int scancode)
{
    return SDL_GetKeyFromScancode(SDL_Scancode(scancode));
}

void BuildKeyMapsNow(KeyboardLayoutLookup lookup)
{
    s_LayoutPending = lookup == nullptr && SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (lookup == nullptr)
        lookup = &SDLKeyboardLayout;
    FillHIDKeyMap();
    for (int scancode = 0; scancode < 256; ++scancode)
        s_KeyMap[scancode] = s_HIDKeyMap[scancode];
    int nextWorldKey = 160;
    for (int scancode = 0; scancode < 256; ++scancode)
    {
        if (IsKeypadScancode(scancode))
            continue;
        const int32_t symbol = lookup(scancode);
        // Keys that type no character (cursor, function and modifier keys) have symbols with the scancode
        // bit; they keep their fixed entry, as do control characters.
        if ((symbol & SDLK_SCANCODE_MASK) != 0 || symbol < 32)
            continue;
        if (symbol <= 127)
            s_KeyMap[scancode] = symbol;
        else if (nextWorldKey <= 255)
            s_KeyMap[scancode] = nextWorldKey++;
    }
    // The keypad keeps its own codes whatever the layout.
    for (int scancode = 0; scancode < 256; ++scancode)
        if (IsKeypadScancode(scancode))
            s_KeyMap[scancode] = s_HIDKeyMap[scancode];
    s_KeyMapsBuilt = true;
}
}

void BuildInputKeyMaps(KeyboardLayoutLookup lookup)
{
    // Before SDL's video starts the maps would hold SDL's default layout, which the first look-up can
    // build as well: a run that never looks a key up (batch mode) then never loads the window system.
    if (lookup == nullptr && SDL_WasInit(SDL_INIT_VIDEO) == 0)
    {
        s_KeyMapsBuilt = false;
        return;
    }
    BuildKeyMapsNow(lookup);
}

int MapHIDScancodeToKey(int scancode)
{
    if (!s_KeyMapsBuilt)
        BuildKeyMapsNow(nullptr);
    return scancode >= 0 && scancode < 256 ? s_HIDKeyMap[scancode] : 0;
}

int MapSDLScancodeToKey(int scancode)
{
    if (!s_KeyMapsBuilt || (s_LayoutPending && SDL_WasInit(SDL_INIT_VIDEO) != 0))
        BuildKeyMapsNow(nullptr);
    return scancode >= 0 && scancode < 256 ? s_KeyMap[scancode] : 0;
}
