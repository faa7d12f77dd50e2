// Property blocks and frustum planes from scripts: the entries reach the engine's block, a released
// block is gone for good, and planes are written only into arrays that hold six. The records of the
// drawing calls as the runtime lays them out, the render-target checks and their messages, light probes
// and the matrix calls of GL against a recording device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "Runtime/ExportGenerated/GraphicsDrawBindings.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Misc/MeshIntermediateRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture2D.h"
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

// Offsets and values written by hand; the scripts fill every field with its own value.
struct RecordField
{
    size_t offset;
    char kind; // 'i' int32, 'f' float, 'q' int64, 'b' four bytes, 'p' the pointer of argument 0 or 1
    double value;
};

void ExpectRecord(MonoObject* boxed, int size, const std::vector<RecordField>& fields, const std::vector<void*>& pointers = {})
{
    ASSERT_NE(nullptr, boxed);
    EXPECT_EQ(size, mono_class_value_size(mono_object_get_class(boxed), nullptr));
    const uint8_t* bytes = static_cast<const uint8_t*>(mono_object_unbox(boxed));
    for (const RecordField& field : fields)
    {
        SCOPED_TRACE("offset " + std::to_string(field.offset));
        if (field.kind == 'i')
        {
            int32_t v;
            std::memcpy(&v, bytes + field.offset, 4);
            EXPECT_EQ(int32_t(field.value), v);
        }
        else if (field.kind == 'f')
        {
            float v;
            std::memcpy(&v, bytes + field.offset, 4);
            EXPECT_FLOAT_EQ(float(field.value), v);
        }
        else if (field.kind == 'q')
        {
            int64_t v;
            std::memcpy(&v, bytes + field.offset, 8);
            EXPECT_EQ(int64_t(0x0102030405060708LL), v);
        }
        else if (field.kind == 'b')
        {
            const uint8_t expected[4] = { 13, 14, 15, 16 };
            EXPECT_EQ(0, std::memcmp(expected, bytes + field.offset, 4));
        }
        else
        {
            void* v;
            std::memcpy(&v, bytes + field.offset, sizeof(v));
            EXPECT_EQ(pointers[size_t(field.value)], v);
        }
    }
}

// Graphics.DrawMesh's one-frame renderers come from their pool and go back at the end of the frame; a
// submesh the mesh does not have, or a negative one, draws submesh 0.
TEST(GraphicsBindings, DrawMeshRenderersComeFromTheirPoolAndDrawASubmeshTheMeshHas)
{
    const bool hadScene = Nerin::GetScenePtr() != nullptr;
    if (!hadScene)
        Nerin::Scene::InitializeClass();
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetSubMeshCount(2);
    const int pooled = MeshIntermediateRenderer::GetPoolAllocatedCount();
    const struct
    {
        int asked, drawn;
    } cases[] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}, {7, 0}};
    MaterialPropertyBlock block;
    block.AddPropertyFloat(3, 1.0F);
    for (const auto& c : cases)
    {
        IntermediateRenderer* renderer =
            QueueScriptMeshRenderer(Matrix4x4f::identity, mesh, PPtr<Nerin::Material>(), 0, false, false, c.asked, &block, nullptr);
        EXPECT_EQ(c.drawn, renderer->GetSubMeshIndex()) << c.asked;
        EXPECT_EQ(c.drawn, renderer->GetSubsetIndex(0)) << c.asked;
        ASSERT_NE(nullptr, renderer->m_CustomProperties);
        EXPECT_EQ(1u, renderer->m_CustomProperties->GetProperties().size());
    }
    EXPECT_EQ(pooled + int(std::size(cases)), MeshIntermediateRenderer::GetPoolAllocatedCount());
    ClearFrameIntermediateRenderers();
    EXPECT_EQ(pooled, MeshIntermediateRenderer::GetPoolAllocatedCount());
    DestroySingleObject(mesh);
    if (!hadScene)
        Nerin::Scene::CleanupClass();
}

