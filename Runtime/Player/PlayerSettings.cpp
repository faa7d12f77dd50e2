#include "Runtime/Player/PlayerSettings.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Interfaces/ICursorInitialization.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

const float kAspectRatioValues[AspectRatios::kRatioCount] = {0.0F, 4.0F / 3.0F, 5.0F / 4.0F, 16.0F / 10.0F, 16.0F / 9.0F};
const char* const kAspectRatioSerializeNames[AspectRatios::kRatioCount] = {"Others", "4:3", "5:4", "16:10", "16:9"};

namespace
{
// A resolution belongs to a known ratio when its ratio is this close.
const float kAspectRatioTolerance = 0.05F;
// The orientation that makes the auto-rotation set depend on the four flags.
const int kAutoRotationOrientation = 4;
}

PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , AndroidProfiler(false)
    , defaultScreenOrientation(0)
    , targetDevice(2)
    , targetGlesGraphics(1)
    , targetResolution(0)
    , accelerometerFrequency(60)
    , defaultScreenWidth(1024)
    , defaultScreenHeight(768)
    , defaultScreenWidthWeb(960)
    , defaultScreenHeightWeb(600)
    , m_RenderingPath(1)
    , m_ActiveColorSpace(0)
    , m_MTRendering(true)
    , m_UseDX11(false)
    , iosShowActivityIndicatorOnLoading(-1)
    , androidShowActivityIndicatorOnLoading(-1)
    , displayResolutionDialog(1)
    , allowedAutorotate{true, true, true, true}
    , useOSAutorotation(true)
    , use32BitDisplayBuffer(true)
    , use24BitDepthBuffer(false)
    , defaultIsFullScreen(true)
    , defaultIsNativeResolution(true)
    , runInBackground(false)
    , captureSingleScreen(false)
    , overrideIPodMusic(false)
    , prepareIOSForRecording(false)
    , enableHWStatistics(true)
    , usePlayerLog(true)
    , stripPhysics(false)
    , forceSingleInstance(false)
    , resizableWindow(false)
    , m_UnusedFlag(false)
    , gpuSkinning(true)
    , xboxEnableAvatar(false)
    , xboxEnableKinect(false)
    , xboxEnableKinectAutoTracking(false)
    , xboxEnableFitness(false)
    , macFullscreenMode(2)
    , xboxSpeechDB(0)
    , xboxEnableHeadOrientation(false)
    , wiiHio2Usage(-1)
    , wiiLoadingScreenRectPlacement(0)
    , wiiLoadingScreenBackground(1.0F, 1.0F, 1.0F, 1.0F)
    , wiiLoadingScreenPeriod(1000)
    , iPhoneBundleIdentifier("com.Company.ProductName")
{
}

PlayerSettings::~PlayerSettings() {}

void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    if (GetActiveColorSpace() == kUninitializedColorSpace)
        SetActiveColorSpace((ColorSpace)GetValidatedColorSpace());
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = std::min(std::max(m_RenderingPath, 0), 2);
    m_ActiveColorSpace = std::min(std::max(m_ActiveColorSpace, 0), 1);
}

bool PlayerSettings::DoesSupportResolution(int width, int height) const
{
    const bool* enabled = m_SupportedAspectRatios.enabled;
    if (width == 0 || height == 0)
        return enabled[AspectRatios::kOthers];

    float ratio = float(width) / float(height);
    bool matchedDisabledRatio = false;
    for (int i = AspectRatios::k4by3; i < AspectRatios::kRatioCount; ++i)
    {
        if (std::fabs(ratio - kAspectRatioValues[i]) < kAspectRatioTolerance)
        {
            if (enabled[i])
                return true;
            matchedDisabledRatio = true;
        }
    }
    return matchedDisabledRatio ? false : enabled[AspectRatios::kOthers];
}

int PlayerSettings::GetValidatedColorSpace() const { return gGraphicsCaps.hasSRGBReadWrite ? m_ActiveColorSpace : 0; }

void PlayerSettings::InitDefaultCursors()
{
    ICursorInitialization* cursors = GetICursorInitialization();
    if (cursors == nullptr)
        return;
    // The reference may name an object of another class in damaged data: such a cursor counts as none.
    Texture2D* texture = dynamic_pptr_cast<Texture2D*>(defaultCursor);
    cursors->InitializeCursors(texture, cursorHotspot);
}

void PlayerSettings::SetAutoRotationAllowed(int orientation, bool allowed)
{
    if (orientation >= 0 && orientation < kAutoRotationCount)
        allowedAutorotate[orientation] = allowed;
    else
        ErrorString("orientation out of range, ignoring");

    bool anyAllowed = false;
    for (bool flag : allowedAutorotate)
        anyAllowed = anyAllowed || flag;
    if (!anyAllowed && defaultScreenOrientation == kAutoRotationOrientation)
    {
        ErrorString("all orientations are disabled for auto-rotation. Enabling Portrait");
        allowedAutorotate[0] = true;
    }
}

bool PlayerSettings::GetAutoRotationAllowed(int orientation) const
{
    if (orientation < 0 || orientation >= kAutoRotationCount)
    {
        ErrorString("orientation out of range");
        return false;
    }
    return allowedAutorotate[orientation];
}

void PlayerSettings::InitializeClass()
{
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
}

void PlayerSettings::PostInitializeClass()
{
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->InitDefaultCursors();
}

PlayerSettings& GetPlayerSettings() { return *static_cast<PlayerSettings*>(GetManagerFromContext(ManagerContext::kPlayerSettings)); }
PlayerSettings* GetPlayerSettingsPtr() { return static_cast<PlayerSettings*>(GetManagerPtrFromContext(ManagerContext::kPlayerSettings)); }

NERIN_IMPLEMENT_CLASS(PlayerSettings, &PlayerSettings::InitializeClass, &PlayerSettings::PostInitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)
