#include <gtest/gtest.h>

#include "Tests/Support/Engine/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

namespace
{
TEST(GfxDeviceStats, ScreenBytesFollowTheBuffersAndSamples)
{
    GfxDeviceStats stats;
    EXPECT_EQ(49152, stats.GetScreenBytes());
    stats.SetScreenParams(1024, 768, 4, 4, 4, 4);
    EXPECT_EQ(28311552, stats.GetScreenBytes());
    stats.SetScreenParams(1024, 768, -1, -1, -1, -1); // keeps sizes and samples
    EXPECT_EQ(28311552, stats.GetScreenBytes());
    stats.SetScreenParams(1024, 768, 4, 4, 4, 0);
    EXPECT_EQ(1024 * 768 * 12, stats.GetScreenBytes());
    stats.SetScreenParams(100, 10, 2, 3, 1, 2); // front 3, 2 samples of back 2 + depth 1
    EXPECT_EQ(100 * 10 * (2 * 3 + 3), stats.GetScreenBytes());
}

TEST(GfxDeviceStats, CountersChangeOnlyWhileEnabledAndResetKeepsTimes)
{
    GfxDeviceStats stats;
    stats.AddBatch(1, 2, 3, 4);
    EXPECT_EQ(0, stats.GetDrawStats().batches);
    stats.BeginFrameStats();
    EXPECT_TRUE(stats.IsEnabled());
    stats.AddBatch(10, 20, 3, 5);
    stats.GetStateStats().vboUploads = 2;
    stats.EndClientFrameStats();
    EXPECT_FALSE(stats.IsEnabled());
    EXPECT_EQ(1, stats.GetDrawStats().batches);
    EXPECT_EQ(10, stats.GetDrawStats().batchedTris);
    EXPECT_EQ(20, stats.GetDrawStats().batchedVerts);
    EXPECT_EQ(3, stats.GetDrawStats().batchedCalls);
    EXPECT_EQ(5, stats.GetDrawStats().batchTime);
    EXPECT_GE(stats.GetClientFrameTime(), 0.0F);

    GfxDeviceStats copy;
    copy.CopyAllDrawStats(stats);
    EXPECT_EQ(2, copy.GetStateStats().vboUploads);
    EXPECT_EQ(10, copy.GetDrawStats().batchedTris);

    stats.ResetFrame();
    EXPECT_EQ(0, stats.GetDrawStats().batches);
    EXPECT_EQ(0, stats.GetStateStats().vboUploads);
    EXPECT_EQ(49152, stats.GetScreenBytes());
}

TEST(GfxDeviceStats, PrimitiveCounts)
{
    const struct { int topology; int indices; int primitives; } cases[] = {
        {0, 30, 10}, {1, 6, 4}, {1, 1, 0}, {2, 8, 4}, {2, 10, 4}, {3, 5, 2}, {4, 5, 4}, {4, 0, 0}, {5, 7, 7}, {9, 30, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.primitives, GetPrimitiveCount(c.indices, c.topology)) << c.topology << " " << c.indices;
}

TEST(TextureIdMap, InitializeTwiceKeepsEntries)
{
    TextureIdMap::Initialize();
    TextureIdMap::UpdateTexture(77, 0x700);
    TextureIdMap::Initialize();
    EXPECT_EQ(0x700, TextureIdMap::QueryNativeTexture(77));
    EXPECT_FALSE(TextureIdMap::Contains(78));
    EXPECT_EQ(0, TextureIdMap::QueryNativeTexture(78));
    TextureIdMap::RemoveTexture(77);
    EXPECT_FALSE(TextureIdMap::Contains(77));
    // The map's reserved keys are refused instead of corrupting it.
    TextureIdMap::UpdateTexture(TextureID(-1), 5);
    TextureIdMap::UpdateTexture(TextureID(-2), 5);
    EXPECT_FALSE(TextureIdMap::Contains(TextureID(-1)));
}

TEST(TextureIdMap, HashIsTheJenkinsIntegerMix)
{
    // Computed with an independent script of the published six-step mix.
    EXPECT_EQ(0x6b4ed927u, TextureIdMap::Hash(0));
    EXPECT_EQ(0xb48681b6u, TextureIdMap::Hash(1));
    EXPECT_EQ(0x31b1c14bu, TextureIdMap::Hash(11));
}

Matrix4x4f Translation(float x)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, 0, 0));
    return m;
}

TEST(MatrixStack, DepthLimitsAreLoggedAndLeaveTheStack)
{
    LogCapture log(LogCapture::kConsoleLines);
    MatrixStack stack;
    for (int i = 0; i < 15; ++i)
        stack.Push();
    EXPECT_EQ(16, stack.GetDepth());
    EXPECT_TRUE(log.Messages().empty());
    stack.Push();
    EXPECT_EQ(16, stack.GetDepth());
    EXPECT_TRUE(log.Contains("Matrix stack full depth reached"));

    MatrixStack fresh;
    fresh.Pop();
    EXPECT_TRUE(log.Contains("Matrix stack empty"));
    EXPECT_EQ(1, fresh.GetDepth());
    EXPECT_TRUE(fresh.GetMatrix().IsIdentity());
}

TEST(MatrixStack, PushAndPopRestoreTheTop)
{
    MatrixStack stack;
    const Matrix4x4f m = Translation(3);
    stack.Push(m.GetPtr());
    stack.SetMatrix(Translation(9).GetPtr());
    stack.Pop();
    EXPECT_EQ(3.0F, stack.GetMatrix()[12]);

    stack.Push();
    stack.MultMatrix(Translation(1).GetPtr());
    EXPECT_EQ(4.0F, stack.GetMatrix()[12]);
    stack.Pop();
    EXPECT_EQ(3.0F, stack.GetMatrix()[12]);
    stack.SetCurrentIdentity();
    EXPECT_TRUE(stack.GetMatrix().IsIdentity());
}

TEST(MatrixStack, MultMatrixPutsTheTopOnTheLeft)
{
    MatrixStack stack;
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 2));
    stack.SetMatrix(scale.GetPtr());
    stack.MultMatrix(Translation(1).GetPtr()); // scale * translate: translation is scaled
    EXPECT_EQ(2.0F, stack.GetMatrix()[12]);
}
} // namespace
