// Player settings: the stored record, its clamps, the resolution filter, colour space and auto-rotation.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Interfaces/ICursorInitialization.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Tests/Runtime/Player/Settings/SettingsTestSupport.h"

namespace
{
struct StoredValues
{
    int32_t targetResolution = 3;
    int32_t renderingPath = 2;
    int32_t colorSpace = 1;
};

// The whole record as the authoring tool stores it, with a distinct value in most fields.
Bytes StoredRecord(bool bigEndian, const StoredValues& values = StoredValues())
{
    Bytes b(bigEndian);
    b.Bool(true).Align();                                   // AndroidProfiler
    b.I32(4).I32(1).I32(2).I32(values.targetResolution).I32(30);
    b.String("Nerin Games").String("Marble Run");
    b.I32(0).I32(0);                                        // defaultCursor: none
    b.F32(3.0F).F32(5.0F);                                  // cursorHotspot
    b.I32(1280).I32(720).I32(800).I32(450);
    b.I32(values.renderingPath).I32(values.colorSpace);
    b.Bool(false).Bool(true).Align();                       // m_MTRendering, m_UseDX11
    b.I32(0).I32(1).I32(2);                                 // activity indicators, displayResolutionDialog
    b.Bool(true).Bool(false).Bool(true).Bool(false);        // auto-rotation flags
    b.Bool(false).Bool(false).Bool(true).Align();           // useOSAutorotation, 32-bit, 24-bit depth
    // defaultIsFullScreen .. xboxEnableFitness: 17 flags, every third set.
    for (int i = 0; i < 17; ++i)
        b.Bool(i % 3 == 0);
    b.Align();
    b.I32(0).U32(77).Bool(true).Align();                    // macFullscreenMode, xboxSpeechDB, head orientation
    b.I32(5).I32(6).F32(0.25F).F32(0.5F).F32(0.75F).F32(1.0F).I32(2000);
    b.String("loading.png");
    b.F32(1.0F).F32(2.0F).F32(3.0F).F32(4.0F);             // wiiLoadingScreenRect
    b.Bool(true).Bool(false).Bool(true).Bool(false).Bool(true).Align();  // 4:3 5:4 16:10 16:9 Others
    b.String("org.nerin.marble");
    return b;
}

class PlayerSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Settings = Make(); }
    void TearDown() override
    {
        DestroySingleObject(m_Settings);
        gGraphicsCaps.hasSRGBReadWrite = false;
        SetActiveColorSpace(kUninitializedColorSpace);
    }
    static PlayerSettings* Make()
    {
        return static_cast<PlayerSettings*>(Object::Produce(ClassID(PlayerSettings), 0, kMemBaseObject, kObjectCreateDefault));
    }

    static void ExpectStoredRecord(const PlayerSettings& s)
    {
        EXPECT_TRUE(s.AndroidProfiler);
        EXPECT_EQ(4, s.defaultScreenOrientation);
        EXPECT_EQ(30, s.accelerometerFrequency);
        EXPECT_EQ("Nerin Games", s.companyName);
        EXPECT_EQ("Marble Run", s.productName);
        EXPECT_EQ(3.0F, s.cursorHotspot.x);
        EXPECT_EQ(5.0F, s.cursorHotspot.y);
        EXPECT_EQ(1280, s.defaultScreenWidth);
        EXPECT_EQ(720, s.defaultScreenHeight);
        EXPECT_EQ(800, s.defaultScreenWidthWeb);
        EXPECT_EQ(450, s.defaultScreenHeightWeb);
        EXPECT_EQ(2, s.m_RenderingPath);
        EXPECT_EQ(1, s.m_ActiveColorSpace);
        EXPECT_FALSE(s.m_MTRendering);
        EXPECT_EQ(2, s.displayResolutionDialog);
        EXPECT_TRUE(s.allowedAutorotate[2]);
        EXPECT_FALSE(s.allowedAutorotate[3]);
        EXPECT_TRUE(s.use24BitDepthBuffer);
        EXPECT_FALSE(s.defaultIsNativeResolution);    // flag 1
        EXPECT_TRUE(s.captureSingleScreen);           // flag 3
        EXPECT_FALSE(s.usePlayerLog);                 // flag 7
        EXPECT_TRUE(s.forceSingleInstance);           // flag 9
        EXPECT_TRUE(s.xboxEnableKinectAutoTracking);  // flag 15
        EXPECT_FALSE(s.xboxEnableFitness);            // flag 16
        EXPECT_EQ(0, s.macFullscreenMode);
        EXPECT_EQ(77u, s.xboxSpeechDB);
        EXPECT_EQ(0.75F, s.wiiLoadingScreenBackground.b);
        EXPECT_EQ(2000, s.wiiLoadingScreenPeriod);
        EXPECT_EQ("loading.png", s.wiiLoadingScreenFileName);
        EXPECT_EQ(4.0F, s.wiiLoadingScreenRect.height);
        const bool* ratios = s.m_SupportedAspectRatios.enabled;
        EXPECT_TRUE(ratios[AspectRatios::kOthers]);
        EXPECT_TRUE(ratios[AspectRatios::k4by3]);
        EXPECT_FALSE(ratios[AspectRatios::k5by4]);
        EXPECT_TRUE(ratios[AspectRatios::k16by10]);
        EXPECT_FALSE(ratios[AspectRatios::k16by9]);
        EXPECT_EQ("org.nerin.marble", s.iPhoneBundleIdentifier);
    }

    PlayerSettings* m_Settings = nullptr;
};

