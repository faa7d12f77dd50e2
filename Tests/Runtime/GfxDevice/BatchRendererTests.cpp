#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"

// A stand-in renderer: the batcher only passes it to the installed draws.
class BaseRenderer
{
public:
    int type;
    int particleMode;
    const char* name;
};

namespace
{
std::vector<std::string> s_Draws;

class LoggedDraws : public IBatchRendererDraws
{
public:
    int GetRendererType(const BaseRenderer& r) override { return r.type; }
    int GetParticleRenderMode(const BaseRenderer& r) override { return r.particleMode; }
    void RenderSingle(BaseRenderer& r, int subset, const ChannelAssigns&, const Matrix4x4f&, int) override
    {
        s_Draws.push_back(std::string("single ") + r.name + " " + std::to_string(subset));
    }
    void RenderMultiple(int type, const BatchInstanceData* instances, size_t count, const ChannelAssigns&) override
    {
        std::string line = "multiple " + std::to_string(type);
        for (size_t i = 0; i < count; ++i)
            line += std::string(" ") + instances[i].renderer->name;
        s_Draws.push_back(line);
    }
};

class BatchRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Draws.clear();
        SetIBatchRendererDraws(&draws);
        positions.Bind(kShaderChannelVertex, kVertexCompVertex);
        samePositions.Bind(kShaderChannelVertex, kVertexCompVertex);
        noPositions.Bind(kShaderChannelNormal, kVertexCompNormal);
    }
    void TearDown() override { SetIBatchRendererDraws(nullptr); }

    LoggedDraws draws;

    ChannelAssigns positions, samePositions, noPositions;
    BaseRenderer meshA{kBatchRendererTypeMesh, 0, "A"};
    BaseRenderer meshB{kBatchRendererTypeMesh, 0, "B"};
    BaseRenderer particles{kBatchRendererTypeParticleSystem, 0, "P"};
    BaseRenderer meshParticles{kBatchRendererTypeParticleSystem, kParticleRenderModeMesh, "M"};
    BaseRenderer line{2, 0, "L"};
};

TEST_F(BatchRendererTest, RunsOfOnePassAndTypeGoToTheMultipleDraw)
{
    BatchRenderer batcher;
    batcher.Add(&meshA, 0, &positions, Matrix4x4f::identity, 0);
    batcher.Add(&meshB, 1, &positions, Matrix4x4f::identity, 0);
    batcher.Add(&particles, 0, &positions, Matrix4x4f::identity, 0); // another type: flush first
    batcher.Flush();
    EXPECT_EQ((std::vector<std::string>{"multiple 1 A B", "single P 0"}), s_Draws);
    EXPECT_EQ(0u, batcher.GetQueuedCount());
}

TEST_F(BatchRendererTest, EqualChannelContentsInAnotherObjectStartANewRun)
{
    BatchRenderer batcher;
    batcher.Add(&meshA, 0, &positions, Matrix4x4f::identity, 0);
    batcher.Add(&meshB, 0, &samePositions, Matrix4x4f::identity, 0);
    batcher.Flush();
    EXPECT_EQ((std::vector<std::string>{"single A 0", "single B 0"}), s_Draws);
}

TEST_F(BatchRendererTest, UnbatchableDrawsAreDrawnAtOnce)
{
    BatchRenderer batcher;
    batcher.Add(&meshA, 0, &noPositions, Matrix4x4f::identity, 0);    // pass binds no position
    batcher.Add(&meshParticles, 0, &positions, Matrix4x4f::identity, 0); // mesh particles
    batcher.Add(&line, 3, &positions, Matrix4x4f::identity, 0);        // other renderer type
    EXPECT_EQ((std::vector<std::string>{"single A 0", "single M 0", "single L 3"}), s_Draws);
    EXPECT_EQ(0u, batcher.GetQueuedCount());
    batcher.Flush();
    EXPECT_EQ(3u, s_Draws.size());
}

TEST_F(BatchRendererTest, WithoutInstalledDrawsNothingIsQueuedOrDrawn)
{
    SetIBatchRendererDraws(nullptr);
    BatchRenderer batcher;
    batcher.Add(&meshA, 0, &positions, Matrix4x4f::identity, 0);
    batcher.Add(&line, 0, &positions, Matrix4x4f::identity, 0);
    EXPECT_EQ(0u, batcher.GetQueuedCount());
    batcher.Flush();
    EXPECT_TRUE(s_Draws.empty());
}
} // namespace
