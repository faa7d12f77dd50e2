#pragma once
// The scene the particle drawing tests render into on the GL test device: Tintcraft and the render
// manager started, a camera at (0, 1, -6) looking along +z and a little down, made the current camera,
// with its view and a 60-degree projection loaded into the device, and the target cleared to black.
// Shaders, materials, textures and game objects a test makes through the helpers are destroyed at its end.

#include <string>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Support/GLDevice/GLTestDevice.h"

class BaseRenderer;
class Camera;
class Object;
class Shader;
class Texture2D;
namespace Nerin
{
class GameObject;
class Material;
} // namespace Nerin

class ParticleGLScene : public GLDeviceTest
{
protected:
    // Adds the vertex colours into the target, over everything.
    static constexpr const char* kAdditiveShader =
        "Shader \"AdditiveFlat\" { SubShader { Pass { Cull Off ZWrite Off ZTest Always Lighting Off Blend One One\n"
        "BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color } } } }";

    void SetUp() override;
    void TearDown() override;

    Nerin::GameObject& MakeGameObject(const char* name, const char* component);
    // A material of a shader made from its text; the shader must be supported.
    Nerin::Material& MakeMaterial(const char* shaderText);
    // A texture of width x height RGBA texels given bottom row first, point-filtered and clamped.
    Texture2D& MakeTexture(int width, int height, const std::vector<uint8_t>& texels);
    // Clears the target to black and draws the renderer alone with the material's first pass.
    void DrawAlone(BaseRenderer& renderer, Nerin::Material& material);
    // The whole target as RGBA bytes, bottom row first.
    std::vector<uint8_t> ReadTarget() const;
    // Runs a python script with its arguments (shell words) and the text as its standard input; its
    // standard output.
    std::string RunScript(const std::string& script, const std::string& arguments, const std::string& input) const;
    // "projection" and the 16 numbers of the device's projection, column-major.
    std::string ProjectionLine() const;
    // The path of the numpy rasteriser of particle quads (particle_raster.py).
    static std::string RasterScript();
    // Compares the target with the rasteriser's "additive" output, a line per pixel ("R G B A", or "-"
    // for a pixel not to compare); at least minCovered compared pixels must be covered by some quad.
    void ExpectTargetAsRasterised(const std::string& expected, int minCovered) const;

    Camera* camera = nullptr;
    Matrix4x4f view;
    Matrix4x4f projection;

private:
    std::vector<Nerin::GameObject*> m_GameObjects;
    std::vector<Object*> m_Assets;
};
