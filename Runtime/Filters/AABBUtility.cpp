#include "Runtime/Filters/AABBUtility.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"

namespace
{
    Renderer* UsableRenderer(Nerin::GameObject& go)
    {
        Renderer* renderer = static_cast<Renderer*>(go.QueryComponentImplementation(ClassID(Renderer)));
        if (renderer == nullptr || !go.IsActive() || !renderer->GetVisible())
            return nullptr;
        return renderer;
    }

    Mesh* UsableMesh(Nerin::GameObject& go)
    {
        MeshFilter* filter = static_cast<MeshFilter*>(go.QueryComponentImplementation(ClassID(MeshFilter)));
        if (filter == nullptr)
            return nullptr;
        return filter->GetSharedMesh();
    }
}

bool CalculateWorldAABB(Nerin::GameObject& go, AABB* out)
{
    if (Renderer* renderer = UsableRenderer(go))
    {
        renderer->GetWorldAABB(*out);
        return true;
    }
    Mesh* mesh = UsableMesh(go);
    Transform* transform = go.QueryTransform();
    if (mesh != nullptr && transform != nullptr)
    {
        Matrix4x4f matrix;
        transform->CalculateTransformMatrix(matrix);
        TransformAABB(mesh->GetBounds(), matrix, *out);
        return true;
    }
    *out = AABB::zero;
    return false;
}

AABB CalculateWorldAABB(Nerin::GameObject& go)
{
    AABB bounds;
    CalculateWorldAABB(go, &bounds);
    return bounds;
}

bool CalculateLocalAABB(Nerin::GameObject& go, AABB* out)
{
    if (Renderer* renderer = UsableRenderer(go))
    {
        const TransformInfo& info = renderer->GetTransformInfo();
        Transform* own = go.QueryTransform();
        Matrix4x4f toLocal = own != nullptr ? own->GetWorldToLocalMatrix() : Matrix4x4f::identity;
        Matrix4x4f matrix;
        MultiplyMatrices4x4(&toLocal, &info.worldMatrix, &matrix);
        TransformAABB(info.localAABB, matrix, *out);
        return true;
    }
    if (Mesh* mesh = UsableMesh(go))
    {
        *out = mesh->GetBounds();
        return true;
    }
    *out = AABB::zero;
    return false;
}

bool CalculateAABBCornerVertices(Nerin::GameObject& go, Vector3f* corners)
{
    if (Renderer* renderer = UsableRenderer(go))
    {
        AABB bounds;
        if (renderer->IsDerivedFrom(ClassID(SkinnedMeshRenderer)))
        {
            renderer->GetWorldAABB(bounds);
            bounds.GetVertices(corners);
            return true;
        }
        // The local bounds of a non-uniformly scaled renderer already carry that scale, so they are placed
        // with the renderer's drawing matrix, which does not; the full matrix would scale them twice.
        renderer->GetLocalAABB(bounds);
        bounds.GetVertices(corners);
        const Matrix4x4f matrix = renderer->GetTransformInfo().worldMatrix;
        TransformPoints3x4(matrix, corners, corners, 8);
        return true;
    }
    Transform* transform = go.QueryTransform();
    Mesh* mesh = UsableMesh(go);
    if (transform == nullptr || mesh == nullptr)
        return false;
    mesh->GetBounds().GetVertices(corners);
    TransformPoints3x4(transform->GetLocalToWorldMatrix(), corners, corners, 8);
    return true;
}

void CalculateLODGroupBoundingBox(LODGroup& group)
{
    Transform* groupTransform = group.QueryTransform();
    const Matrix4x4f worldToLocal = groupTransform != nullptr ? groupTransform->GetWorldToLocalMatrix() : Matrix4x4f();
    MinMaxAABB box;
    for (int level = 0; level < group.GetLODCount(); ++level)
        for (const LODGroup::LODRenderer& entry : group.GetLOD(level).renderers)
        {
            SceneRenderer* renderer = FindSceneRenderer(entry.renderer.GetInstanceID(), true);
            Nerin::Component* component = renderer != nullptr ? renderer->GetRendererComponent() : nullptr;
            Nerin::GameObject* go = component != nullptr ? component->GetGameObjectPtr() : nullptr;
            AABB local;
            if (go == nullptr || !CalculateLocalAABB(*go, &local))
                continue;
            Transform* transform = component->QueryTransform();
            const Matrix4x4f toGroup = transform != nullptr ? worldToLocal * transform->GetLocalToWorldMatrix() : worldToLocal;
            AABB inGroup;
            TransformAABBSlow(local, toGroup, inGroup);
            box.Encapsulate(inGroup);
        }

    const float scale = group.GetWorldSpaceScale();
    if (!box.IsValid())
    {
        group.SetLocalReferencePoint(Vector3f(0.0F, 0.0F, 0.0F));
        group.SetSize(scale > 0.0001F ? 1.0F / scale : 1.0F);
        return;
    }
    // The box is in the group's local space, so its largest extent already is a local size.
    const Vector3f size = box.GetSize();
    group.SetLocalReferencePoint(box.GetCenter());
    group.SetSize(std::max(size.x, std::max(size.y, size.z)));
}
