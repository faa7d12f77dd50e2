#pragma once
// The shaders of the shader registries (class 94) a data folder lists. Every shader of the levels'
// materials is found by the name its text declares (Shader.Find, the default material of primitives made
// by scripts, other shaders' fallbacks), in whichever file of the folder it lies; a bundle's shaders stay
// the bundle's own. The registry then gets the standard shaders (StandardShaders.h) whose names the levels'
// shaders leave free, and the terrain's shaders (TerrainShaders.h), both made in the folder's extra
// resources file "Resources/nerin_builtin_extra", which the player reads as assets: a shader is read when
// a name finds it, once, and a level's load does not read it again.

#include <string>
#include <vector>

class DataFolderBuilder;
class Object;
class ScriptMapper;

// Fills the registries; the shaders made go to `made`. False, with the reason, when a shader cannot be
// made or added.
bool FillShaderRegistries(const std::vector<ScriptMapper*>& registries, DataFolderBuilder& folder, const std::vector<Object*>& assets,
                          std::vector<Object*>& made, std::string& error);
