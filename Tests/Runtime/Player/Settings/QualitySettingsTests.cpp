// Quality settings: the stored levels (current and older layouts), clamps, level selection through the
// preference, and what applying a level pushes out.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Tests/Runtime/Player/Settings/SettingsTestSupport.h"

namespace
{
typedef QualitySettings::QualitySetting Level;

// Two stored levels, the first with every value out of range, current index 9, stripped limit 2.
Bytes StoredRecord(bool bigEndian)
{
    Bytes b(bigEndian);
    b.I32(9).I32(2);
    b.String("Low").I32(-2).I32(5).I32(7).I32(3).I32(3).F32(-4.0F).I32(3).I32(12).I32(4).I32(5);
    b.Bool(true).Bool(false).Align().I32(3).F32(-1.0F).I32(9).I32(-7);
    b.String("High").I32(4).I32(2).I32(3).I32(1).I32(4).F32(90.0F).I32(4).I32(0).I32(2).I32(8);
    b.Bool(true).Bool(true).Align().I32(2).F32(1.5F).I32(1).I32(512);
    b.I32(2);
    return b;
}

class QualitySettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetIsWorldPlaying(true);
        m_Settings = Make();
        m_Settings->Reset();
    }
    void TearDown() override
    {
        DestroySingleObject(m_Settings);
        SetIsWorldPlaying(true);
    }
    static QualitySettings* Make()
    {
        return static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings), 0, kMemBaseObject, kObjectCreateDefault));
    }
    // Keeps only the first `count` built-in levels.
    void KeepLevels(int count) { m_Settings->m_QualitySettings.resize(count); }

    QualitySettings* m_Settings = nullptr;
};

TEST_F(QualitySettingsTest, BuiltInLevels)
{
    const struct
    {
        const char* name;
        int pixelLights, shadows, shadowResolution, shadowProjection, cascades;
        float shadowDistance;
        int blendWeights, textureQuality, aniso, antiAliasing, vSync;
        bool softParticles, softVegetation;
        float lodBias;
        int maximumLOD, raycastBudget;
    } kLevels[] = {
        {"Fastest", 0, 0, 0, 1, 1, 15, 1, 1, 0, 0, 0, false, false, 0.3F, 0, 4},
        {"Fast", 0, 0, 0, 1, 1, 20, 2, 0, 0, 0, 0, false, false, 0.4F, 0, 16},
        {"Simple", 1, 1, 0, 1, 1, 20, 2, 0, 1, 0, 0, false, false, 0.7F, 0, 64},
        {"Good", 2, 2, 1, 1, 2, 40, 2, 0, 1, 0, 1, false, true, 1.0F, 0, 256},
        {"Beautiful", 3, 2, 2, 1, 2, 70, 4, 0, 2, 2, 1, true, true, 1.5F, 0, 1024},
        {"Fantastic", 4, 2, 2, 1, 4, 150, 4, 0, 2, 2, 1, true, true, 2.0F, 0, 4096},
    };
    ASSERT_EQ(6, m_Settings->GetQualitySettingsCount());
    EXPECT_EQ(3, m_Settings->GetCurrentIndex());
    for (int i = 0; i < 6; ++i)
    {
        const auto& e = kLevels[i];
        const Level& l = m_Settings->GetQualityForIndex(i);
        EXPECT_EQ(e.name, l.name);
        EXPECT_EQ(e.pixelLights, l.pixelLightCount) << e.name;
        EXPECT_EQ(e.shadows, l.shadows) << e.name;
        EXPECT_EQ(e.shadowResolution, l.shadowResolution) << e.name;
        EXPECT_EQ(e.shadowProjection, l.shadowProjection) << e.name;
        EXPECT_EQ(e.cascades, l.shadowCascades) << e.name;
        EXPECT_EQ(e.shadowDistance, l.shadowDistance) << e.name;
        EXPECT_EQ(e.blendWeights, l.blendWeights) << e.name;
        EXPECT_EQ(e.textureQuality, l.textureQuality) << e.name;
        EXPECT_EQ(e.aniso, l.anisotropicTextures) << e.name;
        EXPECT_EQ(e.antiAliasing, l.antiAliasing) << e.name;
        EXPECT_EQ(e.vSync, l.vSyncCount) << e.name;
        EXPECT_EQ(e.softParticles, l.softParticles) << e.name;
        EXPECT_EQ(e.softVegetation, l.softVegetation) << e.name;
        EXPECT_EQ(e.lodBias, l.lodBias) << e.name;
        EXPECT_EQ(e.maximumLOD, l.maximumLODLevel) << e.name;
        EXPECT_EQ(e.raycastBudget, l.particleRaycastBudget) << e.name;
    }
    EXPECT_EQ("Fastest", Level().name);
    EXPECT_EQ(4, Level().particleRaycastBudget);
}

