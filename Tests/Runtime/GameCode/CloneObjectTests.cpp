// Instantiation: the island, remapped references, names, placement, hide flags and large objects.

#include <gtest/gtest.h>

#include "Runtime/GameCode/CloneObject.h"
#include "Tests/Runtime/BaseClasses/GameObjects/GameObjectTestSupport.h"

using Nerin::Component;
using Nerin::GameObject;

class CloneObjectTest : public ::testing::Test
{
protected:
    void TearDown() override { DestroyAllGameObjects(); }
};

TEST_F(CloneObjectTest, CloningAComponentCopiesItsGameObjectAndSubtreeAndRemapsInnerReferences)
{
    GameObject* parent = MakeGameObject("Parent");
    GameObject* cube = MakeGameObject("Cube");
    GameObject* child = MakeGameObject("Child");
    Parent(*cube, *parent);
    Parent(*child, *cube);
    cube->QueryTransform()->SetLocalPosition(Vector3f(1, 2, 3));
    cube->SetHideFlags(1);
    RecordingComponent* toSibling = AddRecording(*cube, ClassID(MeshFilter));
    RecordingComponent* toChild = AddRecording(*cube, ClassID(Rigidbody));
    RecordingComponent* toOutside = AddRecording(*child, ClassID(BoxCollider));
    toSibling->m_Reference = PPtr<Object>(toChild);
    toSibling->m_Value = 42;
    toChild->m_Reference = PPtr<Object>(child->QueryTransform());
    toOutside->m_Reference = PPtr<Object>(parent);

    Object* cloned = CloneObject(*toSibling);
    ASSERT_NE(nullptr, cloned);
    RecordingComponent* clone = static_cast<RecordingComponent*>(cloned);
    GameObject* cubeClone = clone->GetGameObjectPtr();
    ASSERT_NE(nullptr, cubeClone);
    EXPECT_NE(cube, cubeClone);
    EXPECT_STREQ("Cube(Clone)", cubeClone->GetName());
    EXPECT_EQ(42, clone->m_Value);
    ASSERT_EQ(3, cubeClone->GetComponentCount());
    EXPECT_EQ(1, cubeClone->GetComponentIndex(clone));

    RecordingComponent* childRefClone = static_cast<RecordingComponent*>(cubeClone->GetComponentPtrAtIndex(2));
    EXPECT_EQ(childRefClone, (Object*)clone->m_Reference);          // sibling: remapped
    Transform* rootClone = cubeClone->QueryTransform();
    EXPECT_EQ(nullptr, rootClone->GetParent());                      // the copy is a root
    EXPECT_EQ(Vector3f(1, 2, 3), rootClone->GetLocalPosition());
    ASSERT_EQ(1, rootClone->GetChildrenCount());
    Transform* childClone = rootClone->GetChild(0);
    EXPECT_EQ(rootClone, childClone->GetParent());
    EXPECT_STREQ("Child", childClone->GetName());
    EXPECT_EQ(childClone, (Object*)childRefClone->m_Reference);      // child transform: remapped
    RecordingComponent* outsideClone = static_cast<RecordingComponent*>(childClone->GetGameObjectPtr()->GetComponentPtrAtIndex(1));
    EXPECT_EQ(parent, (Object*)outsideClone->m_Reference);           // outside the island: unchanged
    EXPECT_EQ(0, cubeClone->GetHideFlags());
    EXPECT_EQ(0, clone->GetHideFlags());
    EXPECT_TRUE(cubeClone->IsActive());
    EXPECT_EQ(1, parent->QueryTransform()->GetChildrenCount()); // the parent gained no child
}

TEST_F(CloneObjectTest, InstantiatePlacesTheRootAndCloningAgainAppendsAgain)
{
    GameObject* cube = MakeGameObject("Cube");
    Object* first = InstantiateObject(*cube, Vector3f(4, 5, 6), Quaternionf(0, 0, 0, 0));
    GameObject* clone = static_cast<GameObject*>(first);
    EXPECT_EQ(Vector3f(4, 5, 6), clone->QueryTransform()->GetPosition());
    EXPECT_EQ(Quaternionf::identity, clone->QueryTransform()->GetRotation());
    Object* second = CloneObject(*clone);
    EXPECT_STREQ("Cube(Clone)(Clone)", second->GetName());
}

TEST_F(CloneObjectTest, FourArgumentFormLeavesClonesAsleepUntilAwoken)
{
    GameObject* cube = MakeGameObject("Cube");
    RecordingBehaviour* b = AddBehaviour(*cube, ClassID(Light), "b");
    (void)b;
    TempRemapTable table;
    GameObject* clone = static_cast<GameObject*>(InstantiateObject(*cube, Vector3f(0, 0, 0), Quaternionf::identity, table));
    Behaviour* cloneBehaviour = static_cast<Behaviour*>(clone->GetComponentPtrAtIndex(1));
    EXPECT_FALSE(cloneBehaviour->IsAddedToManager());
    EXPECT_EQ(3u, table.Size()); // game object, transform, behaviour
    AwakeAndActivateClonedObjects(table);
    EXPECT_TRUE(cloneBehaviour->IsAddedToManager());
}

TEST_F(CloneObjectTest, RemapTableKeepsFirstInsertAndSortsBySource)
{
    TempRemapTable table;
    table.Insert(10, 1);
    table.Insert(-4, 2);
    table.Insert(10, 3);
    ASSERT_EQ(2u, table.Size());
    EXPECT_EQ(-4, table.begin()->first);
    EXPECT_EQ(1, table.Find(10));
    EXPECT_EQ(0, table.Find(7));
    RemapFunctorTempRemapTable functor(table);
    EXPECT_EQ(2, functor.GenerateInstanceID(-4, kNoTransferFlags));
    EXPECT_EQ(7, functor.GenerateInstanceID(7, kNoTransferFlags));
}

TEST_F(CloneObjectTest, NameLongerThanOneBlockIsCopiedWhole)
{
    std::string longName(700, 'n');
    GameObject* go = MakeGameObject(longName.c_str());
    GameObject* clone = static_cast<GameObject*>(CloneObject(*go));
    EXPECT_EQ(longName + "(Clone)", std::string(clone->GetName()));
}

TEST(BlockMemoryCacheWriter, BlocksGrowOnDemandAndAreTrimmedToTheWrittenSize)
{
    BlockMemoryCacheWriter writer(kMemIOTemp);
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    writer.LockCacheBlock(2, &start, &end);
    EXPECT_EQ(3u, writer.GetBlockCount());
    EXPECT_EQ(256, end - start);
    EXPECT_EQ(1, writer.GetLockCount());
    writer.UnlockCacheBlock(2);
    EXPECT_TRUE(writer.CompleteWriting(600));
    EXPECT_EQ(600u, writer.GetFileLength());
    EXPECT_EQ(3u, writer.GetBlockCount());
    EXPECT_TRUE(writer.CompleteWriting(10));
    EXPECT_EQ(1u, writer.GetBlockCount());
    EXPECT_EQ("MemoryStream", writer.GetPathName());
    EXPECT_EQ(0, writer.GetLockCount());
}
