#pragma once
// ParticleRenderer (class 26, renderer type 5): draws the particles of the legacy emitter on its game
// object as one chunk of camera-space quads per camera, in six shapes (m_StretchParticles: 0 billboard,
// 1 stretched on screen, 2 billboards sorted back to front, 3 stretched in 3D, 4 flat in x-z, 5 upright
// and turned to the camera), with a texture sheet of x by y tiles played over each particle's life. Its
// bounds follow the emitter's particle bounds, and it is invisible while the emitter has no particles.
// Drawn sizes are limited to m_MaxParticleSize of the view's width at the particle's depth. Main thread.

#include <cstdint>

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

class ParticleEmitter;
class MinMaxAABB;

enum ParticleRenderMode
{
    kBillboard = 0,
    kScreenStretch = 1,
    kSortedBillboard = 2,
    kStretch3D = 3,
    kHorizontalBillboard = 4,
    kVerticalBillboard = 5
};

struct UVAnimation
{
    int32_t xTile = 1;
    int32_t yTile = 1;
    float cycles = 1.0F;
    static const char* GetTypeString() { return "UVAnimation"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(xTile, "x Tile");
        transfer.Transfer(yTile, "y Tile");
        transfer.Transfer(cycles, "cycles");
    }
};

class ParticleRenderer : public Renderer
{
    NERIN_DECLARE_OBJECT(ParticleRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE(ParticleRenderer)
public:
    typedef dynamic_array<Rectf, 16, kMemParticlesId> FrameArray;

    ParticleRenderer(MemLabelId label, ObjectCreationMode mode);
    ~ParticleRenderer() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Maximum size at least 0, tiles at least 1, cycles at least 0.
    void CheckConsistency() override;
    void UpdateTransformInfo() override;
    // Visible exactly while the emitter has particles; without an emitter it leaves the update list.
    void UpdateRenderer() override;
    // The subset index is not used.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // The emitter's update asks for one renderer update this frame.
    void UpdateParticleRenderer();
    // Extends the bounds by the tails of mode 3.
    void AdjustBoundsForStretch(const ParticleEmitter& emitter, MinMaxAABB& bounds) const;

    void GenerateUVFrames();
    // A copy of the rectangles; a negative count stores none.
    void SetUVFrames(const Rectf* frames, int count);
    const FrameArray& GetUVFrames() const { return m_UVFrames; }
    // Below 1 becomes 1; a changed value rebuilds the frames.
    void SetUVAnimationXTile(int tiles);
    void SetUVAnimationYTile(int tiles);
    // Negative becomes 0; nothing is rebuilt.
    void SetUVAnimationCycles(float cycles) { m_UVAnimation.cycles = cycles < 0.0F ? 0.0F : cycles; }
    const UVAnimation& GetUVAnimation() const { return m_UVAnimation; }

    // Settings, read and written by scripts directly.
    int32_t m_StretchParticles;
    float m_LengthScale;
    float m_VelocityScale;
    float m_MaxParticleSize;
    float m_CameraVelocityScale;

private:
    UVAnimation m_UVAnimation;
    FrameArray m_UVFrames;
};

template<class TransferFunction>
void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    if (transfer.IsSafeBinaryRead() && transfer.IsVersionSmallerOrEqual(1))
        transfer.Transfer(m_UVAnimation.xTile, "m_AnimatedTextureCount");
    else
        transfer.Transfer(m_UVAnimation, "UV Animation");
}

void RegisterClass_ParticleRenderer();