TEST_F(QualitySettingsTest, StoredRecordReadsInEveryReaderAndWritesBack)
{
    enum Reader { kNative, kSwapped, kSafe };
    for (Reader reader : {kNative, kSwapped, kSafe})
    {
        QualitySettings* settings = Make();
        settings->Reset();
        bool read = reader == kSafe ? SafeReadWithOwnTree(*settings, StoredRecord(false))
                                    : StreamRead(*settings, StoredRecord(reader == kSwapped), reader == kSwapped);
        EXPECT_TRUE(read) << reader;
        ASSERT_EQ(2, settings->GetQualitySettingsCount()) << reader;
        EXPECT_EQ(9, settings->m_CurrentQuality);
        EXPECT_EQ(2, settings->m_StrippedMaximumLODLevel);
        const Level& high = settings->GetQualityForIndex(1);
        EXPECT_EQ("High", high.name);
        EXPECT_EQ(90.0F, high.shadowDistance);
        EXPECT_EQ(8, high.antiAliasing);
        EXPECT_TRUE(high.softVegetation);
        EXPECT_EQ(2, high.vSyncCount);
        EXPECT_EQ(1.5F, high.lodBias);
        EXPECT_EQ(512, high.particleRaycastBudget);
        if (reader == kNative)
        {
            EXPECT_EQ(StoredRecord(false).data(), StreamWrite(*settings));
        }
        DestroySingleObject(settings);
    }
}

TEST_F(QualitySettingsTest, StoredValuesAreClampedIntoRange)
{
    ASSERT_TRUE(StreamRead(*m_Settings, StoredRecord(false), false));
    m_Settings->CheckConsistency();
    EXPECT_EQ(1, m_Settings->GetCurrentIndex());
    const Level& low = m_Settings->GetQualityForIndex(0);
    EXPECT_EQ(0, low.pixelLightCount);
    EXPECT_EQ(2, low.shadows);
    EXPECT_EQ(3, low.shadowResolution);
    EXPECT_EQ(1, low.shadowProjection);
    EXPECT_EQ(2, low.shadowCascades);
    EXPECT_EQ(0.0F, low.shadowDistance);
    EXPECT_EQ(2, low.blendWeights);
    EXPECT_EQ(10, low.textureQuality);
    EXPECT_EQ(3, low.anisotropicTextures);
    EXPECT_EQ(4, low.antiAliasing);
    EXPECT_EQ(2, low.vSyncCount);
    EXPECT_EQ(0.0F, low.lodBias);
    EXPECT_EQ(7, low.maximumLODLevel);
    EXPECT_EQ(-7, low.particleRaycastBudget);
}

TEST_F(QualitySettingsTest, SteppedValuesSnapToTheirAllowedSteps)
{
    const struct
    {
        int value, antiAliasing, cascadesAndBones;
    } kCases[] = {{-5, 0, 1}, {0, 0, 1}, {1, 0, 1}, {2, 2, 2}, {3, 2, 2}, {4, 4, 4}, {5, 4, 4}, {7, 4, 4}, {8, 8, 4}, {100, 8, 4}};
    for (const auto& c : kCases)
    {
        Level& level = m_Settings->m_QualitySettings[0];
        level.antiAliasing = c.value;
        level.shadowCascades = c.value;
        level.blendWeights = c.value;
        m_Settings->CheckConsistency();
        EXPECT_EQ(c.antiAliasing, level.antiAliasing) << c.value;
        EXPECT_EQ(c.cascadesAndBones, level.shadowCascades) << c.value;
        EXPECT_EQ(c.cascadesAndBones, level.blendWeights) << c.value;
    }
    m_Settings->m_QualitySettings[0].lodBias = NAN;
    m_Settings->m_QualitySettings[0].shadowDistance = NAN;
    m_Settings->CheckConsistency();
    EXPECT_EQ(0.0F, m_Settings->m_QualitySettings[0].lodBias);
    EXPECT_EQ(0.0F, m_Settings->m_QualitySettings[0].shadowDistance);
}

