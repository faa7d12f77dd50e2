// The curve binder: identity hashes against a Python reference, the material attribute grammar, the
// transform and type-tree targets, and BindCurves' compaction, channel mask and transform roots on a
// small hierarchy.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/CurveIDMap.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

using namespace animationtest;

namespace
{
const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kAnimationModule}));

// A game object with a transform, destroyed with its children at the end of the test.
struct ObjectScope
{
    Nerin::GameObject* go;
    explicit ObjectScope(const char* name, ObjectScope* parent = nullptr) : go(CreateGameObject(name, "Transform", nullptr))
    {
        if (parent != nullptr)
            go->QueryTransform()->SetParent(parent->transform());
    }
    ~ObjectScope()
    {
        if (go->QueryTransform()->GetParent() == nullptr)
            DestroyObjectHighLevel(go);
    }
    Transform* transform() const { return go->QueryTransform(); }
};

std::string Hex(const std::string& text)
{
    if (text.empty())
        return "-";
    std::string out;
    char byte[3];
    for (unsigned char c : text)
    {
        std::snprintf(byte, sizeof byte, "%02x", c);
        out += byte;
    }
    return out;
}
}  // namespace

TEST(AnimationBinder, CurveHashMatchesTheElfHashOfSignedBytes)
{
    const std::vector<std::string> texts = {"", "m_LocalPosition", "m_LocalRotation", "Hips/Spine/Chest/Neck/Head",
                                            "blendShapeWeights[12]", "\xc3\xa9t\xc3\xa9", "\x80\xff\x7f",
                                            std::string(64, 'z') + "_Color.a"};
    std::string input;
    for (const std::string& text : texts)
        input += Hex(text) + "\n";
    const std::vector<double> expected = ParseNumbers(RunCurveScript("elf_hash_reference.py", "", input));
    ASSERT_EQ(expected.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(CurveElfHash(texts[i].c_str()), uint32_t(expected[i])) << Hex(texts[i]);

    const CurveID id("Hips/Spine", 4, "m_LocalPosition", nullptr);
    EXPECT_EQ(id.hash, CurveElfHash("Hips/Spine") ^ 4u ^ CurveElfHash("m_LocalPosition"));
    // 0 and 1 are the reserved keys of identity maps: h("") ^ 1 ^ h("") would be 1.
    EXPECT_EQ(CurveID("", 1, "", nullptr).hash, 2u);
    EXPECT_EQ(CurveID("", 0, "", nullptr).hash, 2u);
}

TEST(AnimationBinder, CurveIdentitiesCompareAllFields)
{
    const std::string pathCopy = "a/b";
    EXPECT_TRUE(CurveID("a/b", 4, "m_LocalScale", nullptr) == CurveID(pathCopy.c_str(), 4, "m_LocalScale", nullptr));
    EXPECT_FALSE(CurveID("a/b", 4, "m_LocalScale", nullptr) == CurveID("a/b", 5, "m_LocalScale", nullptr));
    EXPECT_FALSE(CurveID("a/b", 4, "m_LocalScale", nullptr) == CurveID("a/c", 4, "m_LocalScale", nullptr));
    MonoScript* someScript = reinterpret_cast<MonoScript*>(uintptr_t(64));
    EXPECT_FALSE(CurveID("a/b", 114, "speed", someScript) == CurveID("a/b", 114, "speed", nullptr));
}

TEST(AnimationBinder, MaterialAttributeGrammar)
{
    struct Case
    {
        const char* attribute;
        bool binds;
        intptr_t material;
        int kind;
        uint32_t component;
        const char* property;
    };
    const Case cases[] = {
        {"_Color.r", true, 0, kTargetMaterialColorComponent, 0, "_Color"},
        {"[1]._Color.a", true, 1, kTargetMaterialColorComponent, 3, "_Color"},
        {"[2]._Color.g", true, 2, kTargetMaterialColorComponent, 1, "_Color"},
        {"_Color.b", true, 0, kTargetMaterialColorComponent, 2, "_Color"},
        {"_Vector.w", true, 0, kTargetMaterialColorComponent, 3, "_Vector"},
        {"_Vector.z", true, 0, kTargetMaterialColorComponent, 2, "_Vector"},
        {"_MainTex.offset.y", true, 0, kTargetMaterialTextureScaleOffset, 3, "_MainTex"},
        {"_MainTex.offset.x", true, 0, kTargetMaterialTextureScaleOffset, 2, "_MainTex"},
        {"_MainTex.scale.x", true, 0, kTargetMaterialTextureScaleOffset, 0, "_MainTex"},
        {"_MainTex.scale.y", true, 0, kTargetMaterialTextureScaleOffset, 1, "_MainTex"},
        {"_Glossiness", true, 0, kTargetMaterialFloat, 0, "_Glossiness"},
        {"[3]._Glossiness", true, 3, kTargetMaterialFloat, 0, "_Glossiness"},
        {"_Color.xyz", true, 0, kTargetMaterialColorComponent, 0, "_Color"},
        {"_Color.rgb", false, 0, 0, 0, nullptr},
        {"_Color.red", false, 0, 0, 0, nullptr},
        {"_Color.q", false, 0, 0, 0, nullptr},
        {"[1]_Color", false, 0, 0, 0, nullptr},
        // A negative index would address before the renderer's material list.
        {"[-1]._Color.a", false, 0, 0, 0, nullptr},
        {"[-7]._Glossiness", false, 0, 0, 0, nullptr},
    };
    ObjectScope owner("Owner");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        void* destination = reinterpret_cast<void*>(uintptr_t(0x5));
        uint32_t bindCode = 0;
        const bool bound = GetAnimationBinder().CalculateTargetPtr(ClassID(Material), owner.transform(), c.attribute, &destination, &bindCode);
        EXPECT_EQ(bound, c.binds);
        if (!c.binds)
        {
            EXPECT_EQ(bindCode, 0u);
            continue;
        }
        EXPECT_EQ(reinterpret_cast<intptr_t>(destination), c.material);
        EXPECT_EQ(int(bindCode & 0xF), c.kind);
        EXPECT_EQ(bindCode >> 28, c.component);
        const Tintcraft::FastPropertyName name(c.property);
        EXPECT_EQ((bindCode >> 4) & 0xFFFFFFu, uint32_t(name.index) & 0xFFFFFFu);
    }
}

