#pragma once
// The procedural materials' module record: the package, material and texture classes, and the reload of
// procedural textures after the other textures.

struct EngineModule;
extern const EngineModule kProceduralMaterialsModule;