TEST_F(QualitySettingsTest, AnEmptyListBecomesOneGoodLevel)
{
    m_Settings->m_QualitySettings.clear();
    m_Settings->m_CurrentQuality = 4;
    m_Settings->CheckConsistency();
    ASSERT_EQ(1, m_Settings->GetQualitySettingsCount());
    EXPECT_EQ(0, m_Settings->GetCurrentIndex());
    const Level& good = m_Settings->GetCurrent();
    EXPECT_EQ("Good", good.name);
    EXPECT_EQ(2, good.pixelLightCount);
    EXPECT_EQ(40.0F, good.shadowDistance);
    EXPECT_EQ(256, good.particleRaycastBudget);
}

TEST_F(QualitySettingsTest, ThePreferenceChoosesTheLevelWithinRange)
{
    const struct
    {
        int levels;
        bool hasPreference;
        int preference, current;
    } kCases[] = {{6, true, -3, 0}, {3, true, 4, 2}, {6, true, 5, 5}, {6, false, 0, 3}};
    for (const auto& c : kCases)
    {
        FakePlayerPrefs prefs;
        if (c.hasPreference)
            prefs.m_Values["NerinGraphicsQuality"] = c.preference;
        m_Settings->Reset();
        KeepLevels(c.levels);
        m_Settings->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(c.current, m_Settings->GetCurrentIndex()) << c.preference;
    }
    // Without a preference store the stored index is kept.
    m_Settings->Reset();
    m_Settings->m_CurrentQuality = 1;
    m_Settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(1, m_Settings->GetCurrentIndex());
}

TEST_F(QualitySettingsTest, SelectionIsClampedAndWrittenToThePreference)
{
    FakePlayerPrefs prefs;
    const struct
    {
        int requested, selected;
    } kCases[] = {{-1, 0}, {100, 5}, {2, 2}, {2, 2}};
    for (const auto& c : kCases)
    {
        m_Settings->SetCurrentIndex(c.requested, false);
        EXPECT_EQ(c.selected, m_Settings->GetCurrentIndex());
        EXPECT_EQ(c.selected, prefs.m_Values["NerinGraphicsQuality"]);
    }
    EXPECT_FALSE(m_Settings->SetCurrent("good", true));
    EXPECT_EQ(2, m_Settings->GetCurrentIndex());
    EXPECT_TRUE(m_Settings->SetCurrent("Good", false));
    EXPECT_EQ(3, m_Settings->GetCurrentIndex());
    EXPECT_EQ((std::vector<std::string>{"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"}),
              m_Settings->GetQualitySettingsNames());
}

TEST_F(QualitySettingsTest, ExpensiveChangesRequestTheDisplayModeOnlyWhenTheyDiffer)
{
    RecordingScreen screen;
    m_Settings->SetCurrentIndex(QualitySettings::kGood, true);
    m_Settings->SetCurrentIndex(QualitySettings::kBeautiful, true);  // anti-aliasing 0 -> 2
    ASSERT_EQ(1u, screen.m_Requests.size());
    EXPECT_EQ(800, screen.m_Requests[0].width);
    EXPECT_EQ(600, screen.m_Requests[0].height);
    EXPECT_TRUE(screen.m_Requests[0].fullScreen);
    EXPECT_EQ(75, screen.m_Requests[0].refreshRate);
    m_Settings->SetCurrentIndex(QualitySettings::kFantastic, true);  // both 2, both vertical sync 1
    m_Settings->SetCurrentIndex(QualitySettings::kFast, false);
    EXPECT_EQ(1u, screen.m_Requests.size());

    // A pending request's size wins over the current size.
    screen.m_RequestedWidth = 1024;
    m_Settings->SetCurrentIndex(QualitySettings::kGood, true);  // vertical sync 0 -> 1
    ASSERT_EQ(2u, screen.m_Requests.size());
    EXPECT_EQ(1024, screen.m_Requests[1].width);
    EXPECT_EQ(600, screen.m_Requests[1].height);
}

TEST_F(QualitySettingsTest, ApplyingPushesTextureAndLevelOfDetailValues)
{
    RecordingLODGroupManager lod;
    m_Settings->m_StrippedMaximumLODLevel = 2;
    m_Settings->SetCurrentIndex(QualitySettings::kBeautiful, false);
    EXPECT_EQ(2, Texture::GetAnisoLimit());
    EXPECT_EQ(0, Texture::GetMasterTextureLimit());
    EXPECT_EQ(1.5F, lod.m_Bias);
    EXPECT_EQ(2, lod.m_MaximumLODLevel);

    SetIsWorldPlaying(false);
    m_Settings->ApplySettings(-1, false);
    EXPECT_EQ(0, lod.m_MaximumLODLevel);

    m_Settings->SetMasterTextureLimit(3);
    EXPECT_EQ(3, Texture::GetMasterTextureLimit());
    m_Settings->SetLODBias(NAN);
    EXPECT_EQ(0.0F, lod.m_Bias);
    m_Settings->SetMaximumLODLevel(9);
    EXPECT_EQ(7, lod.m_MaximumLODLevel);
    m_Settings->SetMasterTextureLimit(0);
}

