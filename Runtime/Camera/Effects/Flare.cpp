#include "Runtime/Camera/Effects/Flare.h"

#include <algorithm>
#include <cmath>

#include "External/tintcraft/Library/PropertySheet.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

NERIN_IMPLEMENT_CLASS(Flare, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Flare)
INSTANTIATE_TEMPLATE_TRANSFER(Flare)
NERIN_IMPLEMENT_CLASS(LensFlare, &LensFlare::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(LensFlare)
INSTANTIATE_TEMPLATE_TRANSFER(LensFlare)
NERIN_IMPLEMENT_CLASS(FlareLayer, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(FlareLayer)
INSTANTIATE_TEMPLATE_TRANSFER(FlareLayer)

namespace
{
    const int kFlareMaterialHideFlags = 13;
    const uint32_t kFlareChannelMask = 13;
    // Ignored layers of a new lens flare: "TransparentFX" and "Ignore Raycast".
    const uint32_t kFlareDefaultIgnoredLayers = 6;
    // The occlusion ray of a directional source.
    const float kFlareDirectionalRayLength = 10000.0F;

    PPtr<Nerin::Material> s_FlareMaterial;
    FlareManager* s_FlareManager = nullptr;

    struct FlareVertex
    {
        float x, y, z;
        uint8_t color[4];
        float u, v;
    };
    static_assert(sizeof(FlareVertex) == 24, "the layout of channel mask 13");

    uint8_t FlareColorByte(float value)
    {
        return uint8_t(std::clamp(value, 0.0F, 1.0F) * 255.0F + 0.5F);
    }

    void FlareCreateMaterial()
    {
        if (s_FlareMaterial.IsValid())
            return;
        Shader* shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(ClassID(Shader), "Internal-Flare.shader"));
        if (shader != nullptr)
            s_FlareMaterial = PPtr<Nerin::Material>(Nerin::Material::CreateMaterial(shader, kFlareMaterialHideFlags));
    }

    bool FlareInsideViewport(const Vector3f& point)
    {
        return point.x > 0.0F && point.x < 1.0F && point.y > 0.0F && point.y < 1.0F;
    }
}

void SetFlareMaterialShader(Shader* shader)
{
    s_FlareMaterial = PPtr<Nerin::Material>(shader != nullptr ? Nerin::Material::CreateMaterial(shader, kFlareMaterialHideFlags) : nullptr);
}

// ---------------------------------------------------------------------------------------------------------

Flare::Flare(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_TextureLayout(0), m_UseFog(true), m_HalfTexel(0, 0)
{
}

Flare::~Flare() = default;

void Flare::Reset()
{
    Super::Reset();
    m_Elements.assign(1, FlareElement());
    m_TextureLayout = 0;
    m_UseFog = true;
}

void Flare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_HalfTexel = Vector2f(-1.0F, -1.0F);
}

Texture* Flare::GetTexture() const
{
    return m_FlareTexture.GetInstanceID() != 0 ? static_cast<Texture*>(m_FlareTexture) : nullptr;
}

void Flare::GetImageRect(int layout, int image, float hx, float hy, float& x0, float& y0, float& x1, float& y1)
{
    const int i = image;
    if (layout == 0)
    {
        if (i == 0)
        {
            x0 = hx; x1 = 1.0F - hx; y0 = hy; y1 = 0.5F - hy;
            return;
        }
        const int j = i - 1;
        x0 = float(j % 2) * 0.5F + hx;
        x1 = float(j % 2 + 1) * 0.5F - hx;
        y0 = 0.5F + float(j / 2) * 0.25F + hy;
        y1 = 0.5F + float(j / 2 + 1) * 0.25F - hy;
        return;
    }
    if (layout == 1)
    {
        switch (i)
        {
        case 0: x0 = 0.0F; x1 = 1.0F - hx; y0 = 0.0F; y1 = 0.5F - hy; return;
        case 1: x0 = 0.0F; x1 = 0.5F - hx; y0 = 0.5F; y1 = 0.75F - hy; return;
        case 2: x0 = 0.0F; x1 = 0.5F - hx; y0 = 0.75F; y1 = 1.0F - hy; return;
        default: break;
        }
        const int j = i - 3;
        x0 = 0.5F + float(j % 2) * 0.25F + hx;
        x1 = 0.5F + float(j % 2 + 1) * 0.25F - hx;
        y0 = 0.5F + float(j / 2) * 0.125F + hy;
        y1 = 0.5F + float(j / 2 + 1) * 0.125F - hy;
        return;
    }
    // Layouts 2 and up: a grid of (layout - 1) x (layout - 1) images; a stored layout below 0 reads as
    // the whole sheet.
    const int k = std::max(layout - 1, 1);
    const float c = 1.0F / float(k);
    x0 = float(i % k) * c + hx;
    x1 = float(i % k + 1) * c - hx;
    y0 = float(i / k) * c + hy;
    y1 = float(i / k + 1) * c - hy;
}

void Flare::Render(const Vector3f& p, float intensity, const ColorRGBAf& color, const ChannelAssigns& channels)
{
    if (m_HalfTexel.x == -1.0F && m_HalfTexel.y == -1.0F)
    {
        const Texture* texture = GetTexture();
        m_HalfTexel = texture != nullptr ? Vector2f(0.5F * texture->GetTexelSizeX(), 0.5F * texture->GetTexelSizeY()) : Vector2f(0, 0);
    }
    if (m_Elements.empty() || !IsGfxDevice())
        return;

    Vector2f direction(1.0F, 0.0F);
    const float lengthSq = p.x * p.x + p.y * p.y;
    if (lengthSq > 1e-5F)
    {
        const float length = std::sqrt(lengthSq);
        direction = Vector2f(p.x / length, p.y / length);
    }
    if (m_UseFog)
        if (const RenderSettings* settings = GetRenderSettingsPtr())
            intensity *= 1.0F - settings->CalcFogFactor(p.z);

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* memory = nullptr;
    void* indices = nullptr;
    const uint32_t vertexCount = uint32_t(m_Elements.size() * 4);
    if (!vbo.GetChunk(kFlareChannelMask, vertexCount, 0, DynamicVBO::kDrawQuads, &memory, &indices) || memory == nullptr)
        return;
    const bool swizzle = gGraphicsCaps.needsToSwizzleVertexColors;
    FlareVertex* out = static_cast<FlareVertex*>(memory);
    for (const FlareElement& element : m_Elements)
    {
        float x0, y0, x1, y1;
        GetImageRect(m_TextureLayout, int(element.m_ImageIndex), m_HalfTexel.x, m_HalfTexel.y, x0, y0, x1, y1);
        const float zoom = element.m_Zoom ? 0.01F * intensity : 0.01F;
        const float h = element.m_Size * p.z * zoom;
        const float a = element.m_Rotate ? 1.4F * h * direction.x : h;
        const float b = element.m_Rotate ? 1.4F * h * direction.y : h;
        const float cx = p.x * (1.0F - element.m_Position);
        const float cy = p.y * (1.0F - element.m_Position);

        ColorRGBAf c = element.m_Color;
        if (element.m_UseLightColor)
        {
            c = ColorRGBAf(c.r * color.r, c.g * color.g, c.b * color.b, c.a * color.a);
            if (element.m_Fade)
                c = ColorRGBAf(c.r * intensity, c.g * intensity, c.b * intensity, c.a * intensity);
        }
        else
            c = ColorRGBAf(c.r * intensity, c.g * intensity, c.b * intensity, c.a * intensity);
        uint8_t bytes[4] = {FlareColorByte(c.r), FlareColorByte(c.g), FlareColorByte(c.b), FlareColorByte(c.a)};
        if (swizzle)
            std::swap(bytes[0], bytes[2]);

        const float corners[4][4] = {
            {cx - a, cy - b, x1, 1.0F - y0},
            {cx + b, cy - a, x0, 1.0F - y0},
            {cx + a, cy + b, x0, 1.0F - y1},
            {cx - b, cy + a, x1, 1.0F - y1},
        };
        for (const float* corner : corners)
        {
            FlareVertex& v = *out++;
            v.x = corner[0];
            v.y = corner[1];
            v.z = p.z;
            std::copy(bytes, bytes + 4, v.color);
            v.u = corner[2];
            v.v = corner[3];
        }
    }
    vbo.ReleaseChunk(vertexCount, 0);
    vbo.DrawChunk(channels);
}

// ---------------------------------------------------------------------------------------------------------

LensFlare::LensFlare(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Color(1, 1, 1, 0), m_Brightness(1.0F), m_Handle(-1), m_Directional(false)
{
    m_IgnoreLayers.m_Bits = kFlareDefaultIgnoredLayers;
}

LensFlare::~LensFlare() = default;

void LensFlare::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(LensFlare), kTransformChanged,
        [](void* receiver, int, MessageData&) { static_cast<LensFlare*>(static_cast<Object*>(receiver))->TransformChanged(); },
        kMessageParamInt);
}

