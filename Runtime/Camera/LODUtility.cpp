#include "Runtime/Camera/LODUtility.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    LocalBoundsFunction s_LocalBounds = nullptr;
}

void SetLocalBoundsFunction(LocalBoundsFunction function)
{
    s_LocalBounds = function;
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
            if (go == nullptr || s_LocalBounds == nullptr || !s_LocalBounds(*go, local))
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

void ForceLODLevel(LODGroup& group, int level)
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    const int index = group.GetLODGroupManagerIndex();
    if (level >= group.GetLODCount() || index < 0 || manager == nullptr)
    {
        WarningStringObject("SetLODs: Attempting to force a LOD outside the number available LODs", &group);
        return;
    }
    // A group registered while disabled (index 0) has no record of its own to force.
    if (index == 0)
        return;
    manager->GetSelectionData(index).forceLODMask = level < 0 ? 0 : int32_t(1u << level);
}
