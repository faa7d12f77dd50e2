#pragma once
// Shared set-up of the material tests: the object model with the shader, material and texture classes
// registered once per process; per test a recording device, the shader library, a name registry and a
// fresh keyword registry, and every material, shader and texture destroyed afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/External/tintcraft/Runtime/RuntimeShaderTestDevice.h"

// The runtime-shader test device that also logs which vertex program variant a pass binds
// ("Vertex program <text>").
class MaterialTestDevice : public RuntimeShaderTestDevice
{
public:
    void SetShadersThreadable(Tintcraft::SubProgram** programs, const uint8_t* const* buffers) override;
};

class MaterialTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A shader asset parsed from text, as loading makes one.
    Shader* MakeShader(const std::string& text);
    // CreateMaterial(shader, 0).
    Nerin::Material* MakeMaterial(Shader* shader);
    // A material produced by the factory, as loading does, before its bytes are read.
    Nerin::Material* ProduceMaterial();
    // A width x height RGBA32 texture without mip maps, its texels from the bytes (4 per texel).
    Texture2D* MakeTexture(int width, int height, const std::vector<uint8_t>& rgba);

    MaterialTestDevice* device = nullptr;
    ScriptMapper* mapper = nullptr;

private:
    GraphicsCaps m_SavedCaps;
};

// Runs a script of this folder with /usr/bin/python3 (which has Debian's numpy); its standard output.
std::string RunMaterialScript(const std::string& arguments);

// Names of a property-name map in the map's own order (by signed ID), comma-separated.
template<class Map>
std::string NamesInOrder(const Map& map)
{
    std::string names;
    for (const auto& entry : map)
        names += (names.empty() ? "" : ",") + std::string(entry.first.GetName());
    return names;
}
