#pragma once
// GUIClipState: the stack of clip rectangles (scroll views, groups, windows) of the GUI event being
// processed and the GUI matrix scripts set. Whenever the top of the stack changes, the event's mouse
// position and delta are rewritten into the top clip's coordinates and, during a repaint, the device is
// pointed at those coordinates (viewport, projection) and the visible rectangle goes to the clip texture
// of the GUI styles, which cuts drawing off at the clip's edges. Misuse is logged and ignored. Main
// thread only.

#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class InputEvent;

struct GUIClip
{
    Rectf m_PhysicalRect;
    Rectf m_Rect;
    Vector2f m_ScrollOffset;
    Vector2f m_RenderOffset;
};

class GUIClipState
{
public:
    GUIClipState();

    void BeginOnGUI(InputEvent& event);
    void EndOnGUI(InputEvent& event);
    void EndThroughException();
    void Push(InputEvent& event, const Rectf& rect, Vector2f scrollOffset, const Vector2f& renderOffset, bool resetOffset);
    void Pop(InputEvent& event);
    void Reapply(InputEvent& event);
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    Rectf GetTopRect() const;
    Rectf GetTopMostPhysicalRect() const;
    Vector2f Clip(const Vector2f& absolutePos) const;
    Vector2f Unclip(const Vector2f& pos) const;
    Rectf Clip(const Rectf& absoluteRect) const;
    Rectf Unclip(const Rectf& rect) const;
    void CalculateMouseValues(InputEvent& event);
    void SetAbsoluteMousePosition(const Vector2f& pos) { m_AbsoluteMousePosition = pos; }
    Vector2f GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool GetEnabled() const { return m_Enabled != 0; }
    size_t GetCount() const { return m_GUIClips.size(); }
    static void LoadPixelMatrix(float left, float right, float bottom, float top, const Matrix4x4f& matrix);

    std::vector<GUIClip> m_GUIClips;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_AbsoluteLastMousePosition;
    Rectf m_VisibleRect;
    int m_Enabled;

private:
    void Apply(InputEvent& event, const GUIClip& clip);
};

// (x, y, 0, 1) through the matrix, divided by w; (0, 0) when |w| <= 1e-7.
Vector2f GUIClipTransformPoint(const Matrix4x4f& matrix, const Vector2f& point);
// The projection a repaint loads for the clip: the clip's local coordinates onto the target pixels the
// GUI matrix puts them at, y down, for a target of targetWidth x targetHeight (texel offsets not applied).
Matrix4x4f CalculateGUIClipProjection(const GUIClip& clip, const Matrix4x4f& guiMatrix, float targetWidth, float targetHeight);
