#include "Runtime/Input/KeyNames.h"

#include <map>

#include "Runtime/Utilities/Word.h"

namespace
{
struct KeyNameMaps
{
    std::map<int, std::string> codeToName;
    std::map<std::string, int> nameToCode;
};

KeyNameMaps* s_KeyNameMaps = nullptr;

const struct
{
    int code;
    const char* name;
} kFixedKeyNames[] = {
    {8, "backspace"}, {9, "tab"}, {12, "clear"}, {13, "return"}, {19, "pause"}, {27, "escape"}, {32, "space"},
    {127, "delete"},
    {256, "[0]"}, {257, "[1]"}, {258, "[2]"}, {259, "[3]"}, {260, "[4]"}, {261, "[5]"}, {262, "[6]"}, {263, "[7]"},
    {264, "[8]"}, {265, "[9]"}, {266, "[.]"}, {267, "[/]"}, {268, "[*]"}, {269, "[-]"}, {270, "[+]"}, {271, "enter"},
    {272, "equals"}, {273, "up"}, {274, "down"}, {275, "right"}, {276, "left"}, {277, "insert"}, {278, "home"},
    {279, "end"}, {280, "page up"}, {281, "page down"},
    {300, "numlock"}, {301, "caps lock"}, {302, "scroll lock"}, {303, "right shift"}, {304, "left shift"},
    {305, "right ctrl"}, {306, "left ctrl"}, {307, "right alt"}, {308, "left alt"}, {309, "right cmd"},
    {310, "left cmd"}, {311, "left super"}, {312, "right super"}, {313, "alt gr"}, {314, "compose"}, {315, "help"},
    {316, "print screen"}, {317, "sys req"}, {318, "break"}, {319, "menu"}, {320, "power"}, {321, "euro"},
    {322, "undo"},
};

KeyNameMaps& GetKeyNameMaps()
{
    SetupKeyNameMapping();
    return *s_KeyNameMaps;
}
}

void SetupKeyNameMapping()
{
    if (s_KeyNameMaps != nullptr)
        return;
    s_KeyNameMaps = new KeyNameMaps();
    std::map<int, std::string>& names = s_KeyNameMaps->codeToName;
    for (const auto& entry : kFixedKeyNames)
        names[entry.code] = entry.name;
    // One-character names: the punctuation and digits 33 to 64 (not the percent sign) and 91 to 122.
    for (int c = 33; c <= 64; ++c)
        if (c != 37)
            names[c] = std::string(1, char(c));
    for (int c = 91; c <= 122; ++c)
        names[c] = std::string(1, char(c));
    for (int i = 0; i <= 95; ++i)
        names[160 + i] = Format("world %d", i);
    for (int i = 0; i <= 14; ++i)
        names[282 + i] = Format("f%d", i + 1);
    for (int n = 0; n < kMouseButtonKeyCount; ++n)
        names[kFirstMouseButtonKey + n] = Format("mouse %d", n);
    for (int j = 0; j <= kMaxJoystickNumber; ++j)
        for (int b = 0; b < kJoystickButtonsPerJoystick; ++b)
            names[kFirstJoystickButtonKey + kJoystickButtonsPerJoystick * j + b] =
                j == 0 ? Format("joystick button %d", b) : Format("joystick %d button %d", j, b);

    s_KeyNameMaps->nameToCode.clear();
    for (const auto& entry : names)
        s_KeyNameMaps->nameToCode[entry.second] = entry.first;
}

void CleanupKeyNameMapping()
{
    delete s_KeyNameMaps;
    s_KeyNameMaps = nullptr;
}

std::string KeyToString(int keyCode)
{
    const KeyNameMaps& maps = GetKeyNameMaps();
    auto found = maps.codeToName.find(keyCode);
    return found != maps.codeToName.end() ? found->second : std::string();
}

int StringToKey(const std::string& name)
{
    const KeyNameMaps& maps = GetKeyNameMaps();
    auto found = maps.nameToCode.find(name);
    return found != maps.nameToCode.end() ? found->second : 0;
}
