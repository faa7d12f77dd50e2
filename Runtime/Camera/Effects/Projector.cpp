#include "Runtime/Camera/Effects/Projector.h"

#include <cmath>

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/ShaderTagIDs.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

NERIN_IMPLEMENT_CLASS(Projector, &Projector::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Projector)
INSTANTIATE_TEMPLATE_TRANSFER(Projector)

namespace
{
    const int kProjectorNoMaterialQueue = 2501;

    // What one projector draw hands to the culling callback.
    struct ProjectorCuller
    {
        Nerin::Material* material;
        Shader* shader;
        int subShaderIndex;
        int passCount;
        CullingParameters cameraParameters;
        Matrix4x4f projectorMatrix;
        Matrix4x4f distanceMatrix;
        Matrix4x4f clipMatrix;

        bool BoundVisible(const Nerin::SceneNode& node, const AABB& bounds);
        static bool BoundVisibleStatic(void* user, const Nerin::SceneNode& node, const AABB& bounds)
        {
            return static_cast<ProjectorCuller*>(user)->BoundVisible(node, bounds);
        }
    };

    struct ProjectorMatrixIndices
    {
        int projector = -1;
        int distance = -1;
        int clip = -1;
    };

    const ProjectorMatrixIndices& ProjectorIndices()
    {
        static const ProjectorMatrixIndices s_Indices = [] {
            ProjectorMatrixIndices indices;
            IsMatrixBuiltinParam("_Projector", &indices.projector);
            IsMatrixBuiltinParam("_ProjectorDistance", &indices.distance);
            IsMatrixBuiltinParam("_ProjectorClip", &indices.clip);
            return indices;
        }();
        return s_Indices;
    }

    bool ShaderIgnoresProjector(const Shader* shader)
    {
        const Tintcraft::IntShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
        if (parsed == nullptr)
            return false;
        // Looked up each time: the tag registry starts again when the shader library does.
        return parsed->GetTag(Tintcraft::GetShaderTagID("IGNOREPROJECTOR"), true) == Tintcraft::GetShaderTagID("true");
    }

    float ProjectorKeepMagnitude(float value)
    {
        if (std::fabs(value) >= 1e-8F)
            return value;
        return value < 0.0F ? -1e-8F : 1e-8F;
    }

    bool ProjectorCuller::BoundVisible(const Nerin::SceneNode& node, const AABB& bounds)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr)
            return false;
        if (!IntersectAABBPlaneBounds(bounds, cameraParameters.cullingPlanes, cameraParameters.cullingPlaneCount) ||
            Nerin::Scene::IsLayerDistanceCulled(node.layer, bounds, cameraParameters))
            return false;
        renderer->RefreshTransformInfoIfDirty();
        const TransformInfo& info = renderer->GetTransformInfo();

        GfxDevice& device = GetGfxDevice();
        BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
        const ProjectorMatrixIndices& indices = ProjectorIndices();
        if (indices.projector >= 0)
            params.SetMatrixParam(indices.projector, projectorMatrix * info.worldMatrix);
        if (indices.distance >= 0)
            params.SetMatrixParam(indices.distance, distanceMatrix * info.worldMatrix);
        if (indices.clip >= 0)
            params.SetMatrixParam(indices.clip, clipMatrix * info.worldMatrix);
        device.SetWorldMatrixAndType(info.worldMatrix.GetPtr(), info.transformType);

        const int materialCount = renderer->GetMaterialCount();
        for (int pass = 0; pass < passCount; ++pass)
        {
            const ChannelAssigns* channels = material->SetPassWithShader(pass, shader, subShaderIndex);
            if (channels == nullptr)
                continue;
            for (int m = 0; m < materialCount; ++m)
            {
                Nerin::Material* own = renderer->GetMaterial(m);
                if (own != nullptr && ShaderIgnoresProjector(own->GetShader()))
                    continue;
                renderer->Render(renderer->GetSubsetIndex(m), *channels);
            }
        }
        return true;
    }
}

int ProjectorRenderQueue(int materialQueue)
{
    return materialQueue == 2000 ? kProjectorNoMaterialQueue : materialQueue;
}

Projector::Projector(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_NearClipPlane(0.1F), m_FarClipPlane(100.0F), m_FieldOfView(60.0F), m_AspectRatio(1.0F),
      m_Orthographic(false), m_OrthographicSize(10.0F)
{
}

Projector::~Projector()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCameraRenderable(this);
}

