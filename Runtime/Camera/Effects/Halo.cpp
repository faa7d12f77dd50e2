#include "Runtime/Camera/Effects/Halo.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

NERIN_IMPLEMENT_CLASS(HaloManager, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(HaloManager)
INSTANTIATE_TEMPLATE_TRANSFER(HaloManager)
NERIN_IMPLEMENT_CLASS(Halo, &Halo::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Halo)
INSTANTIATE_TEMPLATE_TRANSFER(Halo)
NERIN_IMPLEMENT_CLASS(HaloLayer, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(HaloLayer)
INSTANTIATE_TEMPLATE_TRANSFER(HaloLayer)

namespace
{
    const int kHaloMaterialHideFlags = 13;
    // Position, colour and the first texture coordinates.
    const uint32_t kHaloChannelMask = 13;

    PPtr<Nerin::Material> s_HaloMaterial;

    struct HaloVertex
    {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    static_assert(sizeof(HaloVertex) == 24, "the layout of channel mask 13");
}

// ---------------------------------------------------------------------------------------------------------

Nerin::Material* LoadHaloMaterial()
{
    if (Nerin::Material* material = s_HaloMaterial)
        return material;
    Shader* shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(ClassID(Shader), "Internal-Halo.shader"));
    if (shader == nullptr)
        return nullptr;
    Nerin::Material* material = Nerin::Material::CreateMaterial(shader, kHaloMaterialHideFlags);
    s_HaloMaterial = PPtr<Nerin::Material>(material);
    return material;
}

void SetHaloMaterialShader(Shader* shader)
{
    s_HaloMaterial = PPtr<Nerin::Material>(shader != nullptr ? Nerin::Material::CreateMaterial(shader, kHaloMaterialHideFlags) : nullptr);
}

ColorRGBA32 FadeHaloColor(const ColorRGBA32& color, float z, float s)
{
    if (z <= -2.0F * s)
        return color;
    const int k = int(std::floor(-255.0F * z / s - 255.0F + 0.5F)) + 1;
    ColorRGBA32 faded;
    for (int i = 0; i < 4; ++i)
        faded[i] = uint8_t((int(color[i]) * k) >> 8);
    return faded;
}

// ---------------------------------------------------------------------------------------------------------

HaloManager::HaloManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

HaloManager::~HaloManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCameraRenderable(this);
}

void HaloManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        // Once, however often it is awakened.
        manager->RemoveCameraRenderable(this);
        manager->AddCameraRenderable(this, kHaloRenderQueue);
    }
}

int HaloManager::AddHalo()
{
    Halo halo;
    halo.position = Vector3f(0, 0, 0);
    halo.color = ColorRGBA32(0, 0, 0, 255);
    halo.size = 1.0F;
    halo.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    halo.layers = 1;
    m_Halos.push_back(halo);
    return halo.handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layers)
{
    for (Halo& halo : m_Halos)
        if (halo.handle == handle)
        {
            halo.position = position;
            halo.color = color;
            halo.size = size;
            halo.layers = layers;
            return;
        }
}

void HaloManager::DeleteHalo(int handle)
{
    for (std::vector<Halo>::iterator it = m_Halos.begin(); it != m_Halos.end(); ++it)
        if (it->handle == handle)
        {
            m_Halos.erase(it);
            return;
        }
}

