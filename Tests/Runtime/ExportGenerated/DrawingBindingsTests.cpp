// Property blocks and frustum planes from scripts: the entries reach the engine's block, a released
// block is gone for good, and planes are written only into arrays that hold six.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/ExportGenerated/GraphicsDrawBindings.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Lightmapping/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
TEST(MaterialPropertyBlockBindings, EntriesReachTheEngineBlock)
{
    MonoObject* holder = CallScript("DrawingScripts", "FilledBlock");
    ASSERT_NE(nullptr, holder);
    const MaterialPropertyBlock* block = GetScriptingPropertyBlock(holder);
    ASSERT_NE(nullptr, block);

    struct Expected
    {
        int id;
        int rows;
        int cols;
        std::vector<float> values;
    };
    std::vector<float> matrix;
    for (int i = 1; i <= 16; ++i)
        matrix.push_back(float(i));
    const Expected expected[] = {
        { 11, 1, 1, { 0.5F } },
        { 12, 1, 4, { 1.0F, 2.0F, 3.0F, 4.0F } },
        { 13, 1, 4, { 0.1F, 0.2F, 0.3F, 0.4F } },
        { 14, 4, 4, matrix },
    };
    ASSERT_EQ(std::size(expected), block->GetProperties().size());
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(expected[i].id);
        const MaterialPropertyBlock::Property& property = block->GetProperties()[i];
        EXPECT_EQ(expected[i].id, property.nameIndex);
        EXPECT_EQ(expected[i].rows, property.rows);
        EXPECT_EQ(expected[i].cols, property.cols);
        EXPECT_EQ(1U, property.arraySize);
        const float* values = block->GetValues(property);
        EXPECT_EQ(expected[i].values, std::vector<float>(values, values + expected[i].values.size()));
    }

    CallScript("DrawingScripts", "ClearBlock", { holder });
    EXPECT_TRUE(block->IsEmpty());
    EXPECT_TRUE(block->GetValues().empty());
}

// Releasing clears the holder's field: the second release is harmless (no double free under the
// sanitizer) and every later call raises the null-reference exception.
TEST(MaterialPropertyBlockBindings, ReleasedBlockIsGone)
{
    MonoObject* holder = CallScript("DrawingScripts", "FilledBlock");
    ASSERT_NE(nullptr, holder);
    const std::string reported = CallScriptString("DrawingScripts", "ReleasedBlockCalls", { holder });
    EXPECT_EQ(nullptr, GetNativeRecordFromHolder(holder));
    const std::string nullReference = "NullReferenceException: ";
    ExpectChecks(reported, {
                               { "AddFloat", nullReference },
                               { "AddVector", nullReference },
                               { "AddColor", nullReference },
                               { "AddMatrix", nullReference },
                               { "Clear", nullReference },
                           });
}

// Expected planes worked out by hand from the clip-space rows: left, right, bottom, top, near, far.
TEST(GeometryUtilityBindings, PlanesAndBoxTests)
{
    const std::string identity = "(1 0 0 1)(-1 0 0 1)(0 1 0 1)(0 -1 0 1)(0 0 1 1)(0 0 -1 1)";
    ExpectChecks(CallScriptString("DrawingScripts", "GeometryUtilityCalls"),
                 {
                     { "identity", identity },
                     { "scaled", "(1 0 0 0.5)(-1 0 0 0.5)(0 1 0 0.25)(0 -1 0 0.25)(0 0 1 2)(0 0 -1 2)" },
                     { "five elements", "ArgumentException (0 0 0 9)(0 0 0 0)(0 0 0 0)(0 0 0 0)(0 0 0 0)" },
                     { "null array", "ArgumentException" },
                     { "seven elements", identity + "(0 0 0 0)" },
                     { "inside", "True" },
                     { "straddling", "True" },
                     { "outside", "False" },
                     { "outside, left plane only", "True" },
                     { "outside, right plane only", "False" },
                     { "no planes", "True" },
                 });
}

// The vertex step makes a new mesh of both instances' vertices, placed by their transforms; the index step
// gives it one sub-mesh per instance, shifted by the instance's vertex offset, and keeps the indices of
// a mesh scripts can no longer read.
TEST(StaticBatchingUtilityBindings, CombinesVerticesThenIndices)
{
    MonoObject* triangle = CallScript("DrawingScripts", "Triangle");
    MonoObject* wrapper = CallScript("DrawingScripts", "CombinedTriangles", { triangle });
    Mesh* combined = dynamic_instanceID_cast<Mesh*>(GetInstanceIDFromScriptingWrapper(wrapper));
    ASSERT_NE(nullptr, combined);
    EXPECT_STREQ("Combined", combined->GetName());
    ASSERT_EQ(6, combined->GetVertexCount());
    std::vector<Vector3f> vertices(6);
    combined->ExtractVertexArray(vertices.data());
    const Vector3f expected[] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 10, 0, 0 }, { 11, 0, 0 }, { 10, 1, 0 } };
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].x, vertices[size_t(i)].x);
        EXPECT_EQ(expected[i].y, vertices[size_t(i)].y);
        EXPECT_EQ(expected[i].z, vertices[size_t(i)].z);
    }
    ASSERT_EQ(2, combined->GetSubMeshCount());
    const std::vector<uint32_t> subMeshIndices[] = { { 0, 1, 2 }, { 3, 4, 5 } };
    for (int sub = 0; sub < 2; ++sub)
    {
        MeshIndexList indices;
        combined->GetIndices(indices, sub);
        EXPECT_EQ(subMeshIndices[sub], std::vector<uint32_t>(indices.begin(), indices.end())) << "sub-mesh " << sub;
    }
    EXPECT_FALSE(combined->IsReadable());
    EXPECT_TRUE(combined->GetKeepIndices());
    DestroySingleObject(combined);
    DestroySingleObject(dynamic_instanceID_cast<Mesh*>(GetInstanceIDFromScriptingWrapper(triangle)));
}