TEST(GraphicsBindings, RecordLayoutsAreTheEngines)
{
    ExpectRecord(CallScript("DrawingScripts", "DrawMeshTRRecord"), 44,
                 { { 0, 'i', 3 }, { 4, 'i', -1 }, { 8, 'f', 0.1 }, { 12, 'f', 0.2 }, { 16, 'f', 0.3 }, { 20, 'f', 0.4 }, { 24, 'f', 5 },
                   { 28, 'f', 6 }, { 32, 'f', 7 }, { 36, 'i', 1 }, { 40, 'i', 2 } });

    std::vector<RecordField> matrix = { { 0, 'i', 3 }, { 4, 'i', -1 }, { 72, 'i', 1 }, { 76, 'i', 2 } };
    for (int i = 0; i < 16; ++i)
        matrix.push_back({ size_t(8 + 4 * i), 'f', double(i + 1) });
    ExpectRecord(CallScript("DrawingScripts", "DrawMeshMatrixRecord"), 80, matrix);

    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kObjectCreateDefault));
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Object* material = Object::Produce(ClassID(Material), 0, kMemBaseObject, kObjectCreateDefault);
    material->Reset();
    material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    MonoObject* textureWrapper = ObjectToScriptingObjectImpl(texture);
    MonoObject* materialWrapper = ObjectToScriptingObjectImpl(material);
    ExpectRecord(CallScript("DrawingScripts", "DrawTextureRecord", { textureWrapper, materialWrapper }), 72,
                 { { 0, 'f', 1 }, { 4, 'f', 2 }, { 8, 'f', 3 }, { 12, 'f', 4 }, { 16, 'p', 0 }, { 24, 'f', 5 }, { 28, 'f', 6 }, { 32, 'f', 7 },
                   { 36, 'f', 8 }, { 40, 'i', 9 }, { 44, 'i', 10 }, { 48, 'i', 11 }, { 52, 'i', 12 }, { 56, 'b', 0 }, { 64, 'p', 1 } },
                 { textureWrapper, materialWrapper });

    ExpectRecord(CallScript("DrawingScripts", "RenderBufferRecord"), 16, { { 0, 'i', 0x1234567 }, { 8, 'q', 0 } });

    // The engine's side reads the same offsets.
    EXPECT_EQ(24U, offsetof(ScriptingDrawMeshTRArguments, position));
    EXPECT_EQ(72U, offsetof(ScriptingDrawMeshMatrixArguments, castShadows));
    EXPECT_EQ(16U, offsetof(ScriptingDrawTextureArguments, texture));
    EXPECT_EQ(56U, offsetof(ScriptingDrawTextureArguments, color));
    EXPECT_EQ(64U, offsetof(ScriptingDrawTextureArguments, material));
    EXPECT_EQ(8U, offsetof(ScriptingRenderBuffer, surface));
    DestroySingleObject(material);
    DestroySingleObject(texture);
}

// The recording device, also hearing the random-write targets and plug-in markers.
class TargetRecordingDevice : public RecordingGfxDevice
{
public:
    void SetRandomWriteTargetTexture(int index, TextureID texture) override
    {
        Record("SetRandomWriteTargetTexture " + std::to_string(index) + " " + std::to_string(texture));
    }
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override
    {
        Record("SetRandomWriteTargetBuffer " + std::to_string(index) + " " + std::to_string(buffer));
    }
    void ClearRandomWriteTargets() override { Record("ClearRandomWriteTargets"); }
    void InsertCustomMarker(int eventID) override { Record("InsertCustomMarker " + std::to_string(eventID)); }
};

