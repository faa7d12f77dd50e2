#pragma once
// The lights library's module record: the Light, LightProbes, LightmapSettings and LightProbeGroup
// classes. The light manager is started by the render settings' class hook, not by this module.

struct EngineModule;
extern const EngineModule kLightsModule;

// Hands the library's classes to the class registry (the module's addClasses).
void AddLightsClassesToRegistry();
