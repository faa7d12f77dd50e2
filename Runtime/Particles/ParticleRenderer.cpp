#include "Runtime/Particles/ParticleRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>
#include <immintrin.h>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Particles/ParticleSimdLanes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/PolynomialSinCos.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"

namespace
{
    // Position, normal, colour, first texture coordinate.
    struct LegacyParticleVertex
    {
        Vector3f position;
        Vector3f normal;
        ColorRGBA32 color;
        Vector2f uv;
    };
    static_assert(sizeof(LegacyParticleVertex) == 36, "legacy particle vertices are 36 bytes");
    constexpr uint32_t kLegacyParticleChannels = kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskColor | kShaderChannelMaskTexCoord0;
    constexpr float kHalfSqrt2 = 0.70710677F;

    // The distances of mode 2, shared by every renderer; grows and never shrinks.
    dynamic_array<float, 16, kMemParticlesId> s_SortDistances;

    ParticleEmitter* RendererEmitterOf(const Nerin::Component& component)
    {
        Nerin::GameObject* go = component.GetGameObjectPtr();
        return go != nullptr ? go->QueryComponent<ParticleEmitter>() : nullptr;
    }

    Matrix4x4f LegacyCurrentView(GfxDevice& device)
    {
        Matrix4x4f view;
        std::memcpy(view.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
        return view;
    }

    // Ascending view z by adjacent swaps that step back after each swap; nearly sorted input runs in close
    // to linear time.
    void LegacySortBackToFront(ParticleArray& particles, const Matrix4x4f& view)
    {
        const size_t count = particles.size();
        s_SortDistances.resize_uninitialized(std::max(s_SortDistances.size(), count));
        float* d = s_SortDistances.data();
        const float* v = view.GetPtr();
        for (size_t i = 0; i < count; ++i)
        {
            const Vector3f& p = particles[i].position;
            d[i] = v[2] * p.x + v[6] * p.y + v[10] * p.z;
        }
        size_t i = 0;
        while (i + 1 < count)
        {
            if (d[i] > d[i + 1])
            {
                std::swap(d[i], d[i + 1]);
                std::swap(particles[i], particles[i + 1]);
                i = i == 0 ? 1 : i - 1;
            }
            else
                ++i;
        }
    }

    Vector2f RotateCorner(float ox, float oy, float cosine, float sine) { return Vector2f(ox * cosine + oy * sine, -ox * sine + oy * cosine); }

    // What every quad of one draw shares.
    struct QuadSettings
    {
        Matrix4x4f view;
        // The size limit at view depth z is z * a + b.
        float a = 0.0F;
        float b = 0.0F;
        int mode = kBillboard;
        // Modes 4 and 5.
        Vector3f right;
        Vector3f up;
        Vector3f cameraVelocity;
        float cameraVelocityScale = 0.0F;
        float lengthScale = 0.0F;
        float velocityScale = 0.0F;
        const Rectf* frames = nullptr;
        int frameCount = 0;
        uint32_t frameSteps = 0;
        bool swizzle = false;
    };

    // The quad of a stretched particle: from its head to its tail, w to either side of the line.
    void StretchedCorners(const Vector3f& head, const Vector3f& tail, const Vector2f& side, float w, Vector3f* c)
    {
        c[0] = Vector3f(head.x + side.x * w, head.y + side.y * w, head.z);
        c[1] = Vector3f(tail.x + side.x * w, tail.y + side.y * w, tail.z);
        c[2] = Vector3f(tail.x - side.x * w, tail.y - side.y * w, tail.z);
        c[3] = Vector3f(head.x - side.x * w, head.y - side.y * w, head.z);
    }

    Rectf QuadFrame(const Particle& p, const QuadSettings& q)
    {
        if (q.frameCount <= 0)
            return Rectf(0.0F, 0.0F, 1.0F, 1.0F);
        const float life = p.startEnergy != 0.0F ? std::clamp(p.energy / p.startEnergy, 0.0F, 1.0F) : 0.0F;
        const uint32_t index = uint32_t((1.0F - life) * float(q.frameSteps)) % uint32_t(q.frameCount);
        return q.frames[index];
    }

    // The four vertices of one particle, in any mode.
    void WriteQuad(const Particle& p, const QuadSettings& q, LegacyParticleVertex* out)
    {
        const Matrix4x4f& view = q.view;
        const float a = q.a, b = q.b;
        const int mode = q.mode;
        const Vector3f P = view.MultiplyPoint3(p.position);
        const float s = p.size;
        auto limit = [&](float z) { return std::min(z * a + b, s) * 0.5F; };
        Vector3f c[4];
        if (mode == kBillboard || mode == kSortedBillboard)
        {
            const float h = limit(P.z);
            const float offsets[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
            float sine, cosine;
            FastSinCos(p.rotation, sine, cosine);
            for (int k = 0; k < 4; ++k)
            {
                const Vector2f o = p.rotation != 0.0F ? RotateCorner(offsets[k][0], offsets[k][1], cosine, sine) : Vector2f(offsets[k][0], offsets[k][1]);
                c[k] = Vector3f(P.x + o.x, P.y + o.y, P.z);
            }
        }
        else if (mode == kHorizontalBillboard || mode == kVerticalBillboard)
        {
            const float h = limit(P.z - s * kHalfSqrt2);
            // A rotation turns the square within its own plane about the particle.
            float sine, cosine;
            FastSinCos(p.rotation, sine, cosine);
            const Vector3f R = q.right * cosine + q.up * sine;
            const Vector3f U = q.up * cosine - q.right * sine;
            c[0] = view.MultiplyPoint3(p.position - R * h + U * h);
            c[1] = view.MultiplyPoint3(p.position + R * h + U * h);
            c[2] = view.MultiplyPoint3(p.position + R * h - U * h);
            c[3] = view.MultiplyPoint3(p.position - R * h - U * h);
        }
        else if (mode == kStretch3D || mode == kScreenStretch)
        {
            const Vector3f v = p.velocity - q.cameraVelocity * q.cameraVelocityScale;
            const float squared = SqrMagnitude(v);
            const float k = squared > 0.00001F ? q.velocityScale + q.lengthScale * s / std::sqrt(squared) : 0.0F;
            if (mode == kStretch3D)
            {
                const Vector3f T = view.MultiplyPoint3(p.position - v * k);
                const Vector3f cross = Cross(P, P - T);
                Vector2f n(cross.x, cross.y);
                const float length = std::sqrt(n.x * n.x + n.y * n.y);
                if (length > 0.0F)
                    n = Vector2f(n.x / length, n.y / length);
                StretchedCorners(P, T, n, limit(T.z), c);
            }
            else
            {
                const Vector3f Q = view.MultiplyPoint3(p.position + v * k);
                const Vector2f d(Q.x - P.x, Q.y - P.y);
                const float dd = d.x * d.x + d.y * d.y;
                Vector2f side(0.0F, 1.0F);
                if (!(dd < 0.00001F))
                {
                    const float length = std::sqrt(dd);
                    side = Vector2f(-d.y / length, d.x / length);
                }
                StretchedCorners(P, Q, side, limit(Q.z), c);
            }
        }
        else
            c[0] = c[1] = c[2] = c[3] = Vector3f(0.0F, 0.0F, 0.0F);

        const Rectf frame = QuadFrame(p, q);
        const Vector2f uv[4] = {Vector2f(frame.x, frame.y + frame.height), Vector2f(frame.x + frame.width, frame.y + frame.height),
                                Vector2f(frame.x + frame.width, frame.y), Vector2f(frame.x, frame.y)};
        ColorRGBA32 color = p.color;
        if (q.swizzle)
            std::swap(color.r, color.b);
        for (int k = 0; k < 4; ++k)
        {
            out->position = c[k];
            out->normal = Vector3f(0.0F, 0.0F, 1.0F);
            out->color = color;
            out->uv = uv[k];
            ++out;
        }
    }

    // The block helpers run inside the quad writer's loop: always inlined, so that values stay in registers.
#define LEGACY_PARTICLE_INLINE inline __attribute__((always_inline))

    // Four particles at a time in SSE2 registers.
    namespace billboardlanes4
    {
        constexpr size_t kRecordOfLane[4] = {0, 1, 2, 3};
        constexpr size_t kTileBlocks = 1;
        constexpr bool kStoresPaired = false;

        LEGACY_PARTICLE_INLINE void LoadBlock(const float* f, __m128& px, __m128& py, __m128& pz, __m128& size, __m128& rotation)
        {
            px = _mm_loadu_ps(f), py = _mm_loadu_ps(f + 12), pz = _mm_loadu_ps(f + 24);
            __m128 unused0 = _mm_loadu_ps(f + 36);
            _MM_TRANSPOSE4_PS(px, py, pz, unused0);
            __m128 unused1 = _mm_loadu_ps(f + 4), unused2 = _mm_loadu_ps(f + 16);
            size = _mm_loadu_ps(f + 28), rotation = _mm_loadu_ps(f + 40);
            _MM_TRANSPOSE4_PS(unused1, unused2, size, rotation);
        }

        // Group g of particle l is lane l of the transposed group.
        template<bool kShifted>
        LEGACY_PARTICLE_INLINE void StoreQuads(const __m128 (&groups)[9][4], float* o)
        {
            for (int g = 0; g < 9; ++g)
            {
                __m128 a = groups[g][0], b = groups[g][1], c = groups[g][2], d = groups[g][3];
                _MM_TRANSPOSE4_PS(a, b, c, d);
                _mm_storeu_ps(o + 4 * g, a);
                _mm_storeu_ps(o + 36 + 4 * g, b);
                _mm_storeu_ps(o + 72 + 4 * g, c);
                _mm_storeu_ps(o + 108 + 4 * g, d);
            }
        }
    }
}
#define BILLBOARD_BLOCKS_NAMESPACE billboardlanes4
#define BILLBOARD_BLOCKS_LANES particlesimd::Lanes4
#include "Runtime/Particles/ParticleBillboardBlocks.inl"
#undef BILLBOARD_BLOCKS_NAMESPACE
#undef BILLBOARD_BLOCKS_LANES

// Eight at a time where the processor has AVX2, with the quads leaving in 32-byte stores.
PARTICLE_LANES_AVX2_BEGIN
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
namespace
{
    namespace billboardlanes8
    {
        // The lanes hold the block's even particles, then its odd ones.
        constexpr size_t kRecordOfLane[8] = {0, 2, 4, 6, 1, 3, 5, 7};
        constexpr size_t kTileBlocks = 8;
        constexpr bool kStoresPaired = true;

        // Four registers of quarters turned into four registers of fields, in each 128-bit half; its own inverse.
        LEGACY_PARTICLE_INLINE void Transpose8(__m256& a, __m256& b, __m256& c, __m256& d)
        {
            const __m256 t0 = _mm256_unpacklo_ps(a, b), t1 = _mm256_unpacklo_ps(c, d), t2 = _mm256_unpackhi_ps(a, b), t3 = _mm256_unpackhi_ps(c, d);
            a = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
            b = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
            c = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
            d = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
        }

        // The first 32 bytes of records r and r + 1: quarter 0 of both, then quarter 1 of both.
        LEGACY_PARTICLE_INLINE void LoadFront8(const float* f, __m256& first, __m256& second)
        {
            const __m256 a = _mm256_loadu_ps(f), b = _mm256_loadu_ps(f + 12);
            first = _mm256_permute2f128_ps(a, b, 0x20);
            second = _mm256_permute2f128_ps(a, b, 0x31);
        }

        LEGACY_PARTICLE_INLINE void LoadBlock(const float* f, __m256& px, __m256& py, __m256& pz, __m256& size, __m256& rotation)
        {
            __m256 unused0, unused1, unused2;
            LoadFront8(f, px, unused1);
            LoadFront8(f + 24, py, unused2);
            LoadFront8(f + 48, pz, size);
            LoadFront8(f + 72, unused0, rotation);
            Transpose8(px, py, pz, unused0);
            Transpose8(unused1, unused2, size, rotation);
        }

        // A quad is 144 bytes, nine 16-byte groups: they leave as 32-byte pairs on 32-byte boundaries of the
        // destination, the group left over at either end of a quad on its own; an even quad pairs groups 0
        // and 1, an odd one groups 1 and 2, and each pair comes from one transpose of four registers whose
        // halves hold the pair's two groups for the same four particles. kShifted: the destination starts 16
        // bytes past a 32-byte boundary, which swaps the pairings.
        template<bool kShifted>
        LEGACY_PARTICLE_INLINE void StoreQuads(const __m256 (&groups)[9][4], float* o)
        {
            // Even quads (low halves) pair from group 0, odd ones (high halves) from group 1, or the other way
            // round when shifted; the pair (g, g + 1) of one half is a transpose of the halves of groups g and g + 1.
            constexpr int kLowFirst = kShifted ? 1 : 0;
#pragma GCC unroll 8
            for (int g = 0; g < 8; ++g)
            {
                const bool low = (g % 2) == kLowFirst;
                __m256 rows[4];
                for (int slot = 0; slot < 4; ++slot)
                    rows[slot] = low ? _mm256_permute2f128_ps(groups[g][slot], groups[g + 1][slot], 0x20)
                                     : _mm256_permute2f128_ps(groups[g][slot], groups[g + 1][slot], 0x31);
                Transpose8(rows[0], rows[1], rows[2], rows[3]);
                for (int m = 0; m < 4; ++m)
                    _mm256_storeu_ps(o + 36 * (2 * m + (low ? 0 : 1)) + 4 * g, rows[m]);
            }
            // The groups left over: 8 of the low halves' quads and 0 of the high halves' (shifted: the reverse).
            const int lowGroup = kShifted ? 0 : 8, highGroup = kShifted ? 8 : 0;
            __m256 rows[4];
            for (int slot = 0; slot < 4; ++slot)
                rows[slot] = _mm256_permute2f128_ps(groups[lowGroup][slot], groups[highGroup][slot], 0x30);
            Transpose8(rows[0], rows[1], rows[2], rows[3]);
            for (int m = 0; m < 4; ++m)
            {
                _mm_storeu_ps(o + 36 * (2 * m) + 4 * lowGroup, _mm256_castps256_ps128(rows[m]));
                _mm_storeu_ps(o + 36 * (2 * m + 1) + 4 * highGroup, _mm256_extractf128_ps(rows[m], 1));
            }
        }
    }
}
#define BILLBOARD_BLOCKS_NAMESPACE billboardlanes8
#define BILLBOARD_BLOCKS_LANES particlesimd::Lanes8
#include "Runtime/Particles/ParticleBillboardBlocks.inl"
#undef BILLBOARD_BLOCKS_NAMESPACE
#undef BILLBOARD_BLOCKS_LANES
#pragma GCC diagnostic pop
PARTICLE_LANES_AVX2_END

NERIN_IMPLEMENT_CLASS(ParticleRenderer, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ParticleRenderer)
INSTANTIATE_TEMPLATE_TRANSFER(ParticleRenderer)

ParticleRenderer::ParticleRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(RendererType::LegacyParticle, label, mode), m_StretchParticles(kBillboard), m_LengthScale(2.0F), m_VelocityScale(0.0F),
      m_MaxParticleSize(0.25F), m_CameraVelocityScale(0.0F), m_UVFrames(kMemParticles)
{
    m_Visible = false;
}

ParticleRenderer::~ParticleRenderer() = default;

void ParticleRenderer::Reset()
{
    Super::Reset();
    m_StretchParticles = kBillboard;
    m_LengthScale = 2.0F;
    m_VelocityScale = 0.0F;
    m_MaxParticleSize = 0.25F;
    m_CameraVelocityScale = 0.0F;
    m_UVAnimation = UVAnimation();
}

void ParticleRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    GenerateUVFrames();
}

void ParticleRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    m_MaxParticleSize = std::max(m_MaxParticleSize, 0.0F);
    m_UVAnimation.xTile = std::max(m_UVAnimation.xTile, 1);
    m_UVAnimation.yTile = std::max(m_UVAnimation.yTile, 1);
    m_UVAnimation.cycles = std::max(m_UVAnimation.cycles, 0.0F);
}

