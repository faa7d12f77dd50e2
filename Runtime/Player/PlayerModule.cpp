#include "Runtime/Player/PlayerModule.h"

#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Player/CaptureScreenshot.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/SettingsClassRegistration.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Utilities/IPlayerInfo.h"

namespace
{
    class PlayerInfo : public IPlayerInfo
    {
    public:
        bool GetPlayerNames(std::string& companyName, std::string& productName) override
        {
            PlayerSettings* settings = GetPlayerSettingsPtr();
            if (settings == nullptr)
                return false;
            companyName = settings->companyName;
            productName = settings->productName;
            return true;
        }
        std::string GetDataFolder() override { return SelectDataFolder(); }
        PlayerLogSetting GetPlayerLogSetting() override
        {
            PlayerSettings* settings = GetPlayerSettingsPtr();
            if (settings == nullptr)
                return kPlayerLogUnknown;
            return settings->usePlayerLog ? kPlayerLogEnabled : kPlayerLogDisabled;
        }
    };
    PlayerInfo s_PlayerInfo;

    void AddClasses()
    {
        AddSettingsClassesToRegistry();
        AddStartupClassesToRegistry();
    }

    const PlayerLoopStepBinding kLoopSteps[] = {
        {PlayerLoopAction::UpdateCaptureScreenshot, &UpdateCaptureScreenshot},
    };

    const EngineEventBinding kEvents[] = {
        {EngineEvent::InstallServices, [](const EngineEventArgs&) { SetIPlayerInfo(&s_PlayerInfo); }},
        {EngineEvent::FinishAllCaptureScreenshot, [](const EngineEventArgs&) { FinishAllCaptureScreenshot(); }},
        // Linear rendering needs sRGB support, known only once the device has filled the capabilities.
        {EngineEvent::ApplyColorSpace, [](const EngineEventArgs&) {
             if (PlayerSettings* settings = GetPlayerSettingsPtr())
                 SetActiveColorSpace(ColorSpace(settings->GetValidatedColorSpace()));
         }},
    };
}

const EngineModule kPlayerModule = {
    .name = "Player",
    .addClasses = &AddClasses,
    .loopSteps = kLoopSteps,
    .events = kEvents,
};
