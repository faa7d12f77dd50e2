// Physic materials: the stored layout against hand-made bytes, the kit material built from the fields
// (bounciness clamped) and changed by the setters (unclamped), the old "bouncyness" name, the second
// friction's direction, which setters refresh the scene's default material, and per-object copies.

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Dynamics/DynamicsTestSupport.h"
#include "Tests/Support/Engine/ByteTable.h"
#include "Tests/Support/Engine/ObjectBytes.h"

using namespace physkit;

namespace
{
// "Ice", then the eight fields, by hand.
std::vector<uint8_t> IceBytes(float bounciness)
{
    ByteTable t;
    t.At(0, 3, 4).At(4, 'I', 1).At(5, 'c', 1).At(6, 'e', 1); // m_Name, aligned to 8
    t.F32(8, 0.1F).F32(12, 0.2F).F32(16, bounciness);
    t.At(20, 1, 4).At(24, 3, 4);                     // friction combine minimum, bounce combine maximum
    t.F32(28, 0.0F).F32(32, 2.0F).F32(36, 0.0F);     // frictionDirection2
    t.F32(40, 0.3F).F32(44, 0.35F);
    return t.out;
}

class PhysicMaterialTest : public PhysicsTest
{
protected:
    PhysicMaterial& Material()
    {
        PhysicMaterial& material = Make<PhysicMaterial>();
        material.Reset();
        return material;
    }
    MaterialDesc KitDesc(const PhysicMaterial& material)
    {
        MaterialDesc desc;
        EXPECT_TRUE(GetDynamicsSDK()->GetMaterialDesc(material.GetKitMaterial(), desc));
        return desc;
    }
    MaterialDesc SceneDefault()
    {
        MaterialDesc desc;
        GetDynamicsSDK()->GetMaterialDesc(GetDynamicsSDK()->GetMaterialFromIndex(GetDynamicsScene(), 0), desc);
        return desc;
    }
};
} // namespace

TEST_F(PhysicMaterialTest, StoredLayoutBuildsTheKitMaterialWithBouncinessClamped)
{
    PhysicMaterial& material = Material();
    ASSERT_TRUE(ReadAllObjectBytes(material, IceBytes(1.5F), false));
    material.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_STREQ(material.GetName(), "Ice");
    EXPECT_NE(material.GetMaterialIndex(), 0xFFFF);
    MaterialDesc desc = KitDesc(material);
    EXPECT_FLOAT_EQ(desc.dynamicFriction, 0.1F);
    EXPECT_FLOAT_EQ(desc.staticFriction, 0.2F);
    EXPECT_FLOAT_EQ(desc.restitution, 1.0F);
    EXPECT_EQ(desc.frictionCombineMode, int(kCombineMin));
    EXPECT_EQ(desc.restitutionCombineMode, int(kCombineMax));
    EXPECT_FLOAT_EQ(desc.dynamicFrictionV, 0.3F);
    EXPECT_FLOAT_EQ(desc.staticFrictionV, 0.35F);
    EXPECT_FLOAT_EQ(desc.dirOfAnisotropy.y, 1.0F);
    EXPECT_EQ(desc.flags, uint32_t(kMaterialAnisotropic));
    EXPECT_EQ(WriteObjectBytes(material), IceBytes(1.5F));

    material.SetBounciness(1.5F);
    EXPECT_FLOAT_EQ(KitDesc(material).restitution, 1.5F);
}

TEST_F(PhysicMaterialTest, DataNamingTheOldBouncinessFieldStillReads)
{
    PhysicMaterial& material = Material();
    TypeTree tree;
    GenerateTypeTree(material, tree, kNoTransferInstructionFlags);
    for (TypeTree& child : tree.m_Children)
        if (std::string(child.m_Name.c_str()) == "bounciness")
            child.m_Name = "bouncyness";
    ASSERT_TRUE(SafeReadObjectBytes(material, tree, IceBytes(0.25F)));
    EXPECT_FLOAT_EQ(material.GetBounciness(), 0.25F);
}

