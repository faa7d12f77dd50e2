// GUI text whose built-in default font has no material: a default resources file of this test's own
// holds only the font "Arial.ttf" (local ID 10102), stored without a material reference. Its own program:
// the default font is looked up once per process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/RenderLayersModule.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(
    new EngineTestEnvironment({&kTexturesModule, &kShadersModule, &kTextModule, &kCameraModule, &kRenderLayersModule}));
}

TEST(GUITextDefaultFont, ADefaultFontWithoutMaterialIsLoggedOnTheCallThatLoadsIt)
{
    // HOME is the test program's own temporary folder.
    const std::string path = std::string(std::getenv("HOME")) + "/default resources";
    {
        Font* font = CreateObjectFromCode<Font>();
        font->SetName("Arial");
        SerializedFileBuilder file("nerin default resources");
        ASSERT_EQ(10102, file.AddObject(*font, 10102));
        std::string error;
        ASSERT_TRUE(file.WriteToFile(path, SerializedFileWriteOptions(), &error)) << error;
        DestroySingleObject(font);
    }
    InitPathNamePersistentManager();
    GetPersistentManager().SetPathRemap("library/nerin default resources", path);
    BuiltinResourceManager::InitializeAllResources();

    GUIText* text = CreateObjectFromCode<GUIText>();
    LogCapture log;
    const std::pair<Font*, Nerin::Material*> first = text->GetFontAndMaterial();
    EXPECT_EQ(nullptr, first.first);
    EXPECT_EQ(nullptr, first.second);
    EXPECT_EQ(1, log.Count("Couldn't load default font material!"));
    EXPECT_EQ(0, log.Count("Couldn't load default font!"));
    EXPECT_EQ((std::vector<LogType>{LogType_Log}), log.Types());

    // Later calls take the font that was loaded, without its (missing) material, and log nothing.
    const std::pair<Font*, Nerin::Material*> second = text->GetFontAndMaterial();
    ASSERT_NE(nullptr, second.first);
    EXPECT_EQ(std::string("Arial"), second.first->GetName());
    EXPECT_EQ(nullptr, second.second);
    EXPECT_EQ(1u, log.Messages().size());

    DestroySingleObject(text);
    GetBuiltinResourceManager().DestroyAllResources();
    CleanupPersistentManager();
}
