#pragma once
// Helpers shared by cameras, render loops, image filters and screen-space drawing: whole-pixel viewports
// and their flip for the screen, projection and un-projection of points through a camera's matrices,
// frustum planes of a matrix, the built-in clip-plane shader values, orthographic matrices for
// full-screen and pixel-space drawing, and scopes that save and restore the device's matrices. Pure
// functions need no device; the others drive the current device (GetGfxDevice). Main thread only.

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class GfxDevice;

// Whole pixels, origin at the bottom left of the window.
struct Viewport
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Viewport& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// Rounds the origin to the nearest pixel (negative values downwards) and the size to the nearest pixel.
Viewport RectfToViewport(const Rectf& rect);
// Flips the rectangle for devices whose screen origin is at the top; nothing on the OpenGL device or
// while a render texture is current.
void FlipScreenRectIfNeeded(const GfxDevice& device, Viewport& viewport);
// RectfToViewport, the flip, then the device's viewport.
void SetGLViewport(const Rectf& rect);

// Loads an object-to-world matrix with its transform-type flags (TransformType) into the device.
void SetupObjectMatrix(const Matrix4x4f& matrix, int transformType);

// World point to pixels of `viewport` with the view depth in z; false, and (0, 0, 0), when the point
// lies in the camera's plane.
bool CameraProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const Viewport& viewport,
                   Vector3f& out);
// Pixels with the view depth in z to a world point; false, and (0, 0, 0), when the matrices are degenerate.
bool CameraUnProject(const Vector3f& screen, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld, const Viewport& viewport,
                     Vector3f& out);

// Left, right, bottom, top, near and far planes of a world-to-clip matrix, normalized, facing inwards.
void ExtractProjectionPlanes(const Matrix4x4f& worldToClip, Plane outPlanes[6]);
void ExtractProjectionNearPlane(const Matrix4x4f& worldToClip, Plane& outPlane);
// The six planes of the device's projection times view into "nerin_CameraWorldClipPlanes0..5".
void SetClippingPlaneShaderProps();

// Both 0 on a device without half-texel offsets; otherwise 0.5 each into a render texture, -0.5 on screen.
void GetHalfTexelOffsets(float& outX, float& outY);
void ApplyTexelOffsetsToPixelMatrix(bool invertY, Matrix4x4f& matrix);
// Orthographic matrix of the rectangle with near -1 and far 100.
void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& out);
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityViewMatrix, bool invertY);
void LoadFullScreenOrthoMatrix(float nearPlane = -1.0F, float farPlane = 100.0F, bool noTexelOffset = false);
// Pixel coordinates over the render manager's window rectangle.
void SetupPixelCorrectCoordinates();

// Saves the device's world, view and projection matrices; restores view, world and projection (in that
// order) and the clip-plane shader values when it goes out of scope.
class DeviceMVPMatricesState
{
public:
    DeviceMVPMatricesState();
    ~DeviceMVPMatricesState();
    DeviceMVPMatricesState(const DeviceMVPMatricesState&) = delete;
    DeviceMVPMatricesState& operator=(const DeviceMVPMatricesState&) = delete;

private:
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// The same with the view and projection matrices only.
class DeviceViewProjMatricesState
{
public:
    DeviceViewProjMatricesState();
    ~DeviceViewProjMatricesState();
    DeviceViewProjMatricesState(const DeviceViewProjMatricesState&) = delete;
    DeviceViewProjMatricesState& operator=(const DeviceViewProjMatricesState&) = delete;

private:
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};
