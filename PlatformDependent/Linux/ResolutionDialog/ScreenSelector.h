#pragma once
// The configuration dialog the player may show before its graphics start: the user picks the screen
// resolution, windowed or full-screen mode, the graphics quality level and the display, and binds the
// game's input axes to other keys, mouse buttons or joystick axes. The choices are player preferences,
// read back by the start-up code, the quality settings and the input manager (the bindings through
// LoadUserConfiguredInput). The dialog is a GTK window in the desktop's own look; the "Option held" rule
// of the settings is Alt held when the dialog is due. Play continues start-up; Quit, Save and Quit and
// closing the window end the process with status 1. Without a display GTK can open, the dialog logs
// "Couldn't load Screen selector nib!" and start-up goes on with the stored settings.
//
// Preference defaults the dialog registers answer its own reads while nothing is stored; they are never
// written. Main thread only; the dialog runs its own event loop until it is done.

#include <string>
#include <vector>

class IInputConfiguration;

// What the dialog shows, gathered from the settings managers and the screen manager.
struct ScreenSelectorSetup
{
    std::string title;
    struct Resolution
    {
        int width = 0;
        int height = 0;
    };
    std::vector<Resolution> resolutions;
    std::vector<std::string> qualityNames;
    // The registered defaults.
    int defaultWidth = 0;
    int defaultHeight = 0;
    bool defaultIsFullScreen = true;
    int defaultQuality = 0;
    bool defaultPressAltToDisplay = false;
    // Null: no input rows.
    IInputConfiguration* input = nullptr;
};

enum class ScreenSelectorResult
{
    Play,
    Quit,
    SaveAndQuit,
    Closed,
    // Not shown: Alt was not held and the dialog shows only with it.
    NotShown,
    NoDisplay
};

// Start-up's entry: registers the defaults, applies the stored input bindings and shows the dialog when
// the settings ask for it (see ShouldShowScreenSelector); always true.
bool DisplayScreenSelectorIfNecessary();
// Applies the stored input bindings to the input manager's axes.
void LoadUserConfiguredInput(IInputConfiguration& input);

// Whether a due dialog shows: always when Alt is held, otherwise only when the stored (or registered)
// "Screenmanager Press alt to display" is false.
bool ShouldShowScreenSelector(bool pressAltToDisplay, bool altHeld);
// The registered default of "Screenmanager Press alt to display" for the settings' displayResolutionDialog.
bool DefaultPressAltToDisplay(int displayResolutionDialog);
// The quality level the dialog selects for a stored index: clamped to 0 .. levelCount - 1.
int ClampQualityIndex(int storedIndex, int levelCount);
// The row to select for the stored size: the closest by width plus height distance, -1 for no rows.
int FindClosestResolutionRow(const std::vector<ScreenSelectorSetup::Resolution>& resolutions, int width, int height);

// Key codes of the dialog's GTK events: a GDK key value (0 for keys without a code), a GDK mouse button
// (1 left, 2 middle, 3 right, ...).
int KeyCodeFromGdkKeyval(unsigned keyval);
int KeyCodeFromGdkButton(unsigned button);

// The input table: one row per side of every key axis (type 0) and joystick axis (type 2), the negative
// side only when it has a negative key. Columns: 0 the name, 1 the primary binding, 2 the alternative.
struct InputTableRow
{
    int axisIndex = -1;
    bool negative = false;
};
std::vector<InputTableRow> BuildInputTableRows(const IInputConfiguration& input);
std::string GetInputTableCell(const IInputConfiguration& input, const InputTableRow& row, int column);
// A click on an editable cell: captures a key (type 0) or a joystick axis (type 2) for it, stores the
// binding in the axis and the preferences. Returns whether the axis changed.
bool EditInputTableCell(IInputConfiguration& input, const InputTableRow& row, int column);

// The capture windows: the key code of the first key or mouse button that goes down ("Press the button
// or key for ..."), and the joystick axis that moves by 0.3 or more ("Move the Joystick Axis for ...";
// false when Escape or mouse button 0 cancels).
int GetConfigureButton(IInputConfiguration& input, const std::string& name);
bool GetConfigureJoyAxis(IInputConfiguration& input, const std::string& name, int& joystick, int& axis);

// Shows the dialog and runs it until it is done. Play and Save and Quit have stored the choices; the
// display under the dialog's centre is the display the player opens on.
ScreenSelectorResult RunScreenSelector(const ScreenSelectorSetup& setup);
// RunScreenSelector as start-up uses it: returns after Play, when not shown or without a display, ends
// the process with status 1 otherwise.
void ShowScreenSelector(const ScreenSelectorSetup& setup);

// The preference keys.
extern const char* const kResolutionWidthKey;
extern const char* const kResolutionHeightKey;
extern const char* const kFullscreenKey;
extern const char* const kGraphicsQualityKey;
extern const char* const kPressAltToDisplayKey;
