#pragma once
// PlayerSettings: the game's identity and the player's start-up defaults (company and product name,
// default resolution and full-screen choice, the aspect ratios offered in full screen, the resolution
// dialog, rendering path and colour space, multithreaded rendering, the default cursor, window and
// full-screen behaviour, run-in-background and logging). The first manager read from "mainData"
// (manager-context slot 0). Most fields are plain values read directly by their users; the record also
// carries other target platforms' settings, read to keep the stream in step and otherwise ignored.
// Main thread; other subsystems read fields after loading without locking.

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Texture2D;

// Which full-screen aspect ratios may be offered. In memory "Others" comes first; the stream stores the
// four known ratios first and "Others" last.
struct AspectRatios
{
    enum Ratio
    {
        kOthers = 0,
        k4by3,
        k5by4,
        k16by10,
        k16by9,
        kRatioCount
    };
    bool enabled[kRatioCount] = {true, true, true, true, true};

    DECLARE_SERIALIZE_NO_PPTR(AspectRatios)
};

// The ratio each flag stands for (entry 0, "Others", is never compared) and its stored name.
extern const float kAspectRatioValues[AspectRatios::kRatioCount];
extern const char* const kAspectRatioSerializeNames[AspectRatios::kRatioCount];

template<class TransferFunction>
void AspectRatios::Transfer(TransferFunction& transfer)
{
    for (int i = k4by3; i < kRatioCount; ++i)
        transfer.Transfer(enabled[i], kAspectRatioSerializeNames[i]);
    transfer.Transfer(enabled[kOthers], kAspectRatioSerializeNames[kOthers]);
}

