#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"

#include <algorithm>
#include <vector>

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/ShaderTagIDs.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoops/RenderQueueHelpers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    typedef std::vector<RODataReplacement, stl_allocator<RODataReplacement, kMemRendererTempId>> ReplacementList;

    Nerin::Material* ReplacementSlotMaterial(BaseRenderer& renderer, int slot)
    {
        const PPtr<Nerin::Material> reference = renderer.GetMaterial(slot);
        return reference.GetInstanceID() != 0 ? static_cast<Nerin::Material*>(reference) : nullptr;
    }

    void AddReplacementObject(ReplacementList& list, Nerin::Material* material, Shader* replacement, bool noTag, int tagID, VisibleNode* node,
                              float sortDistance, int slot)
    {
        if (material == nullptr)
            material = Nerin::Material::GetDefault();
        int subShader = 0;
        if (!noTag)
        {
            Shader* own = material->GetShader();
            Tintcraft::IntShader* parsed = own != nullptr ? own->GetParsedShader() : nullptr;
            const int value = parsed != nullptr ? parsed->GetTag(tagID, true) : -1;
            if (value == -1)
                return;
            subShader = replacement->GetSubShaderWithTagValue(tagID, value);
            if (subShader == -1)
                return;
        }
        list.push_back({sortDistance, subShader, material, node, replacement, slot});
    }

    void PerformRenderingReplacement(const Matrix4x4f& worldToCamera, ReplacementList& list)
    {
        std::sort(list.begin(), list.end(), [](const RODataReplacement& a, const RODataReplacement& b) {
            if (a.subShaderIndex != b.subShaderIndex)
                return a.subShaderIndex < b.subShaderIndex;
            return a.sortDistance > b.sortDistance;
        });
        GfxDevice& device = GetGfxDevice();
        device.SetViewMatrix(worldToCamera.GetPtr());
        for (const RODataReplacement& entry : list)
        {
            device.SetInverseScale(1.0F);
            BaseRenderer& renderer = *entry.visibleNode->renderer;
            ApplyCustomProperties(renderer, entry.material, entry.shader, entry.subShaderIndex);
            Tintcraft::IntShader* parsed = entry.shader->GetParsedShader();
            if (parsed == nullptr || entry.subShaderIndex >= parsed->GetSubShaderCount())
                continue;
            const int passCount = parsed->GetSubShader(entry.subShaderIndex).GetTotalPassCount();
            for (int pass = 0; pass < passCount; ++pass)
                if (const ChannelAssigns* channels = entry.material->SetPassWithShader(pass, entry.shader, entry.subShaderIndex))
                {
                    SetupObjectMatrix(entry.visibleNode->worldMatrix, entry.visibleNode->transformType);
                    renderer.Render(renderer.GetSubsetIndex(entry.materialSlot), *channels);
                }
        }
    }

    Matrix4x4f CurrentWorldToCamera()
    {
        RenderManager* manager = GetRenderManagerPtr();
        Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
        return camera != nullptr ? camera->GetWorldToCameraMatrix() : Matrix4x4f();
    }
}

void RenderSceneShaderReplacement(RenderObjectDataContainer& objects, Shader* shader, const std::string& tag)
{
    if (shader == nullptr || !IsGfxDevice())
        return;
    const int tagID = Tintcraft::GetShaderTagID(tag);
    ReplacementList list;
    list.reserve(objects.size() / 4);
    for (RenderObjectData& object : objects)
        AddReplacementObject(list, ReplacementSlotMaterial(*object.visibleNode->renderer, object.materialSlot), shader, tag.empty(), tagID,
                             object.visibleNode, object.sortDistance, object.materialSlot);
    PerformRenderingReplacement(CurrentWorldToCamera(), list);
}

void RenderSceneShaderReplacement(const VisibleNodes& nodes, Shader* shader, const std::string& tag)
{
    if (shader == nullptr || !IsGfxDevice())
        return;
    const int tagID = Tintcraft::GetShaderTagID(tag);
    const Matrix4x4f worldToCamera = CurrentWorldToCamera();
    ReplacementList list;
    list.reserve(nodes.size() / 4);
    for (const VisibleNode& node : nodes)
    {
        const Vector3f c = node.worldAABB.GetCenter();
        const float z = worldToCamera.Get(2, 0) * c.x + worldToCamera.Get(2, 1) * c.y + worldToCamera.Get(2, 2) * c.z + worldToCamera.Get(2, 3);
        BaseRenderer& renderer = *node.renderer;
        for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
            AddReplacementObject(list, ReplacementSlotMaterial(renderer, slot), shader, tag.empty(), tagID, const_cast<VisibleNode*>(&node), z, slot);
    }
    PerformRenderingReplacement(worldToCamera, list);
}
