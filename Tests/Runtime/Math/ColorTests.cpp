#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Gradient.h"
#include "Tests/Runtime/Math/MathTestHelpers.h"

#include <cmath>

TEST(Color, PackedWordHasRedInTheLowByte)
{
    ColorRGBA32 c(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(c.GetPacked(), 0x44332211U);
    uint32_t raw;
    std::memcpy(&raw, &c, 4);
    EXPECT_EQ(raw, 0x44332211U);
    EXPECT_EQ(ColorRGBA32(0x44332211U), c);
}

TEST(Color, FloatToByteRounding)
{
    struct Case
    {
        float value;
        uint8_t expected;
    };
    const Case cases[] = {{1.5F, 255}, {-0.2F, 0}, {0.5F, 128}, {1.0F, 255}, {0.0F, 0}, {0.2F, 51}};
    for (const Case& c : cases)
        EXPECT_EQ(NormalizedToByte(c.value), c.expected) << c.value;
    ColorRGBAf back = ColorRGBA32(255, 0, 51, 128);
    EXPECT_FLOAT_EQ(back.r, 1.0F);
    EXPECT_FLOAT_EQ(back.b, 0.2F);
    EXPECT_FLOAT_EQ(back.a, 128.0F / 255.0F);
}

TEST(Color, Rgba32KeepsItsByteOrderInBothFileOrders)
{
    const unsigned char kExpected[4] = {0x11, 0x22, 0x33, 0x44};
    ColorRGBA32 c(0x11, 0x22, 0x33, 0x44);

    RecordingTransfer<false> native;
    c.Transfer(native);
    EXPECT_EQ(native.version, 2);
    EXPECT_EQ(native.names, (std::vector<std::string>{"rgba"}));
    ASSERT_EQ(native.bytes.size(), 4U);
    EXPECT_EQ(0, std::memcmp(native.bytes.data(), kExpected, 4));

    RecordingTransfer<true> swapped;
    c.Transfer(swapped);
    ASSERT_EQ(swapped.bytes.size(), 4U);
    EXPECT_EQ(0, std::memcmp(swapped.bytes.data(), kExpected, 4));

    ReplayTransfer<true> swappedReader(std::vector<unsigned char>(kExpected, kExpected + 4));
    ColorRGBA32 back;
    back.Transfer(swappedReader);
    EXPECT_EQ(back, c);
    ReplayTransfer<false> nativeReader(std::vector<unsigned char>(kExpected, kExpected + 4));
    back = ColorRGBA32();
    back.Transfer(nativeReader);
    EXPECT_EQ(back, c);
}

TEST(ColorSpace, SrgbCurves)
{
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.04045F), 0.04045F / 12.92F);
    EXPECT_NEAR(GammaToLinearSpace(0.04045F), 0.0031308F, 1e-7F);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.5F), std::pow((0.5F + 0.055F) / 1.055F, 2.4F));
    EXPECT_NEAR(GammaToLinearSpace(0.5F), 0.2140411F, 1e-6F);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(1.0F), 1.0F);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(2.0F), std::pow(2.0F, 2.4F));

    EXPECT_EQ(LinearToGammaSpace(0.0F), 0.0F);
    EXPECT_EQ(LinearToGammaSpace(-1.0F), 0.0F);
    EXPECT_FLOAT_EQ(LinearToGammaSpace(0.002F), 12.92F * 0.002F);
    EXPECT_FLOAT_EQ(LinearToGammaSpace(0.5F), 1.055F * std::pow(0.5F, 0.41666F) - 0.055F);
    EXPECT_NEAR(LinearToGammaSpace(0.5F), 0.7353569F, 1e-5F);
    EXPECT_FLOAT_EQ(LinearToGammaSpace(4.0F), std::pow(4.0F, 0.41666F));
    // The two curves invert each other inside 0..1.
    for (float x = 0.0F; x <= 1.0F; x += 0.05F)
        EXPECT_NEAR(LinearToGammaSpace(GammaToLinearSpace(x)), x, 2e-5F) << x;
}

