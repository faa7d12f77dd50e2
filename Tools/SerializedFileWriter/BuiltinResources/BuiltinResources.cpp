#include "Tools/SerializedFileWriter/BuiltinResources/BuiltinResources.h"

#include <cmath>
#include <utility>

#include "Runtime/Images/Image.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tools/SerializedFileWriter/BuiltinResources/BuiltinFont.h"
#include "Tools/SerializedFileWriter/Shaders/BuiltinShaderSources.h"
#include "Tools/SerializedFileWriter/Shaders/DeferredShaders.h"
#include "Tools/SerializedFileWriter/BuiltinResources/GameSkin.h"
#include "Tools/SerializedFileWriter/Meshes/PrimitiveMeshes.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/SerializedFileWriter/Shaders/GUIStyleShaders.h"
#include "Tools/SerializedFileWriter/Shaders/EffectShaders.h"
#include "Tools/SerializedFileWriter/Shaders/GUITextureShader.h"
#include "Tools/SerializedFileWriter/Shaders/FontShader.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Shaders/ShadowShaders.h"

namespace
{
const int kSoftCookieFileID = 10001;
const int kSoftCookieSize = 64;
const int kFirstScriptFileID = 11998;
const char* const kEngineScripts[] = { "DeveloperConsole", "UserAuthorizationDialog", "Terrain", "GUISkin" };
// The primitive meshes at the built-in table's IDs of "Cube.fbx", "New-Cylinder.fbx", "New-Sphere.fbx",
// "New-Capsule.fbx", "New-Plane.fbx" and "Quad.fbx".
const struct { PrimitiveShape shape; int fileID; } kPrimitiveMeshes[] = {
    { PrimitiveShape::Cube, 10202 },    { PrimitiveShape::Cylinder, 10206 }, { PrimitiveShape::Sphere, 10207 },
    { PrimitiveShape::Capsule, 10208 }, { PrimitiveShape::Plane, 10209 },    { PrimitiveShape::Quad, 10210 },
};
const int kBlitCopyFileID = 66;
// The camera's depth-texture replacement shaders, at the table's IDs of "Camera-DepthTexture.shader" and
// "Camera-DepthNormalTexture.shader".
const struct { int fileID; const char* assetName; const char* const* text; } kCameraShaders[] = {
    { 61, "Camera-DepthTexture", &kCameraDepthTextureShader },
    { 62, "Camera-DepthNormalTexture", &kCameraDepthNormalTextureShader },
};
// The deferred-lighting shaders at the table's IDs of "Internal-PrePassLighting.shader",
// "Internal-PrePassCollectShadows.shader" and "Internal-CombineDepthNormals.shader".
const struct { int fileID; const char* assetName; std::string (*text)(); } kDeferredShaders[] = {
    { 63, "Internal-PrePassLighting", &GetPrePassLightingShaderText },
    { 64, "Internal-PrePassCollectShadows", &GetPrePassCollectShadowsShaderText },
    { 65, "Internal-CombineDepthNormals", &GetCombineDepthNormalsShaderText },
};
const int kShadowScreenBlurFileID = 60;
const int kShadowScreenBlurRotatedFileID = 67;
const int kGUITextureShaderFileID = 9002;
// The immediate-mode GUI's shaders, at the table's IDs of "Internal-GUITextureClip.shader",
// "Internal-GUITextureClipText.shader" and "Internal-GUITextureBlit.shader".
const struct { int fileID; const char* assetName; const char* text; } kGUIStyleShaders[] = {
    { 9000, "Internal-GUITextureClip", kGUITextureClipShaderSource },
    { 9001, "Internal-GUITextureClipText", kGUITextureClipTextShaderSource },
    { 9003, "Internal-GUITextureBlit", kGUITextureBlitShaderSource },
};
// The halo and lens-flare shaders at the table's IDs of "Internal-Halo.shader" and "Internal-Flare.shader".
const struct { int fileID; const char* assetName; const char* text; } kEffectShaders[] = {
    { 105, "Internal-Halo", kHaloShaderSource },
    { 102, "Internal-Flare", kFlareShaderSource },
};
// "Font.shader" (FontShader.h).
const int kFontShaderFileID = 10101;
// The copy of the off-screen frame onto the window: its texture as it is, over whatever is there.
const char* const kBlitCopyShader = R"(Shader "Hidden/BlitCopy" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off
      Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
}
)";

bool Add(SerializedFileBuilder& file, Object& object, int fileID, std::vector<Object*>& made, std::string& error)
{
    made.push_back(&object);
    if (file.AddObject(object, fileID) != fileID)
    {
        error = "local ID " + std::to_string(fileID) + " of the built-in resources is taken";
        return false;
    }
    return true;
}

