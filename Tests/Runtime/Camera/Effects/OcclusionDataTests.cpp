// The level's baked occlusion data: the scene settings' stored layout against bytes written by hand
// (the block handed to the kit untouched, arrays kept, both byte orders, a refused block an error), the block kept when a file
// lacks it, the scene's rebuild requests on load and destruction, portal gates through activation and
// occlusion areas' world box and old field name.

#include "Tests/Runtime/Camera/Effects/EffectsTestSupport.h"

#include <functional>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
class OcclusionDataTest : public EffectsTest
{
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        SetOcclusionKit(&m_Kit);
    }
    SceneSettings& MakeSettings()
    {
        SceneSettings& settings = MakeObject<SceneSettings>();
        SetManagerPtrInContext(ManagerContext::kSceneSettings, &settings);
        return settings;
    }
    EffectsOcclusionKit m_Kit;
};

// The stored fields in order: block (count, bytes, alignment), query mode, both arrays as (file ID = the
// instance ID, path ID 0) pairs, since these streams carry no file.
std::vector<uint8_t> StoredSettings(bool bigEndian, const std::vector<uint8_t>& block, uint32_t queryMode, const std::vector<int>& objects,
                                    const std::vector<int>& portals)
{
    Bytes b(bigEndian);
    b.I32(int32_t(block.size())).Raw(block).Align().U32(queryMode);
    b.I32(int32_t(objects.size()));
    for (int id : objects)
        b.I32(id).I32(0);
    b.I32(int32_t(portals.size()));
    for (int id : portals)
        b.I32(id).I32(0);
    return b.data();
}

Nerin::Scene& ScenePtr()
{
    return Nerin::GetScene();
}
}

TEST_F(OcclusionDataTest, StoredLayoutHandsTheBlockToTheKitAndKeepsTheArrays)
{
    std::vector<uint8_t> padded = TestTome({0, 1}, {2});
    padded.push_back(0xAB);
    padded.push_back(0xCD);
    const struct
    {
        const char* name;
        std::vector<uint8_t> block;
        bool loads;
        // What writing stores as the block afterwards.
        std::vector<uint8_t> written;
    } cases[] = {
        {"empty block", {}, false, {}},
        {"block the kit refuses", {'X', 'Y'}, false, {}},
        {"block of 24 bytes", TestTome({0, 1}, {2}), true, TestTome({0, 1}, {2})},
        {"block of 26 bytes, padded", padded, true, padded},
    };
    for (const auto& c : cases)
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (bigEndian ? ", swapped" : ""));
            SceneSettings& settings = MakeSettings();
            const int loadsBefore = m_Kit.loads;
            LogCapture log;
            ASSERT_TRUE(ReadObjectBytes(settings, StoredSettings(bigEndian, c.block, 3, {11, 12}, {13}), bigEndian));
            EXPECT_EQ(c.loads, settings.GetOcclusionData() != nullptr);
            // A refused block is an error naming why; no block at all is nothing to say.
            const int refusals = !c.loads && !c.block.empty() ? 1 : 0;
            EXPECT_EQ(refusals, log.Count("The level's occlusion data (2 bytes) is refused: not a TOME block. The level is culled by the "
                                          "cameras' frustums alone."));
            EXPECT_EQ(size_t(refusals), log.Messages().size());
            if (!c.block.empty())
            {
                // The bytes reach the kit as stored, never swapped.
                ASSERT_EQ(loadsBefore + 1, m_Kit.loads);
                EXPECT_EQ(c.block, m_Kit.loadedBytes.back());
            }
            else
                EXPECT_EQ(loadsBefore, m_Kit.loads);
            EXPECT_EQ(3u, settings.GetQueryMode());
            EXPECT_EQ((std::vector<int>{11, 12}), settings.GetPVSObjectIDs());
            EXPECT_EQ((std::vector<int>{13}), settings.GetPVSPortalIDs());
            EXPECT_EQ(StoredSettings(false, c.written, 3, {11, 12}, {13}), WriteObjectBytes(settings));
        }
}

TEST_F(OcclusionDataTest, ANewManagerWritesAnEmptyBlockAndQueryModeOne)
{
    SceneSettings& settings = MakeSettings();
    EXPECT_EQ(nullptr, settings.GetOcclusionData());
    EXPECT_EQ(StoredSettings(false, {}, 1, {}, {}), WriteObjectBytes(settings));
}

