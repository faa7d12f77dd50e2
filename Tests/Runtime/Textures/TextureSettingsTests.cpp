// Sampling settings: defaults and clamps, the anisotropic level sent to the device under the global
// limits, the limit messages, and the 16-byte stored form in both byte orders.

#include <gtest/gtest.h>

#include "Runtime/Textures/TextureSettings.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

namespace
{
struct AnisoLimitsScope
{
    int minimum, maximum;
    AnisoLimitsScope(int newMin, int newMax)
    {
        TextureSettings::GetAnisoLimits(minimum, maximum);
        TextureSettings::SetAnisoLimits(newMin, newMax);
    }
    ~AnisoLimitsScope() { TextureSettings::SetAnisoLimits(minimum, maximum); }
};

TextureSettings Make(int filter, int aniso, float bias, int wrap)
{
    TextureSettings s;
    s.m_FilterMode = filter;
    s.m_Aniso = aniso;
    s.m_MipBias = bias;
    s.m_WrapMode = wrap;
    return s;
}
} // namespace

TEST(TextureSettings, ResetGivesBilinearLevelOneNoBiasRepeat)
{
    TextureSettings s = Make(0, 7, 3.0F, 1);
    s.Reset();
    EXPECT_EQ(1, s.m_FilterMode);
    EXPECT_EQ(1, s.m_Aniso);
    EXPECT_EQ(0.0F, s.m_MipBias);
    EXPECT_EQ(0, s.m_WrapMode);
}

TEST(TextureSettings, CheckConsistencyClampsFilterAndWrapOnly)
{
    struct Case
    {
        int filter, wrap, expectedFilter, expectedWrap;
    };
    const Case cases[] = {{-3, 5, 0, 1}, {7, -1, 2, 0}, {2, 1, 2, 1}, {0, 0, 0, 0}};
    for (const Case& c : cases)
    {
        TextureSettings s = Make(c.filter, 50, -2.5F, c.wrap);
        s.CheckConsistency();
        EXPECT_EQ(c.expectedFilter, s.m_FilterMode) << c.filter;
        EXPECT_EQ(c.expectedWrap, s.m_WrapMode) << c.wrap;
        EXPECT_EQ(50, s.m_Aniso);
        EXPECT_EQ(-2.5F, s.m_MipBias);
    }
}

TEST(TextureSettings, ApplySendsLevelClampedToTheLimits)
{
    struct Case
    {
        int minLimit, maxLimit, filter, aniso, expected;
    };
    const Case cases[] = {
        {1, 16, 2, 9, 9}, {1, 16, 2, 40, 16}, {1, 16, 2, 0, 1}, {1, 16, 0, 9, 1},
        {9, 16, 1, 2, 9}, {9, 16, 1, 0, 1},   {9, 16, 0, 2, 1},
    };
    DeviceScope scope;
    for (const Case& c : cases)
    {
        AnisoLimitsScope limits(c.minLimit, c.maxLimit);
        scope.device().Clear();
        Make(c.filter, c.aniso, 0.5F, 1).Apply(7, kTexDim2D, true, kTexColorSpaceSRGB);
        ASSERT_EQ(1u, scope.device().params.size());
        const TextureParamsCall& call = scope.device().params[0];
        EXPECT_EQ(c.expected, call.aniso) << c.minLimit << " " << c.filter << " " << c.aniso;
        EXPECT_EQ(7u, call.texture);
        EXPECT_EQ(kTexDim2D, call.dimension);
        EXPECT_EQ(c.filter, call.filter);
        EXPECT_EQ(1, call.wrap);
        EXPECT_TRUE(call.hasMipMap);
        EXPECT_EQ(kTexColorSpaceSRGB, call.colorSpace);
    }
}

TEST(TextureSettings, OutOfRangeLimitsAreStoredAndReported)
{
    LogCapture log;
    {
        AnisoLimitsScope limits(0, 20);
        int minimum = -1, maximum = -1;
        TextureSettings::GetAnisoLimits(minimum, maximum);
        EXPECT_EQ(0, minimum);
        EXPECT_EQ(20, maximum);
    }
    EXPECT_EQ(1, log.Count("gUserMinAniso < 1"));
    EXPECT_EQ(1, log.Count("gUserMaxAniso > 16"));
}

TEST(TextureSettings, StoredFormIsFourValuesInEitherByteOrder)
{
    const TextureSettings original = Make(2, 9, -1.5F, 1);
    for (bool bigEndian : {false, true})
    {
        const std::vector<uint8_t> expected = Bytes(bigEndian).I32(2).I32(9).F32(-1.5F).I32(1).data();
        TextureSettings copy = original;
        std::vector<uint8_t> written;
        SerializationByteArray bytes;
        MemoryCacheWriter cacher(bytes);
        if (bigEndian)
        {
            StreamedBinaryWrite<true> writer;
            writer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
            writer.GetCachedWriter().InitWrite(cacher);
            copy.Transfer(writer);
            writer.GetCachedWriter().CompleteWriting();
        }
        else
        {
            StreamedBinaryWrite<false> writer;
            writer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
            writer.GetCachedWriter().InitWrite(cacher);
            copy.Transfer(writer);
            writer.GetCachedWriter().CompleteWriting();
        }
        EXPECT_EQ(expected, std::vector<uint8_t>(bytes.begin(), bytes.end())) << bigEndian;

        TextureSettings read = Make(0, 0, 0.0F, 0);
        MemoryCacheReader reader(expected.data(), expected.size());
        if (bigEndian)
        {
            StreamedBinaryRead<true> transfer;
            transfer.Init(kFlagSwapBytes).InitRead(reader, 0, expected.size());
            read.Transfer(transfer);
            transfer.GetCachedReader().End();
        }
        else
        {
            StreamedBinaryRead<false> transfer;
            transfer.Init(kNoTransferInstructionFlags).InitRead(reader, 0, expected.size());
            read.Transfer(transfer);
            transfer.GetCachedReader().End();
        }
        EXPECT_EQ(2, read.m_FilterMode);
        EXPECT_EQ(9, read.m_Aniso);
        EXPECT_EQ(-1.5F, read.m_MipBias);
        EXPECT_EQ(1, read.m_WrapMode);
    }
}
