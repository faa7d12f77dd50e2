#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Support/Engine/TestGameObject.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/OcclusionKit/OcclusionKit.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
Object* ProduceRendererComponent(MemLabelId label, ObjectCreationMode mode)
{
    return NERIN_NEW(TestRendererComponent, label)(label, mode);
}
Object* ProduceRenderTexture(MemLabelId label, ObjectCreationMode mode)
{
    return NERIN_NEW(TestRenderTexture, label)(label, mode);
}
Object* ProduceOcclusionPortal(MemLabelId label, ObjectCreationMode mode)
{
    return NERIN_NEW(TestOcclusionPortal, label)(label, mode);
}

void OnWillRenderObject(void* receiver, int, MessageData&)
{
    TestRendererComponent& renderer = *static_cast<TestRendererComponent*>(static_cast<Object*>(receiver));
    ++renderer.m_WillRenderObjectCount;
    if (renderer.m_OnWillRenderObject)
        renderer.m_OnWillRenderObject(renderer);
}

class CameraEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        AddCameraClassesToRegistry();
        StartObjectModel(kObjectModelWithMessageHandlers, [] {
            Object::ClassIDToRTTI(ClassID(Renderer))->factory = &ProduceRendererComponent;
            Object::ClassIDToRTTI(ClassID(RenderTexture))->factory = &ProduceRenderTexture;
            Object::ClassIDToRTTI(ClassID(OcclusionPortal))->factory = &ProduceOcclusionPortal;
            Nerin::GameObject::RegisterMessageHandler(ClassID(Renderer), kOnWillRenderObject, &OnWillRenderObject, 0);
        });
    }
    void TearDown() override { StopObjectModel(); }
};
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new CameraEnvironment);

}

// ---------------------------------------------------------------------------------------------------------

TestRenderer::TestRenderer(const AABB& bounds, int layer) : SceneRenderer(RendererType::Mesh), m_Bounds(bounds), m_Layer(layer) {}

TestRenderer::~TestRenderer()
{
    if (IsInScene() && Nerin::GetScenePtr() != nullptr)
        Nerin::GetScene().RemoveRenderer(m_SceneHandle);
}

void TestRenderer::UpdateTransformInfo()
{
    ++m_Updates;
    m_TransformInfo.worldMatrix.SetTranslate(m_Bounds.m_Center);
    m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), m_Bounds.m_Extent);
    m_TransformInfo.worldAABB = m_Bounds;
}

void TestRenderer::RendererBecameVisible()
{
    SceneRenderer::RendererBecameVisible();
    ++m_BecameVisible;
    if (m_OnVisible)
        m_OnVisible(*this);
}

void TestRenderer::RendererBecameInvisible()
{
    SceneRenderer::RendererBecameInvisible();
    ++m_BecameInvisible;
    if (m_OnInvisible)
        m_OnInvisible(*this);
}

bool TestRenderer::AddToScene()
{
    if (!IsInScene())
        m_SceneHandle = Nerin::GetScene().AddRenderer(*this);
    return IsInScene();
}

void TestRenderer::RemoveFromScene()
{
    if (!IsInScene())
        return;
    Nerin::GetScene().RemoveRenderer(m_SceneHandle);
    m_SceneHandle = -1;
    if (m_IsVisibleInScene)
        RendererBecameInvisible();
}

void TestRenderer::SetBounds(const AABB& bounds)
{
    m_Bounds = bounds;
    m_BoundsDirty = true;
    if (IsInScene())
        Nerin::GetScene().SetDirtyAABB(m_SceneHandle);
}

TestRendererComponent::TestRendererComponent(MemLabelId label, ObjectCreationMode mode)
    : Nerin::Component(label, mode), SceneRenderer(RendererType::Mesh)
{
}

TestRendererComponent::~TestRendererComponent()
{
    if (IsInScene() && Nerin::GetScenePtr() != nullptr)
        Nerin::GetScene().RemoveRenderer(m_SceneHandle);
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveFromCachedRenderers(this);
}

