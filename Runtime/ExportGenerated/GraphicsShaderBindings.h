#pragma once
// Shaders (Shader) and the global shader state: entries of the Graphics binding file, defined in
// GraphicsShaderBindings.cpp.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct ICallString;

ScriptingObjectPtr Shader_CUSTOM_Find(ICallString name);
ScriptingObjectPtr Shader_CUSTOM_FindBuiltin(ICallString name);
bool Shader_Get_Custom_PropIsSupported(ScriptingObjectPtr self);
void Shader_CUSTOM_EnableKeyword(ICallString name);
void Shader_CUSTOM_DisableKeyword(ICallString name);
int Shader_Get_Custom_PropMaximumLOD(ScriptingObjectPtr self);
void Shader_Set_Custom_PropMaximumLOD(ScriptingObjectPtr self, int value);
int Shader_Get_Custom_PropGlobalMaximumLOD();
void Shader_Set_Custom_PropGlobalMaximumLOD(int value);
int Shader_Get_Custom_PropRenderQueue(ScriptingObjectPtr self);
void Shader_CUSTOM_INTERNAL_CALL_SetGlobalColor(ICallString name, const ColorRGBAf& color);
void Shader_CUSTOM_SetGlobalFloat(ICallString name, float value);
void Shader_CUSTOM_SetGlobalTexture(ICallString name, ScriptingObjectPtr texture);
void Shader_CUSTOM_INTERNAL_CALL_SetGlobalMatrix(ICallString name, const Matrix4x4f& matrix);
void Shader_CUSTOM_SetGlobalTexGenMode(ICallString name, int mode);
void Shader_CUSTOM_SetGlobalTextureMatrixName(ICallString name, ICallString matrixName);
void Shader_CUSTOM_SetGlobalBuffer(ICallString name, ScriptingObjectPtr buffer);
int Shader_CUSTOM_PropertyToID(ICallString name);
void Shader_CUSTOM_WarmupAllShaders();
