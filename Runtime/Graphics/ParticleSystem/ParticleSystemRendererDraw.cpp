// Drawing of particle-system renderers: the walk over the systems a renderer draws, the gathering of
// their particles with this frame's colours, sizes and sheet positions, sorting, and the billboard quads
// written into the device's dynamic vertex buffer, alone in chunks or in the batch renderer's groups.

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGeometry.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

namespace
{
// Calls visit on the renderer's own system and, depth first in child order, on every descendant system
// reached through children that have a particle system and no renderer of their own.
template<class Visit>
void WalkDrawnSystems(ParticleSystem& system, bool first, const Visit& visit)
{
    if (!first && system.QueryComponent<ParticleSystemRenderer>() != nullptr)
        return;
    visit(system);
    Transform* transform = system.QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (ParticleSystem* child = transform->GetChild(i)->QueryComponent<ParticleSystem>())
            WalkDrawnSystems(*child, false, visit);
}

template<class T>
T* AllocateTemp(size_t count)
{
    return static_cast<T*>(NERIN_MALLOC_ALIGNED(kMemParticlesTemp, std::max<size_t>(count, 1) * sizeof(T), 16));
}

Matrix4x4f CurrentViewMatrix(GfxDevice& device)
{
    Matrix4x4f view;
    std::memcpy(view.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
    return view;
}

ParticleSystem* SystemOf(const BatchInstanceData& instance)
{
    auto* renderer = static_cast<ParticleSystemRenderer*>(static_cast<SceneRenderer*>(instance.renderer));
    return renderer != nullptr ? renderer->QueryComponent<ParticleSystem>() : nullptr;
}
} // namespace

void ParticleSystemRenderer::CalculateTotalParticleCount(unsigned& count, ParticleSystem& system, bool first)
{
    WalkDrawnSystems(system, first, [&count](ParticleSystem& s) { count += unsigned(s.GetParticleCount()); });
}

void ParticleSystemRenderer::SetUsesAxisOfRotationRec(ParticleSystem& system, bool first)
{
    WalkDrawnSystems(system, first, [](ParticleSystem& s) { s.GetParticles().SetUsesAxisOfRotation(); });
}

void ParticleSystemRenderer::CombineParticleBuffersRec(int& offset, ParticleSystemParticles& combined, ParticleSystemParticlesTempData& temp,
                                                       ParticleSystem& system, bool first, bool usesAxisOfRotation)
{
    WalkDrawnSystems(system, first, [&](ParticleSystem& s) {
        const size_t n = s.GetParticleCount();
        const size_t begin = size_t(offset);
        combined.array_merge_preallocated(s.GetParticles(), begin, usesAxisOfRotation, false);
        if (s.GetReadOnlyState().useLocalSpace)
        {
            const Transform* transform = s.QueryComponent<Transform>();
            const Matrix4x4f m = transform != nullptr ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f::identity;
            for (size_t i = begin; i < begin + n; ++i)
            {
                combined.position[i] = m.MultiplyPoint3(combined.position[i]);
                combined.velocity[i] = m.MultiplyVector3(combined.velocity[i]);
                combined.animatedVelocity[i] = m.MultiplyVector3(combined.animatedVelocity[i]);
                if (combined.usesAxisOfRotation)
                    combined.axisOfRotation[i] = m.MultiplyVector3(combined.axisOfRotation[i]);
            }
        }
        ParticleSystem::UpdateModulesNonIncremental(s, combined, temp, begin, begin + n);
        offset += int(n);
    });
}

void ParticleSystemRenderer::Render(int, const ChannelAssigns& channels)
{
    ParticleSystem::SyncJobs();
    ParticleSystem* system = QueryComponent<ParticleSystem>();
    if (system == nullptr)
        return;
    unsigned total = 0;
    CalculateTotalParticleCount(total, *system, true);
    if (total == 0)
        return;
    RenderInternal(*system, *this, channels, nullptr, total);
}

void ParticleSystemRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    ParticleSystem::SyncJobs();
    size_t groupStart = 0;
    size_t sum = 0;
    for (size_t i = 0; i < count;)
    {
        ParticleSystem* system = SystemOf(instances[i]);
        if (system == nullptr)
        {
            ++i;
            continue;
        }
        unsigned t = 0;
        CalculateTotalParticleCount(t, *system, true);
        if (sum + t <= kParticleSystemMaxParticlesPerChunk)
        {
            sum += t;
            ++i;
        }
        else if (sum > 0)
        {
            RenderBatch(instances + groupStart, i - groupStart, sum, channels);
            groupStart = i;
            sum = 0;
        }
        else
        {
            RenderBatch(instances + i, 1, t, channels);
            ++i;
            groupStart = i;
        }
    }
    if (groupStart < count && sum > 0)
        RenderBatch(instances + groupStart, count - groupStart, sum, channels);
}

void ParticleSystemRenderer::RenderBatch(const BatchInstanceData* instances, size_t count, size_t particleCount, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = CurrentViewMatrix(device);
    DynamicVBO& vbo = device.GetDynamicVBO();
    ParticleSystemVertex* chunk = nullptr;
    if (particleCount <= kParticleSystemMaxParticlesPerChunk)
    {
        void* memory = nullptr;
        if (!vbo.GetChunk(kParticleSystemVertexChannelMask, uint32_t(4 * particleCount), 0, DynamicVBO::kDrawQuads, &memory, nullptr))
            return;
        chunk = static_cast<ParticleSystemVertex*>(memory);
    }
    size_t offset = 0;
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystem* system = SystemOf(instances[i]);
        unsigned t = 0;
        if (system != nullptr)
        {
            CalculateTotalParticleCount(t, *system, true);
            if (t > 0)
            {
                const auto& renderer = *static_cast<ParticleSystemRenderer*>(static_cast<SceneRenderer*>(instances[i].renderer));
                RenderInternal(*system, renderer, channels, chunk != nullptr ? chunk + 4 * offset : nullptr, t);
            }
        }
        offset += t;
    }
    if (chunk == nullptr)
        return;
    vbo.ReleaseChunk(uint32_t(4 * particleCount), 0);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    vbo.DrawChunk(channels);
    if (count >= 2)
        device.AddBatchingStats(int(2 * particleCount), int(4 * particleCount), int(count));
    device.SetViewMatrix(view.GetPtr());
}

