#pragma once
// Text routines for GLSL program sources: the text compiled for one stage, the number of a version
// directive, detection of array uniforms, and the fog patch that adds fixed-function style fog to a
// combined source (one text compiled once with VERTEX and once with FRAGMENT defined). Pure functions
// on caller strings.

#include <cstddef>
#include <string>

// The combined source with "#define <stage>" where the compiler accepts it. A "#version" directive
// must come before everything but blanks and comments: when the source starts with one, the define
// follows its line; when the first line of the stage's "#ifdef <stage>" block is one, that directive
// moves to the front (its line stays, empty) and the define follows it; otherwise the define comes first.
std::string MakeGLSLStageSource(const std::string& source, const char* stage);
// The number of a "#version" directive at start (after white space), or 0 when there is none.
int ParseGLSLVersion(const std::string& text, size_t start);
// An array uniform: element count above 1, or a name of four or more characters ending with "[0]"
// (reported through outEndsWithZeroIndex when given).
bool IsShaderParameterArray(const char* name, size_t nameLength, int elementCount, bool* outEndsWithZeroIndex);
// Inserts the fog varying, its uniforms and the fog blend of mode fog (1 linear, 2 exp, 3 exp2) in
// place; false, with the text possibly partly patched, when the text does not have the expected shape.
bool PatchShaderFogGLSL(std::string& text, int fog);
