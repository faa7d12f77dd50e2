#include "PlatformDependent/Linux/ResolutionDialog/ScreenSelector.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>

#include "PlatformDependent/Linux/PlayerPlatform/ScreenManager.h"
#include "PlatformDependent/Linux/CorePlatform/PlayerPrefs.h"
#include "Runtime/Interfaces/IInputConfiguration.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Utilities/Word.h"

const char* const kResolutionWidthKey = "Screenmanager Resolution Width";
const char* const kResolutionHeightKey = "Screenmanager Resolution Height";
const char* const kFullscreenKey = "Screenmanager Is Fullscreen mode";
const char* const kGraphicsQualityKey = "NerinGraphicsQuality";
const char* const kPressAltToDisplayKey = "Screenmanager Press alt to display";

namespace
{
    const char* const kInputKeyPrefixes[4] = {"__Input Key Pos ", "__Input Key Neg ", "__Input Key Alt Pos ", "__Input Key Alt Neg "};
    const char* const kJoystickNumberPrefix = "__Input Joystick Number ";
    const char* const kJoystickAxisPrefix = "__Input Joystick Axis ";

    int* KeyField(InputAxisBinding& axis, int field)
    {
        switch (field)
        {
            case 0: return &axis.positiveButton;
            case 1: return &axis.negativeButton;
            case 2: return &axis.altPositiveButton;
            default: return &axis.altNegativeButton;
        }
    }
}

bool ShouldShowScreenSelector(bool pressAltToDisplay, bool altHeld) { return altHeld || !pressAltToDisplay; }

bool DefaultPressAltToDisplay(int displayResolutionDialog) { return displayResolutionDialog != 1; }

int ClampQualityIndex(int storedIndex, int levelCount)
{
    if (levelCount <= 0)
        return 0;
    return std::clamp(storedIndex, 0, levelCount - 1);
}