TEST_F(PhysicMaterialTest, ShortFrictionDirectionsTurnTheSecondFrictionOff)
{
    PhysicMaterial& material = Material();
    material.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Other flags of the kit material are left alone.
    MaterialDesc desc = KitDesc(material);
    desc.flags |= kMaterialDisableStrongFriction;
    GetDynamicsSDK()->SetMaterialDesc(material.GetKitMaterial(), desc);
    struct Case
    {
        Vector3f direction;
        Vector3f kitDirection;
        bool anisotropic;
    };
    const Case cases[] = {{{0.0F, 0.05F, 0.0F}, {0.0F, 0.0F, 0.0F}, false},
                          {{0.0F, 2.0F, 0.0F}, {0.0F, 1.0F, 0.0F}, true},
                          {{0.0F, 0.0999F, 0.0F}, {0.0F, 0.0F, 0.0F}, false},
                          {{3.0F, 0.0F, 4.0F}, {0.6F, 0.0F, 0.8F}, true}};
    for (const Case& c : cases)
    {
        material.SetFrictionDirection2(c.direction);
        const MaterialDesc now = KitDesc(material);
        EXPECT_NEAR(now.dirOfAnisotropy.x, c.kitDirection.x, 1e-6);
        EXPECT_NEAR(now.dirOfAnisotropy.y, c.kitDirection.y, 1e-6);
        EXPECT_NEAR(now.dirOfAnisotropy.z, c.kitDirection.z, 1e-6);
        EXPECT_EQ((now.flags & kMaterialAnisotropic) != 0, c.anisotropic);
        EXPECT_NE(now.flags & kMaterialDisableStrongFriction, 0U);
        EXPECT_FLOAT_EQ(material.GetFrictionDirection2().y, c.direction.y);
    }
}

TEST_F(PhysicMaterialTest, DefaultMaterialIsRefreshedByAllButThePlainFrictions)
{
    PhysicMaterial& material = Material();
    material.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The manager's default material, as the stored settings name it.
    std::vector<uint8_t> bytes = WriteObjectBytes(*manager);
    const int id = material.GetInstanceID();
    std::memcpy(bytes.data() + 12, &id, 4);
    ASSERT_TRUE(ReadAllObjectBytes(*manager, bytes, false));
    manager->SetupDefaultMaterial();
    ASSERT_TRUE(material.IsDefaultMaterial());
    EXPECT_FLOAT_EQ(SceneDefault().dynamicFriction, 0.4F);

    material.SetFrictionCombine(kCombineMultiply);
    EXPECT_EQ(SceneDefault().frictionCombineMode, int(kCombineMultiply));
    material.SetDynamicFriction(0.9F);
    material.SetStaticFriction(0.8F);
    EXPECT_FLOAT_EQ(SceneDefault().dynamicFriction, 0.4F);
    EXPECT_FLOAT_EQ(SceneDefault().staticFriction, 0.4F);
    material.SetBounciness(0.3F);
    EXPECT_FLOAT_EQ(SceneDefault().dynamicFriction, 0.9F);
    EXPECT_FLOAT_EQ(SceneDefault().restitution, 0.3F);
    material.SetStaticFriction2(0.7F);
    EXPECT_FLOAT_EQ(SceneDefault().staticFrictionV, 0.7F);

    // Another material changes nothing of the default.
    PhysicMaterial& other = Material();
    other.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(other.IsDefaultMaterial());
    other.SetBounceCombine(kCombineMin);
    EXPECT_EQ(SceneDefault().restitutionCombineMode, int(kCombineAverage));
}

TEST_F(PhysicMaterialTest, InstantiatedMaterialIsMadeOncePerObject)
{
    PhysicMaterial& source = Material();
    ASSERT_TRUE(ReadAllObjectBytes(source, IceBytes(0.5F), false));
    source.AwakeFromLoad(kDidLoadFromDisk);
    PhysicMaterial& owner = Material();

    PhysicMaterial* copy = PhysicMaterial::GetInstantiatedMaterial(&source, &owner);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, &source);
    EXPECT_STREQ(copy->GetName(), "Ice (Instance)");
    EXPECT_FLOAT_EQ(copy->GetStaticFriction(), 0.2F);
    EXPECT_EQ(copy->GetBounceCombine(), 3);
    EXPECT_EQ(copy->GetOwnerInstanceID(), owner.GetInstanceID());
    EXPECT_NE(copy->GetMaterialIndex(), 0xFFFF);
    EXPECT_EQ(PhysicMaterial::GetInstantiatedMaterial(copy, &owner), copy);

    PhysicMaterial* fresh = PhysicMaterial::GetInstantiatedMaterial(nullptr, &owner);
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->GetName(), "Default (Instance)");
    EXPECT_FLOAT_EQ(fresh->GetDynamicFriction(), 0.4F);
    DestroySingleObject(copy);
    DestroySingleObject(fresh);
}