void ParticleSystemRenderer::RenderInternal(ParticleSystem& system, const ParticleSystemRenderer& renderer, const ChannelAssigns& channels,
                                            ParticleSystemVertex* vertices, unsigned particleCount)
{
    const ParticleSystemRendererData& settings = renderer.m_Data;
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    // Modes without a billboard generator (set from scripts, which do not clamp) draw nothing rather than
    // a chunk of unwritten vertices; in a batch's shared chunk their place becomes quads without area.
    // Mesh particles are not drawn by this routine.
    if (settings.renderMode < kParticleSystemRenderBillboard || settings.renderMode > kParticleSystemRenderVerticalBillboard ||
        camera == nullptr)
    {
        if (vertices != nullptr)
            std::memset(static_cast<void*>(vertices), 0, size_t(particleCount) * 4 * sizeof(ParticleSystemVertex));
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = CurrentViewMatrix(device);

    ParticleSystemParticles* particles = &system.GetParticles();
    const size_t own = particles->array_size();
    ParticleSystemParticles combined;
    void* combinedStorage = nullptr;
    size_t count = own;
    if (particleCount > own)
    {
        combinedStorage = NERIN_MALLOC_ALIGNED(kMemParticlesTemp, combined.GetExternalBlockSize(particleCount), 16);
        combined.array_assign_external(combinedStorage, particleCount);
        particles = &combined;
        count = particleCount;
    }
    if (count == 0)
    {
        if (combinedStorage != nullptr)
            NERIN_FREE(kMemParticlesTemp, combinedStorage);
        return;
    }

    Matrix4x4f local = Matrix4x4f::identity;
    if (system.GetReadOnlyState().useLocalSpace && combinedStorage == nullptr)
        if (const Transform* transform = system.QueryComponent<Transform>())
            local = transform->GetLocalToWorldMatrixNoScale();

    ParticleSystemParticlesTempData temp;
    temp.color = AllocateTemp<ColorRGBA32>(count);
    temp.size = AllocateTemp<float>(count);
    temp.particleCount = count;
    if (combinedStorage != nullptr)
    {
        int offset = 0;
        CombineParticleBuffersRec(offset, combined, temp, system, true, false);
        if (settings.sortMode != kParticleSystemSortNone)
            Sort(view, combined, ParticleSystemSortMode(settings.sortMode), &temp, true);
    }
    else
    {
        if (system.GetUVModule().GetEnabled())
            temp.sheetIndex = AllocateTemp<float>(count);
        if (settings.sortMode != kParticleSystemSortNone)
        {
            Matrix4x4f sortMatrix;
            MultiplyMatrices3x4(&view, &local, &sortMatrix);
            Sort(sortMatrix, *particles, ParticleSystemSortMode(settings.sortMode), nullptr, false);
        }
        ParticleSystem::UpdateModulesNonIncremental(system, *particles, temp, 0, count);
    }

    ParticleSystemCameraInfo cameraInfo;
    cameraInfo.orthographic = camera->GetOrthographic();
    cameraInfo.farPlaneWorldSpaceLength = camera->CalculateFarPlaneWorldSpaceLength();
    cameraInfo.farClip = camera->GetFar();
    cameraInfo.velocity = camera->GetVelocity();
    int tilesX = 1, tilesY = 1;
    system.GetNumTiles(tilesX, tilesY);
    ParticleSystemGeomConstInputData input;
    BuildGeomConstInputData(input, view, cameraInfo, settings, tilesX, tilesY, temp.sheetIndex != nullptr);
    Matrix4x4f modelView;
    MultiplyMatrices4x4(&view, &local, &modelView);
    Matrix4x4f inverseView;
    InvertMatrix4x4_General3D(view.GetPtr(), inverseView.GetPtr());

    if (vertices != nullptr)
        DrawParticlesInternal(input, settings, modelView, inverseView, *particles, temp, vertices, 0, count, settings.renderMode);
    else
    {
        DynamicVBO& vbo = device.GetDynamicVBO();
        for (size_t done = 0; done < count;)
        {
            const size_t chunk = std::min<size_t>(count - done, kParticleSystemMaxParticlesPerChunk);
            void* memory = nullptr;
            if (!vbo.GetChunk(kParticleSystemVertexChannelMask, uint32_t(4 * chunk), 0, DynamicVBO::kDrawQuads, &memory, nullptr))
                break;
            DrawParticlesInternal(input, settings, modelView, inverseView, *particles, temp, static_cast<ParticleSystemVertex*>(memory), done,
                                  chunk, settings.renderMode);
            vbo.ReleaseChunk(uint32_t(4 * chunk), 0);
            device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
            vbo.DrawChunk(channels);
            device.SetViewMatrix(view.GetPtr());
            done += chunk;
        }
    }

    NERIN_FREE(kMemParticlesTemp, temp.color);
    NERIN_FREE(kMemParticlesTemp, temp.size);
    if (temp.sheetIndex != nullptr)
        NERIN_FREE(kMemParticlesTemp, temp.sheetIndex);
    if (combinedStorage != nullptr)
        NERIN_FREE(kMemParticlesTemp, combinedStorage);
}
