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
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemGeometry.h"
#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Mesh/Mesh.h"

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

// One usable mesh of mesh particles: its channels (a stride of 0 repeats one constant) and triangle list.
struct ParticleMeshData
{
    int vertexCount = 0;
    const uint8_t* positions = nullptr;
    int positionStride = 0;
    const uint8_t* normals = nullptr;
    int normalStride = 0;
    const uint8_t* tangents = nullptr;
    int tangentStride = 0;
    const uint8_t* colors = nullptr;
    int colorStride = 0;
    const uint8_t* uvs = nullptr;
    int uvStride = 0;
    int indexCount = 0;
    const uint16_t* indices = nullptr;
};

const float kZeroVector[4] = {0.0F, 0.0F, 0.0F, 0.0F};
const uint8_t kWhite[4] = {255, 255, 255, 255};

void MeshChannel(const VertexData& data, int channel, const uint8_t*& pointer, int& stride, const void* constant)
{
    const ChannelInfo& info = data.GetChannel(channel);
    if (!info.IsValid() || data.GetDataPtr() == nullptr)
    {
        pointer = static_cast<const uint8_t*>(constant);
        stride = 0;
        return;
    }
    const StreamInfo& stream = data.GetStream(info.stream);
    pointer = data.GetDataPtr() + stream.offset + info.offset;
    stride = stream.stride;
}

template<bool kNormals, bool kTangents>
void TransformParticleMesh(const ParticleMeshData& mesh, ColorRGBA32 color, const Matrix4x4f& scaledMatrix, const Matrix4x4f& rotationMatrix,
                           unsigned char** cursor)
{
    unsigned char* out = *cursor;
    for (int v = 0; v < mesh.vertexCount; ++v)
    {
        Vector3f position;
        std::memcpy(&position, mesh.positions + size_t(v) * size_t(mesh.positionStride), sizeof(Vector3f));
        const Vector3f p = scaledMatrix.MultiplyPoint3(position);
        std::memcpy(out, &p, 12);
        out += 12;
        if constexpr (kNormals)
        {
            Vector3f normal;
            std::memcpy(&normal, mesh.normals + size_t(v) * size_t(mesh.normalStride), sizeof(Vector3f));
            const Vector3f n = rotationMatrix.MultiplyVector3(normal);
            std::memcpy(out, &n, 12);
            out += 12;
        }
        const uint8_t* meshColor = mesh.colors + size_t(v) * size_t(mesh.colorStride);
        const uint8_t particle[4] = {color.r, color.g, color.b, color.a};
        for (int c = 0; c < 4; ++c)
            out[c] = uint8_t((unsigned(particle[c]) * (unsigned(meshColor[c]) + 1U)) >> 8);
        out += 4;
        std::memcpy(out, mesh.uvs + size_t(v) * size_t(mesh.uvStride), 8);
        out += 8;
        if constexpr (kTangents)
        {
            float tangent[4];
            std::memcpy(tangent, mesh.tangents + size_t(v) * size_t(mesh.tangentStride), sizeof(tangent));
            const Vector3f t = rotationMatrix.MultiplyVector3(Vector3f(tangent[0], tangent[1], tangent[2]));
            const float written[4] = {t.x, t.y, t.z, tangent[3]};
            std::memcpy(out, written, 16);
            out += 16;
        }
    }
    *cursor = out;
}

// The mesh a particle shows, from its seed alone.
int ParticleMeshIndex(uint32_t seed, int meshCount)
{
    Rand random(seed + 0xBC524E5FU);
    const float r = random.GetFloat();
    const float step = 1.0F / float(meshCount);
    for (int k = 0; k < meshCount; ++k)
        if (float(k) * step <= r && r <= float(k + 1) * step)
            return k;
    return meshCount - 1;
}

