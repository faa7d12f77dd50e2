#include "Runtime/IMGUI/GUIClip.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUITextBatch.h"
#include "Runtime/Interfaces/IScreenManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
float GUIClipSnap(float value)
{
    return std::floor(value + 0.5F);
}

bool GUIClipIsInside(const Rectf& r, const Vector2f& p)
{
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}
}

Vector2f GUIClipTransformPoint(const Matrix4x4f& m, const Vector2f& p)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 3);
    if (std::fabs(w) > 1e-7F)
        return Vector2f(x / w, y / w);
    return Vector2f(0.0F, 0.0F);
}

Matrix4x4f CalculateGUIClipProjection(const GUIClip& clip, const Matrix4x4f& guiMatrix, float targetWidth, float targetHeight)
{
    const Vector2f corner(GUIClipSnap(clip.m_PhysicalRect.x - clip.m_RenderOffset.x), GUIClipSnap(clip.m_PhysicalRect.y - clip.m_RenderOffset.y));
    const float w = GUIClipSnap(std::max(0.0F, clip.m_PhysicalRect.width));
    const float h = GUIClipSnap(std::max(0.0F, clip.m_PhysicalRect.height));
    const float sx = w / targetWidth, sy = h / targetHeight;
    const Vector2f gc = GUIClipTransformPoint(guiMatrix, corner);
    const Vector2f gq = GUIClipTransformPoint(guiMatrix, Vector2f(-clip.m_ScrollOffset.x, -clip.m_ScrollOffset.y));
    Matrix4x4f trs;
    trs.SetTRS(Vector3f(gc.x * sx, gc.y * sy, 0.0F), Quaternionf::identity, Vector3f(sx, sy, 1.0F));
    Matrix4x4f pixel;
    CalcPixelMatrix(Rectf(gq.x * sx, gq.y * sy + h, GUIClipSnap(clip.m_PhysicalRect.width), -h), pixel);
    return pixel * trs * guiMatrix;
}

GUIClipState::GUIClipState() : m_Matrix(Matrix4x4f::identity), m_InverseMatrix(Matrix4x4f::identity), m_Enabled(1) {}

void GUIClipState::BeginOnGUI(InputEvent& event)
{
    m_AbsoluteMousePosition = event.mousePosition;
    m_AbsoluteLastMousePosition = event.mousePosition - event.delta;
    m_Matrix = Matrix4x4f::identity;
    m_InverseMatrix = Matrix4x4f::identity;
    m_GUIClips.clear();
    GUIClip base;
    base.m_PhysicalRect = Rectf(-10000.0F, -10000.0F, 40000.0F, 40000.0F);
    base.m_Rect = base.m_PhysicalRect;
    base.m_ScrollOffset = Vector2f(10000.0F, 10000.0F);
    base.m_RenderOffset = Vector2f(0.0F, 0.0F);
    m_GUIClips.push_back(base);
    Apply(event, m_GUIClips.back());
}

