#pragma once
// Turns a compiled program text into a device program by its leading tag: ARB assembly vertex and
// fragment programs ("!!ARBvp1.0", "!!ARBfp1.0", also with a "3.0-" prefix) and GLSL pairs ("!!GLSL").
// Texts of other back ends give no program; "!!error", empty and unknown texts are reported. The
// program classes themselves are built by their own modules and installed as creators; without a
// creator the text gives no program.

#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GpuProgram;
class ShaderErrors;
class PropertyNamesSet;
namespace Tintcraft { class SubProgram; }

struct GpuProgramCreatorsGL
{
    // stage kShaderVertex (type 1) or kShaderFragment (type 2); source is the whole text.
    GpuProgram* (*createArbProgram)(const std::string& source, ShaderType stage) = nullptr;
    // source is the text after "!!GLSL".
    GpuProgram* (*createGlslProgram)(Tintcraft::SubProgram* subProgram, const std::string& source, ShaderErrors& errors,
                                     PropertyNamesSet* names) = nullptr;
    // Adds a program error (no line) to the shader's error list; the shader system installs it with the
    // creators. Without it the error goes to the log.
    void (*addProgramError)(ShaderErrors& errors, const std::string& message) = nullptr;
};

GpuProgramCreatorsGL& GetGpuProgramCreatorsGL();

GpuProgram* CreateGpuProgramGL(Tintcraft::SubProgram* subProgram, const std::string& source, ShaderErrors& errors, PropertyNamesSet* names);
