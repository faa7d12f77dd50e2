// The curve binder's renderer targets: blend-shape weights of a skinned renderer and the materials of a
// renderer, without a graphics device.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipSampling.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/CurveIDMap.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Deformation/DeformationModule.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule, &kRenderersModule, &kDeformationModule, &kAnimationModule},
    EngineTestEnvironment::kWithMessageHandlers));

class BinderRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Nerin::Scene::CleanupClass();
        RenderManager::CleanupClass();
        root = CreateGameObjectWithHideFlags("Root", true, 0, "Transform", nullptr);
    }
    void TearDown() override
    {
        DestroyObjectHighLevel(root, true);
        for (Mesh* mesh : meshes)
            DestroySingleObject(mesh);
        RenderManager::UpdateAllRenderers();
        Nerin::Scene::CleanupClass();
        RenderManager::CleanupClass();
    }

    // A child "Body" of the root with a skinned renderer whose mesh has `shapes` blend shapes.
    SkinnedMeshRenderer& MakeBody(int shapes, int materials)
    {
        Nerin::GameObject* go = CreateGameObjectWithHideFlags("Body", true, 0, "Transform", nullptr);
        go->QueryTransform()->SetParent(root->QueryTransform(), Transform::kNoSetParentOption);
        std::string error;
        auto* renderer = static_cast<SkinnedMeshRenderer*>(AddComponentUnchecked(*go, ClassID(SkinnedMeshRenderer), nullptr, &error));
        EXPECT_NE(renderer, nullptr) << error;
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        meshes.push_back(mesh);
        std::vector<MeshBlendShape> list(static_cast<size_t>(shapes));
        mesh->SwapShapesVector(list);
        renderer->Setup(mesh, SkinnedMeshRenderer::BoneArray());
        renderer->SetMaterialCount(materials);
        return *renderer;
    }

    Nerin::GameObject* root = nullptr;
    std::vector<Mesh*> meshes;
};
}  // namespace

TEST_F(BinderRendererTest, BlendShapeIndicesBelowTheWeightCountBind)
{
    SkinnedMeshRenderer& four = MakeBody(4, 1);
    ASSERT_EQ(four.GetBlendShapeWeightCount(), 4u);
    void* destination = nullptr;
    uint32_t bindCode = 0;
    ASSERT_TRUE(GetAnimationBinder().CalculateTargetPtr(ClassID(SkinnedMeshRenderer), &four, "blendShapeWeights[3]", &destination, &bindCode));
    EXPECT_EQ(bindCode, 54u);
    EXPECT_EQ(destination, &four);
}

