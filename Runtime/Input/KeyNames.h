#pragma once
// Key codes and their names. Every key, mouse button and joystick button is a code from 0 to 569:
// keyboard keys 0 to 322 (numbered as the classic SDL key symbols), mouse button n at 323 + n (n 0 to 6),
// joystick button b of any joystick at 330 + b and of joystick j (1 to 11) at 330 + 20 j + b (b 0 to 19);
// 0 means no key. Names are lower case; lookups are exact and case-sensitive. The two maps are built once
// by InputManager::InitializeClass (SetupKeyNameMapping) and freed by InputManager::CleanupClass; the
// lookups build them on first use when that has not happened. Main thread.

#include <string>

enum
{
    kKeyCodeCount = 570,
    kFirstMouseButtonKey = 323,
    kMouseButtonKeyCount = 7,
    kFirstJoystickButtonKey = 330,
    kJoystickButtonsPerJoystick = 20,
    kMaxJoystickNumber = 11
};

// Fills both maps; later calls return at once until CleanupKeyNameMapping.
void SetupKeyNameMapping();
void CleanupKeyNameMapping();
// The name of the code; empty when it has none.
std::string KeyToString(int keyCode);
// The code of the name; 0 when the table has no such name.
int StringToKey(const std::string& name);
