#pragma once
// The texts of the standard shaders every game can name (Runtime/Shaders/DefaultShaders, but for the
// player's own error shader), compiled into the writer from those files.

extern const char* const kStandardShaderTexts[];
extern const int kStandardShaderCount;
