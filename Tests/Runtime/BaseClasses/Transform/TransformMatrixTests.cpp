// World matrices and their caches, the combined transform types, and the streamed layout of Transform.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/BaseClasses/GameObjects/GameObjectTestSupport.h"

using Nerin::GameObject;

namespace
{
Matrix4x4f LocalMatrix(const Transform& t)
{
    Matrix4x4f m;
    m.SetTRS(t.GetLocalPosition(), t.GetLocalRotation(), t.GetLocalScale());
    return m;
}

void ExpectMatrixNear(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance = 1e-3F)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

std::vector<Transform*> Chain(int depth)
{
    std::vector<Transform*> chain;
    for (int i = 0; i < depth; ++i)
    {
        Transform* t = MakeGameObject("link")->QueryTransform();
        if (!chain.empty())
            t->SetParent(chain.back(), Transform::kNoSetParentOption);
        t->SetLocalTRS(Vector3f(0.1F * i, 1.0F, 0.0F), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.05F * i),
                       Vector3f(1.0F, 1.0F, 1.0F));
        chain.push_back(t);
    }
    return chain;
}
}

class TransformMatrixTest : public ::testing::Test
{
protected:
    void TearDown() override { DestroyAllGameObjects(); }
};

TEST_F(TransformMatrixTest, CombinedTypes)
{
    struct Case { Vector3f parent; Vector3f child; int type; };
    const Case cases[] = {{Vector3f(-1, 1, 1), Vector3f(1, -1, 1), 2}, {Vector3f(2, 2, 2), Vector3f(1, 1, 1), 1},
                          {Vector3f(2, 2, 2), Vector3f(1, 3, 1), 2}, {Vector3f(1, 1, 1), Vector3f(1, 1, 1), 0},
                          {Vector3f(-1, 1, 1), Vector3f(2, 2, 2), 6}};
    for (const Case& c : cases)
    {
        Transform* parent = MakeGameObject("p")->QueryTransform();
        Transform* child = MakeGameObject("c")->QueryTransform();
        child->SetParent(parent, Transform::kNoSetParentOption);
        parent->SetLocalScale(c.parent);
        child->SetLocalScale(c.child);
        Matrix4x4f m;
        EXPECT_EQ(c.type, (int)child->CalculateTransformMatrix(m)) << c.child.y;
        Matrix4x4f iterative;
        child->SetCacheDirty();
        parent->SetCacheDirty();
        child->CalculateTransformMatrixIterative(iterative);
        ExpectMatrixNear(m, iterative);
        EXPECT_EQ(c.type, (int)child->CalculateTransformMatrix(m)); // the type the iterative walk cached
        DestroyAllGameObjects();
    }
}

TEST_F(TransformMatrixTest, FortyDeepChainFillsThirtyTwoCaches)
{
    std::vector<Transform*> chain = Chain(40);
    Matrix4x4f expected = LocalMatrix(*chain[0]);
    for (int i = 1; i < 40; ++i)
        expected = expected * LocalMatrix(*chain[i]);
    Matrix4x4f m;
    chain[39]->CalculateTransformMatrix(m);
    ExpectMatrixNear(expected, m);
    // The deepest, its 30 nearest ancestors (indices 9..38) and the 31st ancestor (index 8).
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(i >= 8, chain[i]->IsWorldMatrixCacheValid()) << i;
}

TEST_F(TransformMatrixTest, MovingInvalidatesOnlyTheSubtree)
{
    Transform* root = MakeGameObject("root")->QueryTransform();
    Transform* moved = MakeGameObject("moved")->QueryTransform();
    Transform* below = MakeGameObject("below")->QueryTransform();
    Transform* sibling = MakeGameObject("sibling")->QueryTransform();
    moved->SetParent(root, 0);
    below->SetParent(moved, 0);
    sibling->SetParent(root, 0);
    for (Transform* t : {root, moved, below, sibling})
        t->GetLocalToWorldMatrix();
    moved->SetLocalPosition(Vector3f(0, 3, 0));
    EXPECT_TRUE(root->IsWorldMatrixCacheValid());
    EXPECT_TRUE(sibling->IsWorldMatrixCacheValid());
    EXPECT_FALSE(moved->IsWorldMatrixCacheValid());
    EXPECT_FALSE(below->IsWorldMatrixCacheValid());
    EXPECT_NEAR(3.0F, below->GetLocalToWorldMatrix()[13], 1e-6F);
}