// Each call of the script by name: what it returned, the error it logged ("" for none) and what the
// device heard. Refused target changes leave the screen selected.
TEST(GraphicsBindings, TargetsBlitsAndDeviceCalls)
{
    TargetRecordingDevice device;
    SetGfxDevice(&device);
    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kObjectCreateDefault));
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const std::string depthFromScreen =
        "SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set depth buffer from the screen.";
    const std::string colorFromScreen =
        "SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set color buffer from the screen.";
    const std::string badCount = "Invalid color buffer count for SetRenderTarget";
    const std::string noPass = "DrawMesh requires material.SetPass before!";
    struct Case
    {
        const char* which;
        std::string outcome;
        std::string error;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        { "five colour buffers", "done", badCount, {} },
        { "no colour buffer", "done", badCount, {} },
        { "null colour buffers", "done", badCount, {} },
        { "texture colour, screen depth", "done", depthFromScreen, {} },
        { "screen colour, texture depth", "done", colorFromScreen, {} },
        { "screen colour list, texture depth", "done", colorFromScreen, {} },
        { "texture colour list, screen depth", "done", depthFromScreen, {} },
        { "active colour buffer", "0 0", "", {} },
        { "active depth buffer", "0 0", "", {} },
        { "blit without material", "done", "Graphics.Blit: material is null", {} },
        { "blit pass without material", "done", "Graphics.Blit: material is null", {} },
        { "multi-tap without material", "done", "Graphics.BlitMultiTap: material is null", {} },
        { "procedural", "done", "", { "DrawNullGeometry 3 12 1" } },
        { "random-write texture", "done", "", { "SetRandomWriteTargetTexture 2 " + std::to_string(texture->GetTextureID()) } },
        { "random-write null texture", "done", "", { "SetRandomWriteTargetTexture 3 0" } },
        { "random-write buffer without record", "NullReferenceException: ", "", {} },
        { "random-write null buffer", "NullReferenceException: ", "", {} },
        { "clear random-write targets", "done", "", { "ClearRandomWriteTargets" } },
        { "draw texture without texture", "done", "DrawGUITexture: texture is null", {} },
        { "vertex lights", "done", "", { "SetAmbient", "DisableLights 0" } },
        { "DrawMeshNow before a pass", "done", noPass, {} },
        { "DrawMeshNow matrix before a pass", "done", noPass, {} },
    };
    MonoObject* textureWrapper = ObjectToScriptingObjectImpl(texture);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.which);
        device.ClearCalls();
        LogCapture log;
        EXPECT_EQ(c.outcome, CallScriptString("DrawingScripts", "GraphicsCall", { mono_string_new(mono_domain_get(), c.which), textureWrapper, nullptr }));
        if (c.error.empty())
            EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
        else
            EXPECT_EQ(std::vector<std::string>{ c.error }, log.Messages());
        EXPECT_EQ(c.calls, device.Calls());
        EXPECT_EQ(nullptr, RenderTexture::GetActive());
    }
    DestroySingleObject(texture);
    SetGfxDevice(nullptr);
}