TEST(ColorSpace, ActiveColorSpaceGatesConversion)
{
    const ColorRGBAf c(0.5F, 0.25F, 1.0F, 0.5F);
    EXPECT_EQ(GetActiveColorSpace(), kUninitializedColorSpace);
    EXPECT_EQ(GammaToActiveColorSpace(c), c);
    SetActiveColorSpace(kGammaColorSpace);
    EXPECT_EQ(GammaToActiveColorSpace(c), c);
    SetActiveColorSpace(kLinearColorSpace);
    ColorRGBAf linear = GammaToActiveColorSpace(c);
    EXPECT_FLOAT_EQ(linear.r, GammaToLinearSpace(0.5F));
    EXPECT_FLOAT_EQ(linear.g, GammaToLinearSpace(0.25F));
    EXPECT_FLOAT_EQ(linear.b, 1.0F);
    EXPECT_EQ(linear.a, 0.5F);
    SetActiveColorSpace(kUninitializedColorSpace);
}

static GradientNEW::ColorKey Key(float r, float g, float b, float time) { return GradientNEW::ColorKey(ColorRGBAf(r, g, b, 1), time); }

TEST(Gradient, DefaultIsOpaqueWhite)
{
    GradientNEW g;
    EXPECT_EQ(g.GetNumColorKeys(), 2);
    EXPECT_EQ(g.GetNumAlphaKeys(), 2);
    EXPECT_EQ(g.GetColorTime(1), 65535);
    EXPECT_EQ(g.GetAlphaTime(1), 65535);
    EXPECT_EQ(g.GetKey(2), ColorRGBA32(0, 0, 0, 0));
    for (float t : {-1.0F, 0.0F, 0.3F, 0.5F, 1.0F, 2.0F})
        EXPECT_EQ(g.Evaluate(t), ColorRGBA32(255, 255, 255, 255)) << t;
}

TEST(Gradient, SetColorKeysQuantisesCutsAndSorts)
{
    GradientNEW g;
    GradientNEW::ColorKey keys[9];
    for (int i = 0; i < 9; ++i)
        keys[i] = Key(i / 10.0F, 0, 0, i / 8.0F);
    g.SetColorKeys(keys, 9);
    EXPECT_EQ(g.GetNumColorKeys(), 8);
    EXPECT_EQ(g.GetKey(7).r, NormalizedToByte(0.7F));
    EXPECT_EQ(g.GetColorTime(7), unsigned(7 / 8.0F * 65535.0F + 0.5F));

    // Times 0.7, 0.2, 0.2 end up as 0.2 (second key), 0.2 (third key), 0.7; channels clamped.
    const GradientNEW::ColorKey unsorted[3] = {Key(1.5F, 0, 0, 0.7F), Key(-0.2F, 0, 0, 0.2F), Key(0.5F, 0, 0, 0.2F)};
    g.SetColorKeys(unsorted, 3);
    ASSERT_EQ(g.GetNumColorKeys(), 3);
    EXPECT_EQ(g.GetKey(0).r, 0);
    EXPECT_EQ(g.GetKey(1).r, 128);
    EXPECT_EQ(g.GetKey(2).r, 255);
    EXPECT_EQ(g.GetColorTime(0), 13107);
    EXPECT_EQ(g.GetColorTime(1), 13107);
    EXPECT_EQ(g.GetColorTime(2), 45875);
    // The alpha bytes of the shared slots are untouched.
    EXPECT_EQ(g.GetKey(0).a, 255);

    // Times beyond the range clamp.
    const GradientNEW::ColorKey outside[2] = {Key(0, 0, 0, -3.0F), Key(0, 0, 0, 7.0F)};
    g.SetColorKeys(outside, 2);
    EXPECT_EQ(g.GetColorTime(0), 0);
    EXPECT_EQ(g.GetColorTime(1), 65535);
}

