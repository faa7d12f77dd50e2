// The player's start from a "mainData" written by the data-folder writer with the audio settings: the
// audio manager is the stored one and its first awakening starts the mixer (on the no-sound output when
// no output device is listed, as on a machine without a sound card).

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/File.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

namespace
{
const ::testing::Environment* const s_Modules = ::testing::AddGlobalTestEnvironment(new ModuleTableEnvironment({&kPlayerModule, &kAudioModule}));
}

TEST(AudioStartup, PlayerStartsTheMixerFromTheWrittenAudioSettings)
{
    const std::string startDirectory = File::GetCurrentDirectory();
    PythonScriptRun run;
    const std::string folder = run.Path("Data");
    const ChildResult written = RunChildProgram({ .arguments = { NERIN_WRITER_TOOL, folder, "mainData=129@1,13@2,78@3,11@4,116@6,30@7,5@8,141@12,47@13" } });
    ASSERT_EQ(0, written.exitStatus) << written.Describe() << "\n" << written.output;
    {
        LogCapture log;
        ASSERT_TRUE(PlayerInitEngineNoGraphics(folder, folder));
        // The global managers load with the graphics phase (batch mode: no window).
        ASSERT_TRUE(PlayerInitEngineGraphics(true));
        EXPECT_EQ(log.Count("FMOD"), 0) << "the kit started without an error";
    }
    AudioManager* manager = GetAudioManagerPtr();
    ASSERT_NE(manager, nullptr) << GetManagerContext().m_ManagerClassIDs[ManagerContext::kAudioManager] << " "
                                << GetPersistentManager().GetClassIDFromPathAndFileID("mainData", ManagerContext::kAudioManager + 1);
    EXPECT_TRUE(manager->IsPersistent()) << "the manager is the one stored in mainData";
    EXPECT_EQ(manager->m_DefaultSpeakerMode, 2);
    EXPECT_EQ(manager->m_SpeedOfSound, 347.0F);
    AudioKitSystem* kit = manager->GetKitSystem();
    ASSERT_NE(kit, nullptr);
    int drivers = -1, output = -1;
    kit->GetNumDrivers(&drivers);
    kit->GetOutput(&output);
    if (drivers == 0)
    {
        EXPECT_EQ(output, kAudioKitOutputNoSound);
    }
    for (int slot = 0; slot < AudioManager::kGroupCount; ++slot)
        EXPECT_TRUE(manager->GetChannelGroup(AudioManager::ChannelGroupSlot(slot)));
    EXPECT_EQ(manager->GetVolume(), 1.0F);

    EXPECT_TRUE(PlayerCleanup(true, false));
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kAudioManager), nullptr);
    File::SetCurrentDirectory(startDirectory);
}
