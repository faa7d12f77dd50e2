// LOD group components: stored layout, binding their renderers, registration as they are enabled,
// disabled, deactivated, moved and scaled, and forcing a level (the bounds from renderers are tested with
// the game-object bounds, Tests/Runtime/Filters).

#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"

namespace
{
LODGroup::LOD Level(float height, std::initializer_list<int> rendererIDs = {})
{
    LODGroup::LOD level;
    level.screenRelativeHeight = height;
    for (int id : rendererIDs)
        level.renderers.push_back(LODGroup::LODRenderer{PPtr<Object>(id)});
    return level;
}

std::string TypeNames(const TypeTree& tree)
{
    std::string out = tree.m_Type.c_str();
    out += ":";
    out += tree.m_Name.c_str();
    for (const TypeTree& child : tree.m_Children)
        out += "(" + TypeNames(child) + ")";
    return out;
}
}

class LODGroupTest : public CameraTest
{
protected:
    LODGroup& MakeGroup(const char* name = "Group")
    {
        return AddComponent<LODGroup>(MakeGameObject(name));
    }
    TestRendererComponent& InScene(const char* name)
    {
        TestRendererComponent& r = MakeRendererComponent(name);
        EXPECT_TRUE(r.AddToScene());
        return r;
    }
    const Nerin::SceneNode& NodeOf(const TestRendererComponent& r) { return scene().GetRendererNode(r.GetSceneHandle()); }
};

TEST_F(LODGroupTest, StoredLayoutReadsFromHandWrittenBytesInBothByteOrders)
{
    LODGroup& source = MakeGroup();
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "swapped" : "native");
        LODGroup& read = AddComponent<LODGroup>(MakeGameObject("Read"));
        Bytes b(bigEndian);
        b.I32(read.GetGameObjectInstanceID()).I32(0);  // m_GameObject
        b.F32(1.5F).F32(-2.0F).F32(3.25F);        // m_LocalReferencePoint
        b.F32(4.0F);                              // m_Size
        b.F32(0.125F);                            // m_ScreenRelativeTransitionHeight
        b.I32(2);                                 // m_LODs
        // Outside a serialized file a reference is stored as (instance ID, 0).
        b.F32(0.5F).I32(2).I32(11).I32(0).I32(12).I32(0);
        b.F32(0.25F).I32(0);
        b.U8(0);                                  // m_Enabled, no alignment after it
        ASSERT_TRUE(ReadObjectBytes(read, b.data(), bigEndian));
        EXPECT_EQ(Vector3f(1.5F, -2.0F, 3.25F), read.GetLocalReferencePoint());
        EXPECT_EQ(4.0F, read.GetSize());
        EXPECT_EQ(0.125F, read.GetScreenRelativeTransitionHeight());
        ASSERT_EQ(2, read.GetLODCount());
        EXPECT_EQ(0.5F, read.GetLOD(0).screenRelativeHeight);
        ASSERT_EQ(2u, read.GetLOD(0).renderers.size());
        EXPECT_EQ(11, read.GetLOD(0).renderers[0].renderer.GetInstanceID());
        EXPECT_EQ(12, read.GetLOD(0).renderers[1].renderer.GetInstanceID());
        EXPECT_EQ(0.25F, read.GetLOD(1).screenRelativeHeight);
        EXPECT_TRUE(read.GetLOD(1).renderers.empty());
        EXPECT_FALSE(read.GetEnabled());
        EXPECT_EQ(size_t(65), b.data().size());
    }
    TypeTree tree;
    GenerateTypeTree(source, tree, kNoTransferInstructionFlags);
    const std::string names = TypeNames(tree);
    for (const char* part : {"Vector3f:m_LocalReferencePoint", "float:m_Size", "float:m_ScreenRelativeTransitionHeight", "vector:m_LODs",
                             "LOD:data", "float:screenRelativeHeight", "vector:renderers", "LODRenderer:data", "PPtr<Renderer>:renderer",
                             "bool:m_Enabled"})
        EXPECT_NE(std::string::npos, names.find(part)) << part << " in " << names;
}

TEST_F(LODGroupTest, RenderersOfSeveralLevelsAreBoundOnce)
{
    TestRendererComponent& shared = InScene("Shared");
    TestRendererComponent& only1 = InScene("Only1");
    LODGroup& group = MakeGroup();
    group.SetLODArray({Level(0.6F, {shared.GetInstanceID()}), Level(0.3F, {only1.GetInstanceID()}), Level(0.1F, {shared.GetInstanceID(), 0})});
    const uint32_t index = uint32_t(group.GetLODGroupManagerIndex());
    EXPECT_EQ(1u, index);
    EXPECT_EQ(0b101u, NodeOf(shared).lodIndexMask);
    EXPECT_EQ(0b010u, NodeOf(only1).lodIndexMask);
    EXPECT_EQ(index, NodeOf(shared).lodGroup);
    EXPECT_EQ(2u, group.GetCachedRenderers().size());
    EXPECT_EQ(&group, shared.GetLODGroup());
    uint32_t outIndex, outMask;
    group.GetLODGroupIndexAndMask(shared, outIndex, outMask);
    EXPECT_EQ(index, outIndex);
    EXPECT_EQ(0b101u, outMask);
}