TEST(Gradient, SingleKeysAreRepairedToTwo)
{
    GradientNEW g;
    const GradientNEW::AlphaKey alpha(0.5F, 0.3F);
    g.SetAlphaKeys(&alpha, 1);
    EXPECT_EQ(g.GetNumAlphaKeys(), 2);
    EXPECT_EQ(g.GetKey(0).a, 128);
    EXPECT_EQ(g.GetKey(1).a, 128);
    EXPECT_EQ(g.GetAlphaTime(0), 0);
    EXPECT_EQ(g.GetAlphaTime(1), 65535);

    const GradientNEW::ColorKey color = Key(0.2F, 0.4F, 0.6F, 0.9F);
    g.SetColorKeys(&color, 1);
    EXPECT_EQ(g.GetNumColorKeys(), 2);
    EXPECT_EQ(g.GetKey(1), ColorRGBA32(51, 102, 153, 128));
    EXPECT_EQ(g.Evaluate(0.77F), ColorRGBA32(51, 102, 153, 128));

    // With no keys slot 0 keeps what it held.
    g.SetColorKeys(nullptr, 0);
    EXPECT_EQ(g.GetNumColorKeys(), 2);
    EXPECT_EQ(g.GetKey(0).r, 51);
}

TEST(Gradient, EvaluateFollowsThePackedArithmetic)
{
    GradientNEW g;
    const GradientNEW::ColorKey blackToWhite[2] = {Key(0, 0, 0, 0), Key(1, 1, 1, 1)};
    g.SetColorKeys(blackToWhite, 2);
    EXPECT_EQ(g.Evaluate(0.5F), ColorRGBA32(127, 127, 127, 255));
    EXPECT_EQ(g.Evaluate(0.0F), ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(g.Evaluate(1.0F), ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(g.Evaluate(-1.0F), g.Evaluate(0.0F));
    EXPECT_EQ(g.Evaluate(2.0F), g.Evaluate(1.0F));

    // Three keys, falling channels, alpha keys of their own. Expected values worked out by hand:
    // T(0.75) = 49151; colour keys at 0, 32768 (0.5), 65535; between keys 1 and 2:
    // f = ((49151 - 32768) << 16) / 32767 >> 8 = 127.
    const GradientNEW::ColorKey keys[3] = {Key(1, 0, 0, 0), Key(0, 1, 0, 0.5F), Key(0, 0, 1, 1)};
    const GradientNEW::AlphaKey alphas[2] = {GradientNEW::AlphaKey(1, 0), GradientNEW::AlphaKey(0, 1)};
    g.SetKeys(keys, 3, alphas, 2);
    // Green works in its own lane without the shift: 0xFF00 + (0 - 0xFF) * 127 = 0x807F -> 128; blue
    // 0 + (0xFF0000 * 127 >> 8) -> 126; red 0;
    // alpha 255 + ((0 - 255) * 191 >> 8) with f' = (49151 << 16) / 65535 >> 8 = 191 -> 64.
    EXPECT_EQ(g.Evaluate(0.75F), ColorRGBA32(0, 128, 126, 64));
    // Before the first key and after the last: that key's colour.
    const GradientNEW::ColorKey inner[2] = {Key(1, 0, 0, 0.25F), Key(0, 0, 1, 0.75F)};
    g.SetColorKeys(inner, 2);
    EXPECT_EQ(g.Evaluate(0.1F).r, 255);
    EXPECT_EQ(g.Evaluate(0.1F).b, 0);
    EXPECT_EQ(g.Evaluate(0.9F).r, 0);
    EXPECT_EQ(g.Evaluate(0.9F).b, 255);
}

TEST(Gradient, ConstantColourFormEvaluatesToWhite)
{
    GradientNEW g;
    g.SetConstantColor(ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(g.GetNumColorKeys(), 1);
    EXPECT_EQ(g.GetNumAlphaKeys(), 1);
    EXPECT_EQ(g.GetConstantColor(), ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(g.Evaluate(0.5F), ColorRGBA32(255, 255, 255, 255));
}

TEST(Gradient, InitializeOptimizedSamplesEveryKeyTime)
{
    GradientNEW g;
    const GradientNEW::ColorKey colors[2] = {Key(0, 0, 0, 0), Key(1, 1, 1, 1)};
    const GradientNEW::AlphaKey alphas[3] = {GradientNEW::AlphaKey(1, 0), GradientNEW::AlphaKey(0, 0.5F), GradientNEW::AlphaKey(1, 1)};
    g.SetKeys(colors, 2, alphas, 3);
    OptimizedGradient opt;
    g.InitializeOptimized(opt);
    ASSERT_EQ(opt.keyCount, 3U);
    EXPECT_EQ(opt.times[0], 0U);
    EXPECT_EQ(opt.times[1], 32768U);
    EXPECT_EQ(opt.times[2], 65535U);
    EXPECT_EQ(opt.rcp[1], 0x1000000U / 32768U + 1);
    EXPECT_EQ(opt.rcp[2], 0x1000000U / 32767U + 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(opt.colors[i], g.Evaluate(opt.times[i] / 65535.0F));
    EXPECT_EQ(opt.colors[1].a, 0);

    // Duplicates of either kind collapse; the result is sorted.
    const GradientNEW::ColorKey c3[3] = {Key(0, 0, 0, 0.9F), Key(1, 1, 1, 0.1F), Key(1, 0, 1, 0.5F)};
    const GradientNEW::AlphaKey a3[3] = {GradientNEW::AlphaKey(1, 0.5F), GradientNEW::AlphaKey(0, 0.1F), GradientNEW::AlphaKey(1, 0.3F)};
    g.SetKeys(c3, 3, a3, 3);
    g.InitializeOptimized(opt);
    ASSERT_EQ(opt.keyCount, 4U);
    for (int i = 1; i < 4; ++i)
        EXPECT_LT(opt.times[i - 1], opt.times[i]);
}

TEST(Gradient, TransferLayoutAndRepairOnRead)
{
    GradientNEW g;
    g.SetConstantColor(ColorRGBA32(1, 2, 3, 4));
    RecordingTransfer<false> writer;
    g.Transfer(writer);
    // 8 colours, 16 times, 2 counts, padded to 4: 32 + 32 + 2 + 2.
    ASSERT_EQ(writer.bytes.size(), 68U);
    ASSERT_EQ(writer.names.size(), 34U);
    EXPECT_EQ(writer.names[0], "key0");
    EXPECT_EQ(writer.names[1], "rgba");
    EXPECT_EQ(writer.names[14], "key7");
    EXPECT_EQ(writer.names[16], "ctime0");
    EXPECT_EQ(writer.names[24], "atime0");
    EXPECT_EQ(writer.names[31], "atime7");
    EXPECT_EQ(writer.names[32], "m_NumColorKeys");
    EXPECT_EQ(writer.names[33], "m_NumAlphaKeys");
    const unsigned char kHead[4] = {1, 2, 3, 4};
    EXPECT_EQ(0, std::memcmp(writer.bytes.data(), kHead, 4));
    EXPECT_EQ(writer.bytes[64], 1);
    EXPECT_EQ(writer.bytes[65], 1);
    // Writing leaves the constant-colour form alone.
    EXPECT_EQ(g.GetNumColorKeys(), 1);

    // Reading a stored count of 1 gives two keys; a hostile count is cut to 8.
    ReplayTransfer<false> reader(writer.bytes);
    GradientNEW back;
    back.Transfer(reader);
    EXPECT_EQ(back.GetNumColorKeys(), 2);
    EXPECT_EQ(back.GetNumAlphaKeys(), 2);
    EXPECT_EQ(back.GetKey(1), ColorRGBA32(1, 2, 3, 4));

    std::vector<unsigned char> hostile = writer.bytes;
    hostile[64] = 200;
    hostile[65] = 9;
    ReplayTransfer<false> hostileReader(hostile);
    back.Transfer(hostileReader);
    EXPECT_EQ(back.GetNumColorKeys(), 8);
    EXPECT_EQ(back.GetNumAlphaKeys(), 8);
    back.Evaluate(0.5F);
    OptimizedGradient opt;
    back.InitializeOptimized(opt);
    EXPECT_LE(opt.keyCount, 16U);
}