TEST(AnimationBinder, FieldKindsFollowTheNodeType)
{
    struct Case
    {
        const char* type;
        uint32_t metaFlags;
        int kind;
    };
    const Case cases[] = {
        {"float", 0, kTargetFloat},
        {"bool", 0, kTargetBool},
        {"UInt8", 0x100, kTargetBool},
        {"UInt8", 0x101, kTargetBool},
        {"UInt8", 0, kTargetNone},
        {"UInt8", 0x1, kTargetNone},
        {"int", 0x100, kTargetNone},
        {"double", 0, kTargetNone},
        {"Vector3f", 0, kTargetNone},
    };
    for (const Case& c : cases)
    {
        TypeTree node("field", c.type, 4);
        node.m_MetaFlag = c.metaFlags;
        EXPECT_EQ(BoundCurveKindOfField(node), c.kind) << c.type << " " << c.metaFlags;
    }
}

TEST(AnimationBinder, TransformChannelsAndTheirComponents)
{
    ObjectScope root("Root");
    Transform& t = *root.transform();
    struct Case
    {
        const char* attribute;
        int kind;
    };
    const Case cases[] = {
        {"m_LocalPosition", kTargetLocalPosition},
        {"m_LocalRotation", kTargetLocalRotation},
        {"m_LocalScale", kTargetLocalScale},
        {"m_LocalPosition.x", kTargetFloat},
        {"m_LocalRotation.w", kTargetFloat},
        {"m_LocalPositionX", kTargetNone},
        {"m_Father", kTargetNone},
    };
    for (const Case& c : cases)
    {
        void* destination = nullptr;
        uint32_t bindCode = 0;
        EXPECT_EQ(GetAnimationBinder().CalculateTargetPtr(ClassID(Transform), &t, c.attribute, &destination, &bindCode), c.kind != kTargetNone) << c.attribute;
        EXPECT_EQ(int(bindCode), c.kind) << c.attribute;
    }

    // The addresses are the transform's own fields.
    void* destination = nullptr;
    uint32_t bindCode = 0;
    ASSERT_TRUE(GetAnimationBinder().CalculateTargetPtr(ClassID(Transform), &t, "m_LocalScale", &destination, &bindCode));
    *static_cast<Vector3f*>(destination) = Vector3f(2.0F, 3.0F, 4.0F);
    EXPECT_EQ(t.GetLocalScale(), Vector3f(2.0F, 3.0F, 4.0F));
    ASSERT_TRUE(GetAnimationBinder().CalculateTargetPtr(ClassID(Transform), &t, "m_LocalPosition.y", &destination, &bindCode));
    *static_cast<float*>(destination) = 7.5F;
    EXPECT_EQ(t.GetLocalPosition().y, 7.5F);
    EXPECT_EQ(t.GetLocalPosition().x, 0.0F);
}

