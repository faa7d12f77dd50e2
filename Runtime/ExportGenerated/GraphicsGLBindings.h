#pragma once
// Immediate-mode geometry and device state on the current device (GL): entries of the Graphics binding
// file, defined in GraphicsGLBindings.cpp.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"

void GL_CUSTOM_Vertex3(float x, float y, float z);
void GL_CUSTOM_INTERNAL_CALL_Vertex(const Vector3f& v);
void GL_CUSTOM_INTERNAL_CALL_Color(const ColorRGBAf& c);
void GL_CUSTOM_INTERNAL_CALL_TexCoord(const Vector3f& v);
void GL_CUSTOM_TexCoord2(float x, float y);
void GL_CUSTOM_TexCoord3(float x, float y, float z);
void GL_CUSTOM_MultiTexCoord2(int unit, float x, float y);
void GL_CUSTOM_MultiTexCoord3(int unit, float x, float y, float z);
void GL_CUSTOM_INTERNAL_CALL_MultiTexCoord(int unit, const Vector3f& v);
void GL_CUSTOM_Begin(int mode);
void GL_CUSTOM_End();
bool GL_Get_Custom_PropWireframe();
void GL_Set_Custom_PropWireframe(unsigned char value);
void GL_CUSTOM_SetRevertBackfacing(unsigned char revert);
void GL_CUSTOM_INTERNAL_CALL_Internal_Clear(unsigned char clearDepth, unsigned char clearColor, const ColorRGBAf& color, float depth);
void GL_CUSTOM_LoadIdentity();
void GL_CUSTOM_INTERNAL_set_modelview(const Matrix4x4f& matrix);
void GL_CUSTOM_INTERNAL_CALL_MultMatrix(const Matrix4x4f& matrix);
void GL_CUSTOM_INTERNAL_CALL_LoadProjectionMatrix(const Matrix4x4f& matrix);
void GL_CUSTOM_PushMatrix();
void GL_CUSTOM_PopMatrix();
void GL_CUSTOM_LoadOrtho();
void GL_CUSTOM_LoadPixelMatrix();
void GL_CUSTOM_LoadPixelMatrixArgs(float left, float right, float bottom, float top);
void GL_CUSTOM_INTERNAL_CALL_Viewport(const Rectf& rect);
void GL_CUSTOM_INTERNAL_get_modelview(Matrix4x4f& matrix);
void GL_CUSTOM_INTERNAL_CALL_GetGPUProjectionMatrix(const Matrix4x4f& projection, unsigned char renderIntoTexture, Matrix4x4f& result);
void GL_CUSTOM_ClearWithSkybox(unsigned char clearDepth, ScriptingObjectPtr camera);
void GL_CUSTOM_IssuePluginEvent(int eventID);
void GL_CUSTOM_InvalidateState();