class PlayerSettings : public GlobalGameManager
{
    NERIN_DECLARE_OBJECT(PlayerSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(PlayerSettings)
public:
    enum { kAutoRotationCount = 4 };

    PlayerSettings(MemLabelId label, ObjectCreationMode mode);
    ~PlayerSettings() override;

    // Sets the engine's colour space when nothing has set it yet.
    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;
    // Clamps the rendering path to 0..2 and the colour space to 0..1.
    void CheckConsistency() override;

    // Whether a full-screen resolution may be offered, by its aspect ratio.
    bool DoesSupportResolution(int width, int height) const;
    // The desired colour space when the device reads and writes sRGB, else gamma (0).
    int GetValidatedColorSpace() const;
    // Hands the default cursor (null when none) and its hot spot to the platform's cursors.
    void InitDefaultCursors();
    // Orientation 0 portrait, 1 portrait upside down, 2 landscape right, 3 landscape left.
    void SetAutoRotationAllowed(int orientation, bool allowed);
    bool GetAutoRotationAllowed(int orientation) const;

    static void InitializeClass();
    static void PostInitializeClass();

    // Stored fields, in stream order; "other platform" fields are kept only to stay in step.
    bool AndroidProfiler;
    int32_t defaultScreenOrientation;
    int32_t targetDevice;
    int32_t targetGlesGraphics;
    int32_t targetResolution;
    int32_t accelerometerFrequency;
    std::string companyName;
    std::string productName;
    PPtr<Texture2D> defaultCursor;
    Vector2f cursorHotspot;
    int32_t defaultScreenWidth;
    int32_t defaultScreenHeight;
    int32_t defaultScreenWidthWeb;
    int32_t defaultScreenHeightWeb;
    int32_t m_RenderingPath;     // 0 vertex-lit, 1 forward, 2 deferred lighting
    int32_t m_ActiveColorSpace;  // 0 gamma, 1 linear
    bool m_MTRendering;
    bool m_UseDX11;
    int32_t iosShowActivityIndicatorOnLoading;
    int32_t androidShowActivityIndicatorOnLoading;
    int32_t displayResolutionDialog;  // 0 never, 1 shown, 2 shown while the Option key is held
    bool allowedAutorotate[kAutoRotationCount];
    bool useOSAutorotation;
    bool use32BitDisplayBuffer;
    bool use24BitDepthBuffer;
    bool defaultIsFullScreen;
    bool defaultIsNativeResolution;
    bool runInBackground;
    bool captureSingleScreen;
    bool overrideIPodMusic;
    bool prepareIOSForRecording;
    bool enableHWStatistics;
    bool usePlayerLog;
    bool stripPhysics;
    bool forceSingleInstance;
    bool resizableWindow;
    bool m_UnusedFlag;
    bool gpuSkinning;
    bool xboxEnableAvatar;
    bool xboxEnableKinect;
    bool xboxEnableKinectAutoTracking;
    bool xboxEnableFitness;
    int32_t macFullscreenMode;
    uint32_t xboxSpeechDB;
    bool xboxEnableHeadOrientation;
    int32_t wiiHio2Usage;
    int32_t wiiLoadingScreenRectPlacement;
    ColorRGBAf wiiLoadingScreenBackground;
    int32_t wiiLoadingScreenPeriod;
    std::string wiiLoadingScreenFileName;
    Rectf wiiLoadingScreenRect;
    AspectRatios m_SupportedAspectRatios;
    std::string iPhoneBundleIdentifier;

    // Never stored; empty in this player.
    std::string absoluteURL;
    std::string srcValue;
};

template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(AndroidProfiler);
    transfer.Align();
    TRANSFER(defaultScreenOrientation);
    TRANSFER(targetDevice);
    TRANSFER(targetGlesGraphics);
    TRANSFER(targetResolution);
    // Older content numbered the target resolutions differently.
    if (targetResolution == 2)
        targetResolution = 0;
    else if (targetResolution == 1)
        targetResolution = 6;
    TRANSFER(accelerometerFrequency);
    transfer.Align();
    TRANSFER(companyName);
    transfer.Align();
    TRANSFER(productName);
    transfer.Align();
    TRANSFER(defaultCursor);
    TRANSFER(cursorHotspot);
    TRANSFER(defaultScreenWidth);
    TRANSFER(defaultScreenHeight);
    TRANSFER(defaultScreenWidthWeb);
    TRANSFER(defaultScreenHeightWeb);
    TRANSFER(m_RenderingPath);
    TRANSFER(m_ActiveColorSpace);
    TRANSFER(m_MTRendering);
    TRANSFER(m_UseDX11);
    transfer.Align();
    TRANSFER(iosShowActivityIndicatorOnLoading);
    TRANSFER(androidShowActivityIndicatorOnLoading);
    TRANSFER(displayResolutionDialog);
    transfer.Transfer(allowedAutorotate[0], "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotate[1], "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotate[2], "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotate[3], "allowedAutorotateToLandscapeLeft");
    TRANSFER(useOSAutorotation);
    TRANSFER(use32BitDisplayBuffer);
    TRANSFER(use24BitDepthBuffer);
    transfer.Align();
    TRANSFER(defaultIsFullScreen);
    TRANSFER(defaultIsNativeResolution);
    TRANSFER(runInBackground);
    TRANSFER(captureSingleScreen);
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    TRANSFER(enableHWStatistics);
    TRANSFER(usePlayerLog);
    TRANSFER(stripPhysics);
    TRANSFER(forceSingleInstance);
    TRANSFER(resizableWindow);
    transfer.Transfer(m_UnusedFlag, "unusedFlag");
    TRANSFER(gpuSkinning);
    TRANSFER(xboxEnableAvatar);
    TRANSFER(xboxEnableKinect);
    TRANSFER(xboxEnableKinectAutoTracking);
    TRANSFER(xboxEnableFitness);
    transfer.Align();
    TRANSFER(macFullscreenMode);
    TRANSFER(xboxSpeechDB);
    TRANSFER(xboxEnableHeadOrientation);
    transfer.Align();
    TRANSFER(wiiHio2Usage);
    TRANSFER(wiiLoadingScreenRectPlacement);
    TRANSFER(wiiLoadingScreenBackground);
    TRANSFER(wiiLoadingScreenPeriod);
    TRANSFER(wiiLoadingScreenFileName);
    transfer.Align();
    TRANSFER(wiiLoadingScreenRect);
    TRANSFER(m_SupportedAspectRatios);
    transfer.Align();
    TRANSFER(iPhoneBundleIdentifier);
    transfer.Align();
}

// The manager in context slot 0 (once "mainData" is read); the Ptr form is null before.
PlayerSettings& GetPlayerSettings();
PlayerSettings* GetPlayerSettingsPtr();
void RegisterClass_PlayerSettings();
