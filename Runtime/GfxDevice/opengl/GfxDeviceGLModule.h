#pragma once
// The OpenGL device's module record: it registers the device's creation with the device set-up and
// hands the batch-mode choice to the context layer before the device is made.

struct EngineModule;
extern const EngineModule kGfxDeviceGLModule;