void GUIClipState::EndOnGUI(InputEvent& event)
{
    FlushGUITextBatch();
    if (event.type != InputEvent::kIgnore && event.type != InputEvent::kUsed && m_GUIClips.size() != 1)
    {
        if (m_GUIClips.empty())
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    if (!m_GUIClips.empty())
        m_GUIClips.pop_back();
    event.mousePosition = m_AbsoluteMousePosition;
    event.delta = m_AbsoluteMousePosition - m_AbsoluteLastMousePosition;
}

void GUIClipState::EndThroughException()
{
    FlushGUITextBatch();
    m_GUIClips.clear();
}

void GUIClipState::Push(InputEvent& event, const Rectf& rect, Vector2f scroll, const Vector2f& renderOffset, bool resetOffset)
{
    if (m_GUIClips.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClip& top = m_GUIClips.back();
    const Rectf& parent = top.m_PhysicalRect;
    float x = rect.x + parent.x + top.m_ScrollOffset.x;
    float y = rect.y + parent.y + top.m_ScrollOffset.y;
    float right = rect.x + rect.width + parent.x + top.m_ScrollOffset.x;
    float bottom = rect.y + rect.height + parent.y + top.m_ScrollOffset.y;
    if (x < parent.x)
    {
        scroll.x += x - parent.x;
        x = parent.x;
    }
    if (y < parent.y)
    {
        scroll.y += y - parent.y;
        y = parent.y;
    }
    right = std::min(parent.x + parent.width, right);
    if (!(x < right))
        right = x;
    bottom = std::min(parent.y + parent.height, bottom);
    if (!(y < bottom))
        bottom = y;

    GUIClip clip;
    clip.m_PhysicalRect = Rectf(x, y, right - x, bottom - y);
    clip.m_Rect = rect;
    clip.m_ScrollOffset = scroll;
    if (resetOffset)
        clip.m_RenderOffset = Vector2f(x + scroll.x + renderOffset.x, y + scroll.y + renderOffset.y);
    else
        clip.m_RenderOffset = top.m_RenderOffset + renderOffset;
    m_GUIClips.push_back(clip);
    Apply(event, m_GUIClips.back());
}

void GUIClipState::Pop(InputEvent& event)
{
    if (m_GUIClips.size() <= 1)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_GUIClips.pop_back();
    Apply(event, m_GUIClips.back());
}

void GUIClipState::Reapply(InputEvent& event)
{
    if (!m_GUIClips.empty())
        Apply(event, m_GUIClips.back());
}

void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    if (!InvertMatrix4x4_Full(matrix.GetPtr(), inverse.GetPtr()))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    if (!m_GUIClips.empty())
        Apply(event, m_GUIClips.back());
}

Rectf GUIClipState::GetTopRect() const
{
    return m_GUIClips.empty() ? Rectf() : m_GUIClips.back().m_Rect;
}

Rectf GUIClipState::GetTopMostPhysicalRect() const
{
    return m_GUIClips.empty() ? Rectf() : m_GUIClips.back().m_PhysicalRect;
}

Vector2f GUIClipState::Clip(const Vector2f& absolutePos) const
{
    if (m_GUIClips.empty())
        return Vector2f(0.0F, 0.0F);
    const GUIClip& top = m_GUIClips.back();
    const Vector2f p = GUIClipTransformPoint(m_InverseMatrix, absolutePos);
    return p - top.m_ScrollOffset - top.m_PhysicalRect.GetPosition();
}

Vector2f GUIClipState::Unclip(const Vector2f& pos) const
{
    if (m_GUIClips.empty())
        return Vector2f(0.0F, 0.0F);
    const GUIClip& top = m_GUIClips.back();
    return GUIClipTransformPoint(m_Matrix, pos) + top.m_ScrollOffset + top.m_PhysicalRect.GetPosition();
}

Rectf GUIClipState::Clip(const Rectf& r) const
{
    if (m_GUIClips.empty())
        return Rectf();
    const GUIClip& top = m_GUIClips.back();
    return Rectf(r.x - top.m_ScrollOffset.x - top.m_PhysicalRect.x, r.y - top.m_ScrollOffset.y - top.m_PhysicalRect.y, r.width, r.height);
}

Rectf GUIClipState::Unclip(const Rectf& r) const
{
    if (m_GUIClips.empty())
        return Rectf();
    const GUIClip& top = m_GUIClips.back();
    return Rectf(r.x + top.m_ScrollOffset.x + top.m_PhysicalRect.x, r.y + top.m_ScrollOffset.y + top.m_PhysicalRect.y, r.width, r.height);
}

void GUIClipState::CalculateMouseValues(InputEvent& event)
{
    if (m_GUIClips.empty())
        return;
    const GUIClip& top = m_GUIClips.back();
    event.mousePosition = Clip(m_AbsoluteMousePosition);
    const Vector2f p = GUIClipTransformPoint(m_InverseMatrix, m_AbsoluteMousePosition);
    m_Enabled = GUIClipIsInside(top.m_PhysicalRect, p) ? 1 : 0;
    if (event.type != InputEvent::kScrollWheel)
        event.delta = event.mousePosition - Clip(m_AbsoluteLastMousePosition);
}

void GUIClipState::LoadPixelMatrix(float left, float right, float bottom, float top, const Matrix4x4f& matrix)
{
    if (!IsGfxDevice())
        return;
    FlushGUITextBatch();
    Matrix4x4f pixel;
    CalcPixelMatrix(Rectf(left, bottom, right - left, top - bottom), pixel);
    Matrix4x4f projection = pixel * matrix;
    ApplyTexelOffsetsToPixelMatrix(false, projection);
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
}

void GUIClipState::Apply(InputEvent& event, const GUIClip& clip)
{
    CalculateMouseValues(event);
    m_VisibleRect = Rectf(-clip.m_ScrollOffset.x, -clip.m_ScrollOffset.y, clip.m_PhysicalRect.width, clip.m_PhysicalRect.height);
    if (event.type != InputEvent::kRepaint)
        return;
    // Texts held for one draw go with the projection and clip they came under.
    FlushGUITextBatch();
    if (IsGfxDevice())
    {
        float targetWidth = 0.0F, targetHeight = 0.0F;
        if (RenderTexture* active = RenderTexture::GetActive())
        {
            targetWidth = float(active->GetWidth());
            targetHeight = float(active->GetHeight());
        }
        else if (IScreenManager* screen = GetIScreenManager())
        {
            targetWidth = float(screen->GetWidth());
            targetHeight = float(screen->GetHeight());
        }
        SetGLViewport(Rectf(0.0F, 0.0F, targetWidth, targetHeight));
        Matrix4x4f projection = CalculateGUIClipProjection(clip, m_Matrix, targetWidth, targetHeight);
        ApplyTexelOffsetsToPixelMatrix(false, projection);
        GfxDevice& device = GetGfxDevice();
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
        device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    }
    GUIStyle::SetGUIClipRect(m_VisibleRect);
}