// The length check of the interpolation comes before `this`; the setter's after it.
TEST(LightProbesBindings, MembersAndTheirChecks)
{
    LightProbes* probes = static_cast<LightProbes*>(Object::Produce(ClassID(LightProbes), 0, kMemBaseObject, kObjectCreateDefault));
    probes->Reset();
    LightProbeData data;
    data.positions = { Vector3f(0, 0, 0), Vector3f(4, 0, 0) };
    data.coefficients.resize(2);
    for (int i = 0; i < 27; ++i)
    {
        data.coefficients[0].sh[i] = float(i);
        data.coefficients[1].sh[i] = float(100 + i);
    }
    probes->SetData(data);
    LightProbes* destroyed = static_cast<LightProbes*>(Object::Produce(ClassID(LightProbes), 0, kMemBaseObject, kObjectCreateDefault));
    MonoObject* destroyedWrapper = ObjectToScriptingObjectImpl(destroyed);
    DestroySingleObject(destroyed);

    LightmapSettings* settings = static_cast<LightmapSettings*>(Object::Produce(ClassID(LightmapSettings), 0, kMemBaseObject, kObjectCreateDefault));
    settings->Reset();
    settings->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);

    const std::string nullReference = "NullReferenceException: ";
    const std::string lengthError = "ArgumentException: Coefficients array must have 9*3 elements";
    ExpectChecks(CallScriptString("DrawingScripts", "LightProbesCalls", { ObjectToScriptingObjectImpl(probes), destroyedWrapper }),
                 {
                     { "count", "2" },
                     { "cellCount", "0" },
                     { "positions", "2 4" },
                     { "coefficients", "54 101" },
                     { "26 coefficients, destroyed probes", lengthError },
                     { "28 coefficients", lengthError },
                     { "null coefficients", lengthError },
                     { "27 coefficients, destroyed probes", nullReference },
                     { "set 53 coefficients", "ArgumentException: Coefficients array must have probeCount*9*3 elements" },
                     { "set on destroyed probes", nullReference },
                     { "count of destroyed probes", nullReference },
                     { "set 54 coefficients", "done" },
                     { "coefficient 28 after set", "202" },
                     { "lightProbes", "True" },
                     { "lightProbes cleared", "True" },
                 });
    EXPECT_FLOAT_EQ(2.0F * 26.0F, probes->GetData().coefficients[0].sh[26]);
    EXPECT_EQ(nullptr, settings->GetLightProbes());

    // Without cells the interpolation gives nothing, written over what the array held.
    Vector3f position(1, 0, 0);
    EXPECT_EQ("0 0", CallScriptString("DrawingScripts", "Interpolated", { ObjectToScriptingObjectImpl(probes), &position }));

    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
    DestroySingleObject(settings);
    DestroySingleObject(probes);
}

// LoadOrtho, both pixel matrices and the viewport change the matrices; PopMatrix gives back those
// PushMatrix saved. Outside a camera's render the plain LoadPixelMatrix changes nothing.
TEST(GLBindings, LoadCallsAreUndoneByPopMatrix)
{
    TargetRecordingDevice device;
    SetGfxDevice(&device);
    EXPECT_EQ("2 2 1", CallScriptString("DrawingScripts", "GLLoadCalls"));
    std::vector<float> projection(16, 0.0F);
    projection[0] = projection[5] = projection[10] = 3.0F;
    projection[15] = 1.0F;
    std::vector<float> view(projection);
    view[0] = view[5] = view[10] = 2.0F;
    EXPECT_EQ(projection, std::vector<float>(device.GetProjectionMatrix(), device.GetProjectionMatrix() + 16));
    EXPECT_EQ(view, std::vector<float>(device.GetViewMatrix(), device.GetViewMatrix() + 16));
    int viewport[4];
    device.GetViewport(viewport);
    EXPECT_EQ((std::vector<int>{ 1, 2, 30, 40 }), std::vector<int>(viewport, viewport + 4));
    EXPECT_NE(device.Calls().end(), std::find(device.Calls().begin(), device.Calls().end(), "InsertCustomMarker 77"));

    // A device with OpenGL's conventions takes the projection as it is; another flips y into a texture
    // and maps clip depth to 0..w.
    const std::string unchanged = "(3 0 0 0)(0 3 0 0)(0 0 3 0)(0 0 0 1)";
    bool intoTexture = true;
    EXPECT_EQ(unchanged, CallScriptString("DrawingScripts", "GPUProjection", { &intoTexture }));
    device.SetUsesOpenGLTextureCoords(false);
    EXPECT_EQ("(3 0 0 0)(0 -3 0 0)(0 0 1.5 0.5)(0 0 0 1)", CallScriptString("DrawingScripts", "GPUProjection", { &intoTexture }));
    intoTexture = false;
    EXPECT_EQ("(3 0 0 0)(0 3 0 0)(0 0 1.5 0.5)(0 0 0 1)", CallScriptString("DrawingScripts", "GPUProjection", { &intoTexture }));
    SetGfxDevice(nullptr);
}
} // namespace