TEST(StaticBatchingUtilityBindings, IndicesWithoutTargetRaise)
{
    MonoObject* triangle = CallScript("DrawingScripts", "Triangle");
    ExpectChecks(CallScriptString("DrawingScripts", "CombineIndicesWithoutTarget", { triangle }),
                 {
                     { "null", "NullReferenceException: " },
                     { "destroyed", "NullReferenceException: " },
                 });
    DestroySingleObject(dynamic_instanceID_cast<Mesh*>(GetInstanceIDFromScriptingWrapper(triangle)));
}

TEST(LightmapSettingsBindings, ListModeAndColorSpace)
{
    LightmapSettings* settings = static_cast<LightmapSettings*>(Object::Produce(ClassID(LightmapSettings), 0, kMemBaseObject, kObjectCreateDefault));
    settings->Reset();
    settings->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
    Texture2D* textures[2];
    for (Texture2D*& texture : textures)
    {
        texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kObjectCreateDefault));
        texture->Reset();
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }

    LogCapture log;
    ExpectChecks(CallScriptString("DrawingScripts", "LightmapSettingsCalls",
                                  { ObjectToScriptingObjectImpl(textures[0]), ObjectToScriptingObjectImpl(textures[1]) }),
                 {
                     { "count", "2" },
                     { "first far", "True" },
                     { "first near", "True" },
                     { "second far", "True" },
                     { "second near", "True" },
                     { "null element", "NullReferenceException: (null)" },
                     { "count after null element", "2" },
                     { "lightmapsMode", "Directional" },
                     { "bakedColorSpace unchanged", "True" },
                 });
    ASSERT_EQ(2U, settings->GetLightmaps().size());
    EXPECT_EQ(textures[0]->GetInstanceID(), settings->GetLightmaps()[0].m_Lightmap.GetInstanceID());
    EXPECT_EQ(textures[1]->GetInstanceID(), settings->GetLightmaps()[0].m_IndirectLightmap.GetInstanceID());
    EXPECT_EQ(0, settings->GetLightmaps()[1].m_Lightmap.GetInstanceID());
    EXPECT_EQ(int(LightmapSettings::kDirectionalLightmapsMode), settings->GetLightmapsMode());

    EXPECT_EQ(0, CallScriptInt("DrawingScripts", "EmptyLightmaps"));
    EXPECT_TRUE(settings->GetLightmaps().empty());

    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
    DestroySingleObject(settings);
    for (Texture2D* texture : textures)
        DestroySingleObject(texture);
}

TEST(GLBindings, ImmediateModeAndDeviceState)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    CallScript("DrawingScripts", "GLCalls");
    const std::vector<std::string> expected = {
        "ImmediateBegin 2",
        "ImmediateColor 0.5 0.25 1 0.75",
        "ImmediateTexCoordAll 1 2 3",
        "ImmediateTexCoordAll 4 5 0",
        "ImmediateTexCoordAll 6 7 8",
        "ImmediateTexCoord 1 9 10 11",
        "ImmediateTexCoord 2 12 13 0",
        "ImmediateTexCoord 3 14 15 16",
        "ImmediateVertex 1 2 3",
        "ImmediateVertex 4 5 6",
        "ImmediateEnd",
        "ImmediateBegin 0",
        "ImmediateBegin 1",
        "ImmediateBegin 3",
        "SetWireframe 1",
        "SetUserBackfaceMode",
        "Clear 6 1 0 0 1 0.5 0",
        "Clear 1 1 0 0 1 1 0",
        "Clear 0 1 0 0 1 1 0",
    };
    EXPECT_EQ(expected, device.Calls());

    // Modes other than the four are refused before the device hears of them.
    device.ClearCalls();
    for (int mode : { 2, 0, 3, 6, 8, -1 })
    {
        SCOPED_TRACE(mode);
        EXPECT_EQ("NerinException: Invalid mode for GL.Begin", CallScriptString("DrawingScripts", "GLBegin", { &mode }));
    }
    EXPECT_TRUE(device.Calls().empty());

    // The getter reads the device's state back.
    for (bool value : { true, false, true })
    {
        EXPECT_EQ(value, CallScriptBool("DrawingScripts", "GLWireframe", { &value }));
        EXPECT_EQ(value, device.GetWireframe());
    }
    SetGfxDevice(nullptr);
}

// The script ends with InvalidateState, which must leave the restored matrices in place.
TEST(GLBindings, PopMatrixRestoresWhatPushMatrixSaved)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    CallScript("DrawingScripts", "GLMatrixCalls");
    auto diagonal = [](float s) {
        Matrix4x4f m = Matrix4x4f::identity;
        m.Get(0, 0) = m.Get(1, 1) = m.Get(2, 2) = s;
        return m;
    };
    Matrix4x4f moved = Matrix4x4f::identity;
    moved.Get(0, 3) = 1.0F;
    moved.Get(1, 3) = 2.0F;
    moved.Get(2, 3) = 3.0F;
    auto values = [](const float* m) { return std::vector<float>(m, m + 16); };
    EXPECT_EQ(values(diagonal(2.0F).GetPtr()), values(device.GetViewMatrix()));
    EXPECT_EQ(values(moved.GetPtr()), values(device.GetWorldMatrix()));
    EXPECT_EQ(values(diagonal(3.0F).GetPtr()), values(device.GetProjectionMatrix()));
    EXPECT_NE(device.Calls().end(), std::find(device.Calls().begin(), device.Calls().end(), "InvalidateState"));
    SetGfxDevice(nullptr);
}
} // namespace