// ---- Frames ----

void ParticleRenderer::GenerateUVFrames()
{
    m_UVAnimation.xTile = std::max(m_UVAnimation.xTile, 1);
    m_UVAnimation.yTile = std::max(m_UVAnimation.yTile, 1);
    const int64_t x = m_UVAnimation.xTile, y = m_UVAnimation.yTile;
    // Tiles beyond any drawable sheet are refused rather than allocated.
    const int64_t count = x * y;
    m_UVFrames.clear_dealloc();
    if (count <= 1 || count > (int64_t(1) << 24))
        return;
    m_UVFrames.resize_uninitialized(size_t(count));
    for (int64_t i = 0; i < count; ++i)
    {
        const int64_t c = i % x, r = i / x;
        m_UVFrames[size_t(i)] = Rectf(float(c) / float(x), 1.0F - 1.0F / float(y) - float(r) / float(y), 1.0F / float(x), 1.0F / float(y));
    }
}

void ParticleRenderer::SetUVFrames(const Rectf* frames, int count)
{
    m_UVFrames.clear_dealloc();
    if (count <= 0 || frames == nullptr)
        return;
    m_UVFrames.assign(frames, frames + count);
}

void ParticleRenderer::SetUVAnimationXTile(int tiles)
{
    tiles = std::max(tiles, 1);
    if (tiles == m_UVAnimation.xTile)
        return;
    m_UVAnimation.xTile = tiles;
    GenerateUVFrames();
}

