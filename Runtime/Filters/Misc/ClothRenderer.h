#pragma once
// ClothRenderer (class 161, renderer type 3): draws the simulated cloth on its game object (the
// interactive cloth, class 160, which the component table requires beside it). The cloth's positions are
// world positions, so the renderer is placed at the identity. It rewrites its device buffer only when new
// simulation results arrived, a pass needs a channel the buffer lacks, or the device lost the buffer;
// otherwise a draw is a single DrawVBO. While no camera sees it (and m_PauseWhenNotVisible is set) it
// suspends the cloth's simulation, and it resumes exactly the suspensions it made. Main thread only.

#include <cstdint>

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"

class IClothRenderSource;
class VBO;

class ClothRenderer : public Renderer
{
    NERIN_DECLARE_OBJECT(ClothRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE(ClothRenderer)
public:
    ClothRenderer(MemLabelId label, ObjectCreationMode mode);
    ~ClothRenderer() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void UpdateTransformInfo() override;
    // The subset index is not used.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // The device's recreation and tear-down (every cloth renderer).
    void ReloadVBOToGfxDevice();
    void UnloadVBOFromGfxDevice();
    static void ReloadAllVBOs();
    static void UnloadAllVBOs();

    // The cloth's render mesh brought up to date, its new data consumed, the bounds recomputed.
    void UpdateClothVerticesFromPhysics();
    void UpdateAABB();
    // Writes the requested channels the cloth has into the buffer.
    void UpdateClothVBOImmediate(uint32_t requestedChannels);

    bool GetPauseWhenNotVisible() const { return m_PauseWhenNotVisible; }
    void SetPauseWhenNotVisible(bool pause) { m_PauseWhenNotVisible = pause; }
    const AABB& GetAABB() const { return m_AABB; }
    bool IsPaused() const { return m_IsPaused; }
    uint32_t GetChannelsInVBO() const { return m_ChannelsInVBO; }
    VBO* GetVBO() const { return m_VBO; }

private:
    IClothRenderSource* Cloth() const;
    void CreateVBO();

    bool m_PauseWhenNotVisible = true;
    VBO* m_VBO = nullptr;
    uint32_t m_ChannelsInVBO = 0;
    AABB m_AABB = AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
    bool m_IsPaused = false;
    bool m_AABBDirty = true;
};

template<class TransferFunction>
void ClothRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PauseWhenNotVisible, "m_PauseWhenNotVisible");
}

void RegisterClass_ClothRenderer();
