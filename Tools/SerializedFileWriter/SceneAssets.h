#pragma once
// Makes the textures, shaders, materials and text assets of a scene description and adds them to a file. Shader
// assets are made from the shader text files the materials name (one per file, read relative to the
// description's folder) and keep their text unparsed: the player parses it when it loads them.

#include <string>
#include <vector>

#include "Tools/SerializedFileWriter/SceneDescription.h"

class Object;
class SerializedFileBuilder;

// Adds, in this order, every texture, then each material's shader (when new) followed by the material,
// then every text asset (its file's bytes as they are). The objects are appended to `made`; the caller
// destroys them after writing. False, with the reason, when a shader or text file cannot be read or an
// object cannot be added.
bool AddSceneAssetsToFile(const SceneAssetsDescription& assets, const std::string& descriptionFolder, SerializedFileBuilder& file,
                          std::vector<Object*>& made, std::string& error);
