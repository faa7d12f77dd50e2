#pragma once
// Turns a compiled program text into a device program by its leading tag: ARB assembly vertex and
// fragment programs ("!!ARBvp1.0", "!!ARBfp1.0", also with a "3.0-" prefix) and GLSL pairs ("!!GLSL").
// Texts of other back ends give no program; "!!error" is reported on the console, empty and unknown
// texts as errors (line -1) in the shader's error set.

#include <string>

class GpuProgram;
class ShaderErrors;
class PropertyNamesSet;
namespace Tintcraft { class SubProgram; }

// The program is owned by the caller (a sub-program, which frees it under the shader label); null when
// the text names no program of this device.
GpuProgram* CreateGpuProgramGL(Tintcraft::SubProgram* subProgram, const std::string& source, ShaderErrors& errors, PropertyNamesSet* names);