TEST_F(QualitySettingsTest, SettersClampAndOnlyDisplayChangesRequestAMode)
{
    RecordingScreen screen;
    m_Settings->SetShadowCascades(3);
    EXPECT_EQ(2, m_Settings->GetCurrent().shadowCascades);
    m_Settings->SetShadowCascades(0);
    EXPECT_EQ(1, m_Settings->GetCurrent().shadowCascades);
    m_Settings->SetShadowProjection(5);
    EXPECT_EQ(1, m_Settings->GetCurrent().shadowProjection);
    m_Settings->SetShadowDistance(-3.0F);
    EXPECT_EQ(0.0F, m_Settings->GetCurrent().shadowDistance);
    m_Settings->SetPixelLightCount(-4);
    EXPECT_EQ(-4, m_Settings->GetCurrent().pixelLightCount);

    m_Settings->SetAntiAliasing(0);  // Good already has 0
    EXPECT_TRUE(screen.m_Requests.empty());
    m_Settings->SetAntiAliasing(3);
    EXPECT_EQ(2, m_Settings->GetCurrent().antiAliasing);
    m_Settings->SetVSyncCount(7);
    EXPECT_EQ(2, m_Settings->GetCurrent().vSyncCount);
    EXPECT_EQ(2u, screen.m_Requests.size());

    SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Settings);
    m_Settings->SetShadowDistanceTemporarily(33.0F);
    EXPECT_EQ(33.0F, QualitySettings::GetShadowDistanceForRendering());
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
}

TEST_F(QualitySettingsTest, TypeTreeCarriesVersionsAndMetaFlags)
{
    TypeTree tree;
    GenerateTypeTree(*m_Settings, tree, kNoTransferInstructionFlags);
    EXPECT_EQ(5, tree.m_Version);
    const uint32_t kLayoutBits = kMetaAlignAfter | kMetaChildAligns;
    std::vector<std::string> names;
    for (const TypeTree& field : tree.m_Children)
    {
        names.push_back(field.m_Name.c_str());
        EXPECT_EQ(field.m_Name == "m_StrippedMaximumLODLevel" ? 0u : 2048u, field.m_MetaFlag & ~kLayoutBits) << field.m_Name.c_str();
    }
    EXPECT_EQ((std::vector<std::string>{"m_CurrentQuality", "m_QualitySettings", "m_StrippedMaximumLODLevel"}), names);

    const TypeTree* record = FindAttributeInTypeTreeNoArrays(tree, "m_QualitySettings");
    ASSERT_NE(nullptr, record);
    const TypeTree& element = GetElementTypeFromContainer(*record);
    EXPECT_EQ("QualitySetting", std::string(element.m_Type.c_str()));
    EXPECT_EQ(2, element.m_Version);
    for (const TypeTree& field : element.m_Children)
        EXPECT_EQ(field.m_Name == "softVegetation" ? 2049u : 2048u, field.m_MetaFlag & ~kLayoutBits) << field.m_Name.c_str();
}

// Stand-ins for older stored layouts. Records are stored under the type name "QualitySetting".
struct RecordV1
{
    std::string name;
    int32_t pixelLightCount = 0;
    bool syncToVBL = false;
    DECLARE_SERIALIZE_NO_PPTR(QualitySetting)
};
template<class TransferFunction>
void RecordV1::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(1);
    transfer.Transfer(name, "name");
    transfer.Transfer(pixelLightCount, "pixelLightCount");
    transfer.Transfer(syncToVBL, "syncToVBL");
    transfer.Align();
}

struct RecordNameOnly
{
    std::string name;
    DECLARE_SERIALIZE_NO_PPTR(QualitySetting)
};
template<class TransferFunction>
void RecordNameOnly::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(name, "name");
}

struct RecordLightsOnly
{
    int32_t pixelLightCount = 0;
    DECLARE_SERIALIZE_NO_PPTR(QualitySetting)
};
template<class TransferFunction>
void RecordLightsOnly::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(pixelLightCount, "pixelLightCount");
}

struct ManagerWithV1Records
{
    int32_t m_CurrentQuality = 0;
    std::vector<RecordV1> m_QualitySettings{1};
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(5);
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
        transfer.Transfer(m_QualitySettings, "m_QualitySettings");
    }
};

