#pragma once
// The skinning library's module record: the SkinnedMeshRenderer class, the CPU skinning the device's
// skinning batch runs (ISkinning, installed with the services), the per-frame skinning of the active
// skinned renderers (loop step SkinnedMeshesUpdate) and the skinned renderers' part of a device reset
// (UnloadSkins, LoadSkins).

struct EngineModule;
extern const EngineModule kDeformationModule;

// Hands the classes to the class registry (the module's addClasses).
void AddDeformationClassesToRegistry();
