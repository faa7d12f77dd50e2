#pragma once
// The Linux input layer's module record: builds the key maps and opens the joysticks when the engine
// starts, resets input after level loads and pauses, and closes the devices at clean-up.

struct EngineModule;
extern const EngineModule kPlatformInputModule;
