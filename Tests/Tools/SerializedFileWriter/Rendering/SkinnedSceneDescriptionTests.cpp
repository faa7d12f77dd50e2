// Skinned mesh renderers in scene descriptions: parsing and refusals, and a written level whose skinned
// renderer reads back through the persistent manager with its bones, root bone and bar mesh.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Deformation/DeformationModule.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Tests/Runtime/PersistentManager/PersistentTestSupport.h"
#include "Tests/Support/WrittenLevel/WrittenLevel.h"
#include "Tools/SerializedFileWriter/Rendering/MeshRendererDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

using namespace PersistentTest;

namespace
{
// The skinned renderer's classes join the registry before the test environment builds it.
const bool s_SkinnedClassesAdded =
    (AddCameraClassesToRegistry(), AddMeshClassesToRegistry(), AddRendererClassesToRegistry(), AddDeformationClassesToRegistry(), true);
}

TEST(SkinnedSceneDescription, RefusesBadSkinnedRenderersNamingTheLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"gameobject A\n  skinnedmeshrenderer\n", "line 2: skinnedmeshrenderer needs at least one bone"},
        {"gameobject A\n  skinnedmeshrenderer Hip\n", "line 2: skinnedmeshrenderer: \"Hip\" follows neither bones nor materials"},
        {"gameobject A\n  skinnedmeshrenderer bones Hip\n", "line 2: the bone \"Hip\" is not a game object of the description"},
        {"gameobject A\n  skinnedmeshrenderer bones A root Leg\n", "line 2: the bone \"Leg\" is not a game object of the description"},
        {"gameobject A\n  skinnedmeshrenderer bones A root\n", "line 2: root needs a bone name"},
        {"gameobject A\n  skinnedmeshrenderer bones A materials Skin\n", "line 2: the material \"Skin\" is not a material of the description"},
        {"gameobject A\n  skinnedmeshrenderer bones A\n  skinnedmeshrenderer bones A\n", "line 3: \"A\" has a skinned mesh renderer already"},
    };
    for (const auto& c : cases)
    {
        std::vector<SceneObjectDescription> scene;
        std::string error;
        EXPECT_FALSE(ParseSceneDescription(c.text, scene, error)) << c.text;
        EXPECT_EQ(0u, error.find(c.error)) << c.text << " gave: " << error;
    }
}

TEST(SkinnedSceneDescription, AWrittenSkinnedRendererReadsBackWithItsBones)
{
    // The bones are described after the renderer that uses them.
    const char* const text =
        "gameobject Leg\n"
        "  position 0 -1 0\n"
        "  skinnedmeshrenderer bones Hip Knee root Hip\n"
        "gameobject Hip\n"
        "  position 0 -1 0\n"
        "gameobject Knee\n"
        "  parent Hip\n"
        "  position 0 1 0\n";
    std::vector<SceneObjectDescription> scene;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(text, scene, error)) << error;
    ASSERT_TRUE(scene[0].Part<SceneSkinnedMeshRendererDescription>().hasSkinnedMeshRenderer);
    EXPECT_EQ((std::vector<std::string>{"Hip", "Knee"}), scene[0].Part<SceneSkinnedMeshRendererDescription>().bones);
    EXPECT_EQ("Hip", scene[0].Part<SceneSkinnedMeshRendererDescription>().rootBone);

    TempFolder folder;
    ASSERT_TRUE(WriteLevel({.text = text, .dataFolder = folder.Path("Data")}, error)) << error;

    ReadBackLevel level(folder.Path("Data"));
    PersistentManager* manager = &level.Manager();
    {
        // Leg: game object 1, transform 2; Hip 3, 4; Knee 5, 6; then the bar mesh 7 and the renderer 8.
        auto* renderer = dynamic_instanceID_cast<SkinnedMeshRenderer*>(manager->GetInstanceIDFromPathAndFileID("level0", 8));
        ASSERT_NE(renderer, nullptr);
        EXPECT_STREQ("Leg", renderer->GetGameObject().GetName());
        ASSERT_EQ(2u, renderer->GetBones().size());
        Transform* hip = renderer->GetBones()[0];
        Transform* knee = renderer->GetBones()[1];
        ASSERT_NE(hip, nullptr);
        ASSERT_NE(knee, nullptr);
        EXPECT_STREQ("Hip", hip->GetGameObject().GetName());
        EXPECT_STREQ("Knee", knee->GetGameObject().GetName());
        EXPECT_EQ(hip->GetInstanceID(), renderer->GetRootBone().GetInstanceID());
        Mesh* mesh = renderer->GetMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(20, mesh->GetVertexCount());
        EXPECT_EQ(size_t(mesh->GetVertexCount()), mesh->GetBoneWeights().size());
        ASSERT_EQ(2u, mesh->GetBindposes().size());
        // Each bind pose takes the renderer's frame into its bone's as placed: bone times bind pose is the
        // renderer's own placement.
        const Matrix4x4f owner = renderer->GetGameObject().QueryTransform()->GetLocalToWorldMatrix();
        for (int b = 0; b < 2; ++b)
        {
            const Matrix4x4f back = renderer->GetBones()[size_t(b)]->GetLocalToWorldMatrix() * mesh->GetBindposes()[size_t(b)];
            EXPECT_TRUE(CompareApproximately(owner, back, 1e-5F)) << "bone " << b;
        }
        for (Object* go : {static_cast<Object*>(&renderer->GetGameObject()), static_cast<Object*>(&hip->GetGameObject())})
            DestroyObjectHighLevel(go, true);
        DestroySingleObject(mesh);
    }
}