void Projector::InitializeClass()
{
    RegisterAllowNameConversion("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterAllowNameConversion("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}

void Projector::Reset()
{
    Super::Reset();
    m_NearClipPlane = 0.1F;
    m_FarClipPlane = 100.0F;
    m_FieldOfView = 60.0F;
    m_AspectRatio = 1.0F;
    m_Orthographic = false;
    m_OrthographicSize = 10.0F;
    m_IgnoreLayers.m_Bits = 0;
}

void Projector::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Orthographic)
    {
        if (std::fabs(m_FarClipPlane - m_NearClipPlane) < 0.01F)
            m_FarClipPlane = m_FarClipPlane < m_NearClipPlane ? m_NearClipPlane - 0.01F : m_NearClipPlane + 0.01F;
    }
    else
    {
        m_NearClipPlane = std::max(m_NearClipPlane, 0.01F);
        m_FarClipPlane = std::max(m_FarClipPlane, m_NearClipPlane + 0.01F);
    }
    m_FieldOfView = ProjectorKeepMagnitude(m_FieldOfView);
    m_AspectRatio = ProjectorKeepMagnitude(m_AspectRatio);
    m_OrthographicSize = ProjectorKeepMagnitude(m_OrthographicSize);
}

void Projector::AddToManager()
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    manager->RemoveCameraRenderable(this);
    Nerin::Material* material = m_Material.GetInstanceID() != 0 ? static_cast<Nerin::Material*>(m_Material) : nullptr;
    manager->AddCameraRenderable(this, material != nullptr ? ProjectorRenderQueue(material->GetRenderQueue()) : kProjectorNoMaterialQueue);
}

void Projector::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCameraRenderable(this);
}

void Projector::CalculateProjectionMatrix(Matrix4x4f& out) const
{
    if (m_Orthographic)
        out.SetOrtho(-m_AspectRatio * m_OrthographicSize, m_AspectRatio * m_OrthographicSize, -m_OrthographicSize, m_OrthographicSize,
                     m_NearClipPlane, m_FarClipPlane);
    else
        out.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
}

Matrix4x4f Projector::GetWorldToProjectorMatrix() const
{
    const Transform* transform = QueryTransform();
    return transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
}

void Projector::GetProjectorToPerspectiveMatrix(Matrix4x4f& out) const
{
    Matrix4x4f projection, flip;
    CalculateProjectionMatrix(projection);
    flip.SetScale(Vector3f(1, 1, -1));
    out = projection * flip * GetWorldToProjectorMatrix();
}

void Projector::CalculateMatrices(Matrix4x4f& projector, Matrix4x4f& distance, Matrix4x4f& clip) const
{
    Matrix4x4f projection, flip, half, toTexture;
    CalculateProjectionMatrix(projection);
    flip.SetScale(Vector3f(1, 1, -1));
    half.SetScale(Vector3f(0.5F, 0.5F, 1.0F));
    toTexture.SetTranslate(Vector3f(0.5F, 0.5F, 0.0F));
    const Matrix4x4f worldToProjector = GetWorldToProjectorMatrix();
    projector = toTexture * projection * flip * half * worldToProjector;

    // x takes the projector-space depth.
    Matrix4x4f depthToX = Matrix4x4f::identity;
    depthToX.Get(0, 0) = 0.0F;
    depthToX.Get(0, 2) = 1.0F;
    Matrix4x4f scale;
    scale.SetScale(Vector3f(1.0F / m_FarClipPlane, 1.0F / m_FarClipPlane, 1.0F / m_FarClipPlane));
    distance = depthToX * scale * worldToProjector;
    const float range = 1.0F / (m_FarClipPlane - m_NearClipPlane);
    scale.SetScale(Vector3f(range, range, range));
    Matrix4x4f offset;
    offset.SetTranslate(Vector3f(-m_NearClipPlane, -m_NearClipPlane, -m_NearClipPlane));
    clip = depthToX * scale * offset * worldToProjector;
}

void Projector::RenderRenderable(bool replacementShaderInUse)
{
    Nerin::Material* material = m_Material.GetInstanceID() != 0 ? static_cast<Nerin::Material*>(m_Material) : nullptr;
    if (material == nullptr || replacementShaderInUse || !IsGfxDevice())
        return;
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    Nerin::Scene* scene = Nerin::GetScenePtr();
    if (camera == nullptr || scene == nullptr || (camera->GetCullingMask() & (1u << GetGameObject().GetLayer())) == 0)
        return;
    Shader* shader = material->GetShader();
    const Tintcraft::IntShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
        return;

    ProjectorCuller culler;
    culler.material = material;
    culler.shader = shader;
    culler.subShaderIndex = 0;
    culler.passCount = parsed->GetSubShader(0).GetValidPassCount();
    CalculateMatrices(culler.projectorMatrix, culler.distanceMatrix, culler.clipMatrix);
    camera->CalculateCullingParameters(culler.cameraParameters, false);

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedWorld(device.GetWorldMatrix());

    CullingParameters parameters = culler.cameraParameters;
    Matrix4x4f frustum;
    GetProjectorToPerspectiveMatrix(frustum);
    ExtractProjectionPlanes(frustum, parameters.cullingPlanes);
    parameters.cullingPlaneCount = 6;
    parameters.cullingMask = ~m_IgnoreLayers.m_Bits;
    parameters.layerCull = kLayerCullNone;
    scene->Cull(parameters, &ProjectorCuller::BoundVisibleStatic, &culler, &camera->GetFrameIntermediateRenderers());

    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}
