#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

// A stand-in for the mesh subsystem's skin record: the device only copies it and passes it on.
struct SkinMeshInfo
{
    int id;
    void* output;
    bool* poseReleased;
    // Held at the start of its deformation until the test opens the gate, like a job a worker has not
    // got to yet.
    bool gated;
};

namespace
{
// What the fake skinning saw; deformations run on the scheduler's workers.
std::mutex s_Mutex;
std::condition_variable s_GateChanged;
bool s_GateOpen = true;
std::vector<int> s_Deformed;
std::vector<void*> s_Outputs;
std::vector<const SkinMeshInfo*> s_DeformedInfos;
std::vector<std::thread::id> s_DeformThreads;

class FakeSkinning : public ISkinning
{
public:
    size_t GetSkinInfoSize() const override { return sizeof(SkinMeshInfo); }
    void CopySkinInfo(void* dest, const SkinMeshInfo& source) override { new (dest) SkinMeshInfo(source); }
    void DestroySkinInfo(SkinMeshInfo*) override {}
    void SetSkinOutput(SkinMeshInfo* info, void* output) override { info->output = output; }
    void ReleaseSkinPose(SkinMeshInfo* info) override { *info->poseReleased = true; }
    void DeformSkinnedMesh(SkinMeshInfo* info) override
    {
        std::unique_lock<std::mutex> lock(s_Mutex);
        if (info->gated)
            s_GateChanged.wait(lock, [] { return s_GateOpen; });
        s_Deformed.push_back(info->id);
        s_Outputs.push_back(info->output);
        s_DeformedInfos.push_back(info);
        s_DeformThreads.push_back(std::this_thread::get_id());
    }
};
FakeSkinning s_Skinning;

void SetGate(bool open)
{
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_GateOpen = open;
    }
    s_GateChanged.notify_all();
}

std::vector<int> Deformed()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_Deformed;
}

// withWorkers: a scheduler with two workers, so that gated jobs wait on them while the test goes on.
void InstallSkinning(bool withWorkers)
{
    SetISkinning(&s_Skinning);
    if (withWorkers)
        CreateJobScheduler(2);
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_GateOpen = true;
    s_Deformed.clear();
    s_Outputs.clear();
    s_DeformedInfos.clear();
    s_DeformThreads.clear();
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
    void TearDown() override
    {
        SetGate(true);
        DestroyJobScheduler();
        SetISkinning(nullptr);
    }
    RecordingGfxDevice device;
};

TEST_F(SkinningTest, SkinsIntoTheMappedStreamAndUnmapsAtTheEnd)
{
    InstallSkinning(true);
    std::vector<uint8_t> memory;
    VBO* vbo = MakeSkinnableVBO(device, memory);
    bool released = false;
    SkinMeshInfo info = {1, nullptr, &released, true};
    device.ClearCalls();
    SetGate(false);
    device.BeginSkinning(2);
    ASSERT_TRUE(device.SkinMesh(info, vbo));
    EXPECT_TRUE(Deformed().empty()); // queued, not yet run
    SetGate(true);
    device.EndSkinning();
    EXPECT_EQ((std::vector<int>{1}), Deformed());
    EXPECT_EQ(static_cast<BufferedVBO*>(vbo)->GetStreamBuffer(0), s_Outputs[0]);
    EXPECT_TRUE(released);
    EXPECT_EQ((std::vector<std::string>{"VBO::MapVertexStream 0", "VBO::UnmapVertexStream 0"}), device.Calls());
    device.DeleteVBO(vbo);
}

TEST_F(SkinningTest, WithoutAVBONothingIsMappedAndTheCallersOutputIsUsed)
{
    InstallSkinning(true);
    bool released = false;
    int target = 0;
    SkinMeshInfo info = {2, &target, &released, false};
    device.BeginSkinning(1);
    ASSERT_TRUE(device.SkinMesh(info, nullptr));
    device.EndSkinning();
    EXPECT_EQ(&target, s_Outputs[0]);
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(SkinningTest, AFailedMapReleasesThePoseAndSkinsNothing)
{
    InstallSkinning(true);
    std::vector<uint8_t> memory;
    VBO* vbo = MakeSkinnableVBO(device, memory);
    static_cast<RecordingVBO*>(vbo)->failMapCount = 1;
    bool released = false;
    SkinMeshInfo info = {3, nullptr, &released, false};
    device.BeginSkinning(1);
    EXPECT_FALSE(device.SkinMesh(info, vbo));
    EXPECT_TRUE(released);
    device.EndSkinning();
    EXPECT_TRUE(Deformed().empty());
    device.DeleteVBO(vbo);
}

TEST_F(SkinningTest, MeshesPastTheAnnouncedCountNeverMoveQueuedEntries)
{
    InstallSkinning(true);
    bool released[5] = {};
    SetGate(false);
    device.BeginSkinning(2);
    std::vector<int> targets(5);
    for (int i = 0; i < 5; ++i)
    {
        // The two announced meshes go to the workers and wait there; the extra ones must not.
        SkinMeshInfo info = {10 + i, &targets[i], &released[i], i < 2};
        ASSERT_TRUE(device.SkinMesh(info, nullptr));
    }
    // The three extra meshes were skinned at once on this thread; the two jobs still wait, and read their
    // records only now (a moved record would be freed memory here).
    EXPECT_EQ((std::vector<int>{12, 13, 14}), Deformed());
    SetGate(true);
    device.EndSkinning();
    std::vector<int> deformed = Deformed();
    ASSERT_EQ(5u, deformed.size());
    std::sort(deformed.begin() + 3, deformed.end());
    EXPECT_EQ((std::vector<int>{12, 13, 14, 10, 11}), deformed);
    for (bool r : released)
        EXPECT_TRUE(r);
}

TEST_F(SkinningTest, WithoutASchedulerJobsRunOnTheCallingThread)
{
    InstallSkinning(false);
    bool released = false;
    int target = 0;
    SkinMeshInfo info = {4, &target, &released, false};
    device.BeginSkinning(1);
    ASSERT_TRUE(device.SkinMesh(info, nullptr));
    EXPECT_EQ((std::vector<int>{4}), Deformed());
    EXPECT_EQ(std::this_thread::get_id(), s_DeformThreads[0]);
    device.EndSkinning();
    EXPECT_TRUE(released);
}

TEST_F(SkinningTest, WithoutTheMeshSubsystemNothingIsSkinned)
{
    SetISkinning(nullptr);
    bool released = false;
    SkinMeshInfo info = {5, nullptr, &released, false};
    device.BeginSkinning(1);
    EXPECT_FALSE(device.SkinMesh(info, nullptr));
    device.EndSkinning();
}

// SetShaders: fog variant from the applied fog, one prepared buffer per program with values.
std::vector<int> s_FogModes;
TEST(GfxThreadableDevice, SetShadersPreparesOneBufferPerProgramWithTheFogVariant)
{
    struct Values : IGpuProgramValues
    {
        int GetValuesBufferSize(Tintcraft::SubProgram*, FogMode fog, GfxThreadableDevice&) override
        {
            s_FogModes.push_back(int(fog));
            return 8;
        }
        void PrepareValues(Tintcraft::SubProgram* program, FogMode, const Tintcraft::PropertySheet*, uint8_t* buffer) override
        {
            for (int i = 0; i < 8; ++i)
                buffer[i] = uint8_t(reinterpret_cast<uintptr_t>(program) + i);
        }
    } values;
    SetIGpuProgramValues(&values);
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
    SetIGpuProgramValues(nullptr);
}
} // namespace