void ParticleRenderer::SetUVAnimationYTile(int tiles)
{
    tiles = std::max(tiles, 1);
    if (tiles == m_UVAnimation.yTile)
        return;
    m_UVAnimation.yTile = tiles;
    GenerateUVFrames();
}

// ---- Visibility and bounds ----

void ParticleRenderer::UpdateParticleRenderer()
{
    UpdateManagerState(true);
}

void ParticleRenderer::UpdateRenderer()
{
    if (const ParticleEmitter* emitter = RendererEmitterOf(*this))
    {
        const bool visible = emitter->GetParticleCount() > 0;
        if (visible != GetVisible())
            SetVisible(visible);
        if (visible)
            BoundsChanged();
    }
    else
        UpdateManagerState(false);
    Super::UpdateRenderer();
}

void ParticleRenderer::AdjustBoundsForStretch(const ParticleEmitter& emitter, MinMaxAABB& bounds) const
{
    for (const Particle& p : emitter.GetParticles())
    {
        const float squared = SqrMagnitude(p.velocity);
        if (squared > 0.00001F)
            bounds.Encapsulate(p.position - p.velocity * (m_LengthScale * p.size / std::sqrt(squared) + m_VelocityScale));
    }
}

void ParticleRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    Transform* transform = GetTransform();
    info.invScale = 1.0F;
    if (transform != nullptr)
        info.transformType = transform->CalculateTransformMatrix(info.worldMatrix);
    else
    {
        info.worldMatrix.SetIdentity();
        info.transformType = kNoScaleTransform;
    }
    const ParticleEmitter* emitter = RendererEmitterOf(*this);
    if (emitter == nullptr)
    {
        info.worldAABB = AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
        info.localAABB = info.worldAABB;
        return;
    }
    MinMaxAABB bounds = emitter->GetPrivateInfo().aabb;
    if (m_StretchParticles == kStretch3D)
        AdjustBoundsForStretch(*emitter, bounds);
    const float margin = emitter->GetPrivateInfo().maxParticleSize * kHalfSqrt2;
    bounds.m_Min -= Vector3f(margin, margin, margin);
    bounds.m_Max += Vector3f(margin, margin, margin);
    const AABB box(bounds.GetCenter(), bounds.GetExtent());
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity;
    if (emitter->GetUseWorldSpace())
    {
        info.worldAABB = box;
        InverseTransformAABB(box, position, rotation, info.localAABB);
    }
    else
    {
        info.localAABB = box;
        TransformAABB(box, position, rotation, info.worldAABB);
    }
}