void LensFlare::Reset()
{
    Super::Reset();
    m_Brightness = 1.0F;
    m_Color = ColorRGBAf(1, 1, 1, 0);
    m_Directional = false;
    m_IgnoreLayers.m_Bits = kFlareDefaultIgnoredLayers;
}

void LensFlare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kDidLoadFromDisk) == 0)
        UpdateFlare();
}

void LensFlare::AddToManager()
{
    m_Handle = FlareManager::Get().AddFlare();
    UpdateFlare();
}

void LensFlare::RemoveFromManager()
{
    if (m_Handle != -1)
        FlareManager::Get().DeleteFlare(m_Handle);
    m_Handle = -1;
}

void LensFlare::TransformChanged()
{
    UpdateFlare();
}

void LensFlare::SetFlare(Flare* flare)
{
    m_Flare = PPtr<Flare>(flare);
    UpdateFlare();
}

Flare* LensFlare::GetFlare() const
{
    return m_Flare.GetInstanceID() != 0 ? static_cast<Flare*>(m_Flare) : nullptr;
}

void LensFlare::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    UpdateFlare();
}

void LensFlare::SetBrightness(float brightness)
{
    m_Brightness = brightness;
    UpdateFlare();
}

void LensFlare::UpdateFlare()
{
    if (m_Handle == -1)
        return;
    const Transform* transform = QueryTransform();
    Vector3f position(0, 0, 0);
    if (transform != nullptr)
        position = m_Directional ? transform->TransformDirection(Vector3f(0, 0, 1)) : transform->GetPosition();
    const Nerin::GameObject* go = GetGameObjectPtr();
    const uint32_t layers = 1u << (go != nullptr ? go->GetLayer() : 0);
    FlareManager::Get().UpdateFlare(m_Handle, GetFlare(), position, m_Directional, m_Brightness, m_Color, layers, m_IgnoreLayers.m_Bits);
}

