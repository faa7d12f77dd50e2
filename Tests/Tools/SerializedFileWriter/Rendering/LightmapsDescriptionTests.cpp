// Lightmaps of scene descriptions: a renderer's "lightmap" line and the level's "lightmaps" block parsed,
// bad ones refused with the line at fault, and a written level read back through the persistent manager
// with its renderers' lightmap indices and scale-offsets and its lightmap settings' textures and mode.

#include <gtest/gtest.h>

#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Camera/Lighting/LightsModule.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Tests/Runtime/PersistentManager/PersistentTestSupport.h"
#include "Tests/Support/WrittenLevel/WrittenLevel.h"
#include "Tools/SerializedFileWriter/Rendering/LightmapsDescription.h"
#include "Tools/SerializedFileWriter/Rendering/MeshRendererDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"

using namespace PersistentTest;

namespace
{
    // The renderer, texture and lightmap settings classes join the registry before the test environment
    // builds it.
    const bool s_LightmapClassesAdded = (AddRendererClassesToRegistry(), kTexturesModule.addClasses(), AddLightsClassesToRegistry(), true);

    const char* const kLightmapped =
        "gameobject Ground\n"
        "  meshfilter plane\n"
        "  meshrenderer\n"
        "  lightmap 1 0.5 0.25 0.125 0.75\n"
        "gameobject Box\n"
        "  meshfilter cube\n"
        "  meshrenderer\n"
        "  lightmap 0\n"
        "gameobject Unlit\n"
        "  meshfilter cube\n"
        "  meshrenderer\n"
        "texture Far\n"
        "  color 10 20 30 255\n"
        "texture Near\n"
        "  color 40 50 60 255\n"
        "lightmaps dual\n"
        "  lightmap Far\n"
        "  lightmap Far Near\n";
}

TEST(LightmapsDescription, ParsesRendererLightmapsAndTheLevelsList)
{
    std::vector<SceneObjectDescription> scene;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(kLightmapped, scene, error)) << error;
    ASSERT_EQ(3u, scene.size());
    const SceneMeshRendererDescription& ground = scene[0].Part<SceneMeshRendererDescription>();
    EXPECT_EQ(1, ground.lightmapIndex);
    EXPECT_EQ(0.25F, ground.lightmapScaleOffset[1]);
    EXPECT_EQ(0.75F, ground.lightmapScaleOffset[3]);
    const SceneMeshRendererDescription& box = scene[1].Part<SceneMeshRendererDescription>();
    EXPECT_EQ(0, box.lightmapIndex);
    EXPECT_EQ(1.0F, box.lightmapScaleOffset[0]);
    EXPECT_EQ(0.0F, box.lightmapScaleOffset[2]);
    EXPECT_EQ(-1, scene[2].Part<SceneMeshRendererDescription>().lightmapIndex);
}

TEST(LightmapsDescription, RefusesBadLightmapLinesNamingTheLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"gameobject A\n  meshrenderer\n  lightmap\n", "line 3: lightmap needs a lightmap index from 0 to 253"},
        {"gameobject A\n  meshrenderer\n  lightmap 254\n", "line 3: lightmap needs a lightmap index from 0 to 253"},
        {"gameobject A\n  meshrenderer\n  lightmap -1\n", "line 3: lightmap needs a lightmap index from 0 to 253"},
        {"gameobject A\n  meshrenderer\n  lightmap 0 1 1 0\n", "line 3: lightmap's scale and offset are four finite numbers"},
        {"gameobject A\n  meshrenderer\n  lightmap 0 1 1 0 nan\n", "line 3: lightmap's scale and offset are four finite numbers"},
        {"lightmaps triple\n", "line 1: lightmaps is single, dual or directional"},
        {"texture T\nlightmaps single\n  lightmap T\nlightmaps dual\n", "line 4: a level has one lightmaps block"},
        {"lightmaps single\n  lightmap Missing\n", "line 2: the texture \"Missing\" is not a texture of the description"},
        {"texture T\nlightmaps dual\n  lightmap T T T\n", "line 3: lightmap names a texture and, in dual lightmaps, the near one"},
        {"texture T\nlightmaps dual\n  lightmap T Missing\n", "line 3: the texture \"Missing\" is not a texture of the description"},
    };
    for (const auto& c : cases)
    {
        std::vector<SceneObjectDescription> scene;
        std::string error;
        EXPECT_FALSE(ParseSceneDescription(c.text, scene, error)) << c.text;
        EXPECT_EQ(0u, error.find(c.error)) << c.text << " gave: " << error;
    }
}

// Every mode is a level's; its lightmap indices run from 0 to 253, so the 255th lightmap line is refused.
TEST(LightmapsDescription, EveryModeTakesUpTo254Lightmaps)
{
    for (const char* mode : {"single", "dual", "directional"})
    {
        std::string text = std::string("texture T\nlightmaps ") + mode + "\n";
        for (int i = 0; i < 254; ++i)
            text += "  lightmap T\n";
        std::vector<SceneObjectDescription> scene;
        std::string error;
        EXPECT_TRUE(ParseSceneDescription(text, scene, error)) << mode << ": " << error;
        text += "  lightmap T\n";
        EXPECT_FALSE(ParseSceneDescription(text, scene, error)) << mode;
        EXPECT_EQ(0u, error.find("line 257: a level has at most 254 lightmaps")) << mode << " gave: " << error;
    }
}

TEST(LightmapsDescription, WrittenLightmapsLoadWithTheirRenderersAndTextures)
{
    TempFolder folder;
    std::vector<WrittenObject> written;
    {
        std::string error;
        ASSERT_TRUE(WriteLevel({.text = kLightmapped, .dataFolder = folder.Path("Data"), .written = &written}, error)) << error;
    }
    ReadBackLevel level(folder.Path("Data"), written);
    MeshRenderer* ground = level.Find<MeshRenderer>("Ground");
    MeshRenderer* box = level.Find<MeshRenderer>("Box");
    MeshRenderer* unlit = level.Find<MeshRenderer>("Unlit");
    ASSERT_NE(nullptr, ground);
    ASSERT_NE(nullptr, box);
    ASSERT_NE(nullptr, unlit);
    EXPECT_EQ(1, ground->GetLightmapIndexInt());
    EXPECT_EQ(Vector4f(0.5F, 0.25F, 0.125F, 0.75F), ground->GetLightmapST());
    EXPECT_EQ(0, box->GetLightmapIndexInt());
    EXPECT_EQ(Vector4f(1.0F, 1.0F, 0.0F, 0.0F), box->GetLightmapST());
    EXPECT_EQ(-1, unlit->GetLightmapIndexInt());

    LightmapSettings* settings = level.Find<LightmapSettings>();
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(1, settings->GetLightmapsMode());
    ASSERT_EQ(2u, settings->GetLightmaps().size());
    EXPECT_EQ("Far", ReadBackLevel::NameOf(settings->GetLightmaps()[0].m_Lightmap.GetInstanceID()));
    EXPECT_EQ("none", ReadBackLevel::NameOf(settings->GetLightmaps()[0].m_IndirectLightmap.GetInstanceID()));
    EXPECT_EQ("Far", ReadBackLevel::NameOf(settings->GetLightmaps()[1].m_Lightmap.GetInstanceID()));
    EXPECT_EQ("Near", ReadBackLevel::NameOf(settings->GetLightmaps()[1].m_IndirectLightmap.GetInstanceID()));
}