void TestRendererComponent::UpdateTransformInfo()
{
    Transform* transform = QueryTransform();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    m_TransformInfo.worldMatrix.SetTranslate(position);
    m_TransformInfo.localAABB = m_Bounds;
    m_TransformInfo.worldAABB = AABB(position + m_Bounds.m_Center, m_Bounds.m_Extent);
}

int TestRendererComponent::GetLayer() const
{
    Nerin::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? int(go->GetLayer()) : 0;
}

bool TestRendererComponent::AddToScene()
{
    if (!IsInScene())
        m_SceneHandle = Nerin::GetScene().AddRenderer(*this);
    return IsInScene();
}

void TestRendererComponent::RemoveFromScene()
{
    if (!IsInScene())
        return;
    Nerin::GetScene().RemoveRenderer(m_SceneHandle);
    m_SceneHandle = -1;
}

TestRenderTexture::TestRenderTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

TestOcclusionPortal::TestOcclusionPortal(MemLabelId label, ObjectCreationMode mode) : Nerin::Component(label, mode) {}

// ---------------------------------------------------------------------------------------------------------

void CameraTest::SetUp()
{
    Nerin::Scene::CleanupClass();
    RenderManager::CleanupClass();
    InitializeCameraGraphics();
    CleanupLODGroupManager();
    InitializeLODGroupManager();
}

void CameraTest::TearDown()
{
    // Destroying a parent takes its children, so each object is looked up again first.
    for (int id : m_Objects)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
        {
            if (object->IsDerivedFrom(ClassID(GameObject)))
                DestroyObjectHighLevel(object, true);
            else
                DestroySingleObject(object);
        }
    m_Objects.clear();
    ClearFrameIntermediateRenderers();
    Nerin::Scene::CleanupClass();
    RenderManager::CleanupClass();
    Nerin::SetScenePVSSource(nullptr);
    SetOcclusionKit(nullptr);
}

Nerin::GameObject& CameraTest::MakeGameObject(const char* name, const Vector3f& position, bool active)
{
    Nerin::GameObject& go = ::MakeGameObject({ .name = name, .position = position, .active = active });
    Track(go);
    return go;
}

Nerin::Component& CameraTest::AddComponentOfClass(Nerin::GameObject& go, int classID)
{
    Nerin::Component* component = static_cast<Nerin::Component*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault));
    component->Reset();
    go.AddComponentInternal(component);
    return *component;
}

Camera& CameraTest::MakeCamera(const char* name, const Vector3f& position, bool active)
{
    return AddComponent<Camera>(MakeGameObject(name, position, active));
}

TestRendererComponent& CameraTest::MakeRendererComponent(const char* name, const Vector3f& position)
{
    return static_cast<TestRendererComponent&>(AddComponentOfClass(MakeGameObject(name, position), ClassID(Renderer)));
}

TestRenderTexture& CameraTest::MakeRenderTexture(int width, int height)
{
    TestRenderTexture* texture = static_cast<TestRenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kObjectCreateDefault));
    texture->m_Width = width;
    texture->m_Height = height;
    Track(*texture);
    return *texture;
}

CullingParameters PerspectiveParameters(float fieldOfView, float nearPlane, float farPlane)
{
    CullingParameters p;
    Matrix4x4f projection, view;
    projection.SetPerspective(fieldOfView, 1.0F, nearPlane, farPlane);
    view.SetScale(Vector3f(1, 1, -1));
    p.worldToClipMatrix = projection * view;
    ExtractProjectionPlanes(p.worldToClipMatrix, p.cullingPlanes);
    // Near and far rebuilt from the view axis, as a camera does.
    p.cullingPlanes[4] = Plane(Vector3f(0, 0, 1), -nearPlane);
    p.cullingPlanes[5] = Plane(Vector3f(0, 0, -1), farPlane);
    p.cullingPlaneCount = 6;
    p.cullingMask = 0xFFFFFFFFu;
    p.lodFieldOfView = fieldOfView;
    p.orthoSize = 5.0F;
    p.cameraPixelHeight = 128;
    p.layerCull = kLayerCullPlanar;
    for (float& d : p.layerCullDistances)
        d = farPlane;
    return p;
}
