// Line and trail renderers of scene descriptions: their properties parsed, bad ones refused with the
// line at fault, and a written level read back through the persistent manager with their settings.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/LineRenderersModule.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Tests/Runtime/PersistentManager/PersistentTestSupport.h"
#include "Tests/Support/WrittenLevel/WrittenLevel.h"
#include "Tools/SerializedFileWriter/Rendering/LineDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

using namespace PersistentTest;

namespace
{
    // The renderer classes join the registry before the test environment builds it.
    const bool s_LineRendererClassesAdded = (AddRendererClassesToRegistry(), AddLineRendererClassesToRegistry(), true);

    const char* const kLines =
        "gameobject Wire\n"
        "  position 1 0 0\n"
        "  linerenderer\n"
        "  line local\n"
        "  line width 0.25 2\n"
        "  line colors 255 0 0 255 0 0 255 128\n"
        "  line points 0 0 0 1 2 3 -1 0.5 4\n"
        "gameobject Comet\n"
        "  trailrenderer\n"
        "  trail time 1.5\n"
        "  trail width 0.5 0.125\n"
        "  trail colors 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n"
        "  trail mindistance 0.25\n"
        "  trail autodestruct\n";
}

TEST(LineDescription, ParsesLineAndTrailSettings)
{
    std::vector<SceneObjectDescription> scene;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(kLines, scene, error)) << error;
    ASSERT_EQ(2u, scene.size());
    const SceneLineRenderersDescription& wire = scene[0].Part<SceneLineRenderersDescription>();
    ASSERT_TRUE(wire.hasLineRenderer);
    EXPECT_FALSE(wire.hasTrailRenderer);
    EXPECT_FALSE(wire.line.worldSpace);
    EXPECT_EQ(0.25F, wire.line.startWidth);
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 128), wire.line.endColor);
    ASSERT_EQ(3u, wire.line.points.size());
    EXPECT_EQ(Vector3f(-1, 0.5F, 4), wire.line.points[2]);
    const SceneLineRenderersDescription& comet = scene[1].Part<SceneLineRenderersDescription>();
    ASSERT_TRUE(comet.hasTrailRenderer);
    EXPECT_EQ(1.5F, comet.trail.time);
    EXPECT_EQ(ColorRGBA32(17, 18, 19, 20), comet.trail.colors[4]);
    EXPECT_TRUE(comet.trail.autodestruct);
}

TEST(LineDescription, RefusesBadLinePropertiesNamingTheLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"gameobject A\n  line width 1 1\n", "line 2: \"line\" needs a linerenderer first"},
        {"gameobject A\n  linerenderer\n  linerenderer\n", "line 3: \"A\" has a line renderer already"},
        {"gameobject A\n  trailrenderer Red Blue\n", "line 2: trailrenderer names at most one material"},
        {"gameobject A\n  linerenderer\n  line width 1\n", "line 3: line width needs a start and an end width"},
        {"gameobject A\n  linerenderer\n  line colors 255 0 0 255 0 0 256 0\n", "line 3: line colors needs two colours"},
        {"gameobject A\n  linerenderer\n  line points 1 2\n", "line 3: line points needs one or more points"},
        {"gameobject A\n  linerenderer\n  line points 1 2 nan\n", "line 3: line points needs one or more points"},
        {"gameobject A\n  linerenderer\n  line local 1\n", "line 3: line local takes no value"},
        {"gameobject A\n  linerenderer\n  line time 1\n", "line 3: unknown line setting \"time\""},
        {"gameobject A\n  trailrenderer\n  trail colors 1 2 3 4\n", "line 3: trail colors needs five colours"},
        {"gameobject A\n  trailrenderer\n  trail time\n", "line 3: trail time needs one finite number"},
        {"gameobject A\n  trailrenderer\n  trail autodestruct yes\n", "line 3: trail autodestruct takes no value"},
        {"gameobject A\n  trailrenderer Missing\n", "line 2: the material \"Missing\" is not a material of the description"},
    };
    for (const auto& c : cases)
    {
        std::vector<SceneObjectDescription> scene;
        std::string error;
        EXPECT_FALSE(ParseSceneDescription(c.text, scene, error)) << c.text;
        EXPECT_EQ(0u, error.find(c.error)) << c.text << " gave: " << error;
        EXPECT_TRUE(scene.empty());
    }
}

TEST(LineDescription, WrittenLinesAndTrailsLoadWithTheirSettings)
{
    TempFolder folder;
    {
        std::string error;
        ASSERT_TRUE(WriteLevel({.text = kLines, .dataFolder = folder.Path("Data")}, error)) << error;
    }

    ReadBackLevel level(folder.Path("Data"));
    PersistentManager* manager = &level.Manager();
    {
        // Wire: game object 1, transform 2, line renderer 3; Comet: 4, 5, trail renderer 6.
        auto* line = dynamic_instanceID_cast<LineRenderer*>(manager->GetInstanceIDFromPathAndFileID("level0", 3));
        ASSERT_NE(line, nullptr);
        EXPECT_STREQ("Wire", line->GetGameObject().GetName());
        EXPECT_FALSE(line->GetUseWorldSpace());
        EXPECT_EQ(0.25F, line->GetParameters().startWidth);
        EXPECT_EQ(2.0F, line->GetParameters().endWidth);
        EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), line->GetParameters().m_StartColor);
        EXPECT_EQ(ColorRGBA32(0, 0, 255, 128), line->GetParameters().m_EndColor);
        ASSERT_EQ(3, line->GetVertexCount());
        EXPECT_EQ(Vector3f(1, 2, 3), line->GetPositions()[1]);
        EXPECT_EQ(0, line->GetMaterialCount());

        auto* trail = dynamic_instanceID_cast<TrailRenderer*>(manager->GetInstanceIDFromPathAndFileID("level0", 6));
        ASSERT_NE(trail, nullptr);
        EXPECT_STREQ("Comet", trail->GetGameObject().GetName());
        EXPECT_EQ(1.5F, trail->GetTime());
        EXPECT_EQ(0.5F, trail->GetStartWidth());
        EXPECT_EQ(0.125F, trail->GetEndWidth());
        EXPECT_EQ(0.25F, trail->GetMinVertexDistance());
        EXPECT_TRUE(trail->GetAutodestruct());
        EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), trail->GetColors().m_Color[0]);
        EXPECT_EQ(ColorRGBA32(17, 18, 19, 20), trail->GetColors().m_Color[4]);

        DestroyObjectHighLevel(&line->GetGameObject(), true);
        DestroyObjectHighLevel(&trail->GetGameObject(), true);
    }
}