TEST_F(OcclusionDataTest, AFileWithoutTheBlockReloadsTheLoadedData)
{
    SceneSettings& settings = MakeSettings();
    const std::vector<uint8_t> tome = TestTome({0}, {});
    ASSERT_TRUE(ReadObjectBytes(settings, StoredSettings(false, tome, 1, {21}, {}), false));
    ASSERT_NE(nullptr, settings.GetOcclusionData());

    TypeTree tree;
    MakeTypeTree(settings, tree);
    TypeTree::TypeTreeList& fields = tree.m_Children;
    const size_t before = fields.size();
    fields.remove_if([](const TypeTree& field) { return std::string(field.m_Name.c_str()) == "m_PVSData"; });
    ASSERT_EQ(before - 1, fields.size());

    Bytes b;
    b.U32(2).I32(1).I32(22).I32(0).I32(0);
    const int freesBefore = m_Kit.frees;
    ASSERT_TRUE(SafeReadObjectBytes(settings, tree, b.data()));
    ASSERT_NE(nullptr, settings.GetOcclusionData());
    EXPECT_EQ(tome, m_Kit.loadedBytes.back());
    EXPECT_EQ(freesBefore + 1, m_Kit.frees);
    EXPECT_EQ(2u, settings.GetQueryMode());
    EXPECT_EQ((std::vector<int>{22}), settings.GetPVSObjectIDs());
}

TEST_F(OcclusionDataTest, LoadingAndDestructionRequestARebuild)
{
    SceneSettings& settings = MakeSettings();
    ASSERT_TRUE(ReadObjectBytes(settings, StoredSettings(false, TestTome({0}, {}), 1, {0}, {}), false));
    ScenePtr().BeginCameraRender();
    EXPECT_FALSE(ScenePtr().IsPVSRebuildRequested());

    settings.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(ScenePtr().IsPVSRebuildRequested());
    ScenePtr().BeginCameraRender();
    ASSERT_EQ(settings.GetOcclusionData(), ScenePtr().GetOcclusionData());
    EXPECT_NE(nullptr, ScenePtr().GetOcclusionQuery());

    // Reading the fields again drops the binding before the old data goes.
    ASSERT_TRUE(ReadObjectBytes(settings, StoredSettings(false, TestTome({0}, {}), 1, {0}, {}), false));
    EXPECT_EQ(nullptr, ScenePtr().GetOcclusionData());
    EXPECT_TRUE(ScenePtr().IsPVSRebuildRequested());
    ScenePtr().BeginCameraRender();
    ASSERT_EQ(settings.GetOcclusionData(), ScenePtr().GetOcclusionData());

    const int freesBefore = m_Kit.frees;
    SetManagerPtrInContext(ManagerContext::kSceneSettings, nullptr);
    DestroySingleObject(&settings);
    EXPECT_EQ(freesBefore + 1, m_Kit.frees);
    EXPECT_EQ(nullptr, ScenePtr().GetOcclusionData());
    EXPECT_EQ(nullptr, ScenePtr().GetOcclusionQuery());
    EXPECT_TRUE(ScenePtr().IsPVSRebuildRequested());
    // The next camera render finds no settings and binds nothing.
    ScenePtr().BeginCameraRender();
    EXPECT_EQ(nullptr, ScenePtr().GetOcclusionData());
}

TEST_F(OcclusionDataTest, SetPVSDataReplacesEverything)
{
    SceneSettings& settings = MakeSettings();
    const std::vector<uint8_t> tome = TestTome({0, 1}, {});
    settings.SetPVSData({5, 6}, {7}, 4, tome.data(), tome.size());
    ASSERT_NE(nullptr, settings.GetOcclusionData());
    EXPECT_EQ(4u, settings.GetQueryMode());
    EXPECT_EQ((std::vector<int>{5, 6}), settings.GetPVSObjectIDs());
    EXPECT_TRUE(ScenePtr().IsPVSRebuildRequested());
    settings.SetPVSData({}, {}, 1, nullptr, 0);
    EXPECT_EQ(nullptr, settings.GetOcclusionData());
    EXPECT_EQ(m_Kit.loads, m_Kit.frees);
}

TEST_F(OcclusionDataTest, PortalGateFollowsOpenFlagAndActivation)
{
    Nerin::GameObject& holder = MakeGameObject("Portal");
    OcclusionPortal& portal = AddComponent<OcclusionPortal>(holder);
    // Closing before any data is bound only changes the flag.
    portal.SetIsOpen(false);
    EXPECT_EQ(-1, portal.GetPortalIndex());

    // One baked object (user ID 0); gate 0 carries user ID 1 and is portal entry 0.
    SceneSettings& settings = MakeSettings();
    const std::vector<uint8_t> tome = TestTome({0}, {1});
    settings.SetPVSData({0}, {portal.GetInstanceID()}, 1, tome.data(), tome.size());
    ScenePtr().BeginCameraRender();
    ASSERT_EQ(0, portal.GetPortalIndex());
    ASSERT_NE(nullptr, m_Kit.gateStates);
    EXPECT_FALSE(m_Kit.gateStates->GetState(0)) << "binding closes the gate of a closed portal";

    const struct
    {
        const char* step;
        std::function<void()> run;
        bool open;
        bool gate;
    } steps[] = {
        {"open", [&] { portal.SetIsOpen(true); }, true, true},
        {"close", [&] { portal.SetIsOpen(false); }, false, false},
        {"deactivate", [&] { holder.Deactivate(); }, false, true},
        {"open while inactive", [&] { portal.SetIsOpen(true); }, true, true},
        {"close while inactive", [&] { portal.SetIsOpen(false); }, false, true},
        {"activate", [&] { holder.Activate(); }, false, false},
        {"open again", [&] { portal.SetIsOpen(true); }, true, true},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.step);
        s.run();
        EXPECT_EQ(s.open, portal.GetIsOpen());
        EXPECT_EQ(s.gate, m_Kit.gateStates->GetState(0));
    }
}

