#pragma once
// The render-thread client's module record: it registers CreateClientGfxDevice with the device set-up,
// so that InitializeGfxDevice creates the client unless the device is to run directly.

struct EngineModule;
extern const EngineModule kGfxDeviceClientModule;
