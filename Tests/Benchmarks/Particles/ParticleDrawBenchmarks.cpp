// Particles drawn per second: 100,000 camera-facing billboards in four particle systems of 25,000, each
// drawn by its renderer's Render (per-frame colours and sizes, no modules, no sorting, chunks of 5,333
// written into the device's dynamic buffer), and, beside it, the limit: writing the same 208 bytes per
// particle (four 52-byte vertices) into the same buffer with memcpy. items_per_second is particles.
// The older particle renderer's frame for one emitter of 16,250 particles (its animator's update and
// its renderer's draw), each stage alone, the draw's floors (its vertex bytes copied into the same
// chunk, or only written, with or without the particle records read beside them) and the same frame
// through the player's own steps, beside the limit of a bare position update of the same particles.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <immintrin.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemGeometry.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Player/TimeManager.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"
#include "Tests/Benchmarks/Particles/ParticleDrawScene.h"

namespace
{
const int kSystems = 4;
const size_t kPerSystem = 25000;
const size_t kLegacyParticles = 16250;

float Signed(Rand& rand) { return rand.GetFloat() * 2.0F - 1.0F; }

std::vector<ParticleSystemRenderer*>& Renderers()
{
    static std::vector<ParticleSystemRenderer*> s_Renderers = [] {
        StartParticleDrawing();
        std::vector<ParticleSystemRenderer*> out;
        Rand rand(3);
        for (int s = 0; s < kSystems; ++s)
        {
            Nerin::GameObject* go = CreateGameObject("particles", "Transform", "ParticleSystem", nullptr);
            ParticleSystem& ps = *go->QueryComponent<ParticleSystem>();
            ps.GetInitialModule().SetMaxNumParticles(int(kPerSystem));
            for (size_t i = 0; i < kPerSystem; ++i)
            {
                ParticleSystemParticle p = {};
                p.position = Vector3f(Signed(rand) * 20.0F, Signed(rand) * 20.0F, -10.0F - 40.0F * rand.GetFloat());
                p.axisOfRotation = Vector3f(0.0F, 1.0F, 0.0F);
                p.rotation = Signed(rand) * 3.0F;
                p.size = 0.2F + rand.GetFloat();
                p.color = ColorRGBA32(200, 120, 60, 255);
                p.randomSeed = rand.Get();
                p.startLifetime = 5.0F;
                p.lifetime = 5.0F * rand.GetFloat();
                ps.GetParticles().AddParticle(p);
            }
            out.push_back(go->QueryComponent<ParticleSystemRenderer>());
        }
        return out;
    }();
    return s_Renderers;
}

void BM_DrawBillboards(benchmark::State& state)
{
    std::vector<ParticleSystemRenderer*>& renderers = Renderers();
    ParticleBenchmarkDevice& device = StartParticleDrawing();
    ChannelAssigns channels;
    for (auto _ : state)
    {
        for (ParticleSystemRenderer* renderer : renderers)
            renderer->Render(0, channels);
        device.ClearCalls();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSystems * int64_t(kPerSystem));
}
BENCHMARK(BM_DrawBillboards)->Unit(benchmark::kMillisecond);

// The same bytes in the same chunks of the same buffer.
void BM_DrawBillboardsLimit(benchmark::State& state)
{
    StartParticleDrawing();
    MemoryDynamicVBO vbo;
    std::vector<ParticleSystemVertex> source(4 * size_t(kParticleSystemMaxParticlesPerChunk));
    std::memset(static_cast<void*>(source.data()), 1, source.size() * sizeof(ParticleSystemVertex));
    for (auto _ : state)
    {
        for (int s = 0; s < kSystems; ++s)
            for (size_t done = 0; done < kPerSystem;)
            {
                const size_t chunk = std::min<size_t>(kPerSystem - done, kParticleSystemMaxParticlesPerChunk);
                void* memory = nullptr;
                vbo.GetChunk(kParticleSystemVertexChannelMask, uint32_t(4 * chunk), 0, DynamicVBO::kDrawQuads, &memory, nullptr);
                std::memcpy(memory, source.data(), 4 * chunk * sizeof(ParticleSystemVertex));
                benchmark::ClobberMemory();
                vbo.ReleaseChunk(uint32_t(4 * chunk), 0);
                done += chunk;
            }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSystems * int64_t(kPerSystem));
}
BENCHMARK(BM_DrawBillboardsLimit)->Unit(benchmark::kMillisecond);

struct LegacyEmitter
{
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleRenderer* renderer = nullptr;
    LegacyEmitter()
    {
        StartParticleDrawing();
        Nerin::GameObject* go = CreateGameObject("legacy", "Transform", "EllipsoidParticleEmitter", "ParticleAnimator", "ParticleRenderer", nullptr);
        emitter = go->QueryComponent<EllipsoidParticleEmitter>();
        renderer = go->QueryComponent<ParticleRenderer>();
        emitter->SetEmit(false);
        Rand rand(9);
        for (size_t i = 0; i < kLegacyParticles; ++i)
            emitter->Emit(Vector3f(Signed(rand) * 20.0F, Signed(rand) * 20.0F, -10.0F - 40.0F * rand.GetFloat()),
                          Vector3f(Signed(rand), Signed(rand), Signed(rand)), 0.2F + rand.GetFloat(), 1.0e6F,
                          ColorRGBA32(255, 255, 255, 255), Signed(rand) * 90.0F, Signed(rand) * 30.0F);
    }
};

LegacyEmitter& Legacy()
{
    static LegacyEmitter s_Legacy;
    return s_Legacy;
}

void BM_LegacyParticleFrame(benchmark::State& state)
{
    LegacyEmitter& legacy = Legacy();
    ParticleBenchmarkDevice& device = StartParticleDrawing();
    ChannelAssigns channels;
    for (auto _ : state)
    {
        legacy.emitter->UpdateParticleSystem(1.0F / 60.0F);
        legacy.renderer->Render(0, channels);
        device.ClearCalls();
    }
    if (legacy.emitter->GetParticleCount() != int(kLegacyParticles))
        state.SkipWithError("particles died");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kLegacyParticles));
}
BENCHMARK(BM_LegacyParticleFrame)->Unit(benchmark::kMicrosecond);

