#include "Runtime/Filters/Particles/ParticleRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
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
}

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
    LegacyParticleVertex* out = static_cast<LegacyParticleVertex*>(memory);
    const bool swizzle = gGraphicsCaps.needsToSwizzleVertexColors;
    const int frameCount = int(m_UVFrames.size());
    const uint32_t frameSteps = frameCount > 0 ? uint32_t(float(frameCount) * m_UVAnimation.cycles) : 0;
    const int mode = m_StretchParticles;

    for (const Particle& p : particles)
    {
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
            const Vector3f R = right * cosine + up * sine;
            const Vector3f U = up * cosine - right * sine;
            c[0] = view.MultiplyPoint3(p.position - R * h + U * h);
            c[1] = view.MultiplyPoint3(p.position + R * h + U * h);
            c[2] = view.MultiplyPoint3(p.position + R * h - U * h);
            c[3] = view.MultiplyPoint3(p.position - R * h - U * h);
        }
        else if (mode == kStretch3D || mode == kScreenStretch)
        {
            const Vector3f v = p.velocity - cameraVelocity * m_CameraVelocityScale;
            const float squared = SqrMagnitude(v);
            const float k = squared > 0.00001F ? m_VelocityScale + m_LengthScale * s / std::sqrt(squared) : 0.0F;
            if (mode == kStretch3D)
            {
                const Vector3f T = view.MultiplyPoint3(p.position - v * k);
                const Vector3f cross = Cross(P, P - T);
                Vector2f n(cross.x, cross.y);
                const float length = std::sqrt(n.x * n.x + n.y * n.y);
                if (length > 0.0F)
                    n = Vector2f(n.x / length, n.y / length);
                const float w = limit(T.z);
                c[0] = Vector3f(P.x + n.x * w, P.y + n.y * w, P.z);
                c[1] = Vector3f(T.x + n.x * w, T.y + n.y * w, T.z);
                c[2] = Vector3f(T.x - n.x * w, T.y - n.y * w, T.z);
                c[3] = Vector3f(P.x - n.x * w, P.y - n.y * w, P.z);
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
                const float w = limit(Q.z);
                c[0] = Vector3f(P.x + side.x * w, P.y + side.y * w, P.z);
                c[1] = Vector3f(Q.x + side.x * w, Q.y + side.y * w, Q.z);
                c[2] = Vector3f(Q.x - side.x * w, Q.y - side.y * w, Q.z);
                c[3] = Vector3f(P.x - side.x * w, P.y - side.y * w, P.z);
            }
        }
        else
            c[0] = c[1] = c[2] = c[3] = Vector3f(0.0F, 0.0F, 0.0F);

        Rectf frame(0.0F, 0.0F, 1.0F, 1.0F);
        if (frameCount > 0)
        {
            const float life = p.startEnergy != 0.0F ? std::clamp(p.energy / p.startEnergy, 0.0F, 1.0F) : 0.0F;
            const uint32_t index = uint32_t((1.0F - life) * float(frameSteps)) % uint32_t(frameCount);
            frame = m_UVFrames[index];
        }
        const Vector2f uv[4] = {Vector2f(frame.x, frame.y + frame.height), Vector2f(frame.x + frame.width, frame.y + frame.height),
                                Vector2f(frame.x + frame.width, frame.y), Vector2f(frame.x, frame.y)};
        ColorRGBA32 color = p.color;
        if (swizzle)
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
    vbo.ReleaseChunk(vertexCount, 0);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    if (const MaterialPropertyBlock* properties = GetPropertyBlockIfSet())
        device.SetMaterialProperties(*properties);
    vbo.DrawChunk(channels);
    device.SetViewMatrix(savedView.GetPtr());
}
