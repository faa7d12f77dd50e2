#pragma once
// The configuration dialog's module record: it installs the dialog's view of the input manager and the
// joysticks (IInputConfiguration).

struct EngineModule;
extern const EngineModule kResolutionDialogModule;
