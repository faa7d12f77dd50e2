#pragma once
// Textures of a scene description made from image files: a "texture" block's file line and storage lines
// (format, mip maps, filter, wrap, anisotropy, normal map), and the "cubemap" (six face images) and
// "texture3d" (slices of given pixels or images) blocks. The keywords are in this file's table
// (`SerializedFileWriter --help-scene`); the images are decoded and stored by the Images room.

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Tools/SerializedFileWriter/Images/TextureImages.h"

class Cubemap;
class Object;
class SerializedFileBuilder;
class Texture;
class Texture2D;
class Texture3D;

// How a texture is stored: the settings as the lines give them, and whether its format and mip maps were
// given (else a file texture is compressed with mip maps, one of colours RGBA32 without).
struct SceneTextureOptions
{
    ImageTextureSettings settings;
    bool formatGiven = false;
    bool mipMapsGiven = false;

    // The settings with the defaults of a texture from a file (or of colours) where nothing was given.
    ImageTextureSettings Resolved(bool fromFile) const;
};

struct SceneCubemapDescription
{
    std::string name;
    // +x, -x, +y, -y, +z, -z, relative to the description's folder.
    std::string faces[6];
    SceneTextureOptions options;
};

struct SceneTexture3DDescription
{
    std::string name;
    int width = 1;
    int height = 1;
    int depth = 1;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    // An image of the slices stacked, slice 0 at the bottom; or images of single slices.
    std::string file;
    std::vector<std::pair<int, std::string>> slices;
    SceneTextureOptions options;
};

// The description's cube maps and 3D textures, in the order described.
struct SceneImageTexturesDescription
{
    std::vector<SceneCubemapDescription> cubemaps;
    std::vector<SceneTexture3DDescription> volumes;
};

// A storage line of a texture, cubemap or texture3d block (format, mipmaps, filter, wrap, aniso, mipbias,
// normalmap); false, with the reason, when malformed.
bool ParseSceneTextureOption(const std::string& keyword, std::istringstream& words, SceneTextureOptions& out, std::string& reason);

// The 2D texture of a file (its path relative to `folder`) with the options; false, with the file and the
// reason, when the image cannot be read or stored.
bool FillTextureFromImageFile(Texture2D& texture, const std::string& folder, const std::string& file, const SceneTextureOptions& options,
                              std::string& error);
// Makes every cube map, then every 3D texture, named, adds each to the file and appends it to `made` and,
// by name, to `byName`. False, with the block's name and the reason, when an image cannot be read or
// stored.
bool AddImageTexturesToFile(const SceneImageTexturesDescription& textures, const std::string& folder, SerializedFileBuilder& file,
                            std::vector<Object*>& made, std::map<std::string, Texture*>& byName, std::string& error);
