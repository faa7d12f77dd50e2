#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

// A stand-in for the mesh subsystem's skin record: the device only copies it and passes it to the hooks.
struct SkinMeshInfo
{
    int id;
    void* output;
    bool* poseReleased;
};

namespace
{
std::vector<int> s_Deformed;
std::vector<void*> s_Outputs;
std::vector<const SkinMeshInfo*> s_JobInfos;
int s_Group = -1;
std::vector<std::pair<void (*)(void*), void*>> s_Queued;

void InstallSkinHooks(bool withJobs)
{
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    hooks = GfxDeviceHooks();
    hooks.skinInfoSize = sizeof(SkinMeshInfo);
    hooks.copySkinInfo = [](void* dest, const SkinMeshInfo& src) { new (dest) SkinMeshInfo(src); };
    hooks.setSkinOutput = [](SkinMeshInfo* info, void* output) { info->output = output; };
    hooks.releaseSkinPose = [](SkinMeshInfo* info) { *info->poseReleased = true; };
    hooks.deformSkinnedMesh = [](SkinMeshInfo* info) {
        s_Deformed.push_back(info->id);
        s_Outputs.push_back(info->output);
    };
    if (withJobs)
    {
        // Jobs are held until the wait, like workers that have not run yet.
        hooks.beginJobGroup = [](int) { return s_Group = 7; };
        hooks.submitJob = [](int group, void (*job)(void*), void* data) {
            EXPECT_EQ(7, group);
            s_Queued.push_back({job, data});
            s_JobInfos.push_back(static_cast<const SkinMeshInfo*>(data));
        };
        hooks.waitForJobGroup = [](int) {
            for (auto& q : s_Queued)
                q.first(q.second);
            s_Queued.clear();
        };
    }
    s_Deformed.clear();
    s_Outputs.clear();
    s_JobInfos.clear();
    s_Queued.clear();
}

VBO* MakeSkinnableVBO(RecordingGfxDevice& device, std::vector<uint8_t>& memory)
{
    VBO* vbo = device.CreateVBO();
    vbo->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    memory.assign(12 * 4, 0);
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.streams[0].channelMask = kShaderChannelMaskVertex;
    data.streams[0].stride = 12;
    data.buffer = memory.data();
    data.bufferSize = uint32_t(memory.size());
    data.vertexCount = 4;
    vbo->UpdateVertexData(data);
    return vbo;
}

class SkinningTest : public ::testing::Test
{
protected:
    void TearDown() override { GetGfxDeviceHooks() = GfxDeviceHooks(); }
    RecordingGfxDevice device;
};

TEST_F(SkinningTest, SkinsIntoTheMappedStreamAndUnmapsAtTheEnd)
{
    InstallSkinHooks(true);
    std::vector<uint8_t> memory;
    VBO* vbo = MakeSkinnableVBO(device, memory);
    bool released = false;
    SkinMeshInfo info = {1, nullptr, &released};
    device.ClearCalls();
    device.BeginSkinning(2);
    ASSERT_TRUE(device.SkinMesh(info, vbo));
    EXPECT_TRUE(s_Deformed.empty()); // queued, not yet run
    device.EndSkinning();
    EXPECT_EQ((std::vector<int>{1}), s_Deformed);
    EXPECT_EQ(static_cast<BufferedVBO*>(vbo)->GetStreamBuffer(0), s_Outputs[0]);
    EXPECT_TRUE(released);
    EXPECT_EQ((std::vector<std::string>{"VBO::MapVertexStream 0", "VBO::UnmapVertexStream 0"}), device.Calls());
    device.DeleteVBO(vbo);
}

TEST_F(SkinningTest, WithoutAVBONothingIsMappedAndTheCallersOutputIsUsed)
{
    InstallSkinHooks(true);
    bool released = false;
    int target = 0;
    SkinMeshInfo info = {2, &target, &released};
    device.BeginSkinning(1);
    ASSERT_TRUE(device.SkinMesh(info, nullptr));
    device.EndSkinning();
    EXPECT_EQ(&target, s_Outputs[0]);
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(SkinningTest, AFailedMapReleasesThePoseAndSkinsNothing)
{
    InstallSkinHooks(true);
    std::vector<uint8_t> memory;
    VBO* vbo = MakeSkinnableVBO(device, memory);
    static_cast<RecordingVBO*>(vbo)->failMapCount = 1;
    bool released = false;
    SkinMeshInfo info = {3, nullptr, &released};
    device.BeginSkinning(1);
    EXPECT_FALSE(device.SkinMesh(info, vbo));
    EXPECT_TRUE(released);
    device.EndSkinning();
    EXPECT_TRUE(s_Deformed.empty());
    device.DeleteVBO(vbo);
}

TEST_F(SkinningTest, MeshesPastTheAnnouncedCountNeverMoveQueuedEntries)
{
    InstallSkinHooks(true);
    bool released[5] = {};
    device.BeginSkinning(2);
    std::vector<int> targets(5);
    for (int i = 0; i < 5; ++i)
    {
        SkinMeshInfo info = {10 + i, &targets[i], &released[i]};
        ASSERT_TRUE(device.SkinMesh(info, nullptr));
    }
    // The three extra meshes were skinned at once on this thread; the two jobs still wait.
    EXPECT_EQ((std::vector<int>{12, 13, 14}), s_Deformed);
    ASSERT_EQ(2u, s_JobInfos.size());
    EXPECT_EQ(10, s_JobInfos[0]->id); // still readable where the job was given it
    EXPECT_EQ(11, s_JobInfos[1]->id);
    device.EndSkinning();
    EXPECT_EQ((std::vector<int>{12, 13, 14, 10, 11}), s_Deformed);
    for (bool r : released)
        EXPECT_TRUE(r);
}

TEST_F(SkinningTest, WithoutASchedulerJobsRunOnTheCallingThread)
{
    InstallSkinHooks(false);
    bool released = false;
    int target = 0;
    SkinMeshInfo info = {4, &target, &released};
    device.BeginSkinning(1);
    ASSERT_TRUE(device.SkinMesh(info, nullptr));
    EXPECT_EQ((std::vector<int>{4}), s_Deformed);
    device.EndSkinning();
    EXPECT_TRUE(released);
}

TEST_F(SkinningTest, WithoutTheMeshSubsystemNothingIsSkinned)
{
    GetGfxDeviceHooks() = GfxDeviceHooks();
    bool released = false;
    SkinMeshInfo info = {5, nullptr, &released};
    device.BeginSkinning(1);
    EXPECT_FALSE(device.SkinMesh(info, nullptr));
    device.EndSkinning();
}

// SetShaders: fog variant from the applied fog, one prepared buffer per program with values.
std::vector<int> s_FogModes;
TEST(GfxThreadableDevice, SetShadersPreparesOneBufferPerProgramWithTheFogVariant)
{
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    hooks = GfxDeviceHooks();
    hooks.shaderParamsBufferSize = [](Tintcraft::SubProgram*, FogMode fog, GfxThreadableDevice&) {
        s_FogModes.push_back(int(fog));
        return 8;
    };
    hooks.prepareShaderParamValues = [](Tintcraft::SubProgram* program, FogMode, const Tintcraft::PropertySheet*, uint8_t* buffer) {
        for (int i = 0; i < 8; ++i)
            buffer[i] = uint8_t(reinterpret_cast<uintptr_t>(program) + i);
    };
    RecordingGfxDevice device;
    device.lastParamBufferSize = 8;
    GfxFogParams fog = {kFogExp, {0, 0, 0, 0}, 0, 0, 0};
    device.EnableFog(fog);
    Tintcraft::SubProgram* programs[kShaderTypeCount] = {};
    programs[kShaderVertex] = reinterpret_cast<Tintcraft::SubProgram*>(uintptr_t(0x10));
    programs[kShaderFragment] = reinterpret_cast<Tintcraft::SubProgram*>(uintptr_t(0x20));
    device.SetShaders(programs, nullptr);
    EXPECT_EQ((std::vector<int>{kFogExp, kFogExp}), s_FogModes);
    EXPECT_EQ("SetShadersThreadable - P P - - -", device.Calls().back());
    EXPECT_TRUE(device.lastParamBuffers[0].empty());
    EXPECT_EQ((std::vector<uint8_t>{0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}), device.lastParamBuffers[kShaderVertex]);
    EXPECT_EQ(0x20, device.lastParamBuffers[kShaderFragment][0]);
    hooks = GfxDeviceHooks();
}
} // namespace