TEST_F(BinderRendererTest, BlendShapeIndicesOutOfRangeLogAndStayUnbound)
{
    SkinnedMeshRenderer& three = MakeBody(3, 1);
    struct Case
    {
        const char* attribute;
        const char* message;
    };
    const Case cases[] = {
        {"blendShapeWeights[3]", "BlendShape curve index (3) on AnimationClip is higher than total BlendShape count (3) on renderer 'Body'"},
        {"blendShapeWeights[-1]",
         "BlendShape curve index (-1) on AnimationClip is higher than total supported BlendShape count (268435456) on renderer 'Body'"},
        {"blendShapeWeights[x", nullptr},
        {"weights[1]", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        LogCapture log;
        void* destination = nullptr;
        uint32_t bindCode = 0;
        EXPECT_FALSE(GetAnimationBinder().CalculateTargetPtr(ClassID(SkinnedMeshRenderer), &three, c.attribute, &destination, &bindCode));
        EXPECT_EQ(bindCode, 0u);
        if (c.message != nullptr)
        {
            ASSERT_EQ(log.Messages().size(), 1u);
            EXPECT_EQ(log.Messages()[0], c.message);
        }
        else
            EXPECT_TRUE(log.Messages().empty());
    }
}

TEST_F(BinderRendererTest, CurvesOnOneMaterialShareItsEntry)
{
    SkinnedMeshRenderer& body = MakeBody(0, 2);
    CurveIDMap curves;
    curves[CurveID("Body", 21, "_Color.r", nullptr)] = 0;
    curves[CurveID("Body", 21, "[1]._Color.a", nullptr)] = 1;
    curves[CurveID("Body", 21, "_Glossiness", nullptr)] = 2;
    curves[CurveID("Body", 21, "[2]._Color.g", nullptr)] = 3;
    curves[CurveID("Body", 21, "[-1]._Color.g", nullptr)] = 4;
    BoundCurves bound;
    BoundMaterials materials;
    AnimationTransforms roots;
    int channelMask = -1;
    GetAnimationBinder().BindCurves(curves, *root->QueryTransform(), bound, materials, roots, channelMask);

    ASSERT_EQ(bound.size(), 4u);
    ASSERT_EQ(materials.size(), 3u);
    for (const BoundMaterial& material : materials)
        EXPECT_EQ(material.renderer, static_cast<Renderer*>(&body));
    auto materialOf = [&](const char* attribute) {
        const BoundCurve& curve = bound[curves.find(CurveID("Body", 21, attribute, nullptr))->second];
        EXPECT_EQ(curve.owner, &body);
        return materials[size_t(curve.GetIndex())].materialIndex;
    };
    EXPECT_EQ(materialOf("_Color.r"), 0);
    EXPECT_EQ(materialOf("_Glossiness"), 0);
    EXPECT_EQ(materialOf("[1]._Color.a"), 1);
    EXPECT_EQ(materialOf("[2]._Color.g"), 2);
    EXPECT_EQ(curves.count(CurveID("Body", 21, "[-1]._Color.g", nullptr)), 0u);
    EXPECT_EQ(bound[curves.find(CurveID("Body", 21, "_Color.r", nullptr))->second].destination,
              bound[curves.find(CurveID("Body", 21, "_Glossiness", nullptr))->second].destination);
    // Material curves mark no transform.
    EXPECT_EQ(channelMask, 0);
    EXPECT_TRUE(roots.empty());

    // A material past the renderer's list gives nothing to write to.
    EXPECT_EQ(GetInstantiatedMaterial(BoundMaterial{2, &body}), nullptr);
    EXPECT_EQ(GetInstantiatedMaterial(BoundMaterial{-1, &body}), nullptr);
}

TEST_F(BinderRendererTest, WritersReachBlendShapesAndSkipMissingMaterials)
{
    SkinnedMeshRenderer& body = MakeBody(4, 1);
    CurveIDMap curves;
    curves[CurveID("Body", 137, "blendShapeWeights[2]", nullptr)] = 0;
    curves[CurveID("Body", 21, "[3]._Color.a", nullptr)] = 1;
    curves[CurveID("Body", 21, "_Glossiness", nullptr)] = 2;
    BoundCurves bound;
    BoundMaterials materials;
    AnimationTransforms roots;
    int channelMask = 0;
    GetAnimationBinder().BindCurves(curves, *root->QueryTransform(), bound, materials, roots, channelMask);
    ASSERT_EQ(bound.size(), 3u);
    for (const BoundCurve& curve : bound)
        SetBoundCurveFloatValue(curve, 0.75F, materials);
    EXPECT_EQ(body.GetBlendShapeWeight(2), 0.75F);
    EXPECT_EQ(body.GetBlendShapeWeight(1), 0.0F);
    // Material 3 is past the renderer's list: nothing is made for it or written to it.
    EXPECT_EQ(body.GetMaterialCount(), 1);
    ASSERT_EQ(materials.size(), 2u);
    const BoundMaterial& first = materials[0].materialIndex == 0 ? materials[0] : materials[1];
    const BoundMaterial& past = materials[0].materialIndex == 0 ? materials[1] : materials[0];
    EXPECT_EQ(past.materialIndex, 3);
    EXPECT_EQ(GetInstantiatedMaterial(past), nullptr);
    // Material 0 was written through the renderer's own copy, which its slot now holds.
    Nerin::Material* own = GetInstantiatedMaterial(first);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(static_cast<Nerin::Material*>(body.GetMaterial(0)), own);
    EXPECT_EQ(own->GetFloat(Tintcraft::FastPropertyName("_Glossiness")), 0.75F);
    EXPECT_EQ(GetInstantiatedMaterial(first), own);
}

TEST_F(BinderRendererTest, SampledMaterialCurvesNeedTheMaterialSlot)
{
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    AnimationCurve alpha;
    alpha.AddKey(Keyframe(0.0F, 0.25F));
    alpha.AddKey(Keyframe(1.0F, 0.25F));
    clip->AddFloatCurve(alpha, "Body", 21, "[1]._Color.a");

    SkinnedMeshRenderer& body = MakeBody(0, 1);
    SampleAnimation(*root, *clip, 0.5F, 2);
    EXPECT_EQ(body.GetMaterialCount(), 1);
    EXPECT_EQ(static_cast<Nerin::Material*>(body.GetMaterial(0)), nullptr);

    body.SetMaterialCount(2);
    SampleAnimation(*root, *clip, 0.5F, 2);
    Nerin::Material* own = body.GetMaterial(1);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetColor(Tintcraft::FastPropertyName("_Color")).a, 0.25F);
    EXPECT_EQ(static_cast<Nerin::Material*>(body.GetMaterial(0)), nullptr);
    DestroySingleObject(clip);
}

TEST_F(BinderRendererTest, BaseClassCurvesUseTheLayoutOfTheRendererFound)
{
    SkinnedMeshRenderer& body = MakeBody(0, 1);
    Nerin::GameObject* plain = CreateGameObjectWithHideFlags("Plain", true, 0, "Transform", "MeshRenderer", nullptr);
    plain->QueryTransform()->SetParent(root->QueryTransform(), Transform::kNoSetParentOption);

    // A field only skinned renderers have, through a curve naming the base class.
    const CurveID id("Body", ClassID(Renderer), "m_UpdateWhenOffscreen", nullptr);
    BoundCurve bound;
    ASSERT_TRUE(GetAnimationBinder().BindCurve(id, bound, *root->QueryTransform()));
    EXPECT_EQ(bound.owner, &body);
    EXPECT_EQ(bound.GetKind(), kTargetBool);
    // The same curve on a mesh renderer finds no such field instead of the skinned renderer's offset.
    EXPECT_FALSE(GetAnimationBinder().BindCurve(CurveID("Plain", ClassID(Renderer), "m_UpdateWhenOffscreen", nullptr), bound,
                                                *root->QueryTransform()));
    EXPECT_EQ(bound.bindCode, 0u);
}