// A built-in shader made from its text.
bool AddShaderText(SerializedFileBuilder& file, int fileID, const char* name, const char* text, std::vector<Object*>& made,
                   std::string& error)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    if (shader == nullptr)
    {
        error = "shaders cannot be produced in this build";
        return false;
    }
    shader->Reset();
    shader->SetScriptDontDirty(text);
    shader->SetName(name);
    return Add(file, *shader, fileID, made, error);
}
}

int SoftCookieValue(int x, int y, int size)
{
    // Distance of the pixel centre from the image centre, 1 at the rim of the inscribed circle.
    const double half = size * 0.5;
    const double dx = (x + 0.5 - half) / half, dy = (y + 0.5 - half) / half;
    const double r2 = dx * dx + dy * dy;
    if (r2 >= 1.0)
        return 0;
    const double falloff = (1.0 - r2) * (1.0 - r2);
    return int(std::lround(falloff * 255.0));
}

bool AddBuiltinResources(SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error)
{
    Texture2D* cookie = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kObjectCreateDefault));
    if (cookie == nullptr)
    {
        error = "textures cannot be produced in this build";
        return false;
    }
    cookie->Reset();
    cookie->SetName("Soft");
    if (!cookie->InitTexture(kSoftCookieSize, kSoftCookieSize, kTexFormatAlpha8, Texture2D::kInitMipMaps, 1))
    {
        DestroySingleObject(cookie);
        error = "the spot-light cookie could not be made";
        return false;
    }
    uint8_t* pixels = cookie->GetRawImageData();
    for (int y = 0; y < kSoftCookieSize; ++y)
        for (int x = 0; x < kSoftCookieSize; ++x)
            pixels[y * kSoftCookieSize + x] = uint8_t(SoftCookieValue(x, y, kSoftCookieSize));
    cookie->RebuildMipMap();
    cookie->SetWrapMode(1);
    if (!Add(file, *cookie, kSoftCookieFileID, made, error))
        return false;

    for (const auto& primitive : kPrimitiveMeshes)
    {
        Mesh* mesh = MakePrimitiveMesh(primitive.shape);
        if (!Add(file, *mesh, primitive.fileID, made, error))
            return false;
    }
    if (!AddShaderText(file, kBlitCopyFileID, "Internal-BlitCopy", kBlitCopyShader, made, error))
        return false;
    for (const auto& camera : kCameraShaders)
        if (!AddShaderText(file, camera.fileID, camera.assetName, *camera.text, made, error))
            return false;
    for (const auto& deferred : kDeferredShaders)
        if (!AddShaderText(file, deferred.fileID, deferred.assetName, deferred.text().c_str(), made, error))
            return false;
    for (const auto& blur : {std::make_pair(kShadowScreenBlurFileID, false), std::make_pair(kShadowScreenBlurRotatedFileID, true)})
        if (!AddShaderText(file, blur.first, blur.second ? "Shadow-ScreenBlurRotated" : "Shadow-ScreenBlur",
                           GetShadowScreenBlurShaderText(blur.second).c_str(), made, error))
            return false;
    if (!AddShaderText(file, kGUITextureShaderFileID, "Internal-GUITexture", kGUITextureShaderSource, made, error))
        return false;
    for (const auto& gui : kGUIStyleShaders)
        if (!AddShaderText(file, gui.fileID, gui.assetName, gui.text, made, error))
            return false;
    for (const auto& effect : kEffectShaders)
        if (!AddShaderText(file, effect.fileID, effect.assetName, effect.text, made, error))
            return false;
    if (!AddShaderText(file, kFontShaderFileID, "Font", kFontShaderSource, made, error))
        return false;

    for (int i = 0; i < int(sizeof(kEngineScripts) / sizeof(kEngineScripts[0])); ++i)
    {
        MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript), 0, kMemBaseObject, kObjectCreateDefault));
        if (script == nullptr)
        {
            error = "script assets cannot be produced in this build";
            return false;
        }
        script->Reset();
        script->Init(MonoScript::ScriptString(), kEngineScripts[i], "NerinEngine", "NerinEngine.dll", false);
        script->SetName(kEngineScripts[i]);
        if (!Add(file, *script, kFirstScriptFileID + i, made, error))
            return false;
    }
    // The font's material looks for its shader among the objects made before it; the game skin names
    // the font and its script.
    return AddBuiltinFont(file, made, error) && AddGameSkin(file, made, error);
}
