// The scene description's GUI layer, GUI text and GUI texture lines: parsed values, refusals naming the
// line, and a written level whose GUI layer and GUI text load back.

#include <gtest/gtest.h>

#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/RenderLayersModule.h"
#include "Runtime/File/File.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Tests/Runtime/PersistentManager/PersistentTestSupport.h"
#include "Tests/Support/WrittenLevel/WrittenLevel.h"
#include "Tools/SerializedFileWriter/GUI/GUIDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

using namespace PersistentTest;

namespace
{
// The GUI classes join the registry before the test environment builds it.
const bool s_GUIClassesAdded = (AddRenderLayersClassesToRegistry(), true);
}

TEST(SceneDescriptionGUILines, ParseTheirSettings)
{
    const char* const text =
        "texture Logo\n"
        "  size 4 4\n"
        "gameobject Eye\n"
        "  camera\n"
        "  guilayer\n"
        "gameobject Title\n"
        "  position 0.5 0.9 0\n"
        "  guitext anchor 4 alignment 1 fontsize 20 offset 2 -3.5 color 255 200 0 255 text Hello,  GUI world\n"
        "gameobject Small\n"
        "  guitext viewport text x\n"
        "gameobject Badge\n"
        "  guitexture Logo inset -32 -32 64 64 border 1 2 3 4 color 0.5 0.25 1 0.5\n";
    std::vector<SceneObjectDescription> scene;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(text, scene, error)) << error;
    ASSERT_EQ(scene.size(), 4u);
    EXPECT_TRUE(scene[0].Part<SceneGUILayerDescription>().hasGUILayer);
    ASSERT_TRUE(scene[1].Part<SceneGUITextDescription>().hasGUIText);
    const SceneGUITextDescription& title = scene[1].Part<SceneGUITextDescription>();
    EXPECT_EQ(title.text, "Hello,  GUI world");
    EXPECT_EQ(title.anchor, 4);
    EXPECT_EQ(title.alignment, 1);
    EXPECT_EQ(title.fontSize, 20);
    EXPECT_EQ(title.pixelOffset, Vector2f(2.0F, -3.5F));
    EXPECT_EQ(title.color, ColorRGBA32(255, 200, 0, 255));
    EXPECT_TRUE(title.pixelCorrect);
    EXPECT_FALSE(scene[2].Part<SceneGUITextDescription>().pixelCorrect);
    EXPECT_EQ(scene[2].Part<SceneGUITextDescription>().text, "x");
    ASSERT_TRUE(scene[3].Part<SceneGUITextureDescription>().hasGUITexture);
    const SceneGUITextureDescription& badge = scene[3].Part<SceneGUITextureDescription>();
    EXPECT_EQ(badge.texture, "Logo");
    EXPECT_EQ(badge.inset[2], 64.0F);
    EXPECT_EQ(badge.borders[3], 4);
    EXPECT_EQ(badge.color, ColorRGBAf(0.5F, 0.25F, 1.0F, 0.5F));
}

TEST(SceneDescriptionGUILines, RefuseBadLinesNamingTheLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"gameobject A\n  guilayer 1\n", "line 2: guilayer takes nothing"},
        {"gameobject A\n  guilayer\n  guilayer\n", "line 3: guilayer takes nothing"},
        {"gameobject A\n  guitext anchor 9 text x\n", "line 2: guitext anchor needs a whole number from 0 to 8"},
        {"gameobject A\n  guitext alignment 3 text x\n", "line 2: guitext alignment needs a whole number from 0 to 2"},
        {"gameobject A\n  guitext anchor 1\n", "line 2: guitext ends with \"text <text>\""},
        {"gameobject A\n  guitext offset 1 nan text x\n", "line 2: guitext offset needs two finite numbers"},
        {"gameobject A\n  guitext color 1 2 3 256 text x\n", "line 2: guitext color needs four bytes"},
        {"gameobject A\n  guitext size 3 text x\n", "line 2: unknown guitext setting \"size\""},
        {"gameobject A\n  guitexture Missing\n", "line 2: guitexture needs the name of an earlier texture"},
        {"texture T\ngameobject A\n  guitexture T inset 1 2 3\n", "line 3: guitexture inset needs four numbers"},
        {"texture T\ngameobject A\n  guitexture T border 1 2 3 -4\n", "line 3: guitexture border needs four whole numbers"},
        {"texture T\ngameobject A\n  guitexture T\n  guitext text x\n", "line 4: \"A\" has a GUI element already"},
    };
    for (const auto& c : cases)
    {
        std::vector<SceneObjectDescription> scene;
        std::string error;
        EXPECT_FALSE(ParseSceneDescription(c.text, scene, error)) << c.text;
        EXPECT_EQ(0u, error.find(c.error)) << c.text << " gave: " << error;
    }
}

TEST(SceneDescriptionGUILines, WrittenGUILayerAndTextLoad)
{
    const char* const text =
        "gameobject Eye\n"
        "  guilayer\n"
        "gameobject Title\n"
        "  position 0.5 0.9 0\n"
        "  guitext anchor 1 offset 0 -4 color 1 2 3 4 text Score: 0\n";
    std::vector<SceneObjectDescription> scene;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(text, scene, error)) << error;
    TempFolder folder;
    ASSERT_TRUE(WriteLevel({.text = text, .dataFolder = folder.Path("Data")}, error)) << error;
    ReadBackLevel level(folder.Path("Data"));
    PersistentManager* manager = &level.Manager();
    {
        // Eye: game object 1, transform 2, GUI layer 3; Title: 4, 5, GUI text 6.
        auto* layer = dynamic_instanceID_cast<GUILayer*>(manager->GetInstanceIDFromPathAndFileID("level0", 3));
        ASSERT_NE(layer, nullptr);
        EXPECT_STREQ("Eye", layer->GetGameObject().GetName());
        auto* guiText = dynamic_instanceID_cast<GUIText*>(manager->GetInstanceIDFromPathAndFileID("level0", 6));
        ASSERT_NE(guiText, nullptr);
        EXPECT_EQ(guiText->GetText(), "Score: 0");
        EXPECT_EQ(guiText->GetAnchor(), 1);
        EXPECT_EQ(guiText->GetPixelOffset(), Vector2f(0.0F, -4.0F));
        EXPECT_EQ(guiText->GetColor(), ColorRGBA32(1, 2, 3, 4));
        EXPECT_TRUE(guiText->GetPixelCorrect());
        for (Object* go : {static_cast<Object*>(&layer->GetGameObject()), static_cast<Object*>(&guiText->GetGameObject())})
            DestroyObjectHighLevel(go, true);
    }
}
