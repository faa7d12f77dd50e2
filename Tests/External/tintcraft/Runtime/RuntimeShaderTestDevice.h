#pragma once
// The recording device with what runtime-shader tests need on top: GPU programs made from program text
// (every text is accepted unless it contains "fail"), texture combiners that exist, the fragment
// stage reported active while a fragment sub-program is bound, and a fixture that installs the device,
// sets the library up and restores the capabilities afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/tintcraft/Library/GpuProgram.h"
#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/ParserShader.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderErrors.h"
#include "External/tintcraft/Library/ShaderProgram.h"
#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

class RecordedGpuProgram : public GpuProgram
{
public:
    RecordedGpuProgram(RecordingGfxDevice& device, std::string source) : m_Device(device), m_Source(std::move(source)) {}
    void ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t*) override { m_Device.Record("ApplyGpuProgram " + m_Source); }
    const std::string& GetSource() const { return m_Source; }

private:
    RecordingGfxDevice& m_Device;
    std::string m_Source;
};

class RuntimeShaderTestDevice : public RecordingGfxDevice
{
public:
    GpuProgram* CreateGpuProgram(Tintcraft::SubProgram*, const std::string& source, ShaderErrors& errors, PropertyNamesSet*) override
    {
        ++createdPrograms;
        if (source.find("fail") != std::string::npos)
        {
            errors.AddShaderError("program failed", -1, false, false);
            return nullptr;
        }
        return NERIN_NEW(RecordedGpuProgram, kMemShader)(*this, source);
    }
    TextureCombinersHandle CreateTextureCombiners(int count, const Tintcraft::TextureBinding*, const Tintcraft::PropertySheet*, bool, bool) override
    {
        Record("CreateTextureCombiners " + std::to_string(count));
        return refuseCombiners ? TextureCombinersHandle() : TextureCombinersHandle(uintptr_t(1000 + count));
    }
    void SetShadersThreadable(Tintcraft::SubProgram** programs, const uint8_t* const* buffers) override
    {
        RecordingGfxDevice::SetShadersThreadable(programs, buffers);
        m_FragmentActive = programs[kShaderFragment] != nullptr;
    }
    bool IsShaderActive(ShaderType type) const override { return type == kShaderFragment && m_FragmentActive; }
    void SetRendererKind(GfxDeviceRenderer renderer) { m_Renderer = renderer; }

    int createdPrograms = 0;
    bool refuseCombiners = false;

private:
    bool m_FragmentActive = false;
};

// Installs a fresh test device and a library with fixed-function capabilities for each test.
class RuntimeShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasFixedFunction = true;
        gGraphicsCaps.hasVertexPrograms = true;
        gGraphicsCaps.hasFragmentPrograms = true;
        gGraphicsCaps.maxTexImageUnits = 8;
        gGraphicsCaps.hasSeparateAlphaBlend = true;
        gGraphicsCaps.hasBlendSquare = true;
        gGraphicsCaps.hasBlendSubtract = true;
        gGraphicsCaps.hasBlendMinMax = true;
        device = new RuntimeShaderTestDevice();
        SetGfxDevice(device);
        Tintcraft::InitTintcraft();
        Tintcraft::CreateRuntimeShaderGlobals();
        Tintcraft::g_GlobalFogMode = 0;
        Tintcraft::g_GlobalMaximumShaderLOD = 0x7FFFFFFF;
        g_ShaderKeywords.Reset();
    }
    void TearDown() override
    {
        for (Tintcraft::IntShader* shader : m_Shaders)
            NERIN_DELETE(shader, kMemShader);
        Tintcraft::DestroyRuntimeShaderGlobals();
        SetGfxDevice(nullptr);
        delete device;
        gGraphicsCaps = m_SavedCaps;
    }

    // Parses and builds text; the shader is destroyed after the test. Null when it did not build.
    Tintcraft::IntShader* Build(const std::string& text, Tintcraft::ShaderLookup* lookup = nullptr)
    {
        errors = ShaderErrors();
        Tintcraft::ParserShader* tree = nullptr;
        Tintcraft::IntShader* shader = Tintcraft::ParseShader(text.c_str(), text.size(), lookup, &tree, errors, kGfxRendererOpenGL);
        delete tree;
        if (shader != nullptr)
        {
            shader->PostLoad();
            m_Shaders.push_back(shader);
        }
        return shader;
    }

    bool HasMessage(const std::string& text) const
    {
        for (const ShaderErrors::ShaderError& e : errors.GetErrors())
            if (e.message == text)
                return true;
        return false;
    }

    RuntimeShaderTestDevice* device = nullptr;
    ShaderErrors errors;

private:
    GraphicsCaps m_SavedCaps;
    std::vector<Tintcraft::IntShader*> m_Shaders;
};

// Finds shaders among those registered by name, as the shader asset would.
class MapShaderLookup : public Tintcraft::ShaderLookup
{
public:
    Tintcraft::IntShader* FindShader(const std::string& name) override
    {
        requested.push_back(name);
        for (const auto& entry : shaders)
            if (entry.first == name)
                return entry.second;
        return nullptr;
    }
    std::vector<std::pair<std::string, Tintcraft::IntShader*>> shaders;
    std::vector<std::string> requested;
};