TEST_F(TransformMatrixTest, ScaleSplittingAndInverses)
{
    Transform* parent = MakeGameObject("p")->QueryTransform();
    Transform* child = MakeGameObject("c")->QueryTransform();
    child->SetParent(parent, 0);
    parent->SetLocalTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.3F), Vector3f(2, 2, 2));
    child->SetLocalTRS(Vector3f(0, 1, 0), Quaternionf::identity, Vector3f(3, 3, 3));

    Matrix4x4f out, scaleOnly;
    float uniform = 0;
    EXPECT_EQ(1, (int)child->CalculateTransformMatrixDisableNonUniformScale(out, scaleOnly, uniform));
    ExpectMatrixNear(child->GetLocalToWorldMatrix(), out);
    EXPECT_TRUE(scaleOnly.IsIdentity());
    EXPECT_FLOAT_EQ(6.0F, uniform);

    child->SetLocalScale(Vector3f(1, 4, 1));
    EXPECT_EQ(2, (int)child->CalculateTransformMatrixDisableNonUniformScale(out, scaleOnly, uniform));
    EXPECT_FLOAT_EQ(1.0F, uniform);
    ExpectMatrixNear(child->GetLocalToWorldMatrixNoScale(), out);
    ExpectMatrixNear(child->GetLocalToWorldMatrix(), out * scaleOnly);

    Matrix4x4f identity;
    ExpectMatrixNear(identity, child->GetLocalToWorldMatrix() * child->GetWorldToLocalMatrix());
    ExpectMatrixNear(identity, child->GetLocalToWorldMatrixNoScale() * child->GetWorldToLocalMatrixNoScale());

    Transform* plain = MakeGameObject("plain")->QueryTransform();
    plain->SetLocalPosition(Vector3f(5, 0, 0));
    Matrix4x4f delta;
    EXPECT_EQ(0, (int)plain->CalculateTransformMatrixScaleDelta(delta));
    EXPECT_TRUE(delta.IsIdentity());

    plain->SetLocalScale(Vector3f(0, 1, 1));
    Matrix4x4f inverse = plain->GetWorldToLocalMatrix();
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(0.0F, inverse.Get(0, column));
}

namespace
{
struct Bytes
{
    std::vector<uint8_t> data;
    Bytes& Int(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back((uint8_t)((uint32_t)v >> (8 * i)));
        return *this;
    }
    Bytes& Float(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return Int((int32_t)bits);
    }
};
}

TEST_F(TransformMatrixTest, StreamedLayoutAndReadReclassifies)
{
    GameObject* parentGO = MakeGameObject("p");
    GameObject* go = MakeGameObject("t");
    GameObject* childGO = MakeGameObject("c");
    Transform* t = go->QueryTransform();
    t->SetParent(parentGO->QueryTransform(), 0);
    childGO->QueryTransform()->SetParent(t, 0);
    t->SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(4, 4, 4));

    SerializationByteArray written;
    WriteObjectToVector(*t, written);
    Bytes expected;
    expected.Int(go->GetInstanceID()).Int(0);
    expected.Float(0).Float(0).Float(0).Float(1).Float(1).Float(2).Float(3).Float(4).Float(4).Float(4);
    expected.Int(1).Int(childGO->QueryTransform()->GetInstanceID()).Int(0);
    expected.Int(parentGO->QueryTransform()->GetInstanceID()).Int(0);
    EXPECT_EQ(expected.data, std::vector<uint8_t>(written.begin(), written.end()));

    WriteObjectToVector(*t, written, kFlagCopySerialized);
    EXPECT_EQ(40u, written.size()); // no game object, children or father

    Bytes scaled;
    scaled.Float(0).Float(0).Float(0).Float(1).Float(0).Float(0).Float(0).Float(1).Float(2).Float(-1);
    SerializationByteArray input;
    for (uint8_t b : scaled.data)
        input.push_back(b);
    ReadObjectFromVector(t, input, kFlagCopySerialized);
    EXPECT_EQ(6, (int)t->GetLocalTransformType());
    EXPECT_EQ(parentGO->QueryTransform(), t->GetParent());
}

namespace
{
const TypeTree& Child(const TypeTree& node, size_t index)
{
    TypeTree::const_iterator it = node.m_Children.begin();
    std::advance(it, index);
    return *it;
}
}

TEST_F(TransformMatrixTest, TypeTreeOfTheSerializedFields)
{
    Transform* t = MakeGameObject("t")->QueryTransform();
    TypeTree tree;
    GenerateTypeTree(*t, tree, kNoTransferInstructionFlags);
    ASSERT_EQ(6u, tree.m_Children.size());
    const char* names[] = {"m_GameObject", "m_LocalRotation", "m_LocalPosition", "m_LocalScale", "m_Children", "m_Father"};
    const char* types[] = {"PPtr<GameObject>", "Quaternionf", "Vector3f", "Vector3f", "vector", "PPtr<Transform>"};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(names[i], std::string(Child(tree, i).m_Name.c_str()));
        EXPECT_EQ(types[i], std::string(Child(tree, i).m_Type.c_str()));
    }
    for (size_t i = 1; i <= 3; ++i)
    {
        EXPECT_TRUE(Child(tree, i).HasMetaFlag(0x800)) << i;
        EXPECT_TRUE(Child(tree, i).HasMetaFlag(0x200000)) << i;
        EXPECT_TRUE(Child(Child(tree, i), 0).HasMetaFlag(0x200000)) << i;
    }
    EXPECT_EQ(4u, Child(tree, 1).m_Children.size());
    EXPECT_TRUE(Child(tree, 4).HasMetaFlag(0x40));
    EXPECT_FALSE(Child(tree, 5).HasMetaFlag(0x40));
}