// The two stages of the frame alone: the emitter's update (its animator) and the renderer's draw.
void BM_LegacyParticleAnimate(benchmark::State& state)
{
    LegacyEmitter& legacy = Legacy();
    for (auto _ : state)
    {
        legacy.emitter->UpdateParticleSystem(1.0F / 60.0F);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kLegacyParticles));
}
BENCHMARK(BM_LegacyParticleAnimate)->Unit(benchmark::kMicrosecond);

void BM_LegacyParticleDraw(benchmark::State& state)
{
    LegacyEmitter& legacy = Legacy();
    ParticleBenchmarkDevice& device = StartParticleDrawing();
    ChannelAssigns channels;
    for (auto _ : state)
    {
        legacy.renderer->Render(0, channels);
        device.ClearCalls();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kLegacyParticles));
}
BENCHMARK(BM_LegacyParticleDraw)->Unit(benchmark::kMicrosecond);

// What the draw cannot go below: its 144 bytes of vertices per particle copied into the same chunk.
void BM_LegacyParticleDrawCopy(benchmark::State& state)
{
    StartParticleDrawing();
    MemoryDynamicVBO vbo;
    const size_t bytes = kLegacyParticles * 4 * 36;
    std::vector<uint8_t> source(bytes, 1);
    const uint32_t channels = kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskColor | kShaderChannelMaskTexCoord0;
    for (auto _ : state)
    {
        void* memory = nullptr;
        vbo.GetChunk(channels, uint32_t(4 * kLegacyParticles), 0, DynamicVBO::kDrawQuads, &memory, nullptr);
        std::memcpy(memory, source.data(), bytes);
        benchmark::ClobberMemory();
        vbo.ReleaseChunk(uint32_t(4 * kLegacyParticles), 0);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kLegacyParticles));
}
BENCHMARK(BM_LegacyParticleDrawCopy)->Unit(benchmark::kMicrosecond);

