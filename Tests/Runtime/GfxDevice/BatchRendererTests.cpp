#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"

// A stand-in renderer: the batcher only passes it to the hooks.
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

class BatchRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Draws.clear();
        BatchRendererHooks& hooks = GetBatchRendererHooks();
        hooks.getRendererType = [](const BaseRenderer* r) { return r->type; };
        hooks.getParticleRenderMode = [](const BaseRenderer* r) { return r->particleMode; };
        hooks.renderSingle = [](BaseRenderer* r, int subset, const ChannelAssigns&, const Matrix4x4f&, int) {
            s_Draws.push_back(std::string("single ") + r->name + " " + std::to_string(subset));
        };
        hooks.renderMultiple = [](int type, const BatchInstanceData* instances, size_t count, const ChannelAssigns&) {
            std::string line = "multiple " + std::to_string(type);
            for (size_t i = 0; i < count; ++i)
                line += std::string(" ") + instances[i].renderer->name;
            s_Draws.push_back(line);
        };
        positions.Bind(kShaderChannelVertex, kVertexCompVertex);
        samePositions.Bind(kShaderChannelVertex, kVertexCompVertex);
        noPositions.Bind(kShaderChannelNormal, kVertexCompNormal);
    }
    void TearDown() override { GetBatchRendererHooks() = BatchRendererHooks(); }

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
} // namespace
