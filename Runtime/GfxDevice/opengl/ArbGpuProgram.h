#pragma once
// Assembly vertex and fragment programs (ARB_vertex_program, ARB_fragment_program). The text is loaded
// once with the driver workarounds applied; fog variants are made on the first bind under a fog mode by
// patching the kept text, and a variant that cannot be patched or loaded is never tried again (the
// program without fog is used). With useProgramEnvParams all fragment programs share one register file
// (program.env), fronted by a cache of registers 0 to 31 that skips redundant uploads.

#include <string>

#include "Runtime/GfxDevice/opengl/GpuProgramGL.h"

class ArbGpuProgram : public GpuProgramGL
{
public:
    // stage kShaderVertex (kind 1) or kShaderFragment (kind 2); marked unsupported when loading fails.
    ArbGpuProgram(const std::string& source, ShaderType stage, ShaderImplType kind);
    ~ArbGpuProgram() override;

    bool Create(const std::string& source, ShaderType stage);
    unsigned int GetGLProgram(FogMode fog) override;
    // buffer: the prepared values (vectors 16 bytes, matrices a count word and their floats), then for
    // fragment programs one 80-byte texture environment per texture parameter. A null buffer uploads
    // nothing.
    void ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer) override;
    BuiltinShaderParamIndices* GetBuiltinParamIndices(Tintcraft::SubProgram& subProgram, FogMode fog) override;

    bool HasFogFailed(FogMode fog) const { return fog > 0 && fog < kFogModeCount && m_FogFailed[fog] != 0; }

private:
    unsigned char m_FogFailed[kFogModeCount] = {0, 0, 0, 0};
};

// Forgets every cached fragment environment register (device invalidation, matrix uploads).
void InvalidateFPParamCacheGL();
// Sends one fragment environment register through the cache (registers 32 and up bypass it).
void SetFragmentEnvParamCachedGL(int index, const float value[4]);

// Fog patches of a program text, in place; false when the text does not have the expected shape.
bool PatchPixelShaderFogARB(std::string& text, FogMode fog);
bool PatchVertexShaderFogARB(std::string& text);
// Replaces every occurrence of find at or after start, going on after each inserted replacement.
void replace_string(std::string& text, const std::string& find, const std::string& replacement, size_t start = 0);