void DrawMeshParticles(const ParticleSystemGeomConstInputData& input, const ParticleSystemRenderer& renderer, const ChannelAssigns& channels,
                       const ParticleSystemParticles& ps, const ParticleSystemParticlesTempData& temp, size_t count, const Matrix4x4f& local)
{
    ParticleMeshData meshes[ParticleSystemRenderer::kMaxMeshes];
    int meshCount = 0;
    for (; meshCount < ParticleSystemRenderer::kMaxMeshes; ++meshCount)
    {
        const Mesh* mesh = renderer.GetCachedMesh(meshCount);
        if (input.meshIndexCount[meshCount] == 0 || mesh == nullptr || mesh->GetVertexData().GetDataPtr() == nullptr)
            break;
        const VertexData& data = mesh->GetVertexData();
        ParticleMeshData& m = meshes[meshCount];
        m.vertexCount = mesh->GetVertexCount();
        MeshChannel(data, kShaderChannelVertex, m.positions, m.positionStride, kZeroVector);
        if (!data.GetChannel(kShaderChannelVertex).IsValid())
            break; // positions are what a copy is made of
        MeshChannel(data, kShaderChannelNormal, m.normals, m.normalStride, kZeroVector);
        MeshChannel(data, kShaderChannelTangent, m.tangents, m.tangentStride, kZeroVector);
        MeshChannel(data, kShaderChannelColor, m.colors, m.colorStride, kWhite);
        MeshChannel(data, kShaderChannelTexCoord0, m.uvs, m.uvStride, kZeroVector);
        m.indexCount = input.meshIndexCount[meshCount];
        m.indices = input.meshIndexBuffer[meshCount];
    }
    if (meshCount == 0)
        return;

    const uint32_t source = channels.GetSourceMap();
    const bool tangents = (source & kShaderChannelMaskTangent) != 0;
    const bool normals = tangents || (source & kShaderChannelMaskNormal) != 0;
    uint32_t mask = kShaderChannelMaskVertex | kShaderChannelMaskColor | kShaderChannelMaskTexCoord0;
    if (normals)
        mask |= kShaderChannelMaskNormal;
    if (tangents)
        mask |= kShaderChannelMaskTangent;

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = CurrentViewMatrix(device);
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (size_t start = 0; start < count;)
    {
        uint32_t vertices = 0, indices = 0;
        size_t end = start;
        for (; end < count; ++end)
        {
            if (vertices > 65535 || indices > 31999)
                break;
            const ParticleMeshData& m = meshes[ParticleMeshIndex(ps.randomSeed[end], meshCount)];
            vertices += uint32_t(m.vertexCount);
            indices += uint32_t(m.indexCount);
        }
        void* vertexMemory = nullptr;
        void* indexMemory = nullptr;
        if (!vbo.GetChunk(mask, vertices, indices, DynamicVBO::kDrawIndexedTriangles, &vertexMemory, &indexMemory))
            return;
        auto* cursor = static_cast<unsigned char*>(vertexMemory);
        auto* indexCursor = static_cast<uint16_t*>(indexMemory);
        uint16_t base = 0;
        for (size_t i = start; i < end; ++i)
        {
            Vector3f axis = ps.axisOfRotation[i];
            const float length = Magnitude(axis);
            axis = length > 1e-5F ? axis / length : Vector3f(0.0F, 1.0F, 0.0F);
            const float half = ps.rotation[i] * 0.5F;
            const float s = std::sin(half);
            const Quaternionf q(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
            Matrix4x4f rotationMatrix;
            rotationMatrix.SetTR(ps.position[i], q);
            Matrix4x4f scaledMatrix = rotationMatrix;
            for (int column = 0; column < 3; ++column)
                for (int row = 0; row < 3; ++row)
                    scaledMatrix.Get(row, column) *= temp.size[i];
            const ParticleMeshData& m = meshes[ParticleMeshIndex(ps.randomSeed[i], meshCount)];
            if (tangents)
                TransformParticleMesh<true, true>(m, temp.color[i], scaledMatrix, rotationMatrix, &cursor);
            else if (normals)
                TransformParticleMesh<true, false>(m, temp.color[i], scaledMatrix, rotationMatrix, &cursor);
            else
                TransformParticleMesh<false, false>(m, temp.color[i], scaledMatrix, rotationMatrix, &cursor);
            for (int j = 0; j + 2 < m.indexCount; j += 3)
                for (int c = 0; c < 3; ++c)
                    indexCursor[j + c] = uint16_t(base + m.indices[j + c]);
            indexCursor += m.indexCount;
            base = uint16_t(base + m.vertexCount);
        }
        vbo.ReleaseChunk(vertices, indices);
        device.SetViewMatrix(view.GetPtr());
        device.SetWorldMatrix(local.GetPtr());
        vbo.DrawChunk(channels);
        start = end;
    }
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

void ParticleSystemRenderer::CombineBoundsRec(ParticleSystem& system, MinMaxAABB& bounds, bool first, const Matrix4x4f& worldToLocal)
{
    bool firstBox = first;
    WalkDrawnSystems(system, first, [&](ParticleSystem& s) {
        const MinMaxAABB& box = s.GetState().minMaxAABB;
        const AABB simulation((box.m_Min + box.m_Max) * 0.5F, (box.m_Max - box.m_Min) * 0.5F);
        AABB local = simulation;
        if (!s.GetReadOnlyState().useLocalSpace)
            TransformAABB(simulation, worldToLocal, local);
        if (firstBox)
        {
            bounds = MinMaxAABB(local.GetMin(), local.GetMax());
            firstBox = false;
        }
        else
        {
            bounds.Encapsulate(local.GetMin());
            bounds.Encapsulate(local.GetMax());
        }
    });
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

void ParticleSystemRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    if (ParticleSystem* system = QueryComponent<ParticleSystem>())
        system->RendererBecameVisible();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    if (ParticleSystem* system = QueryComponent<ParticleSystem>())
        system->RendererBecameInvisible();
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
    // Modes without a generator (set from scripts, which do not clamp) draw nothing rather than a chunk
    // of unwritten vertices; in a batch's shared chunk their place becomes quads without area, and so
    // does that of mesh particles, which are never drawn into memory supplied by the caller.
    const bool meshMode = settings.renderMode == kParticleSystemRenderMesh;
    const bool billboards = settings.renderMode >= kParticleSystemRenderBillboard && settings.renderMode <= kParticleSystemRenderVerticalBillboard;
    if (!(billboards || (meshMode && vertices == nullptr)) || camera == nullptr)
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
    if (meshMode)
        SetUsesAxisOfRotationRec(system, true);
    if (particleCount > own)
    {
        combined.usesAxisOfRotation = meshMode;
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
        CombineParticleBuffersRec(offset, combined, temp, system, true, meshMode);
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

    for (int j = 0; j < kMaxMeshes && renderer.m_CachedMesh[j] != nullptr; ++j)
    {
        input.meshIndexBuffer[j] = renderer.m_CachedIndexBuffer[j].data();
        input.meshIndexCount[j] = int(renderer.m_CachedIndexBuffer[j].size());
    }

    if (meshMode)
        DrawMeshParticles(input, renderer, channels, *particles, temp, count, local);
    else if (vertices != nullptr)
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
