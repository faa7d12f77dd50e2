// One-frame renderers: creation, their lists, and their deletion at the end of the frame.

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"

namespace
{
IntermediateRenderer* Make(int layer = 0, int subMesh = 0, const Vector3f& at = Vector3f(0, 0, 5))
{
    Matrix4x4f m;
    m.SetTranslate(at);
    return new IntermediateRenderer(m, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), PPtr<Nerin::Material>(), layer, false, true, subMesh);
}
}

class IntermediateRendererTest : public CameraTest
{
};

TEST_F(IntermediateRendererTest, CreationFixesPlacementLayerAndVisibility)
{
    struct Case
    {
        int layer;
        int expectedLayer;
        uint32_t expectedMask;
    };
    const Case cases[] = {{0, 0, 1u}, {31, 31, 1u << 31}, {40, 0, 1u}, {-3, 0, 1u}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layer);
        IntermediateRenderer* r = Make(c.layer);
        EXPECT_EQ(c.expectedLayer, r->GetLayer());
        EXPECT_EQ(c.expectedMask, r->GetLayerMask());
        EXPECT_EQ(uint32_t(c.expectedLayer), r->GetNode().layer);
        EXPECT_TRUE(r->GetNode().isIntermediate);
        EXPECT_EQ(static_cast<BaseRenderer*>(r), r->GetNode().renderer);
        EXPECT_TRUE(r->m_IsVisibleInScene);
        EXPECT_FALSE(r->m_TransformDirty || r->m_BoundsDirty);
        EXPECT_FALSE(r->m_CastShadows);
        EXPECT_TRUE(r->m_ReceiveShadows);
        EXPECT_EQ(RendererType::Intermediate, r->GetRendererType());
        EXPECT_EQ(Vector3f(0, 0, 5), r->m_TransformInfo.worldAABB.m_Center);
        EXPECT_EQ(1, r->GetMaterialCount());
        delete r;
    }
}

TEST_F(IntermediateRendererTest, ScaledPlacementKeepsItsInverseScale)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(2, 2, 2));
    IntermediateRenderer* r = new IntermediateRenderer(m, AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)), PPtr<Nerin::Material>(), 0, true, true, 0);
    EXPECT_EQ(kUniformScaleTransform, r->m_TransformInfo.transformType);
    EXPECT_FLOAT_EQ(0.5F, r->m_TransformInfo.invScale);
    EXPECT_EQ(Vector3f(2, 0, 0), r->m_TransformInfo.worldAABB.m_Center);
    EXPECT_EQ(Vector3f(2, 2, 2), r->m_TransformInfo.worldAABB.m_Extent);
    delete r;
}

TEST_F(IntermediateRendererTest, ClearingAListDeletesFromTheStartIndex)
{
    const int before = IntermediateRenderer::GetPoolAllocatedCount();
    IntermediateRendererList list(kMemDynamicArray);
    for (int i = 0; i < 5; ++i)
        list.push_back(Make());
    EXPECT_EQ(before + 5, IntermediateRenderer::GetPoolAllocatedCount());
    ClearIntermediateRendererList(list, 3);
    EXPECT_EQ(3u, list.size());
    EXPECT_EQ(before + 3, IntermediateRenderer::GetPoolAllocatedCount());
    ClearIntermediateRendererList(list, 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(before, IntermediateRenderer::GetPoolAllocatedCount());
}

// A camera that does not render (disabled, or not valid to render) never clears its own list: the end of
// the frame deletes what is left on every camera.
TEST_F(IntermediateRendererTest, FrameEndDeletesWhatIsLeftOnEveryCamera)
{
    Camera& disabled = MakeCamera("Disabled");
    disabled.SetEnabled(false);
    Camera& invalid = MakeCamera("Invalid");
    invalid.SetNormalizedViewportRect(Rectf(1, 0, 0.5F, 1));
    ASSERT_FALSE(invalid.IsValidToRender());
    Camera& idle = MakeCamera("Idle");

    const int before = IntermediateRenderer::GetPoolAllocatedCount();
    AddIntermediateRenderer(Make(), &disabled);
    AddIntermediateRenderer(Make(), &invalid);
    AddIntermediateRenderer(Make(), &invalid);
    AddIntermediateRenderer(Make(), nullptr);
    EXPECT_EQ(before + 4, IntermediateRenderer::GetPoolAllocatedCount());
    EXPECT_TRUE(idle.GetFrameIntermediateRenderers().empty());

    ClearFrameIntermediateRenderers();
    EXPECT_EQ(before, IntermediateRenderer::GetPoolAllocatedCount());
    EXPECT_TRUE(disabled.GetFrameIntermediateRenderers().empty());
    EXPECT_TRUE(invalid.GetFrameIntermediateRenderers().empty());
    EXPECT_TRUE(scene().GetIntermediateRenderers().empty());

    // A camera destroyed with renderers still queued frees them itself.
    AddIntermediateRenderer(Make(), &idle);
    DestroyObjectHighLevel(idle.GetGameObjectPtr(), true);
    EXPECT_EQ(before, IntermediateRenderer::GetPoolAllocatedCount());
    ClearFrameIntermediateRenderers();
}

TEST_F(IntermediateRendererTest, ACameraSeesItsOwnAndTheScenesRenderers)
{
    Camera& first = MakeCamera("First");
    Camera& second = MakeCamera("Second");
    AddIntermediateRenderer(Make(), &first);
    AddIntermediateRenderer(Make(), nullptr);
    first.Cull();
    second.Cull();
    EXPECT_EQ(2u, first.GetCulledNodes().size());
    EXPECT_EQ(1u, second.GetCulledNodes().size());
    ClearFrameIntermediateRenderers();
}