struct ManagerV4
{
    int32_t m_CurrentQuality = 0;
    std::vector<RecordNameOnly> m_QualitySettings{1};
    int32_t standalone = 0, webPlayer = 0, mobile = 0, editor = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
        transfer.Transfer(m_QualitySettings, "m_QualitySettings");
        transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        transfer.Transfer(webPlayer, "m_DefaultWebPlayerQuality");
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
        transfer.Transfer(editor, "m_EditorQuality");
    }
};

// Levels stored as fields named after them; "Fantastic" is absent.
template<int kVersion>
struct ManagerWithNamedLevels
{
    int32_t standalone = 0;
    RecordLightsOnly fastest, good;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kVersion);
        transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        transfer.Transfer(fastest, "Fastest");
        transfer.Transfer(good, "Good");
    }
};

TEST_F(QualitySettingsTest, VersionOneRecordsTakeVerticalSyncFromTheirFlag)
{
    ManagerWithV1Records layout;
    TypeTree stored = BuildStoredTree(layout, "QualitySettings");
    Bytes b;
    b.I32(1).I32(2);
    b.String("A").I32(3).Bool(true).Align();
    b.String("B").I32(1).Bool(false).Align();
    ASSERT_TRUE(SafeReadWithTree(*m_Settings, stored, b));
    ASSERT_EQ(2, m_Settings->GetQualitySettingsCount());
    EXPECT_EQ(1, m_Settings->GetQualityForIndex(0).vSyncCount);
    EXPECT_EQ(0, m_Settings->GetQualityForIndex(1).vSyncCount);
    EXPECT_EQ(3, m_Settings->GetQualityForIndex(0).pixelLightCount);
    EXPECT_EQ("B", m_Settings->GetQualityForIndex(1).name);
    // Fields the old record lacks keep the values the reset gave them ("Fast" in the second place).
    EXPECT_EQ(16, m_Settings->GetQualityForIndex(1).particleRaycastBudget);
    EXPECT_EQ(1, m_Settings->GetCurrentIndex());
}

TEST_F(QualitySettingsTest, VersionFourDataTakesTheStandaloneLevelAndBuiltInNamesForSixLevels)
{
    for (int count : {6, 5})
    {
        ManagerV4 layout;
        TypeTree stored = BuildStoredTree(layout, "QualitySettings");
        Bytes b;
        b.I32(4).I32(count);
        for (int i = 0; i < count; ++i)
            b.String(std::string("custom") + char('0' + i));
        b.I32(1).I32(4).I32(0).I32(5);
        m_Settings->Reset();
        ASSERT_TRUE(SafeReadWithTree(*m_Settings, stored, b));
        ASSERT_EQ(count, m_Settings->GetQualitySettingsCount());
        EXPECT_EQ(1, m_Settings->GetCurrentIndex()) << count;
        EXPECT_EQ(count == 6 ? "Beautiful" : "custom4", m_Settings->GetQualityForIndex(4).name);
    }
}

TEST_F(QualitySettingsTest, VersionThreeAndTwoDataReadLevelsFromFieldsNamedAfterThem)
{
    for (int version : {3, 2})
    {
        TypeTree stored;
        if (version == 3)
        {
            ManagerWithNamedLevels<3> layout;
            stored = BuildStoredTree(layout, "QualitySettings");
        }
        else
        {
            ManagerWithNamedLevels<2> layout;
            stored = BuildStoredTree(layout, "QualitySettings");
        }
        Bytes b;
        b.I32(2).I32(6).I32(7);
        m_Settings->Reset();
        KeepLevels(1);
        ASSERT_TRUE(SafeReadWithTree(*m_Settings, stored, b));
        ASSERT_EQ(6, m_Settings->GetQualitySettingsCount());
        EXPECT_EQ(2, m_Settings->GetCurrentIndex());
        EXPECT_EQ(6, m_Settings->GetQualityForIndex(QualitySettings::kFastest).pixelLightCount);
        EXPECT_EQ(7, m_Settings->GetQualityForIndex(QualitySettings::kGood).pixelLightCount);
        const Level& fantastic = m_Settings->GetQualityForIndex(QualitySettings::kFantastic);
        EXPECT_EQ("Fantastic", fantastic.name);
        EXPECT_EQ(4, fantastic.pixelLightCount);
        EXPECT_EQ(4096, fantastic.particleRaycastBudget);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(version == 2 ? 0 : 1, m_Settings->GetQualityForIndex(i).shadowProjection) << version;
    }
}
}