// ---------------------------------------------------------------------------------------------------------

FlareLayer::FlareLayer(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

FlareLayer::~FlareLayer() = default;

void FlareLayer::AddToManager()
{
    FlareManager::Get().AddCamera(QueryComponent<Camera>());
}

void FlareLayer::RemoveFromManager()
{
    FlareManager::Get().RemoveCamera(QueryComponent<Camera>());
}

// ---------------------------------------------------------------------------------------------------------

FlareManager& FlareManager::Get()
{
    if (s_FlareManager == nullptr)
        s_FlareManager = new FlareManager();
    FlareCreateMaterial();
    return *s_FlareManager;
}

int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Flares.size(); ++i)
        if (!m_Flares[i].used)
        {
            m_Flares[i].used = true;
            for (auto& fades : m_Fades)
                fades.second[i] = 0.0F;
            return int(i);
        }
    FlareEntry entry;
    entry.color = ColorRGBAf(0, 0, 0, 0);
    entry.position = Vector3f(0, 0, 0);
    entry.flare = 0;
    entry.layers = 0xFFFFFFFFu;
    entry.ignoredLayers = 0xFFFFFFFFu;
    entry.brightness = 0.0F;
    entry.directional = false;
    entry.used = true;
    m_Flares.push_back(entry);
    for (auto& fades : m_Fades)
        fades.second.push_back(0.0F);
    return int(m_Flares.size()) - 1;
}

void FlareManager::UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, float brightness,
                               const ColorRGBAf& color, uint32_t layers, uint32_t ignoredLayers)
{
    if (handle < 0 || size_t(handle) >= m_Flares.size())
        return;
    FlareEntry& entry = m_Flares[size_t(handle)];
    entry.flare = flare != nullptr ? flare->GetInstanceID() : 0;
    entry.position = position;
    entry.directional = directional;
    entry.brightness = brightness;
    entry.color = color;
    entry.layers = layers;
    entry.ignoredLayers = ignoredLayers;
}

