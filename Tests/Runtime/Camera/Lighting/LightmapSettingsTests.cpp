// The lightmap settings manager: stored layout, the texture table and the lightmap limit; the light
// probe group.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Lighting/LightProbeGroup.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Camera/Lighting/LightTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
class LightmapSettingsTest : public LightTest
{
protected:
    void SetUp() override
    {
        LightTest::SetUp();
        m_Settings = CreateObjectFromCode<LightmapSettings>();
        Track(*m_Settings);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_Settings);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        LightTest::TearDown();
    }
    Texture2D& MakeTexture()
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        Track(*texture);
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
        return *texture;
    }
    std::vector<LightmapData> Entries(int count, Texture2D* first = nullptr)
    {
        std::vector<LightmapData> entries;
        entries.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            entries[size_t(i)].m_Lightmap = PPtr<Texture2D>(first != nullptr ? first->GetInstanceID() : 1000 + i);
        return entries;
    }
    LightmapSettings* m_Settings = nullptr;
};
}

TEST_F(LightmapSettingsTest, StoredLayoutReadsFromHandWrittenBytesInBothByteOrders)
{
    Texture2D& a = MakeTexture();
    Texture2D& b = MakeTexture();
    LightProbes* probes = CreateObjectFromCode<LightProbes>();
    Track(*probes);
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "swapped" : "native");
        Bytes bytes(bigEndian);
        bytes.I32(probes->GetInstanceID()).I32(0);  // m_LightProbes
        bytes.I32(2);                              // m_Lightmaps
        bytes.I32(a.GetInstanceID()).I32(0).I32(0).I32(0);
        bytes.I32(0).I32(0).I32(b.GetInstanceID()).I32(0);
        bytes.I32(2);                              // m_LightmapsMode
        bytes.I32(1);                              // m_BakedColorSpace
        bytes.U8(1).Align();                       // m_UseDualLightmapsInForward
        ASSERT_TRUE(ReadObjectBytes(*m_Settings, bytes.data(), bigEndian));
        m_Settings->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(probes, m_Settings->GetLightProbes());
        EXPECT_EQ(probes, GetLightProbes());
        ASSERT_EQ(2u, m_Settings->GetLightmaps().size());
        EXPECT_EQ(2, m_Settings->GetLightmapsMode());
        EXPECT_EQ(1, m_Settings->GetBakedColorSpace());
        // Mode 2 with the switch on: no dual lightmaps in forward.
        EXPECT_FALSE(m_Settings->GetUseDualLightmapsInForward());
        ASSERT_EQ(2, m_Settings->GetLightmapTextureCount());
        EXPECT_EQ(a.GetTextureID(), m_Settings->GetLightmapTexture(0).textures[0]);
        EXPECT_EQ(0u, m_Settings->GetLightmapTexture(0).textures[1]);
        EXPECT_EQ(0u, m_Settings->GetLightmapTexture(1).textures[0]);
        EXPECT_EQ(b.GetTextureID(), m_Settings->GetLightmapTexture(1).textures[1]);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(0u, m_Settings->GetLightmapTexture(i).textures[2]);
        if (!bigEndian)
        {
            EXPECT_EQ(bytes.data(), WriteObjectBytes(*m_Settings));
        }
    }
    TypeTree tree;
    GenerateTypeTree(*m_Settings, tree, kNoTransferInstructionFlags);
    EXPECT_STREQ("LightmapData", ArrayElementType(*FindTypeTreeChild(tree, "m_Lightmaps")).m_Type.c_str());
}

TEST_F(LightmapSettingsTest, DualLightmapsInForwardNeedsDualModeAndTheSwitch)
{
    const struct { int mode; bool use; bool expected; } cases[] = {
        {1, true, true}, {1, false, false}, {0, true, false}, {2, true, false}, {3, true, false}};
    for (const auto& c : cases)
    {
        m_Settings->SetLightmapsMode(c.mode);
        m_Settings->SetUseDualLightmapsInForward(c.use);
        EXPECT_EQ(c.expected, m_Settings->GetUseDualLightmapsInForward()) << c.mode << " " << c.use;
    }
}

TEST_F(LightmapSettingsTest, TableFollowsTheListAndMissingTexturesGiveZero)
{
    Texture2D& a = MakeTexture();
    std::vector<LightmapData> entries = Entries(3, &a);
    entries[1].m_Lightmap = PPtr<Texture2D>(987654);  // no such object
    entries[2].m_ThirdLightmap = PPtr<Texture2D>(a.GetInstanceID());
    m_Settings->SetLightmaps(entries);
    ASSERT_EQ(3, m_Settings->GetLightmapTextureCount());
    EXPECT_EQ(a.GetTextureID(), m_Settings->GetLightmapTexture(0).textures[0]);
    EXPECT_EQ(0u, m_Settings->GetLightmapTexture(1).textures[0]);
    EXPECT_EQ(a.GetTextureID(), m_Settings->GetLightmapTexture(2).textures[2]);

    m_Settings->SetLightmaps(Entries(300));
    EXPECT_EQ(300, m_Settings->GetLightmapTextureCount());
    m_Settings->ClearLightmaps();
    EXPECT_EQ(0, m_Settings->GetLightmapTextureCount());
}

TEST_F(LightmapSettingsTest, AppendsStopAt254Lightmaps)
{
    Texture2D& a = MakeTexture();
    m_Settings->SetLightmaps(Entries(250));
    std::vector<LightmapData> offered = Entries(10);
    for (int i = 0; i < 4; ++i)
        offered[size_t(i)].m_Lightmap = PPtr<Texture2D>(i == 3 ? a.GetInstanceID() : 2000 + i);
    {
        LogCapture log;
        m_Settings->AppendLightmaps(offered);
        EXPECT_EQ(1, log.Count("Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 4 "
                               "lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps."));
    }
    ASSERT_EQ(254u, m_Settings->GetLightmaps().size());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(offered[size_t(i)].m_Lightmap.GetInstanceID(), m_Settings->GetLightmaps()[size_t(250 + i)].m_Lightmap.GetInstanceID());
    EXPECT_EQ(254, m_Settings->GetLightmapTextureCount());
    EXPECT_EQ(a.GetTextureID(), m_Settings->GetLightmapTexture(253).textures[0]);

    LogCapture log;
    m_Settings->AppendLightmaps(offered);
    EXPECT_EQ(1, log.Count("Appending only 0 lightmaps"));
    EXPECT_EQ(254u, m_Settings->GetLightmaps().size());
    m_Settings->AppendLightmaps({});
    EXPECT_EQ(1, int(log.Messages().size()));
}

TEST_F(LightmapSettingsTest, LightProbeGroupStoresOnlyItsBehaviour)
{
    Nerin::GameObject& go = MakeGameObject("Group");
    LightProbeGroup& group = *static_cast<LightProbeGroup*>(AddComponent(go, ClassID(LightProbeGroup), nullptr, nullptr));
    group.SetEnabled(false);
    const std::vector<uint8_t> bytes = WriteObjectBytes(group);
    Bytes expected(false);
    expected.I32(go.GetInstanceID()).I32(0).U8(0).Align();
    EXPECT_EQ(expected.data(), bytes);
    group.SetEnabled(true);
    EXPECT_TRUE(group.GetEnabled());
}
