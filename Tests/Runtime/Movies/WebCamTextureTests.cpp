// The camera texture of a player without cameras: its class record, the idle getters and settings, Play
// that never starts it (so the per-frame video update passes it by), the empty device list, the camera
// permission, its stored bytes, and a level file holding one loading through the persistent manager.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/File/File.h"
#include "Runtime/Movies/WebCamTexture.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Runtime/Movies/MovieTestSupport.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
// Counts the calls the video update makes; ForcePlaying shows that the count would see them.
class CountingWebCamTexture : public WebCamTexture
{
public:
    CountingWebCamTexture(MemLabelId label, ObjectCreationMode mode) : WebCamTexture(label, mode) {}
    void Update() override { ++updates; }
    void ForcePlaying() { m_IsPlaying = true; }
    int updates = 0;
};
} // namespace

TEST(WebCamTexture, IsARegisteredTextureClass)
{
    EXPECT_EQ(158, ClassID(WebCamTexture));
    EXPECT_EQ("WebCamTexture", Object::ClassIDToString(158));
    EXPECT_EQ(27, Object::GetSuperClassID(158));
    ASSERT_NE(nullptr, Object::ClassIDToRTTI(158));
    EXPECT_FALSE(Object::ClassIDToRTTI(158)->isAbstract);
    EXPECT_EQ(158, Object::StringToClassID("WebCamTexture"));
    Object* made = Object::Produce(158, 0, kMemBaseObject, kObjectCreateDefault);
    ASSERT_NE(nullptr, made);
    EXPECT_NE(nullptr, dynamic_cast<WebCamTexture*>(made));
    EXPECT_TRUE(made->IsDerivedFrom(ClassID(Texture)));
    DestroySingleObject(made);
}

TEST(WebCamTexture, StartsIdleAndKeepsWhatScriptsRequest)
{
    MovieObjectScope objects;
    WebCamTexture* texture = objects.Make<WebCamTexture>();
    EXPECT_EQ(0, texture->GetRequestedWidth());
    EXPECT_EQ(0, texture->GetRequestedHeight());
    EXPECT_EQ(0.0F, texture->GetRequestedFPS());
    EXPECT_EQ("no camera available.", texture->GetDevice());
    EXPECT_FALSE(texture->IsRunning());
    EXPECT_EQ(nullptr, texture->GetPlatformData());
    EXPECT_EQ(0, texture->GetVideoRotationAngle());
    EXPECT_FALSE(texture->IsVideoVerticallyMirrored());
    EXPECT_EQ(5, int(texture->GetBufferTextureFormat()));
    EXPECT_FALSE(texture->CanSetReadable(false));
    EXPECT_TRUE(texture->CanSetReadable(true));

    texture->SetRequestedWidth(640);
    texture->SetRequestedHeight(480);
    texture->SetRequestedFPS(30.0F);
    texture->SetDevice("front");
    texture->Create();
    texture->Play();
    EXPECT_EQ(640, texture->GetRequestedWidth());
    EXPECT_EQ(480, texture->GetRequestedHeight());
    EXPECT_EQ(30.0F, texture->GetRequestedFPS());
    EXPECT_EQ("front", texture->GetDevice());
    EXPECT_FALSE(texture->IsRunning());
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_EQ(nullptr, texture->GetImageBuffer());
}

TEST(WebCamTexture, PlayNeverStartsItSoTheFrameUpdatePassesItBy)
{
    MovieObjectScope objects;
    CountingWebCamTexture* texture = objects.Make<CountingWebCamTexture>();
    PlayerLoopStepFunction videoStep = GetModuleLoopStep(PlayerLoopAction::VideoTexturesUpdate);
    ASSERT_NE(nullptr, videoStep);

    texture->Play();
    EXPECT_FALSE(texture->IsPlaying());
    videoStep();
    texture->Pause();
    texture->Stop();
    videoStep();
    EXPECT_EQ(0, texture->updates);
    EXPECT_FALSE(texture->DidUpdateThisFrame());

    // The same step does reach a video texture that plays.
    texture->ForcePlaying();
    videoStep();
    EXPECT_EQ(1, texture->updates);
}

TEST(WebCamTexture, ListsNoDevicesAndHasTheCameraPermission)
{
    WebCamTexture::InitDeviceList();
    for (bool forceUpdate : {false, true})
    {
        dynamic_array<MonoWebCamDevice> devices(kMemWebCam);
        WebCamTexture::GetDeviceNames(devices, forceUpdate);
        EXPECT_TRUE(devices.empty()) << forceUpdate;
    }
    EXPECT_TRUE(HasAuthorization());
}

TEST(WebCamTexture, StoresOnlyItsName)
{
    MovieObjectScope objects;
    WebCamTexture* texture = objects.Make<WebCamTexture>();
    texture->SetName("camera");
    texture->SetRequestedWidth(320);
    texture->SetDevice("front");
    SerializationByteArray written;
    WriteObjectToVector(*texture, written);
    // Length 6, "camera", two bytes of alignment.
    const std::vector<uint8_t> expected = {6, 0, 0, 0, 'c', 'a', 'm', 'e', 'r', 'a', 0, 0};
    EXPECT_EQ(expected, std::vector<uint8_t>(written.begin(), written.end()));

    const std::vector<uint8_t> other = {3, 0, 0, 0, 'c', 'a', 'm', 0};
    WebCamTexture* read = objects.Make<WebCamTexture>();
    MemoryCacheReader cacher(other.data(), other.size());
    StreamedBinaryRead<false> reader;
    CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, other.size());
    read->VirtualRedirectTransfer(reader);
    cache.End();
    EXPECT_FALSE(cache.IsOutOfBounds());
    EXPECT_STREQ("cam", read->GetName());
}

TEST(WebCamTexture, LoadsFromALevelFile)
{
    PythonScriptRun run;
    ASSERT_TRUE(run.Run(std::string(NERIN_MOVIE_TEST_SCRIPTS) + "/webcam_level.py", "camera " + run.Argument("level0")));
    const std::string folder = run.Folder();

    const std::string previousDirectory = File::GetCurrentDirectory();
    File::SetCurrentDirectory(folder);
    PersistentManager* manager = NERIN_NEW(PathNamePersistentManager, kMemManager)(2);
    const int id = manager->GetInstanceIDFromPathAndFileID("level0", 1);
    WebCamTexture* texture = dynamic_instanceID_cast<WebCamTexture*>(id);
    ASSERT_NE(nullptr, texture);
    EXPECT_STREQ("camera", texture->GetName());
    EXPECT_TRUE(texture->IsPersistent());
    texture->Play();
    EXPECT_FALSE(texture->IsPlaying());
    GetModuleLoopStep(PlayerLoopAction::VideoTexturesUpdate)();
    EXPECT_FALSE(texture->IsRunning());

    UnloadObject(texture);
    CleanupPersistentManager();
    File::SetCurrentDirectory(previousDirectory);
}