// The draw's true floor: the same 144 bytes of vertices per particle written without being read from
// anywhere, in 16-byte stores, 32-byte stores, or 32-byte stores that bypass the caches (arguments 0, 1,
// 2); with "records" (arguments 3 and 4, plain 16- and 32-byte stores) each particle's 48-byte record is
// also read, as the draw reads it.
__attribute__((target("avx2"))) void FillLegacyVertices(float* out, const Particle* records, size_t count, int kind)
{
    const __m256 fill = _mm256_set1_ps(1.0F);
    const bool reads = kind >= 3;
    const bool wide = kind == 1 || kind == 2 || kind == 4;
    for (size_t i = 0; i < count; i += 2, out += 72)
    {
        __m256 a = fill, b = fill, c = fill;
        if (reads)
        {
            const float* f = reinterpret_cast<const float*>(records + i);
            a = _mm256_loadu_ps(f);
            b = _mm256_loadu_ps(f + 8);
            c = _mm256_loadu_ps(f + 16);
        }
        const __m256 v[9] = {a, b, c, a, b, c, a, b, c};
        if (kind == 2)
            for (int k = 0; k < 9; ++k)
                _mm256_stream_ps(out + 8 * k, v[k]);
        else if (wide)
            for (int k = 0; k < 9; ++k)
                _mm256_storeu_ps(out + 8 * k, v[k]);
        else
            for (int k = 0; k < 9; ++k)
            {
                _mm_storeu_ps(out + 8 * k, _mm256_castps256_ps128(v[k]));
                _mm_storeu_ps(out + 8 * k + 4, _mm256_extractf128_ps(v[k], 1));
            }
    }
    _mm_sfence();
}

void BM_LegacyParticleDrawFill(benchmark::State& state)
{
    StartParticleDrawing();
    MemoryDynamicVBO vbo;
    const Particle* records = Legacy().emitter->GetParticles().data();
    const uint32_t channels = kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskColor | kShaderChannelMaskTexCoord0;
    const int kind = int(state.range(0));
    uintptr_t address = 0;
    for (auto _ : state)
    {
        void* memory = nullptr;
        vbo.GetChunk(channels, uint32_t(4 * kLegacyParticles), 0, DynamicVBO::kDrawQuads, &memory, nullptr);
        FillLegacyVertices(static_cast<float*>(memory), records, kLegacyParticles, kind);
        address = reinterpret_cast<uintptr_t>(memory);
        benchmark::ClobberMemory();
        vbo.ReleaseChunk(uint32_t(4 * kLegacyParticles), 0);
    }
    state.counters["chunkAddressMod64"] = double(address % 64);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kLegacyParticles));
}
BENCHMARK(BM_LegacyParticleDrawFill)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The frame through the player's own steps: the legacy emitters' loop step at the time manager's frame
// time, the renderers' update (visibility and bounds), then the draw; it must agree with the frame above.
void BM_LegacyParticlePlayerFrame(benchmark::State& state)
{
    LegacyEmitter& legacy = Legacy();
    ParticleBenchmarkDevice& device = StartParticleDrawing();
    static TimeManager* s_Time = [] {
        TimeManager* time = CreateObjectFromCode<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        return time;
    }();
    s_Time->SetDeltaTimeHack(1.0F / 60.0F);
    ChannelAssigns channels;
    for (auto _ : state)
    {
        ParticleEmitter::UpdateAllParticleSystems();
        RenderManager::UpdateAllRenderers();
        legacy.renderer->Render(0, channels);
        device.ClearCalls();
    }
    if (legacy.emitter->GetParticleCount() != int(kLegacyParticles))
        state.SkipWithError("particles died");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kLegacyParticles));
}
BENCHMARK(BM_LegacyParticlePlayerFrame)->Unit(benchmark::kMicrosecond);

void BM_LegacyParticleFrameLimit(benchmark::State& state)
{
    ParticleArray& particles = Legacy().emitter->GetParticles();
    const float dt = 1.0F / 60.0F;
    for (auto _ : state)
    {
        for (Particle& p : particles)
            p.position += p.velocity * dt;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(particles.size()));
}
BENCHMARK(BM_LegacyParticleFrameLimit)->Unit(benchmark::kMicrosecond);
} // namespace

NERIN_BENCHMARK_MAIN();
