// Key names both ways for every code; the keyboard's names are those of the classic SDL library except
// the command keys (its "meta"), which the table names "cmd", and the semicolon, which the library
// names ");".

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "Runtime/Input/KeyNames.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
std::map<int, std::string> ClassicSDLKeyNames()
{
    std::map<int, std::string> names;
    PythonScriptRun run;
    if (!run.Run(std::string(NERIN_INPUT_TEST_SCRIPTS) + "/sdl12_key_names.py", ""))
        return names;
    std::istringstream lines(run.OutputText());
    for (std::string line; std::getline(lines, line);)
    {
        const size_t tab = line.find('\t');
        names[std::stoi(line.substr(0, tab))] = line.substr(tab + 1);
    }
    return names;
}
}

TEST(KeyNames, KeyboardNamesAreTheClassicSDLNamesButForTheCommandKeys)
{
    const std::map<int, std::string> classic = ClassicSDLKeyNames();
    ASSERT_EQ(323u, classic.size()) << "the classic SDL library (libsdl1.2-compat) is needed";
    const std::map<int, std::string> differences = {{59, ";"}, {309, "right cmd"}, {310, "left cmd"}};
    for (const auto& [code, classicName] : classic)
    {
        std::string expected = classicName == "unknown key" ? "" : classicName;
        if (auto different = differences.find(code); different != differences.end())
            expected = different->second;
        EXPECT_EQ(expected, KeyToString(code)) << code;
    }
    // The percent sign and the capitals have no name of their own.
    EXPECT_EQ("", KeyToString(37));
    EXPECT_EQ("", KeyToString(65));
    EXPECT_EQ("", KeyToString(90));
}

TEST(KeyNames, EveryNamedCodeRoundTripsAndTheRestHaveNoName)
{
    int keyboard = 0, joystick = 0;
    for (int code = -1; code <= kKeyCodeCount; ++code)
    {
        const std::string name = KeyToString(code);
        if (name.empty())
        {
            EXPECT_TRUE(code < 0 || code >= kKeyCodeCount || code < 330) << code;
            continue;
        }
        EXPECT_EQ(code, StringToKey(name)) << name;
        (code < 330 ? keyboard : joystick)++;
    }
    EXPECT_EQ(238, keyboard);
    EXPECT_EQ(240, joystick);

    const struct
    {
        int code;
        const char* name;
    } cases[] = {
        {97, "a"}, {323, "mouse 0"}, {324, "mouse 1"}, {329, "mouse 6"}, {330, "joystick button 0"},
        {333, "joystick button 3"}, {349, "joystick button 19"}, {350, "joystick 1 button 0"},
        {372, "joystick 2 button 2"}, {569, "joystick 11 button 19"}, {160, "world 0"}, {255, "world 95"},
        {271, "enter"}, {296, "f15"}, {309, "right cmd"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.name, KeyToString(c.code)) << c.code;
        EXPECT_EQ(c.code, StringToKey(c.name)) << c.name;
    }
    // 372 is button 2 of joystick 2: 330 + 20 x 2 + 2.
    EXPECT_EQ(0, StringToKey("A"));
    EXPECT_EQ(0, StringToKey("Space"));
    EXPECT_EQ(0, StringToKey(""));
    EXPECT_EQ(0, StringToKey("joystick 12 button 0"));
}
