#include "Runtime/Terrain/ImposterRenderTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderQueueHelpers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
const float kTwoPi = 6.2831855F;
const float kRedrawAngle = 0.0017453292F;
const int kTextureHeight = 256;
const int kMaxTextureWidth = 2048;

float StripWidth(const TreeDatabase::Prototype& record)
{
    return std::min(record.billboardAspect, 1.0F) * float(kTextureHeight);
}

float WrapAngle(float d)
{
    float wrapped = d - kTwoPi * std::floor(d / kTwoPi);
    if (wrapped > 3.1415927F)
        wrapped -= kTwoPi;
    return wrapped;
}
} // namespace

bool ImposterRenderTexture::IsSupportedByDevice()
{
    return RenderTexture::IsEnabled() && gGraphicsCaps.hasVertexPrograms;
}

int ImposterRenderTexture::CalculateTextureWidth(const std::vector<TreeDatabase::Prototype>& records)
{
    float sum = 0.0F;
    for (const TreeDatabase::Prototype& record : records)
        sum += StripWidth(record) + 1.0F;
    const int n = int(sum + 0.5F);
    uint32_t p = uint32_t(n) - 1U;
    p |= p >> 1;
    p |= p >> 2;
    p |= p >> 4;
    p |= p >> 8;
    p |= p >> 16;
    const int64_t power = int64_t(p) + 1;
    int64_t width = int64_t(n) - power / 2 >= power - int64_t(n) ? power : power / 2;
    width = std::min<int64_t>(width, kMaxTextureWidth);
    return int(width);
}

std::vector<Rectf> ImposterRenderTexture::CalculateAreas(const std::vector<TreeDatabase::Prototype>& records, int width)
{
    float sum = 0.0F;
    for (const TreeDatabase::Prototype& record : records)
        sum += StripWidth(record) + 1.0F;
    std::vector<Rectf> areas;
    areas.reserve(records.size());
    const float texel = width > 0 ? 1.0F / float(width) : 0.0F;
    float x = 0.0F;
    for (const TreeDatabase::Prototype& record : records)
    {
        const float o = StripWidth(record) / sum;
        areas.emplace_back(x + texel, 0.0F, o - 2.0F * texel, 1.0F);
        x += o;
    }
    return areas;
}

void ImposterRenderTexture::CalculateBillboardParams(float angleX, float& p1, float& p2)
{
    float a = angleX * 180.0F / 3.1415927F;
    if (a > 90.0F)
        a -= 360.0F;
    p1 = 1.0F - std::cos(a * 3.1415927F / 180.0F);
    p2 = 0.0F;
    if (std::fabs(a) >= 40.0F)
    {
        const float u = std::min(std::max((std::fabs(a) - 40.0F) / 50.0F, 0.0F), 1.0F);
        p2 = 3.0F * u * u - 2.0F * u * u * u;
    }
    p2 = std::max(p2, 0.1F);
}

bool ImposterRenderTexture::AngleChanged(float angleX, float angleY, float lastAngleX, float lastAngleY)
{
    return !(std::isfinite(lastAngleX) && std::fabs(WrapAngle(angleX - lastAngleX)) < kRedrawAngle && std::isfinite(lastAngleY) &&
             std::fabs(WrapAngle(angleY - lastAngleY)) < kRedrawAngle);
}