// ---- Drawing ----

void ParticleRenderer::Render(int, const ChannelAssigns& channels)
{
    ParticleEmitter* emitter = RendererEmitterOf(*this);
    if (emitter == nullptr || emitter->GetParticleCount() == 0)
        return;
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (camera == nullptr)
        return;
    const Transform* cameraTransform = camera->QueryComponent<Transform>();
    const Transform* transform = GetTransform();
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = LegacyCurrentView(device);

    // Orientation of modes 4 and 5, in the particle space.
    Vector3f right(1.0F, 0.0F, 0.0F), up(0.0F, 0.0F, 1.0F);
    if (m_StretchParticles == kVerticalBillboard)
    {
        const Vector3f forward = cameraTransform != nullptr ? RotateVectorByQuat(cameraTransform->GetRotation(), Vector3f(0.0F, 0.0F, 1.0F))
                                                            : Vector3f(0.0F, 0.0F, 1.0F);
        const Vector3f r(forward.z, 0.0F, -forward.x);
        const float length = Magnitude(r);
        right = length > 0.00001F ? r / length : Vector3f(0.0F, 0.0F, 0.0F);
        up = Vector3f(0.0F, 1.0F, 0.0F);
    }

    Matrix4x4f view = savedView;
    Vector3f cameraVelocity = camera->GetVelocity();
    if (!emitter->GetUseWorldSpace() && transform != nullptr)
    {
        Matrix4x4f toWorld;
        transform->GetLocalToWorldMatrixNoScale(toWorld);
        view = savedView * toWorld;
        cameraVelocity = transform->InverseTransformDirection(cameraVelocity);
    }

    const float farWidth = camera->CalculateFarPlaneWorldSpaceLength();
    float a = 0.0F, b = 0.0F;
    if (camera->GetOrthographic())
        b = farWidth * m_MaxParticleSize;
    else
        a = -farWidth * m_MaxParticleSize / camera->GetFar();

    ParticleArray& particles = emitter->GetParticles();
    if (m_StretchParticles == kSortedBillboard && particles.size() >= 2)
        LegacySortBackToFront(particles, view);

    const uint32_t vertexCount = uint32_t(4 * particles.size());
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* memory = nullptr;
    if (!vbo.GetChunk(kLegacyParticleChannels, vertexCount, 0, DynamicVBO::kDrawQuads, &memory, nullptr))
        return;
    QuadSettings q;
    q.view = view;
    q.a = a;
    q.b = b;
    q.mode = m_StretchParticles;
    q.right = right;
    q.up = up;
    q.cameraVelocity = cameraVelocity;
    q.cameraVelocityScale = m_CameraVelocityScale;
    q.lengthScale = m_LengthScale;
    q.velocityScale = m_VelocityScale;
    q.frames = m_UVFrames.data();
    q.frameCount = int(m_UVFrames.size());
    q.frameSteps = q.frameCount > 0 ? uint32_t(float(q.frameCount) * m_UVAnimation.cycles) : 0;
    q.swizzle = gGraphicsCaps.needsToSwizzleVertexColors;
    LegacyParticleVertex* out = static_cast<LegacyParticleVertex*>(memory);
    size_t done = 0;
    if (q.mode == kBillboard || q.mode == kSortedBillboard)
    {
        // Eight at a time while eight are left, then four.
        if (ParticleSimdUsesEightLanes())
            done = billboardlanes8::WriteBillboards(particles.data(), particles.size(), q, out);
        done += billboardlanes4::WriteBillboards(particles.data() + done, particles.size() - done, q, out + 4 * done);
    }
    for (size_t i = done; i < particles.size(); ++i)
        WriteQuad(particles[i], q, out + 4 * i);
    vbo.ReleaseChunk(vertexCount, 0);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    if (const MaterialPropertyBlock* properties = GetPropertyBlockIfSet())
        device.SetMaterialProperties(*properties);
    vbo.DrawChunk(channels);
    device.SetViewMatrix(savedView.GetPtr());
}