TEST_F(PlayerSettingsTest, DefaultsBeforeLoading)
{
    const PlayerSettings& s = *m_Settings;
    EXPECT_EQ(1024, s.defaultScreenWidth);
    EXPECT_EQ(768, s.defaultScreenHeight);
    EXPECT_EQ(1, s.m_RenderingPath);
    EXPECT_EQ(2, s.targetDevice);
    EXPECT_EQ(2, s.macFullscreenMode);
    EXPECT_EQ(-1, s.wiiHio2Usage);
    EXPECT_TRUE(s.m_MTRendering && s.usePlayerLog && s.gpuSkinning && s.defaultIsFullScreen);
    EXPECT_FALSE(s.runInBackground);
    EXPECT_EQ("com.Company.ProductName", s.iPhoneBundleIdentifier);
    for (bool ratio : s.m_SupportedAspectRatios.enabled)
        EXPECT_TRUE(ratio);
}

TEST_F(PlayerSettingsTest, StoredRecordReadsInEveryReader)
{
    enum Reader { kNative, kSwapped, kSafe };
    for (Reader reader : {kNative, kSwapped, kSafe})
    {
        PlayerSettings* settings = Make();
        bool read = reader == kSafe ? SafeReadWithOwnTree(*settings, StoredRecord(false))
                                    : StreamRead(*settings, StoredRecord(reader == kSwapped), reader == kSwapped);
        EXPECT_TRUE(read) << reader;
        ExpectStoredRecord(*settings);
        DestroySingleObject(settings);
    }
}

TEST_F(PlayerSettingsTest, WritesTheStoredBytesBack)
{
    ASSERT_TRUE(StreamRead(*m_Settings, StoredRecord(false), false));
    EXPECT_EQ(StoredRecord(false).data(), StreamWrite(*m_Settings));
}

TEST_F(PlayerSettingsTest, TargetResolutionIsRenumberedOnTransfer)
{
    const struct
    {
        int32_t stored, read;
    } kCases[] = {{1, 6}, {2, 0}, {0, 0}, {3, 3}, {6, 6}};
    for (const auto& c : kCases)
    {
        StoredValues values;
        values.targetResolution = c.stored;
        ASSERT_TRUE(StreamRead(*m_Settings, StoredRecord(false, values), false));
        EXPECT_EQ(c.read, m_Settings->targetResolution) << c.stored;
    }
}

TEST_F(PlayerSettingsTest, ConsistencyClampsRenderingPathAndColorSpace)
{
    const struct
    {
        int32_t path, space, checkedPath, checkedSpace;
    } kCases[] = {{5, 7, 2, 1}, {-1, -3, 0, 0}, {1, 1, 1, 1}};
    for (const auto& c : kCases)
    {
        StoredValues values;
        values.renderingPath = c.path;
        values.colorSpace = c.space;
        ASSERT_TRUE(StreamRead(*m_Settings, StoredRecord(false, values), false));
        m_Settings->CheckConsistency();
        EXPECT_EQ(c.checkedPath, m_Settings->m_RenderingPath) << c.path;
        EXPECT_EQ(c.checkedSpace, m_Settings->m_ActiveColorSpace) << c.space;
    }
}

TEST_F(PlayerSettingsTest, ResolutionFilterByAspectRatio)
{
    enum { O = AspectRatios::kOthers, A = AspectRatios::k4by3, B = AspectRatios::k5by4, C = AspectRatios::k16by10, D = AspectRatios::k16by9 };
    const struct
    {
        int width, height;
        bool others, r4by3, r5by4, r16by10, r16by9;
        bool supported;
    } kCases[] = {
        {1280, 1024, true, true, false, true, true, false},   // 5:4 matched and disabled
        {1280, 1024, false, true, true, true, true, true},
        {1280, 720, true, false, false, false, false, false}, // 16:9 disabled, Others does not apply
        {1234, 567, true, false, false, false, false, true},  // no known ratio: Others
        {1234, 567, false, true, true, true, true, false},
        {0, 600, true, false, false, false, false, true},
        {800, 0, false, true, true, true, true, false},
        {1024, 768, false, true, false, false, false, true},
        {1440, 900, false, false, false, true, false, true},
    };
    for (const auto& c : kCases)
    {
        bool* enabled = m_Settings->m_SupportedAspectRatios.enabled;
        enabled[O] = c.others;
        enabled[A] = c.r4by3;
        enabled[B] = c.r5by4;
        enabled[C] = c.r16by10;
        enabled[D] = c.r16by9;
        EXPECT_EQ(c.supported, m_Settings->DoesSupportResolution(c.width, c.height)) << c.width << "x" << c.height;
    }
}