ImposterRenderTexture::ImposterRenderTexture(const TreeDatabase& database) : m_Database(database)
{
    m_Supported = IsSupportedByDevice();
    if (!m_Supported)
        return;
    const std::vector<TreeDatabase::Prototype>& records = database.GetPrototypes();
    const int width = CalculateTextureWidth(records);
    m_Areas = CalculateAreas(records, width);

    m_Texture = NERIN_NEW(RenderTexture, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(m_Texture);
    m_Texture->Reset();
    m_Texture->SetHideFlags(4);
    m_Texture->SetWidth(width);
    m_Texture->SetHeight(m_TextureHeight);
    m_Texture->SetColorFormat(kRTFormatARGB32);
    m_Texture->SetDepthFormat(kDepthFormat16);
    m_Texture->SetName("Tree Imposter Texture");
    m_Texture->SetMipMap(true);
    m_Texture->SetMipMapBias(-1.0F);
    m_Texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    Nerin::GameObject* go = CreateGameObjectWithHideFlags("Imposter Camera", true, 13, "Camera", nullptr);
    m_Camera = go != nullptr ? go->QueryComponent<Camera>() : nullptr;
    if (m_Camera == nullptr)
        return;
    m_Camera->SetTargetTexture(m_Texture);
    m_Camera->SetClearFlags(2);
    m_Camera->SetBackgroundColor(ColorRGBAf(0.2F, 0.2F, 0.2F, 0.0F));
    m_Camera->SetOrthographic(true);
    m_Camera->SetCullingMask(0);
    m_Camera->SetEnabled(false);
}

ImposterRenderTexture::~ImposterRenderTexture()
{
    if (m_Camera != nullptr)
        DestroyObjectHighLevel(m_Camera->GetGameObjectPtr());
    if (m_Texture != nullptr)
        DestroyObjectHighLevel(m_Texture);
}

void ImposterRenderTexture::InvalidateImposters()
{
    m_LastAngleX = std::numeric_limits<float>::infinity();
    m_LastAngleY = std::numeric_limits<float>::infinity();
}

void ImposterRenderTexture::UpdateImposters(const Camera& camera)
{
    if (!m_Supported || m_Camera == nullptr || m_Texture == nullptr)
        return;
    const Transform* viewTransform = camera.QueryComponent<Transform>();
    if (viewTransform == nullptr)
        return;
    const Vector3f euler = QuaternionToEuler(viewTransform->GetRotation());
    if (m_Texture->IsCreated() && !AngleChanged(euler.x, euler.y, m_LastAngleX, m_LastAngleY))
        return;
    m_LastAngleX = euler.x;
    m_LastAngleY = euler.y;

    Transform* transform = m_Camera->QueryComponent<Transform>();
    transform->SetLocalEulerAngles(Vector3f(euler.x * 57.295776F, euler.y * 57.295776F, 0.0F));
    m_CameraToWorld = m_Camera->GetCameraToWorldMatrix();

    RenderManager& manager = GetRenderManager();
    Camera* current = manager.GetCurrentCameraPtr();
    m_Camera->SetNormalizedViewportRect(Rectf(0.0F, 0.0F, 1.0F, 1.0F));
    m_Camera->SetClearFlags(2);
    m_Camera->StandaloneRender(10, nullptr, std::string());
    const std::vector<TreeDatabase::Prototype>& records = m_Database.GetPrototypes();
    for (size_t i = 0; i < records.size() && i < m_Areas.size(); ++i)
        UpdateImposter(m_Areas[i], records[i]);
    if (current != nullptr)
        current->StandaloneSetup();
    else
    {
        RenderTexture::SetActive(nullptr);
        manager.SetCurrentCamera(nullptr);
    }
}

void ImposterRenderTexture::UpdateImposter(const Rectf& area, const TreeDatabase::Prototype& record)
{
    if (record.imposterMaterials.empty() || record.mesh == 0)
        return;
    Mesh* mesh = PPtr<Mesh>(record.mesh);
    if (mesh == nullptr)
        return;
    const float h = record.meshHeight;
    const float g = record.meshTop;
    const float w = record.billboardWidth;
    Transform* transform = m_Camera->QueryComponent<Transform>();
    transform->SetPosition(Vector3f(0.0F, g - h / 2.0F, 0.0F));
    transform->SetPosition(transform->GetPosition() + transform->TransformDirection(Vector3f(0.0F, 0.0F, -2.0F * (h + w))));
    m_Camera->SetClearFlags(4);
    m_Camera->SetNormalizedViewportRect(area);
    m_Camera->SetAspect(std::min(record.billboardAspect, 1.0F));
    m_Camera->SetOrthographicSize(std::max(w, h) * 0.5F);
    m_Camera->StandaloneRender(10, nullptr, std::string());

    static const Tintcraft::FastPropertyName s_Color("_Color");
    static const Tintcraft::FastPropertyName s_HalfOverCutoff("_HalfOverCutoff");
    static const Tintcraft::FastPropertyName s_Bend("_TerrainEngineBendTree");
    for (size_t i = 0; i < record.imposterMaterials.size(); ++i)
    {
        Nerin::Material* material = record.imposterMaterials[i];
        if (material == nullptr)
            continue;
        material->SetColor(s_Color, record.materialColors[i]);
        material->SetFloat(s_HalfOverCutoff, record.halfOverCutoff[i]);
        material->SetMatrix(s_Bend, Matrix4x4f());
        const int passes = material->GetPassCount();
        for (int j = 0; j < passes; ++j)
        {
            if (!CheckShouldRenderPass(j, *material))
                continue;
            if (const ChannelAssigns* channels = material->SetPass(j, 0, true))
                if (int(i) < mesh->GetSubMeshCount())
                    DrawUtil::DrawMesh(*channels, *mesh, Vector3f(0.0F, 0.0F, 0.0F), Quaternionf::identity, int(i));
        }
    }
}