void HaloManager::RenderRenderable(bool replacementShader)
{
    if (m_Halos.empty() || replacementShader || !IsGfxDevice())
        return;
    Nerin::Material* material = LoadHaloMaterial();
    if (material == nullptr)
        return;
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (camera == nullptr)
        return;

    GfxDevice& device = GetGfxDevice();
    const size_t count = std::min(m_Halos.size(), size_t(kMaxHalosDrawn));
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(kHaloChannelMask, uint32_t(count * kHaloVerticesPerHalo), 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices) ||
        vertices == nullptr)
        return;

    const uint32_t cullingMask = camera->GetCullingMask();
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const bool swizzle = gGraphicsCaps.needsToSwizzleVertexColors;
    HaloVertex* out = static_cast<HaloVertex*>(vertices);
    uint32_t drawn = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const Halo& halo = m_Halos[i];
        const Vector3f p = worldToCamera.MultiplyPoint3(halo.position);
        const float s = halo.size;
        if (!(p.z <= -s) || (halo.layers & cullingMask) == 0)
            continue;
        ColorRGBA32 color = FadeHaloColor(halo.color, p.z, s);
        if (swizzle)
            std::swap(color.r, color.b);
        const uint32_t packed = color.GetPacked();

        const HaloVertex c = {p.x, p.y, p.z + 0.333F * s, packed, 0.5F, 0.5F};
        const HaloVertex rim[8] = {
            {p.x - s, p.y, p.z, packed, 0.0F, 0.5F},     {p.x - s, p.y - s, p.z, packed, 0.0F, 0.0F},
            {p.x, p.y - s, p.z, packed, 0.5F, 0.0F},     {p.x + s, p.y - s, p.z, packed, 1.0F, 0.0F},
            {p.x + s, p.y, p.z, packed, 1.0F, 0.5F},     {p.x + s, p.y + s, p.z, packed, 1.0F, 1.0F},
            {p.x, p.y + s, p.z, packed, 0.5F, 1.0F},     {p.x - s, p.y + s, p.z, packed, 0.0F, 1.0F},
        };
        // C, C, then each rim vertex followed by C, closing on L, C, C.
        *out++ = c;
        *out++ = c;
        for (int r = 0; r < 8; ++r)
        {
            *out++ = rim[r];
            *out++ = c;
        }
        *out++ = rim[0];
        *out++ = c;
        *out++ = c;
        ++drawn;
    }
    vbo.ReleaseChunk(drawn * kHaloVerticesPerHalo, 0);

    // The vertices are in camera space already.
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedWorld(device.GetWorldMatrix());
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    if (const ChannelAssigns* channels = material->SetPassWithShader(0, material->GetShader(), 0))
        vbo.DrawChunk(*channels);
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

HaloManager* GetHaloManagerPtr()
{
    return static_cast<HaloManager*>(GetManagerPtrFromContext(ManagerContext::kHaloManager));
}

// ---------------------------------------------------------------------------------------------------------

Halo::Halo(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Color(128, 128, 128, 255), m_Size(5.0F), m_Handle(0)
{
}

Halo::~Halo() = default;

void Halo::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(Halo), kTransformChanged,
        [](void* receiver, int, MessageData&) { static_cast<Halo*>(static_cast<Object*>(receiver))->TransformChanged(); },
        kMessageParamInt);
}

void Halo::Reset()
{
    Super::Reset();
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0F;
}

void Halo::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kDidLoadFromDisk) == 0 && m_Handle != 0)
        UpdateEntry();
    LoadHaloMaterial();
}

void Halo::AddToManager()
{
    HaloManager* manager = GetHaloManagerPtr();
    if (manager == nullptr)
        return;
    m_Handle = manager->AddHalo();
    UpdateEntry();
}

void Halo::RemoveFromManager()
{
    if (m_Handle != 0)
        if (HaloManager* manager = GetHaloManagerPtr())
            manager->DeleteHalo(m_Handle);
    m_Handle = 0;
}

void Halo::TransformChanged()
{
    if (m_Handle != 0)
        UpdateEntry();
}

void Halo::UpdateEntry()
{
    HaloManager* manager = GetHaloManagerPtr();
    Nerin::GameObject* go = GetGameObjectPtr();
    if (manager == nullptr || go == nullptr)
        return;
    const Transform* transform = QueryTransform();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    manager->UpdateHalo(m_Handle, position, m_Color, m_Size, 1u << go->GetLayer());
}

// ---------------------------------------------------------------------------------------------------------

HaloLayer::HaloLayer(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

HaloLayer::~HaloLayer() = default;
