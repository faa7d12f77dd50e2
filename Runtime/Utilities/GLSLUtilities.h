#pragma once
// Text routines for GLSL program sources: the number of a version directive, detection of array
// uniforms, and the fog patch that adds fixed-function style fog to a combined source (one text
// compiled once with VERTEX and once with FRAGMENT defined). Pure functions on caller strings.

#include <cstddef>
#include <string>

// The number of a "#version" directive at start (after white space), or 0 when there is none.
int ParseGLSLVersion(const std::string& text, size_t start);
// An array uniform: element count above 1, or a name of four or more characters ending with "[0]"
// (reported through outEndsWithZeroIndex when given).
bool IsShaderParameterArray(const char* name, size_t nameLength, int elementCount, bool* outEndsWithZeroIndex);
// Inserts the fog varying, its uniforms and the fog blend of mode fog (1 linear, 2 exp, 3 exp2) in
// place; false, with the text possibly partly patched, when the text does not have the expected shape.
bool PatchShaderFogGLSL(std::string& text, int fog);