TEST(AnimationBinder, BooleanAndOtherFieldsOfAGameObject)
{
    ObjectScope root("Root");
    void* destination = nullptr;
    uint32_t bindCode = 0;
    ASSERT_TRUE(GetAnimationBinder().CalculateTargetPtr(ClassID(GameObject), root.go, "m_IsActive", &destination, &bindCode));
    EXPECT_EQ(bindCode, uint32_t(kTargetBool));
    EXPECT_EQ(*static_cast<bool*>(destination), root.go->IsSelfActive());
    EXPECT_FALSE(GetAnimationBinder().CalculateTargetPtr(ClassID(GameObject), root.go, "m_Layer", &destination, &bindCode));
    EXPECT_EQ(bindCode, 0u);
    EXPECT_EQ(destination, nullptr);
    EXPECT_FALSE(GetAnimationBinder().CalculateTargetPtr(ClassID(GameObject), root.go, "m_NoSuchField", &destination, &bindCode));
}

TEST(AnimationBinder, BindCurvesCompactsAndFindsTheTopMostTransforms)
{
    ObjectScope root("Root");
    ObjectScope arm("Arm", &root);
    ObjectScope hand("Hand", &arm);
    ObjectScope other("Other", &root);

    CurveIDMap curves;
    curves[CurveID("Arm", 4, "m_LocalRotation", nullptr)] = 0;
    curves[CurveID("Missing", 4, "m_LocalRotation", nullptr)] = 1;
    curves[CurveID("Arm/Hand", 4, "m_LocalPosition.x", nullptr)] = 2;
    curves[CurveID("Other", 21, "_Color.a", nullptr)] = 3;  // no renderer there
    curves[CurveID("Other", 4, "m_NotAField", nullptr)] = 4;
    curves[CurveID("", 1, "m_IsActive", nullptr)] = 5;  // game objects are not components

    BoundCurves bound;
    BoundMaterials materials;
    AnimationTransforms roots;
    int channelMask = -1;
    GetAnimationBinder().BindCurves(curves, *root.transform(), bound, materials, roots, channelMask);

    ASSERT_EQ(curves.size(), 2u);
    ASSERT_EQ(bound.size(), 2u);
    const uint32_t rotation = curves.find(CurveID("Arm", 4, "m_LocalRotation", nullptr))->second;
    const uint32_t handX = curves.find(CurveID("Arm/Hand", 4, "m_LocalPosition.x", nullptr))->second;
    // Kept in their old order.
    EXPECT_EQ(rotation, 0u);
    EXPECT_EQ(handX, 1u);
    EXPECT_EQ(bound[rotation].GetKind(), kTargetLocalRotation);
    EXPECT_EQ(bound[rotation].owner, arm.transform());
    EXPECT_EQ(bound[rotation].ownerInstanceID, arm.transform()->GetInstanceID());
    EXPECT_EQ(bound[handX].GetKind(), kTargetFloat);
    EXPECT_EQ(bound[handX].owner, hand.transform());
    EXPECT_EQ(bound[handX].activeStateMask, 0u);
    EXPECT_EQ(channelMask, kAnimatesPosition | kAnimatesRotation);
    EXPECT_TRUE(materials.empty());
    // The arm and its hand give one root.
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0], arm.transform());

    // Binding again clears the marks of the earlier binding first.
    CurveIDMap scaleOnly;
    scaleOnly[CurveID("Other", 4, "m_LocalScale", nullptr)] = 0;
    GetAnimationBinder().BindCurves(scaleOnly, *root.transform(), bound, materials, roots, channelMask);
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(channelMask, kAnimatesScale);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0], other.transform());
}

