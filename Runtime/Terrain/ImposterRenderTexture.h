#pragma once
// The tree imposters: one render texture ("Tree Imposter Texture", 256 texels high, at most 2048 wide)
// holding an image of every tree prototype side by side, drawn by a hidden orthographic camera from the
// rendering camera's pitch and yaw. The images are redrawn only when pitch or yaw moved by a tenth of a
// degree or more since the last redraw, after InvalidateImposters, or when the texture lost its surfaces;
// roll never redraws. Without render textures or vertex programs the instance is inert (no texture, no
// camera). Main thread only.

#include <limits>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Terrain/TreeDatabase.h"

class Camera;
class RenderTexture;

class ImposterRenderTexture
{
public:
    explicit ImposterRenderTexture(const TreeDatabase& database);
    ~ImposterRenderTexture();
    ImposterRenderTexture(const ImposterRenderTexture&) = delete;
    ImposterRenderTexture& operator=(const ImposterRenderTexture&) = delete;

    // Whether this device draws imposters at all (render textures and vertex programs).
    static bool IsSupportedByDevice();
    // The texture width for the records: the nearer power of two of the summed strip widths, capped.
    static int CalculateTextureWidth(const std::vector<TreeDatabase::Prototype>& records);
    // The normalised area of every record, left to right, for a texture of that width.
    static std::vector<Rectf> CalculateAreas(const std::vector<TreeDatabase::Prototype>& records, int width);
    // (p1, p2) of a pitch in radians: 1 - cos(pitch) and the smooth step from 40 to 90 degrees (at least 0.1).
    static void CalculateBillboardParams(float angleX, float& p1, float& p2);
    // Whether a camera at (angleX, angleY) radians turned far enough from the last drawn angles.
    static bool AngleChanged(float angleX, float angleY, float lastAngleX, float lastAngleY);

    void UpdateImposters(const Camera& camera);
    void GetBillboardParams(float& p1, float& p2) const { CalculateBillboardParams(m_LastAngleX, p1, p2); }
    void InvalidateImposters();

    bool IsSupported() const { return m_Supported; }
    RenderTexture* GetTexture() const { return m_Texture; }
    const std::vector<Rectf>& GetAreas() const { return m_Areas; }
    const Matrix4x4f& GetCameraToWorld() const { return m_CameraToWorld; }
    Camera* GetCamera() const { return m_Camera; }
    float GetLastAngleX() const { return m_LastAngleX; }
    float GetLastAngleY() const { return m_LastAngleY; }

private:
    void UpdateImposter(const Rectf& area, const TreeDatabase::Prototype& record);

    const TreeDatabase& m_Database;
    std::vector<Rectf> m_Areas;
    Camera* m_Camera = nullptr;
    RenderTexture* m_Texture = nullptr;
    bool m_Supported = false;
    float m_LastAngleX = std::numeric_limits<float>::infinity();
    float m_LastAngleY = std::numeric_limits<float>::infinity();
    int m_TextureHeight = 256;
    int m_MaxTextureWidth = 2048;
    Matrix4x4f m_CameraToWorld;
};
