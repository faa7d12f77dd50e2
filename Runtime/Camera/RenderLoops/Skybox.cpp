#include "Runtime/Camera/RenderLoops/Skybox.h"

#include <cstring>

#include "External/tintcraft/Library/IntShader.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

NERIN_IMPLEMENT_CLASS(Skybox, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Skybox)
INSTANTIATE_TEMPLATE_TRANSFER(Skybox)

const float kSkyboxVB[24][5] = {
    {-1, 1, 1, 0, 1},   {1, 1, 1, 1, 1},    {1, -1, 1, 1, 0},   {-1, -1, 1, 0, 0},    // +z
    {1, 1, -1, 0, 1},   {-1, 1, -1, 1, 1},  {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0},    // -z
    {1, 1, 1, 0, 1},    {1, 1, -1, 1, 1},   {1, -1, -1, 1, 0},  {1, -1, 1, 0, 0},     // +x
    {-1, 1, -1, 0, 1},  {-1, 1, 1, 1, 1},   {-1, -1, 1, 1, 0},  {-1, -1, -1, 0, 0},   // -x
    {-1, 1, -1, 0, 1},  {1, 1, -1, 1, 1},   {1, 1, 1, 1, 0},    {-1, 1, 1, 0, 0},     // +y
    {-1, -1, 1, 0, 1},  {1, -1, 1, 1, 1},   {1, -1, -1, 1, 0},  {-1, -1, -1, 0, 0},   // -y
};

Skybox::Skybox(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

Skybox::~Skybox() = default;

void Skybox::SetMaterial(Nerin::Material* material)
{
    m_CustomSkybox = PPtr<Nerin::Material>(material);
}

Nerin::Material* Skybox::GetMaterial() const
{
    return m_CustomSkybox.GetInstanceID() != 0 ? static_cast<Nerin::Material*>(m_CustomSkybox) : nullptr;
}

void Skybox::RenderSkybox(Nerin::Material* material, const Camera& camera)
{
    if (material == nullptr || !IsGfxDevice())
        return;
    Shader* shader = material->GetShader();
    Tintcraft::IntShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (parsed == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState savedMatrices;

    const float size = camera.GetFar() * 10.0F;
    const float nearPlane = camera.GetNear() * 0.01F;
    Matrix4x4f projection;
    if (!camera.GetOrthographic())
        camera.GetImplicitProjectionMatrix(nearPlane, projection);
    float farEnd;
    const uint32_t farEndBits = 0xbf7fffefu;
    std::memcpy(&farEnd, &farEndBits, sizeof(farEnd));
    projection.m_Data[10] = farEnd;
    projection.m_Data[14] = nearPlane * -1.999999F;
    projection.m_Data[11] = -1.0F;

    Matrix4x4f world;
    world.SetScale(Vector3f(size, size, size));
    const Vector3f position = camera.GetPosition();
    world.m_Data[12] = position.x;
    world.m_Data[13] = position.y;
    world.m_Data[14] = position.z;
    device.SetWorldMatrix(world.GetPtr());
    device.SetProjectionMatrix(projection);

    const int passCount = parsed->GetActiveSubShader().GetTotalPassCount();
    if (passCount == 6)
    {
        DynamicVBO& vbo = device.GetDynamicVBO();
        for (int face = 0; face < 6; ++face)
        {
            void* vertices = nullptr;
            void* indices = nullptr;
            // Position and first texture coordinates.
            if (!vbo.GetChunk(9, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices))
                continue;
            std::memcpy(vertices, kSkyboxVB[face * 4], sizeof(float) * 5 * 4);
            vbo.ReleaseChunk(4, 0);
            if (const ChannelAssigns* channels = material->SetPassWithShader(face, shader, 0))
                vbo.DrawChunk(*channels);
        }
    }
    else
        for (int pass = 0; pass < passCount; ++pass)
        {
            material->SetPassWithShader(pass, shader, 0);
            device.ImmediateBegin(kPrimitiveQuads);
            for (const float* v : kSkyboxVB)
            {
                device.ImmediateTexCoordAll(v[0], v[1], v[2]);
                device.ImmediateVertex(v[0], v[1], v[2]);
            }
            device.ImmediateEnd();
        }
}