TEST_F(PlayerSettingsTest, LinearColorSpaceNeedsSRGBSupport)
{
    m_Settings->m_ActiveColorSpace = 1;
    gGraphicsCaps.hasSRGBReadWrite = false;
    SetActiveColorSpace(kUninitializedColorSpace);
    m_Settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(kGammaColorSpace, GetActiveColorSpace());
    EXPECT_EQ(0, m_Settings->GetValidatedColorSpace());
    EXPECT_EQ(1, m_Settings->m_ActiveColorSpace);

    gGraphicsCaps.hasSRGBReadWrite = true;
    EXPECT_EQ(1, m_Settings->GetValidatedColorSpace());
    // An active colour space that is already set stays.
    m_Settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(kGammaColorSpace, GetActiveColorSpace());
    SetActiveColorSpace(kUninitializedColorSpace);
    m_Settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(kLinearColorSpace, GetActiveColorSpace());
}

// Stored data that still uses the old names of the web player size.
struct OldWebSizeLayout
{
    int32_t defaultWebScreenWidth = 0;
    int32_t defaultWebScreenHeight = 0;
    int32_t defaultScreenWidth = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
        transfer.Transfer(defaultWebScreenWidth, "defaultWebScreenWidth");
        transfer.Transfer(defaultWebScreenHeight, "defaultWebScreenHeight");
    }
};

TEST_F(PlayerSettingsTest, OldWebSizeNamesFillTheRenamedFields)
{
    OldWebSizeLayout layout;
    TypeTree stored = BuildStoredTree(layout, "PlayerSettings");
    Bytes bytes;
    bytes.I32(640).I32(320).I32(240);
    ASSERT_TRUE(SafeReadWithTree(*m_Settings, stored, bytes));
    EXPECT_EQ(640, m_Settings->defaultScreenWidth);
    EXPECT_EQ(320, m_Settings->defaultScreenWidthWeb);
    EXPECT_EQ(240, m_Settings->defaultScreenHeightWeb);
    // Fields missing from the data keep their defaults.
    EXPECT_EQ(768, m_Settings->defaultScreenHeight);
    EXPECT_EQ("com.Company.ProductName", m_Settings->iPhoneBundleIdentifier);
}

TEST_F(PlayerSettingsTest, AutoRotationFlagsAndTheirErrors)
{
    LogCapture log;
    m_Settings->SetAutoRotationAllowed(2, false);
    EXPECT_FALSE(m_Settings->GetAutoRotationAllowed(2));
    m_Settings->SetAutoRotationAllowed(4, false);
    EXPECT_EQ(1, log.Count("orientation out of range, ignoring"));
    EXPECT_FALSE(m_Settings->GetAutoRotationAllowed(-1));
    EXPECT_EQ(2, log.Count("orientation out of range"));

    // With orientation 4 the set may not become empty: portrait comes back.
    m_Settings->defaultScreenOrientation = 4;
    for (int orientation = 0; orientation < 4; ++orientation)
        m_Settings->SetAutoRotationAllowed(orientation, false);
    EXPECT_EQ(1, log.Count("all orientations are disabled for auto-rotation. Enabling Portrait"));
    EXPECT_TRUE(m_Settings->GetAutoRotationAllowed(0));
    EXPECT_FALSE(m_Settings->GetAutoRotationAllowed(3));

    // Other orientations may turn every flag off.
    m_Settings->defaultScreenOrientation = 1;
    m_Settings->SetAutoRotationAllowed(0, false);
    EXPECT_FALSE(m_Settings->GetAutoRotationAllowed(0));
}

class RecordingCursors : public ICursorInitialization
{
public:
    RecordingCursors() { SetICursorInitialization(this); }
    ~RecordingCursors() override { SetICursorInitialization(nullptr); }
    void InitializeCursors(Texture2D* texture, const Vector2f& hotspot) override
    {
        ++m_Calls;
        m_Texture = texture;
        m_Hotspot = hotspot;
    }
    int m_Calls = 0;
    Texture2D* m_Texture = reinterpret_cast<Texture2D*>(1);
    Vector2f m_Hotspot;
};

TEST_F(PlayerSettingsTest, WithoutACursorTextureTheSystemArrowIsChosen)
{
    RecordingCursors cursors;
    m_Settings->cursorHotspot = Vector2f(2.0F, 7.0F);
    m_Settings->InitDefaultCursors();
    ASSERT_EQ(1, cursors.m_Calls);
    EXPECT_EQ(nullptr, cursors.m_Texture);
    EXPECT_EQ(7.0F, cursors.m_Hotspot.y);
}
}
