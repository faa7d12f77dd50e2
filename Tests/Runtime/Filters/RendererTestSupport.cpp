#include "Tests/Runtime/Filters/RendererTestSupport.h"

#include <cstdio>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Filters/Misc/LineRenderersModule.h"
#include "Runtime/Filters/Pipeline.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/Engine/TestGameObject.h"

namespace
{
    std::vector<std::string> s_VisibilityMessages;

    template<const MessageIdentifier* kMessage>
    void RecordMessage(void*, int, MessageData&)
    {
        s_VisibilityMessages.push_back(kMessage->messageName);
    }

    // The renderer classes with their message handlers, plus handlers of the visibility messages for the
    // Pipeline class, which has none of its own: a Pipeline on a game object hears what its renderer sends.
    class RendererEnvironment : public EngineTestEnvironment
    {
    public:
        RendererEnvironment()
            : EngineTestEnvironment({&kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule, &kRenderersModule, &kLineRenderersModule},
                                    kClassesOnly)
        {
        }
        void SetUp() override
        {
            EngineTestEnvironment::SetUp();
            Nerin::GameObject::RegisterMessageHandler(ClassID(Pipeline), kBecameVisible, &RecordMessage<&kBecameVisible>, kMessageParamNone);
            Nerin::GameObject::RegisterMessageHandler(ClassID(Pipeline), kBecameInvisible, &RecordMessage<&kBecameInvisible>, kMessageParamNone);
            Nerin::InitializeMessageHandlers();
            // The identity transform of statically batched renderers.
            Object::CallPostInitializeClass();
        }
    };
    const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new RendererEnvironment);
}

std::vector<std::string>& VisibilityMessages()
{
    return s_VisibilityMessages;
}

EventRecorder::EventRecorder(Object& object) : m_Object(object)
{
    m_Object.AddEvent(&EventRecorder::OnEvent, this);
}

EventRecorder::~EventRecorder()
{
    if (Object::IDToPointerNoThreadCheck(m_Object.GetInstanceID()) == &m_Object)
        m_Object.RemoveEvent(&EventRecorder::OnEvent, this);
}

void EventRecorder::OnEvent(void* userData, void*, int kind)
{
    static_cast<EventRecorder*>(userData)->kinds.push_back(kind);
}

void RendererTest::SetUp()
{
    SetGfxDevice(&device);
    Nerin::Scene::CleanupClass();
    RenderManager::CleanupClass();
    InitializeCameraGraphics();
    s_VisibilityMessages.clear();
}

void RendererTest::TearDown()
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
    RenderManager::UpdateAllRenderers();
    Nerin::Scene::CleanupClass();
    RenderManager::CleanupClass();
    SetGfxDevice(nullptr);
}

Nerin::GameObject& RendererTest::MakeGameObject(const char* name, const Vector3f& position, bool active)
{
    Nerin::GameObject& go = ::MakeGameObject({ .name = name, .position = position, .active = active });
    Track(go);
    return go;
}

Nerin::Component& RendererTest::AddComponentOfClass(Nerin::GameObject& go, int classID)
{
    std::string error;
    Nerin::Component* component = AddComponentUnchecked(go, classID, nullptr, &error);
    EXPECT_NE(nullptr, component) << error;
    return *component;
}

MeshRenderer& RendererTest::MakeMeshRenderer(const char* name, Mesh* mesh, const Vector3f& position)
{
    Nerin::GameObject& go = MakeGameObject(name, position);
    Add<MeshFilter>(go).SetSharedMesh(PPtr<Mesh>(mesh));
    return Add<MeshRenderer>(go);
}

Mesh& RendererTest::MakeMesh(int vertexCount, int indexCount, int topology, uint32_t channels)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    Track(*mesh);
    const size_t count = static_cast<size_t>(vertexCount);
    std::vector<Vector3f> positions(count), normals(count, Vector3f(0, 0, -1));
    std::vector<Vector2f> uvs(size_t(vertexCount), Vector2f(0.5F, 0.5F));
    std::vector<Vector4f> tangents(size_t(vertexCount), Vector4f(1, 0, 0, 1));
    std::vector<ColorRGBA32> colors(size_t(vertexCount), ColorRGBA32(255, 255, 255, 255));
    for (int v = 0; v < vertexCount; ++v)
        positions[size_t(v)] = Vector3f(float(v), float(v % 2), 0.0F);
    mesh->SetVertices(positions.data(), vertexCount);
    if (channels & kShaderChannelMaskNormal)
        mesh->SetNormals(normals.data(), vertexCount);
    if (channels & kShaderChannelMaskTexCoord0)
        mesh->SetUv(0, uvs.data(), vertexCount);
    if (channels & kShaderChannelMaskTexCoord1)
        mesh->SetUv(1, uvs.data(), vertexCount);
    if (channels & kShaderChannelMaskTangent)
        mesh->SetTangents(tangents.data(), vertexCount);
    if (channels & kShaderChannelMaskColor)
        mesh->SetColors(colors.data(), vertexCount);
    // Indices running over every vertex, the last index the last vertex so that the range covers all.
    std::vector<uint32_t> indices(static_cast<size_t>(indexCount));
    for (int i = 0; i < indexCount; ++i)
        indices[size_t(i)] = uint32_t(indexCount > 1 ? int64_t(i) * (vertexCount - 1) / (indexCount - 1) : 0);
    mesh->SetIndicesComplex(indices.data(), indexCount, 0, topology, 0);
    return *mesh;
}

Mesh& RendererTest::MakeCube()
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    Track(*mesh);
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> triangles;
    const Vector3f axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3f& n : axes)
    {
        const Vector3f u = std::fabs(n.y) > 0.5F ? Vector3f(0, 0, n.y) : Vector3f(-n.z, 0, n.x);
        const Vector3f v = Cross(n, u);
        const uint16_t base = uint16_t(positions.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
        {
            positions.push_back((n + u * c[0] + v * c[1]) * 0.5F);
            normals.push_back(n);
            uvs.push_back(Vector2f((c[0] + 1) * 0.5F, (c[1] + 1) * 0.5F));
        }
        const uint16_t face[6] = {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)};
        triangles.insert(triangles.end(), face, face + 6);
    }
    mesh->SetVertices(positions.data(), int(positions.size()));
    mesh->SetNormals(normals.data(), int(normals.size()));
    mesh->SetUv(0, uvs.data(), int(uvs.size()));
    mesh->SetIndices(triangles.data(), int(triangles.size()), 0, kPrimitiveTriangles);
    return *mesh;
}

Nerin::Material& RendererTest::MakeMaterial(const char* name)
{
    Nerin::Material* material = CreateObjectFromCode<Nerin::Material>();
    material->SetName(name);
    Track(*material);
    return *material;
}

std::vector<uint8_t> RunRendererScript(const std::string& script, const std::string& arguments, const std::vector<uint8_t>& input)
{
    return RunPythonScript(std::string(NERIN_RENDERER_TEST_SCRIPTS) + "/" + script, arguments, input);
}
