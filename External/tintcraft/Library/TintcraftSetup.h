#pragma once
// Process-wide state of the shader-language library and its start and end. InitTintcraft is
// idempotent (only the first call does anything); CleanupTintcraft runs once at shutdown.

namespace Tintcraft
{
// LOD limit for shaders whose own limit is -1.
extern int g_GlobalMaximumShaderLOD;
// Fog mode applied to states whose fog mode is -1 (global).
extern int g_GlobalFogMode;

void InitTintcraft();
void CleanupTintcraft();
}  // namespace Tintcraft