TEST_F(LODGroupTest, ARendererOfAnotherGroupStaysThereWithAWarning)
{
    TestRendererComponent& r = InScene("Contested");
    LODGroup& first = MakeGroup("First");
    first.SetLODArray({Level(0.5F, {r.GetInstanceID()})});
    LogCapture log;
    LODGroup& second = MakeGroup("Second");
    second.SetLODArray({Level(0.5F, {r.GetInstanceID()})});
    EXPECT_EQ(1, log.Count("Renderer 'Contested' is registered with more than one LODGroup ('Second' and 'First')."));
    EXPECT_EQ(&first, r.GetLODGroup());
    EXPECT_TRUE(second.GetCachedRenderers().empty());
}

TEST_F(LODGroupTest, DisablingAndDeactivatingReleaseTheRenderers)
{
    TestRendererComponent& r = InScene("R");
    LODGroup& group = MakeGroup();
    group.SetLODArray({Level(0.01F, {r.GetInstanceID()})});
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -5));
    camera.Cull();
    EXPECT_EQ(1u, camera.GetCulledNodes().size());

    group.SetEnabled(false);  // bound under index 0: never drawn
    EXPECT_EQ(0, group.GetLODGroupManagerIndex());
    EXPECT_EQ(0u, NodeOf(r).lodGroup);
    EXPECT_EQ(1u, NodeOf(r).lodIndexMask);
    camera.Cull();
    EXPECT_TRUE(camera.GetCulledNodes().empty());

    group.SetEnabled(true);
    EXPECT_EQ(1, group.GetLODGroupManagerIndex());
    camera.Cull();
    EXPECT_EQ(1u, camera.GetCulledNodes().size());

    group.GetGameObject().Deactivate();
    EXPECT_EQ(-1, group.GetLODGroupManagerIndex());
    EXPECT_EQ(0u, NodeOf(r).lodGroup);
    EXPECT_EQ(0u, NodeOf(r).lodIndexMask);
    EXPECT_EQ(nullptr, r.GetLODGroup());
    EXPECT_EQ(1u, GetLODGroupManager().GetLODGroupEntryCount());
}

TEST_F(LODGroupTest, MovingUpdatesTheReferencePointAndScalingTheDistances)
{
    LODGroup& group = MakeGroup();
    group.SetLocalReferencePoint(Vector3f(0, 1, 0));
    group.SetLODArray({Level(0.5F), Level(0.25F)});
    const int index = group.GetLODGroupManagerIndex();
    LODGroupManager::LODSelectionData& record = GetLODGroupManager().GetSelectionData(index);
    EXPECT_FLOAT_EQ(2.0F, record.lodDistances[0]);

    group.GetTransform().SetPosition(Vector3f(5, 0, 0));
    EXPECT_EQ(Vector3f(5, 1, 0), record.worldReferencePoint);
    EXPECT_FLOAT_EQ(2.0F, record.lodDistances[0]);

    group.GetTransform().SetLocalScale(Vector3f(1, -3, 2));
    EXPECT_FLOAT_EQ(3.0F, group.GetWorldSpaceScale());
    EXPECT_FLOAT_EQ(6.0F, record.lodDistances[0]);
    EXPECT_FLOAT_EQ(12.0F, record.lodDistances[1]);
    EXPECT_EQ(Vector3f(5, -3, 0), record.worldReferencePoint);
}

// The selection record holds 8 levels: more than that are never kept.
TEST_F(LODGroupTest, AtMostEightLevelsAreKept)
{
    LODGroup& group = MakeGroup();
    LODGroup::LODArray levels;
    for (int i = 0; i < 12; ++i)
        levels.push_back(Level(1.0F / float(i + 2)));
    group.SetLODArray(levels);
    EXPECT_EQ(8, group.GetLODCount());
    const LODGroupManager::LODSelectionData& record = GetLODGroupManager().GetSelectionData(group.GetLODGroupManagerIndex());
    EXPECT_EQ(8, record.lodCount);
    EXPECT_FLOAT_EQ(9.0F, record.lodDistances[7]);

    LODGroup& read = MakeGroup("Read");
    Bytes b;
    b.I32(read.GetGameObjectInstanceID()).I32(0).F32(0).F32(0).F32(0).F32(1).F32(0).I32(10);
    for (int i = 0; i < 10; ++i)
        b.F32(0.5F).I32(0);
    b.U8(1);
    ASSERT_TRUE(ReadObjectBytes(read, b.data(), false));
    EXPECT_EQ(10, read.GetLODCount());
    read.CheckConsistency();
    EXPECT_EQ(8, read.GetLODCount());
}

TEST_F(LODGroupTest, SmartResetGivesThreeLevelsAndResetNone)
{
    LODGroup& group = MakeGroup();
    group.SmartReset();
    ASSERT_EQ(3, group.GetLODCount());
    EXPECT_EQ(0.6F, group.GetLOD(0).screenRelativeHeight);
    EXPECT_EQ(0.3F, group.GetLOD(1).screenRelativeHeight);
    EXPECT_EQ(0.1F, group.GetLOD(2).screenRelativeHeight);
    EXPECT_TRUE(group.GetLOD(0).renderers.empty());

    group.SetSize(7.0F);
    group.Reset();
    EXPECT_EQ(0, group.GetLODCount());
    EXPECT_FLOAT_EQ(1.0F, group.GetSize());
    EXPECT_FLOAT_EQ(0.0F, group.GetScreenRelativeTransitionHeight());
}
