// The immediate-mode members (GL) of the Graphics binding file (declared in GraphicsGLBindings.h,
// registered by the Graphics table).

#include "Runtime/ExportGenerated/GraphicsGLBindings.h"

#include <cstdint>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

// ---------------------------------------------------------------------------------------------------------
// GL: immediate-mode geometry and device state on the current device. The vertex, colour and
// texture-coordinate members are leaf calls; the others first draw what the device holds back
// (Runtime/GfxDevice/DeferredDraws.h), so the script's drawing keeps its place among the GUI's.

void GL_CUSTOM_Vertex3(float x, float y, float z)
{
    GetGfxDevice().ImmediateVertex(x, y, z);
}

void GL_CUSTOM_INTERNAL_CALL_Vertex(const Vector3f& v)
{
    GetGfxDevice().ImmediateVertex(v.x, v.y, v.z);
}

void GL_CUSTOM_INTERNAL_CALL_Color(const ColorRGBAf& c)
{
    GetGfxDevice().ImmediateColor(c.r, c.g, c.b, c.a);
}

void GL_CUSTOM_INTERNAL_CALL_TexCoord(const Vector3f& v)
{
    GetGfxDevice().ImmediateTexCoordAll(v.x, v.y, v.z);
}

void GL_CUSTOM_TexCoord2(float x, float y)
{
    GetGfxDevice().ImmediateTexCoordAll(x, y, 0.0F);
}

void GL_CUSTOM_TexCoord3(float x, float y, float z)
{
    GetGfxDevice().ImmediateTexCoordAll(x, y, z);
}

void GL_CUSTOM_MultiTexCoord2(int unit, float x, float y)
{
    GetGfxDevice().ImmediateTexCoord(unit, x, y, 0.0F);
}

void GL_CUSTOM_MultiTexCoord3(int unit, float x, float y, float z)
{
    GetGfxDevice().ImmediateTexCoord(unit, x, y, z);
}

void GL_CUSTOM_INTERNAL_CALL_MultiTexCoord(int unit, const Vector3f& v)
{
    GetGfxDevice().ImmediateTexCoord(unit, v.x, v.y, v.z);
}

// The script's modes: triangles 4, triangle strip 5, quads 7, lines 1.
void GL_CUSTOM_Begin(int mode)
{
    FlushDeferredDraws();
    GfxPrimitiveType type;
    switch (mode)
    {
    case 4: type = kPrimitiveTriangles; break;
    case 5: type = kPrimitiveTriangleStripDeprecated; break;
    case 7: type = kPrimitiveQuads; break;
    case 1: type = kPrimitiveLines; break;
    default: RaiseMonoException("Invalid mode for GL.Begin");
    }
    GetGfxDevice().ImmediateBegin(type);
}

void GL_CUSTOM_End()
{
    GetGfxDevice().ImmediateEnd();
}

bool GL_Get_Custom_PropWireframe()
{
    return GetGfxDevice().GetWireframe();
}

void GL_Set_Custom_PropWireframe(unsigned char value)
{
    FlushDeferredDraws();
    GetGfxDevice().SetWireframe(value != 0);
}

void GL_CUSTOM_SetRevertBackfacing(unsigned char revert)
{
    FlushDeferredDraws();
    GetGfxDevice().SetUserBackfaceMode(revert != 0);
}

// Clearing depth clears the stencil too.
void GL_CUSTOM_INTERNAL_CALL_Internal_Clear(unsigned char clearDepth, unsigned char clearColor, const ColorRGBAf& color, float depth)
{
    FlushDeferredDraws();
    uint32_t flags = 0;
    if (clearColor != 0)
        flags |= kGfxClearColor;
    if (clearDepth != 0)
        flags |= kGfxClearDepthStencil;
    GetGfxDevice().Clear(flags, color.GetPtr(), depth, 0);
}

// The matrices scripts save with PushMatrix and restore with PopMatrix.
static MatrixStack g_WorldMatrixStack;
static MatrixStack g_ViewMatrixStack;
static MatrixStack g_ProjectionMatrixStack;