TEST_F(OcclusionDataTest, PortalWithoutGameObjectCountsAsOpen)
{
    OcclusionPortal& portal = MakeObject<OcclusionPortal>();
    portal.SetIsOpen(false);
    EXPECT_FALSE(portal.GetIsOpen());
    EXPECT_TRUE(portal.CalculatePortalEnabled());
}

TEST_F(OcclusionDataTest, PortalStoredLayout)
{
    OcclusionPortal& portal = MakeObject<OcclusionPortal>();
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        Bytes b(bigEndian);
        b.I32(0).I32(0).U8(0).Align().F32(1).F32(2).F32(3).F32(4).F32(5).F32(6);
        ASSERT_TRUE(ReadObjectBytes(portal, b.data(), bigEndian));
        EXPECT_FALSE(portal.GetIsOpen());
        EXPECT_EQ(Vector3f(1, 2, 3), portal.GetCenter());
        EXPECT_EQ(Vector3f(4, 5, 6), portal.GetSize());
        EXPECT_EQ(-1, portal.GetPortalIndex());
        if (!bigEndian)
        {
            EXPECT_EQ(b.data(), WriteObjectBytes(portal));
        }
    }
}

TEST_F(OcclusionDataTest, AreaDefaultsAndWorldBox)
{
    Nerin::GameObject& go = MakeGameObject("Area", Vector3f(1, 2, 3));
    OcclusionArea& area = AddComponent<OcclusionArea>(go);
    EXPECT_EQ(Vector3f(1, 1, 1), area.GetSize());
    EXPECT_EQ(Vector3f(0, 0, 0), area.GetCenter());
    EXPECT_TRUE(area.IsViewVolume());
    EXPECT_TRUE(area.IsTargetVolume());
    EXPECT_EQ(0, area.GetTargetResolution());

    go.QueryTransform()->SetLocalScale(Vector3f(2, -4, 1));
    const Vector3f extents = area.GetGlobalExtents();
    EXPECT_FLOAT_EQ(1.0F, extents.x);
    EXPECT_FLOAT_EQ(2.0F, extents.y);
    EXPECT_FLOAT_EQ(0.5F, extents.z);
    area.SetCenter(Vector3f(1, 1, 1));
    const Vector3f center = area.GetGlobalCenter();
    EXPECT_FLOAT_EQ(3.0F, center.x);
    EXPECT_FLOAT_EQ(-2.0F, center.y);
    EXPECT_FLOAT_EQ(4.0F, center.z);
}

TEST_F(OcclusionDataTest, AreaStoredLayoutAndItsOldResolutionName)
{
    OcclusionArea& area = MakeObject<OcclusionArea>();
    Bytes b;
    b.I32(0).I32(0).F32(2).F32(3).F32(4).F32(-1).F32(-2).F32(-3).U8(0).U8(1).Align().I32(7);
    ASSERT_TRUE(ReadObjectBytes(area, b.data(), false));
    EXPECT_EQ(Vector3f(2, 3, 4), area.GetSize());
    EXPECT_EQ(Vector3f(-1, -2, -3), area.GetCenter());
    EXPECT_FALSE(area.IsViewVolume());
    EXPECT_TRUE(area.IsTargetVolume());
    EXPECT_EQ(7, area.GetTargetResolution());
    EXPECT_EQ(b.data(), WriteObjectBytes(area));

    // Data that names the resolution "m_Resolution".
    TypeTree tree;
    MakeTypeTree(area, tree);
    bool renamed = false;
    for (TypeTree& field : tree.m_Children)
        if (std::string(field.m_Name.c_str()) == "m_TargetResolution")
        {
            field.m_Name = "m_Resolution";
            renamed = true;
        }
    ASSERT_TRUE(renamed);
    Bytes old;
    old.I32(0).I32(0).F32(1).F32(1).F32(1).F32(0).F32(0).F32(0).U8(1).U8(1).Align().I32(42);
    ASSERT_TRUE(SafeReadObjectBytes(area, tree, old.data()));
    EXPECT_EQ(42, area.GetTargetResolution());
    EXPECT_EQ(Vector3f(1, 1, 1), area.GetSize());
}
