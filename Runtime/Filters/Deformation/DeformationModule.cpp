#include "Runtime/Filters/Deformation/DeformationModule.h"

#include <new>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
// The device batch keeps plain copies of the records; a copy shares the pose array of its original,
// which the batch releases once, through the copy.
class CPUSkinning : public ISkinning
{
public:
    size_t GetSkinInfoSize() const override { return sizeof(SkinMeshInfo); }
    void CopySkinInfo(void* dest, const SkinMeshInfo& source) override { new (dest) SkinMeshInfo(source); }
    void DestroySkinInfo(SkinMeshInfo* info) override { info->~SkinMeshInfo(); }
    void SetSkinOutput(SkinMeshInfo* info, void* output) override { info->destVertices = output; }
    void ReleaseSkinPose(SkinMeshInfo* info) override { info->ReleasePose(); }
    void DeformSkinnedMesh(SkinMeshInfo* info) override { ::DeformSkinnedMesh(*info); }
};
CPUSkinning s_CPUSkinning;

const PlayerLoopStepBinding kLoopSteps[] = {
    {PlayerLoopAction::SkinnedMeshesUpdate, [] { SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr); }},
};

const EngineEventBinding kEvents[] = {
    {EngineEvent::InstallServices, [](const EngineEventArgs&) { SetISkinning(&s_CPUSkinning); }},
    {EngineEvent::UnloadSkins, [](const EngineEventArgs&) { SkinnedMeshRenderer::UnloadAllSkins(); }},
    {EngineEvent::LoadSkins, [](const EngineEventArgs&) { SkinnedMeshRenderer::LoadAllSkins(); }},
};
} // namespace

void AddDeformationClassesToRegistry()
{
    AddImplementedClass(ClassID(SkinnedMeshRenderer), &SkinnedMeshRenderer::RegisterClass, &RegisterClass_SkinnedMeshRenderer);
}

const EngineModule kDeformationModule = {
    .name = "Deformation",
    .addClasses = &AddDeformationClassesToRegistry,
    .loopSteps = kLoopSteps,
    .events = kEvents,
};
