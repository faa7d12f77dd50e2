#pragma once
// A GLSL vertex and fragment program pair made from one text (compiled once with VERTEX and once with
// FRAGMENT defined). Creation reads the active uniforms into the sub-program's parameter table of fog
// mode 0 and the active attributes into its channel bindings; fog variants are patched, compiled and
// linked on their first bind and fill their own parameter tables. A variant that fails is dropped
// silently and the program without fog is drawn.

#include <string>

#include "Runtime/GfxDevice/opengl/GpuProgramGL.h"

class ShaderErrors;
class ChannelAssigns;

class GlslGpuProgram : public GpuProgramGL
{
public:
    // source is the text after "!!GLSL"; errors receive compile and link logs; names, when given,
    // collect the property names of the parameters. An empty source builds nothing.
    GlslGpuProgram(Tintcraft::SubProgram* subProgram, const std::string& source, ShaderErrors& errors, PropertyNamesSet* names);
    ~GlslGpuProgram() override;

    bool Create(const std::string& source, ShaderErrors& errors);
    unsigned int GetGLProgram(FogMode fog) override;
    // Sets the fog uniforms of the bound variant, then the values (vectors 16 bytes, matrices a count
    // word and their floats) and the texture units, numbered in table order. A null buffer sets only the fog uniforms.
    void ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer) override;
    BuiltinShaderParamIndices* GetBuiltinParamIndices(Tintcraft::SubProgram& subProgram, FogMode fog) override;

    // Reads the active uniforms of a linked program into params (and their names into names).
    void FillParams(unsigned int program, GpuProgramParameters& params, PropertyNamesSet* names);
    // Binds shader channels to vertex components from the active attributes of the mode-0 program.
    void FillChannels(ChannelAssigns& channels);

    bool HasFogFailed(FogMode fog) const { return fog > 0 && fog < kFogModeCount && m_FogFailed[fog] != 0; }

private:
    bool CompileAndLink(int fog, const std::string& source, ShaderErrors& errors);
    unsigned int FallBackToUnfogged(FogMode fog);

    Tintcraft::SubProgram* m_SubProgram;
    unsigned int m_VertexShaders[kFogModeCount] = {0, 0, 0, 0};
    unsigned int m_FragmentShaders[kFogModeCount] = {0, 0, 0, 0};
    int m_FogColorLocations[kFogModeCount] = {-1, -1, -1, -1};
    int m_FogParamLocations[kFogModeCount] = {-1, -1, -1, -1};
    unsigned char m_FogFailed[kFogModeCount] = {0, 0, 0, 0};
};

// Adds a driver log to the error set: type 0 vertex shader, 1 fragment shader, 2 linking. Compile logs
// carry the line number found between the first "(" and the first ")" that follows it.
void OutputGLSLShaderError(const char* log, int errorType, ShaderErrors& errors);