TEST(AnimationBinder, NothingBoundLeavesEverythingEmpty)
{
    ObjectScope root("Root");
    ObjectScope child("Child", &root);
    CurveIDMap curves;
    curves[CurveID("Nowhere", 4, "m_LocalPosition", nullptr)] = 0;
    curves[CurveID("Child", 21, "[-1]._Color.a", nullptr)] = 1;
    curves[CurveID("Child", 114, "speed", nullptr)] = 2;
    BoundCurves bound;
    BoundMaterials materials;
    AnimationTransforms roots;
    int channelMask = -1;
    GetAnimationBinder().BindCurves(curves, *root.transform(), bound, materials, roots, channelMask);
    EXPECT_TRUE(curves.empty());
    EXPECT_TRUE(bound.empty());
    EXPECT_TRUE(roots.empty());
    EXPECT_EQ(channelMask, 0);
}

TEST(AnimationBinder, BindCurveResolvesTheRootItself)
{
    ObjectScope root("Root");
    BoundCurve bound;
    ASSERT_TRUE(GetAnimationBinder().BindCurve(CurveID("", 4, "m_LocalPosition", nullptr), bound, *root.transform()));
    EXPECT_EQ(bound.GetKind(), kTargetLocalPosition);
    EXPECT_EQ(bound.owner, root.transform());
    EXPECT_FALSE(GetAnimationBinder().BindCurve(CurveID("Root", 4, "m_LocalPosition", nullptr), bound, *root.transform()));
    EXPECT_EQ(bound.bindCode, 0u);
    EXPECT_EQ(bound.owner, nullptr);
}

TEST(AnimationBinder, WritersStoreIntoTheBoundTargets)
{
    ObjectScope root("Root");
    ObjectScope child("Child", &root);
    BoundCurve position, rotation, x, active;
    ASSERT_TRUE(GetAnimationBinder().BindCurve(CurveID("Child", 4, "m_LocalPosition", nullptr), position, *root.transform()));
    ASSERT_TRUE(GetAnimationBinder().BindCurve(CurveID("Child", 4, "m_LocalRotation", nullptr), rotation, *root.transform()));
    ASSERT_TRUE(GetAnimationBinder().BindCurve(CurveID("", 4, "m_LocalScale.x", nullptr), x, *root.transform()));
    void* destination = nullptr;
    uint32_t bindCode = 0;
    ASSERT_TRUE(GetAnimationBinder().CalculateTargetPtr(ClassID(GameObject), child.go, "m_IsActive", &destination, &bindCode));
    active.destination = destination;
    active.bindCode = bindCode;
    active.owner = child.go;

    const BoundMaterials noMaterials;
    SetBoundCurveVector3Value(position, Vector3f(1.0F, 2.0F, 3.0F));
    EXPECT_EQ(child.transform()->GetLocalPosition(), Vector3f(1.0F, 2.0F, 3.0F));
    // A vector is not a rotation: the wrong writer leaves the target alone.
    SetBoundCurveVector3Value(rotation, Vector3f(5.0F, 5.0F, 5.0F));
    SetBoundCurveQuaternionValue(rotation, Quaternionf(0.0F, 0.0F, 2.0F, 2.0F));
    const Quaternionf q = child.transform()->GetLocalRotation();
    EXPECT_FLOAT_EQ(q.z, std::sqrt(0.5F));
    EXPECT_FLOAT_EQ(q.w, std::sqrt(0.5F));
    SetBoundCurveFloatValue(x, 4.0F, noMaterials);
    EXPECT_EQ(root.transform()->GetLocalScale(), Vector3f(4.0F, 1.0F, 1.0F));

    // Booleans are true beyond 0.001 either way.
    const struct
    {
        float value;
        bool expected;
    } booleans[] = {{0.0F, false}, {0.0011F, true}, {0.0009F, false}, {-0.0011F, true}, {-0.0009F, false}, {1.0F, true}};
    for (const auto& b : booleans)
    {
        SetBoundCurveFloatValue(active, b.value, noMaterials);
        EXPECT_EQ(*static_cast<bool*>(active.destination), b.expected) << b.value;
    }
}
