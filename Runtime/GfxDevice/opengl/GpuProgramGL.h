#pragma once
// The OpenGL base of device programs (assembly and GLSL): the program kind, its level, the text kept
// for building fog variants later and one GL program name per fog mode. Index 0 is the program as
// written, 1 to 3 the fog variants, built on first use; a name of 0 means "not built". Internal to the
// OpenGL device; used on the thread that owns the device.

#include <string>

#include "External/tintcraft/Library/GpuProgram.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace Tintcraft { class SubProgram; }

class GpuProgramGL : public GpuProgram
{
public:
    GpuProgramGL() = default;

    const std::string& GetSourceText() const { return m_SourceText; }
    // The GL name of a fog variant, 0 when it is not built.
    unsigned int GetBuiltGLProgram(int fog) const { return fog >= 0 && fog < kFogModeCount ? m_Programs[fog] : 0; }
    // The program to bind for a fog mode; builds the variant on first use, falls back to mode 0.
    virtual unsigned int GetGLProgram(FogMode fog) = 0;
    // Where the program wants the per-draw built-in values: those of the parameter set it reads for
    // the fog variant.
    virtual BuiltinShaderParamIndices* GetBuiltinParamIndices(Tintcraft::SubProgram& subProgram, FogMode fog) = 0;

protected:
    std::string m_SourceText;
    unsigned int m_Programs[kFogModeCount] = {0, 0, 0, 0};
};

// The GL program of a sub-program, or null (no program, or one made by another device).
GpuProgramGL* GetGpuProgramGL(Tintcraft::SubProgram* subProgram);
