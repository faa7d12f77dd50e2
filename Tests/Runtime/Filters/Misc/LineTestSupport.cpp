#include "Tests/Runtime/Filters/Misc/LineTestSupport.h"

#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"

void LineTest::TearDown()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(nullptr);
    if (m_DelayedCalls != nullptr)
    {
        m_DelayedCalls->ClearAll();
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
        DestroySingleObject(m_DelayedCalls);
        m_DelayedCalls = nullptr;
    }
    if (m_Time != nullptr)
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Time);
        m_Time = nullptr;
    }
    RendererTest::TearDown();
}

Camera& LineTest::MakeRenderingCamera(const Vector3f& eye, const Vector3f& euler)
{
    Camera& camera = Add<Camera>(MakeGameObject("Rendering Camera", eye));
    Matrix4x4f placement, flip;
    placement.SetTRInverse(eye, EulerToQuaternion(euler));
    flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
    camera.SetWorldToCameraMatrix(flip * placement);
    GetRenderManager().SetCurrentCamera(&camera);
    return camera;
}

const ChannelAssigns& LineTest::Channels()
{
    static const ChannelAssigns channels;
    return channels;
}

Matrix4x4f LineTest::DeviceWorldMatrix() const
{
    Matrix4x4f m;
    std::memcpy(m.GetPtr(), device.GetWorldMatrix(), sizeof(float) * 16);
    return m;
}

std::vector<uint8_t> LineTest::ExpectedStrip(const LineParameters& parameters, const Camera& camera, const std::vector<Vector3f>& points)
{
    std::vector<uint8_t> bytes(points.size() * 2 * kLineVertexSize, 0);
    LineParameters copy = parameters;
    MinMaxAABB box;
    copy.outVertices = bytes.data();
    copy.outAABB = &box;
    copy.cameraTransform = camera.GetWorldToCameraMatrix();
    Build3DLine(&copy, points.data(), int(points.size()));
    return bytes;
}

std::string LineTest::RendererBaseArguments(Renderer& renderer)
{
    auto ids = [](std::vector<int> values) {
        if (values.empty())
            return std::string("-");
        std::string out;
        for (size_t i = 0; i < values.size(); ++i)
            out += (i ? "," : "") + std::to_string(values[i]);
        return out;
    };
    std::vector<int> materials, subsets;
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
        materials.push_back(renderer.GetMaterial(i).GetInstanceID());
    for (uint32_t s : renderer.GetSubsetIndices())
        subsets.push_back(int(s));
    const Vector4f& st = renderer.GetLightmapST();
    return std::to_string(renderer.GetGameObjectInstanceID()) + " " + std::to_string(int(renderer.GetEnabled())) + " " +
           std::to_string(int(renderer.m_CastShadows)) + " " + std::to_string(int(renderer.m_ReceiveShadows)) + " " +
           std::to_string(int(renderer.m_LightmapIndex)) + " " + std::to_string(st.x) + " " + std::to_string(st.y) + " " +
           std::to_string(st.z) + " " + std::to_string(st.w) + " " + ids(materials) + " " + ids(subsets) + " " +
           std::to_string(renderer.GetStaticBatchRoot().GetInstanceID()) + " " + std::to_string(int(renderer.GetUseLightProbes())) + " " +
           std::to_string(renderer.GetLightProbeAnchor().GetInstanceID());
}

void LineTest::SetGameTime(double seconds)
{
    if (m_Time == nullptr)
    {
        m_Time = CreateObjectFromCode<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    }
    m_Time->SetTime(seconds);
}

DelayedCallManager& LineTest::MakeDelayedCalls()
{
    if (m_DelayedCalls == nullptr)
    {
        m_DelayedCalls = CreateObjectFromCode<DelayedCallManager>();
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_DelayedCalls);
    }
    return *m_DelayedCalls;
}

std::string LinePointArgument(const Vector3f& v)
{
    return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
}

std::string LineColorArgument(const ColorRGBA32& c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}