void FlareManager::DeleteFlare(int handle)
{
    if (handle >= 0 && size_t(handle) < m_Flares.size())
        m_Flares[size_t(handle)].used = false;
}

void FlareManager::AddCamera(Camera* camera)
{
    m_Fades[camera].assign(m_Flares.size(), 0.0F);
}

void FlareManager::RemoveCamera(Camera* camera)
{
    m_Fades.erase(camera);
}

const std::vector<float>* FlareManager::GetFades(const Camera* camera) const
{
    if (camera == nullptr)
        return nullptr;
    const auto it = m_Fades.find(camera);
    return it != m_Fades.end() ? &it->second : nullptr;
}

void FlareManager::Clear()
{
    m_Fades.clear();
    m_Flares.clear();
}

void FlareManager::Update()
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (camera == nullptr)
        return;
    const auto found = m_Fades.find(camera);
    if (found == m_Fades.end())
        return;
    std::vector<float>& fades = found->second;

    const TimeManager* time = GetTimeManagerPtr();
    const float fadeIn = IsWorldPlaying() && time != nullptr ? 3.0F * time->GetDeltaTime() : 3.0F;
    const float fadeOut = fadeIn * 0.5F;
    const Vector3f cameraPosition = camera->GetPosition();
    IPhysics* physics = GetIPhysics();

    for (size_t i = 0; i < m_Flares.size() && i < fades.size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        if (!entry.used || (entry.layers & entry.ignoredLayers) != 0)
            continue;
        float target = 0.0F;
        bool inView;
        if (entry.directional)
            inView = FlareInsideViewport(camera->WorldToViewportPoint(cameraPosition + entry.position));
        else
        {
            const Vector3f viewport = camera->WorldToViewportPoint(entry.position);
            inView = viewport.z < camera->GetFar() && FlareInsideViewport(viewport);
        }
        if (inView)
        {
            target = 1.0F;
            if (physics != nullptr)
            {
                Vector3f direction;
                float length;
                if (entry.directional)
                {
                    direction = -entry.position;
                    length = kFlareDirectionalRayLength;
                }
                else
                {
                    const Vector3f offset = entry.position - cameraPosition;
                    length = Magnitude(offset);
                    direction = length > 0.0F ? offset / length : Vector3f(0, 0, 1);
                }
                if (length > 0.0F && physics->PhysicsRaycastTest(Ray(cameraPosition, direction), length, ~entry.ignoredLayers))
                    target = 0.0F;
            }
        }
        float& f = fades[i];
        if (target > f)
            f = std::min(f + fadeIn, 1.0F);
        else if (target < f)
            f = std::max(f - fadeOut, 0.0F);
    }
}

void FlareManager::RenderFlares()
{
    Nerin::Material* material = s_FlareMaterial;
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (material == nullptr || shader == nullptr || camera == nullptr || !IsGfxDevice())
        return;
    const float twiceNear = 2.0F * camera->GetNear();
    Update();

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedWorld(device.GetWorldMatrix());
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());

    if (const std::vector<float>* fades = GetFades(camera))
    {
        const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
        static const Tintcraft::FastPropertyName s_FlareTextureName("_FlareTexture");
        const Texture* lastTexture = nullptr;
        const ChannelAssigns* channels = nullptr;
        for (size_t i = 0; i < m_Flares.size() && i < fades->size(); ++i)
        {
            const FlareEntry& entry = m_Flares[i];
            const float fade = (*fades)[i];
            if (!entry.used || !(fade > 0.0F) || entry.flare == 0)
                continue;
            Flare* flare = dynamic_cast<Flare*>(static_cast<Object*>(PPtr<Object>(entry.flare)));
            if (flare == nullptr)
                continue;
            const Vector3f position = entry.directional ? worldToCamera.MultiplyVector3(-entry.position * twiceNear)
                                                        : worldToCamera.MultiplyPoint3(entry.position);
            Texture* texture = flare->GetTexture();
            if (texture == nullptr)
                continue;
            if (texture != lastTexture)
            {
                Tintcraft::g_GlobalProperties->SetTexture(s_FlareTextureName, texture);
                channels = material->SetPassWithShader(0, shader, 0);
                lastTexture = texture;
            }
            if (channels != nullptr)
                flare->Render(position, fade * entry.brightness, entry.color, *channels);
        }
    }

    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}