int FindClosestResolutionRow(const std::vector<ScreenSelectorSetup::Resolution>& resolutions, int width, int height)
{
    int best = -1;
    int bestDistance = 0;
    for (size_t i = 0; i < resolutions.size(); ++i)
    {
        const int distance = std::abs(resolutions[i].width - width) + std::abs(resolutions[i].height - height);
        if (best < 0 || distance < bestDistance)
        {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

int KeyCodeFromGdkKeyval(unsigned keyval)
{
    // Printable ASCII: letters by their lower-case code, as the key numbering has it.
    if (keyval >= 0x20 && keyval <= 0x7e)
        return keyval >= 'A' && keyval <= 'Z' ? int(keyval - 'A' + 'a') : int(keyval);
    // Latin-1 keys are the "world" keys.
    if (keyval >= 0xa0 && keyval <= 0xff)
        return int(keyval);
    if (keyval >= 0xffb0 && keyval <= 0xffb9) // keypad 0 to 9
        return 256 + int(keyval - 0xffb0);
    if (keyval >= 0xffbe && keyval <= 0xffcc) // F1 to F15
        return 282 + int(keyval - 0xffbe);
    struct KeyvalCode
    {
        unsigned keyval;
        int code;
    };
    static const KeyvalCode kTable[] = {
        {0xff08, 8},   {0xff09, 9},   {0xff0b, 12},  {0xff0d, 13},  {0xff13, 19},  {0xff1b, 27},  {0xffff, 127},
        {0xffae, 266}, {0xffaf, 267}, {0xffaa, 268}, {0xffad, 269}, {0xffab, 270}, {0xff8d, 271}, {0xffbd, 272},
        {0xff52, 273}, {0xff54, 274}, {0xff53, 275}, {0xff51, 276}, {0xff63, 277}, {0xff50, 278}, {0xff57, 279},
        {0xff55, 280}, {0xff56, 281}, {0xff7f, 300}, {0xffe5, 301}, {0xff14, 302}, {0xffe2, 303}, {0xffe1, 304},
        {0xffe4, 305}, {0xffe3, 306}, {0xffea, 307}, {0xffe9, 308}, {0xffe8, 309}, {0xffe7, 310}, {0xffeb, 311},
        {0xffec, 312}, {0xff7e, 313}, {0xfe03, 313}, {0xff20, 314}, {0xff6a, 315}, {0xff61, 316}, {0xff15, 317},
        {0xff6b, 318}, {0xff67, 319}, {0x20ac, 321}, {0xff65, 322},
    };
    for (const KeyvalCode& entry : kTable)
        if (entry.keyval == keyval)
            return entry.code;
    return 0;
}

int KeyCodeFromGdkButton(unsigned button)
{
    // Mouse 0 is the left button, 1 the right, 2 the middle; mouse buttons end at 6.
    int index = 0;
    switch (button)
    {
        case 1: index = 0; break;
        case 2: index = 2; break;
        case 3: index = 1; break;
        default: index = int(button) - 1; break;
    }
    return index >= 0 && index <= 6 ? 323 + index : 0;
}

std::vector<InputTableRow> BuildInputTableRows(const IInputConfiguration& input)
{
    std::vector<InputTableRow> rows;
    const int count = input.GetAxisCount();
    for (int i = 0; i < count; ++i)
    {
        const InputAxisBinding axis = input.GetAxis(i);
        if (axis.type != 0 && axis.type != 2)
            continue;
        rows.push_back({i, false});
        if (axis.negativeButton != 0)
            rows.push_back({i, true});
    }
    return rows;
}

std::string GetInputTableCell(const IInputConfiguration& input, const InputTableRow& row, int column)
{
    if (row.axisIndex < 0 || row.axisIndex >= input.GetAxisCount())
        return "null";
    const InputAxisBinding axis = input.GetAxis(row.axisIndex);
    if (column == 0)
        return row.negative ? axis.negativeLabel : axis.positiveLabel;
    if (axis.type == 0)
    {
        const int key = column == 1 ? (row.negative ? axis.negativeButton : axis.positiveButton)
                                    : (row.negative ? axis.altNegativeButton : axis.altPositiveButton);
        return input.GetNiceKeyname(key);
    }
    if (axis.type == 2)
        return column == 1 ? input.GetJoystickAxisName(axis.joyNum, axis.axis) : std::string();
    return "null";
}

bool EditInputTableCell(IInputConfiguration& input, const InputTableRow& row, int column)
{
    if ((column != 1 && column != 2) || row.axisIndex < 0 || row.axisIndex >= input.GetAxisCount())
        return false;
    InputAxisBinding axis = input.GetAxis(row.axisIndex);
    if (axis.type == 2)
    {
        int joystick = 0, joystickAxis = 0;
        if (!GetConfigureJoyAxis(input, axis.name, joystick, joystickAxis))
            return false;
        axis.joyNum = joystick;
        axis.axis = joystickAxis;
        input.SetAxisBindings(row.axisIndex, axis);
        PlayerPrefs::SetString(kJoystickNumberPrefix + axis.name, std::to_string(joystick));
        PlayerPrefs::SetString(kJoystickAxisPrefix + axis.name, std::to_string(joystickAxis));
        return true;
    }
    if (axis.type != 0)
        return false;
    const int code = GetConfigureButton(input, row.negative ? axis.negativeLabel : axis.positiveLabel);
    const int field = (column == 1 ? 0 : 2) + (row.negative ? 1 : 0);
    *KeyField(axis, field) = code;
    input.SetAxisBindings(row.axisIndex, axis);
    for (int i = 0; i < 4; ++i)
        PlayerPrefs::SetString(kInputKeyPrefixes[i] + axis.name, input.KeyToString(*KeyField(axis, i)));
    return true;
}

void LoadUserConfiguredInput(IInputConfiguration& input)
{
    const int count = input.GetAxisCount();
    for (int i = 0; i < count; ++i)
    {
        InputAxisBinding axis = input.GetAxis(i);
        if (axis.type == 2)
        {
            const std::string number = PlayerPrefs::GetString(kJoystickNumberPrefix + axis.name);
            if (IsStringNumber(number))
                axis.joyNum = std::atoi(number.c_str());
            const std::string axisNumber = PlayerPrefs::GetString(kJoystickAxisPrefix + axis.name);
            if (IsStringNumber(axisNumber))
                axis.axis = std::atoi(axisNumber.c_str());
        }
        else if (axis.type == 0)
        {
            for (int field = 0; field < 4; ++field)
            {
                const int code = input.StringToKey(PlayerPrefs::GetString(kInputKeyPrefixes[field] + axis.name));
                if (code != 0)
                    *KeyField(axis, field) = code;
            }
        }
        else
            continue;
        input.SetAxisBindings(i, axis);
    }
}

void ShowScreenSelector(const ScreenSelectorSetup& setup)
{
    const ScreenSelectorResult result = RunScreenSelector(setup);
    if (result == ScreenSelectorResult::Quit || result == ScreenSelectorResult::SaveAndQuit ||
        result == ScreenSelectorResult::Closed)
        std::exit(1);
}

bool DisplayScreenSelectorIfNecessary()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return true;
    ScreenSelectorSetup setup;
    setup.title = settings->productName + " Configuration";
    setup.defaultWidth = settings->defaultScreenWidth;
    setup.defaultHeight = settings->defaultScreenHeight;
    setup.defaultIsFullScreen = settings->defaultIsFullScreen;
    setup.defaultPressAltToDisplay = DefaultPressAltToDisplay(settings->displayResolutionDialog);
    if (QualitySettings* quality = GetQualitySettingsPtr())
    {
        setup.defaultQuality = quality->GetCurrentIndex();
        setup.qualityNames = quality->GetQualitySettingsNames();
    }
    if (settings->displayResolutionDialog == 0)
        return true;

    setup.input = GetIInputConfiguration();
    if (setup.input != nullptr)
        LoadUserConfiguredInput(*setup.input);

    // The display modes come from SDL's video subsystem, which the player window would start later; it
    // stays running for the window.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (ScreenManager* screen = GetScreenManagerPtr())
        for (const ScreenManager::Resolution& resolution : screen->GetResolutions(0, false))
            setup.resolutions.push_back({resolution.width, resolution.height});
    ShowScreenSelector(setup);
    return true;
}