void GL_CUSTOM_LoadIdentity()
{
    FlushDeferredDraws();
    GetGfxDevice().SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

void GL_CUSTOM_INTERNAL_set_modelview(const Matrix4x4f& matrix)
{
    FlushDeferredDraws();
    GetGfxDevice().SetViewMatrix(matrix.GetPtr());
}

// Replaces the world matrix.
void GL_CUSTOM_INTERNAL_CALL_MultMatrix(const Matrix4x4f& matrix)
{
    FlushDeferredDraws();
    GetGfxDevice().SetWorldMatrix(matrix.GetPtr());
}

void GL_CUSTOM_INTERNAL_CALL_LoadProjectionMatrix(const Matrix4x4f& matrix)
{
    FlushDeferredDraws();
    GetGfxDevice().SetProjectionMatrix(matrix);
}

void GL_CUSTOM_PushMatrix()
{
    GfxDevice& device = GetGfxDevice();
    g_ViewMatrixStack.Push(device.GetViewMatrix());
    g_WorldMatrixStack.Push(device.GetWorldMatrix());
    g_ProjectionMatrixStack.Push(device.GetProjectionMatrix());
}

void GL_CUSTOM_PopMatrix()
{
    FlushDeferredDraws();
    g_WorldMatrixStack.Pop();
    g_ViewMatrixStack.Pop();
    g_ProjectionMatrixStack.Pop();
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(g_ViewMatrixStack.GetMatrix().GetPtr());
    device.SetWorldMatrix(g_WorldMatrixStack.GetMatrix().GetPtr());
    device.SetProjectionMatrix(g_ProjectionMatrixStack.GetMatrix());
}

void GL_CUSTOM_LoadOrtho()
{
    FlushDeferredDraws();
    LoadFullScreenOrthoMatrix(-1.0F, 100.0F, false);
}

// Pixels of the camera being rendered; outside a camera's render nothing changes.
void GL_CUSTOM_LoadPixelMatrix()
{
    FlushDeferredDraws();
    RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (camera != nullptr)
        LoadPixelMatrix(camera->GetCameraRect(true), GetGfxDevice(), true, true);
}

void GL_CUSTOM_LoadPixelMatrixArgs(float left, float right, float bottom, float top)
{
    FlushDeferredDraws();
    LoadPixelMatrix(Rectf(left, bottom, right - left, top - bottom), GetGfxDevice(), true, true);
}

void GL_CUSTOM_INTERNAL_CALL_Viewport(const Rectf& rect)
{
    FlushDeferredDraws();
    SetGLViewport(rect);
}

void GL_CUSTOM_INTERNAL_get_modelview(Matrix4x4f& matrix)
{
    GetGfxDevice().GetMatrix(matrix.GetPtr());
}

// The projection as this device wants it: OpenGL-style devices take it unchanged, the others flip it
// when rendering into a texture.
void GL_CUSTOM_INTERNAL_CALL_GetGPUProjectionMatrix(const Matrix4x4f& projection, unsigned char renderIntoTexture, Matrix4x4f& result)
{
    result = projection;
    const bool openGL = GetGfxDevice().UsesOpenGLTextureCoords();
    CalculateDeviceProjectionMatrix(result, openGL, !openGL && renderIntoTexture != 0);
}

void GL_CUSTOM_ClearWithSkybox(unsigned char clearDepth, ScriptingObjectPtr camera)
{
    FlushDeferredDraws();
    if (Camera* target = ResolveBindingObject<Camera>(camera))
        target->ClearWithSkybox(clearDepth != 0);
}

// The event ID goes to the loaded rendering plug-ins, in order with the device's commands.
void GL_CUSTOM_IssuePluginEvent(int eventID)
{
    FlushDeferredDraws();
    GetGfxDevice().InsertCustomMarker(eventID);
}

// The device's state reset keeps the three matrices: they are saved before and applied again after.
void GL_CUSTOM_InvalidateState()
{
    FlushDeferredDraws();
    GL_CUSTOM_PushMatrix();
    GetGfxDevice().InvalidateState();
    GL_CUSTOM_PopMatrix();
}
