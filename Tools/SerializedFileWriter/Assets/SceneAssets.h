#pragma once
// The textures, materials and text assets of a scene description (the "texture", "material" and
// "textasset" blocks, SceneKeywords.h), and how they are made. Shader assets are made from the shader
// text files the materials name (one per file, read relative to the description's folder) and keep their
// text unparsed: the player parses it when it loads them.

#include <map>
#include <string>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Tools/SerializedFileWriter/Assets/ImageTextureDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"

class Object;
class SerializedFileBuilder;
class Shader;

struct SceneTextureDescription
{
    std::string name;
    int width = 1;
    int height = 1;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    // The colour of every texel whose x + y is odd, when given.
    bool hasChecker = false;
    ColorRGBA32 checker = ColorRGBA32(255, 255, 255, 255);
    // An image file (relative to the description's folder) in place of the size and colours.
    std::string file;
    SceneTextureOptions options;
};

struct SceneMaterialTexture
{
    std::string property;
    std::string texture;
    Vector2f scale = Vector2f(1.0F, 1.0F);
    Vector2f offset = Vector2f(0.0F, 0.0F);
};

struct SceneMaterialDescription
{
    std::string name;
    std::string shaderFile;
    // A standard shader by its name ("shader standard Bumped Specular"), in place of a shader file.
    std::string standardShader;
    std::vector<std::string> keywords;
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, ColorRGBAf>> colors;
    std::vector<SceneMaterialTexture> textures;
    bool procedural = false;
    // The package description of a procedural material (ProceduralDescription.h), relative to the
    // scene description's folder; empty for a package of another kit.
    std::string proceduralPackage;
    // Properties showing outputs of that package ("texture" naming the output).
    std::vector<SceneMaterialTexture> outputs;
};

struct SceneTextAssetDescription
{
    std::string name;
    // The file whose bytes, exactly as they are, are the asset's text.
    std::string file;
};

// The description's part holding them, in the order they are described.
struct SceneBasicAssetsDescription
{
    std::vector<SceneTextureDescription> textures;
    std::vector<SceneMaterialDescription> materials;
    std::vector<SceneTextAssetDescription> textAssets;
    // The cube maps and 3D textures, made after the textures.
    SceneImageTexturesDescription imageTextures;
};

// Adds, in this order, every texture, every cube map and 3D texture, then each material's shader (when new; into `shaderFile` when
// given; new for `shadersOfFolder`, by the shader file's path, when given) followed by the material, then
// every text asset (its file's bytes as they are). The objects are appended to `made`; the caller
// destroys them after writing. False, with the reason, when a shader or text file cannot be read or an
// object cannot be added.
bool AddSceneAssetsToFile(const SceneBasicAssetsDescription& assets, const std::string& descriptionFolder, SerializedFileBuilder& file,
                          std::vector<Object*>& made, std::string& error, SerializedFileBuilder* shaderFile = nullptr,
                          std::map<std::string, Shader*>* shadersOfFolder = nullptr);

// The name a shader text declares (Shader "Name" { ...), read past a byte-order mark, white space and
// comments as the player's parser reads them; empty when the text does not begin so.
std::string DeclaredShaderName(const std::string& text);
// The text of the standard shader (Runtime/Shaders/DefaultShaders) that declares `name`; null for none.
const char* StandardShaderText(const std::string& name);
