// The client device against a recording device behind the worker: every operation arrives as the same
// call with the same arguments whether it is forwarded, streamed to the render thread, or recorded into
// a display list and replayed; the client's own answers (mirrored state, fences, presents, ownership,
// client records) need no round trip.
//
// Sections:
//   The recording device and the harness
//   Every command, three ways
//   The client's own answers
//   Skinning

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderPass.h"
#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/NoDefaultStackThreads.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
std::string ClientNum(float v) { return RecordingFormat(v); }

std::string ClientFloats(const float* v, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += " " + ClientNum(v[i]);
    return s;
}

uint32_t ClientChecksum(const void* data, size_t size)
{
    uint32_t h = 2166136261u;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

// ---- The recording device and the harness

// Logs the arguments of every call the recording device logs by name only.
class ArgumentRecordingDevice : public RecordingGfxDevice
{
public:
    void SetMaxBufferedFrames(int frames) override { Record("SetMaxBufferedFrames " + std::to_string(frames)); }
    void SetUserBackfaceMode(bool enable) override { Record("SetUserBackfaceMode " + std::to_string(enable)); }
    void SetInvertProjectionMatrix(bool enable) override { Record("SetInvertProjectionMatrix " + std::to_string(enable)); }
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        Record("SetBlendState " + (state ? std::to_string(state->sourceState.srcBlend) + " " + std::to_string(state->sourceState.dstBlend) : "-") + " " +
               ClientNum(alphaRef));
    }
    void SetDepthState(const DeviceDepthState* state) override
    {
        Record("SetDepthState " + (state ? std::to_string(state->sourceState.depthFunc) + " " + std::to_string(state->sourceState.depthWrite) : "-"));
    }
    void SetStencilState(const DeviceStencilState* state, int ref) override
    {
        Record("SetStencilState " + (state ? std::to_string(state->sourceState.readMask) : "-") + " " + std::to_string(ref));
    }
    void SetRasterState(const DeviceRasterState* state) override
    {
        Record("SetRasterState " + (state ? std::to_string(state->sourceState.cullMode) + " " + std::to_string(state->sourceState.depthBias) : "-"));
    }
    void SetSRGBWrite(bool enable) override { Record("SetSRGBWrite " + std::to_string(enable)); }
    void SetWorldMatrix(const float m[16]) override { Record("SetWorldMatrix" + ClientFloats(m, 16)); }
    void SetViewMatrix(const float m[16]) override { Record("SetViewMatrix" + ClientFloats(m, 16)); }
    void SetProjectionMatrix(const Matrix4x4f& m) override { Record("SetProjectionMatrix" + ClientFloats(m.GetPtr(), 16)); }
    void SetInverseScale(float s) override { Record("SetInverseScale " + ClientNum(s)); }
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode mode) override
    {
        Record("SetFFLighting " + std::to_string(on) + " " + std::to_string(separateSpecular) + " " + std::to_string(int(mode)));
    }
    void SetMaterial(const float* a, const float* d, const float* s, const float* e, float shininess) override
    {
        Record("SetMaterial" + ClientFloats(a, 4) + ClientFloats(d, 4) + ClientFloats(s, 4) + ClientFloats(e, 4) + " " + ClientNum(shininess));
    }
    void SetColor(const float c[4]) override { Record("SetColor" + ClientFloats(c, 4)); }
    void SetViewport(int x, int y, int w, int h) override
    {
        Record("SetViewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h));
    }
    void SetScissorRect(int x, int y, int w, int h) override
    {
        Record("SetScissorRect " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h));
    }
    void SetTexture(ShaderType type, int unit, int sampler, TextureID tex, TextureDimension dim, float bias) override
    {
        Record("SetTexture " + std::to_string(int(type)) + " " + std::to_string(unit) + " " + std::to_string(sampler) + " " + std::to_string(tex) + " " +
               std::to_string(int(dim)) + " " + ClientNum(bias));
    }
    void SetTextureParams(TextureID tex, TextureDimension dim, TextureFilterMode filter, TextureWrapMode wrap, int aniso, bool mips,
                          TextureColorSpace space) override
    {
        Record("SetTextureParams " + std::to_string(tex) + " " + std::to_string(int(dim)) + " " + std::to_string(int(filter)) + " " +
               std::to_string(int(wrap)) + " " + std::to_string(aniso) + " " + std::to_string(mips) + " " + std::to_string(int(space)));
    }
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity, const float* m) override
    {
        Record("SetTextureTransform " + std::to_string(unit) + " " + std::to_string(int(dim)) + " " + std::to_string(int(texGen)) + " " +
               std::to_string(identity) + ClientFloats(m, 16));
    }
    void SetMaterialProperties(const MaterialPropertyBlock& block) override
    {
        std::string line = "SetMaterialProperties";
        for (const MaterialPropertyBlock::Property& p : block.GetProperties())
            line += " " + std::to_string(p.nameIndex) + ":" + std::to_string(p.rows) + "x" + std::to_string(p.cols) + ClientFloats(block.GetValues(p), p.rows * p.cols);
        Record(line);
    }
    void SetConstantBufferInfo(int id, int size) override { Record("SetConstantBufferInfo " + std::to_string(id) + " " + std::to_string(size)); }
    void SetLight(int light, const GfxVertexLight& l) override
    {
        Record("SetLight " + std::to_string(light) + ClientFloats(l.position, 4) + ClientFloats(l.color, 4) + " " + ClientNum(l.range) + " " + std::to_string(l.type));
    }
    void SetAmbient(const float* a) override { Record("SetAmbient" + ClientFloats(a, 4)); }
    void EnableFog(const GfxFogParams& fog) override
    {
        Record("EnableFog " + std::to_string(fog.mode) + ClientFloats(fog.color, 4) + " " + ClientNum(fog.start) + " " + ClientNum(fog.end) + " " + ClientNum(fog.density));
    }
    void InsertCustomMarker(int id) override { Record("InsertCustomMarker " + std::to_string(id)); }
    void UploadTexture2D(TextureID tex, TextureDimension dim, uint8_t* data, int size, int w, int h, uint32_t format, int mips, uint32_t flags, int skip,
                         TextureUsageMode usage, TextureColorSpace space) override
    {
        lastUploadData = data;
        Record("UploadTexture2D " + std::to_string(tex) + " " + std::to_string(int(dim)) + " " + std::to_string(size) + " " + std::to_string(w) + "x" +
               std::to_string(h) + " " + std::to_string(format) + " " + std::to_string(mips) + " " + std::to_string(flags) + " " + std::to_string(skip) +
               " " + std::to_string(int(usage)) + " " + std::to_string(int(space)) + " #" + std::to_string(ClientChecksum(data, size_t(size))));
    }
    void UploadTextureSubData2D(TextureID tex, uint8_t* data, int size, int mip, int x, int y, int w, int h, uint32_t format, TextureColorSpace space) override
    {
        Record("UploadTextureSubData2D " + std::to_string(tex) + " " + std::to_string(size) + " " + std::to_string(mip) + " " + std::to_string(x) + "," +
               std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(format) + " " + std::to_string(int(space)) +
               " #" + std::to_string(ClientChecksum(data, size_t(size))));
    }
    void UploadTextureCube(TextureID tex, uint8_t* data, int size, int face, int edge, uint32_t format, int mips, uint32_t flags, TextureColorSpace space) override
    {
        Record("UploadTextureCube " + std::to_string(tex) + " " + std::to_string(size) + " " + std::to_string(face) + " " + std::to_string(edge) + " " +
               std::to_string(format) + " " + std::to_string(mips) + " " + std::to_string(flags) + " " + std::to_string(int(space)) + " #" +
               std::to_string(ClientChecksum(data, size_t(size))));
    }
    void UploadTexture3D(TextureID tex, uint8_t* data, int size, int w, int h, int d, uint32_t format, int mips, uint32_t flags) override
    {
        Record("UploadTexture3D " + std::to_string(tex) + " " + std::to_string(size) + " " + std::to_string(w) + "x" + std::to_string(h) + "x" +
               std::to_string(d) + " " + std::to_string(format) + " " + std::to_string(mips) + " " + std::to_string(flags) + " #" +
               std::to_string(ClientChecksum(data, size_t(size))));
    }
    RenderSurfaceHandle CreateRenderColorSurface(TextureID tex, int w, int h, int samples, int depth, TextureDimension dim, RenderTextureFormat format,
                                                 uint32_t flags) override
    {
        Record("CreateRenderColorSurface " + std::to_string(tex) + " " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(samples) + " " +
               std::to_string(depth) + " " + std::to_string(int(dim)) + " " + std::to_string(int(format)) + " " + std::to_string(flags));
        return RenderSurfaceHandle(uintptr_t(++m_Surfaces));
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID tex, int w, int h, int samples, TextureDimension dim, DepthBufferFormat format, uint32_t flags) override
    {
        Record("CreateRenderDepthSurface " + std::to_string(tex) + " " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(samples) + " " +
               std::to_string(int(dim)) + " " + std::to_string(int(format)) + " " + std::to_string(flags));
        return RenderSurfaceHandle(uintptr_t(++m_Surfaces));
    }
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override
    {
        Record("DestroyRenderSurface " + std::to_string(rs.object));
        rs.Reset();
    }
    using GfxDevice::SetRenderTargets;
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, CubemapFace face) override
    {
        std::string line = "SetRenderTargets " + std::to_string(count);
        for (int i = 0; i < count; ++i)
            line += " c" + std::to_string(colors[i].object);
        Record(line + " d" + std::to_string(depth.object) + " " + std::to_string(int(face)));
    }
    void SetRenderTargetsMip(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel, CubemapFace face) override
    {
        std::string line = "SetRenderTargetsMip " + std::to_string(count);
        for (int i = 0; i < count; ++i)
            line += " c" + std::to_string(colors[i].object);
        Record(line + " d" + std::to_string(depth.object) + " " + std::to_string(int(face)) + " mip " + std::to_string(mipLevel));
    }
    void ResolveColorSurface(RenderSurfaceHandle a, RenderSurfaceHandle b) override
    {
        Record("ResolveColorSurface " + std::to_string(a.object) + " " + std::to_string(b.object));
    }
    void DiscardContents(RenderSurfaceHandle& rs) override { Record("DiscardContents " + std::to_string(rs.object)); }
    void ResolveDepthIntoTexture(RenderSurfaceHandle c, RenderSurfaceHandle d) override
    {
        Record("ResolveDepthIntoTexture " + std::to_string(c.object) + " " + std::to_string(d.object));
    }
    void SetSurfaceFlags(RenderSurfaceHandle rs, uint32_t flags, uint32_t keep) override
    {
        Record("SetSurfaceFlags " + std::to_string(rs.object) + " " + std::to_string(flags) + " " + std::to_string(keep));
    }
    void GrabIntoRenderTexture(RenderSurfaceHandle c, RenderSurfaceHandle d, int x, int y, int w, int h) override
    {
        Record("GrabIntoRenderTexture " + std::to_string(c.object) + " " + std::to_string(d.object) + " " + std::to_string(x) + " " + std::to_string(y) +
               " " + std::to_string(w) + " " + std::to_string(h));
    }
    TextureCombinersHandle CreateTextureCombiners(int count, const Tintcraft::TextureBinding*, const Tintcraft::PropertySheet*, bool vc, bool addSpecular) override
    {
        Record("CreateTextureCombiners " + std::to_string(count) + " " + std::to_string(vc) + " " + std::to_string(addSpecular));
        return TextureCombinersHandle(uintptr_t(77));
    }
    void DeleteTextureCombiners(TextureCombinersHandle& handle) override
    {
        Record("DeleteTextureCombiners " + std::to_string(handle.object));
        handle.Reset();
    }
    void SetTextureCombiners(TextureCombinersHandle handle, const Tintcraft::PropertySheet*) override
    {
        Record("SetTextureCombiners " + std::to_string(handle.object));
    }
    void SetTextureCombinersThreadable(TextureCombinersHandle handle, const Tintcraft::TexEnvData*, const Vector4f*) override
    {
        // The threaded form of SetTextureCombiners.
        Record("SetTextureCombiners " + std::to_string(handle.object));
    }
    void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) override
    {
        Record("SetComputeBufferData " + std::to_string(id) + " " + std::to_string(size) + " #" + std::to_string(ClientChecksum(data, size)));
    }
    void CopyComputeBufferCount(ComputeBufferID a, ComputeBufferID b, uint32_t offset) override
    {
        Record("CopyComputeBufferCount " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(offset));
    }
    void SetRandomWriteTargetTexture(int index, TextureID tex) override { Record("SetRandomWriteTargetTexture " + std::to_string(index) + " " + std::to_string(tex)); }
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID id) override { Record("SetRandomWriteTargetBuffer " + std::to_string(index) + " " + std::to_string(id)); }
    void ClearRandomWriteTargets() override { Record("ClearRandomWriteTargets"); }
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override
    {
        Record("CreateComputeBuffer " + std::to_string(id) + " " + std::to_string(count) + " " + std::to_string(stride) + " " + std::to_string(flags));
    }
    void DestroyComputeBuffer(ComputeBufferID id) override { Record("DestroyComputeBuffer " + std::to_string(id)); }
    void DestroySubProgram(Tintcraft::SubProgram* program) override { Record("DestroySubProgram " + std::to_string(uintptr_t(program))); }

    const uint8_t* lastUploadData = nullptr;

private:
    int m_Surfaces = 0;
};

ArgumentRecordingDevice* s_ClientRealDevice = nullptr;
GfxDevice* MakeClientRealDevice()
{
    s_ClientRealDevice = NERIN_NEW(ArgumentRecordingDevice, kMemGfxThread)();
    return s_ClientRealDevice;
}

enum ClientMode
{
    kClientModeDirectCalls,   // the reference: the recording device called directly
    kClientModeForwarding,    // client without a render thread
    kClientModeThreaded,      // client with a render thread
    kClientModeRecordedList,  // recorded into a display list (no render thread), then called
    kClientModeThreadedList   // recorded into a display list with a render thread, then called
};

// A client device with a recording device behind its worker, installed as the engine's device.
class ClientDeviceHarness
{
public:
    explicit ClientDeviceHarness(bool threaded)
    {
        RegisterGLGfxDeviceFactory(&MakeClientRealDevice);
        gGraphicsCaps.maxTexUnits = 8;
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateFlagThreaded : 0);
        client = static_cast<GfxDeviceClient*>(device);
        real = s_ClientRealDevice;
        SetGfxDevice(device);
        Drain();
    }
    ~ClientDeviceHarness()
    {
        DestroyGfxDevice();
        SetGfxDevice(nullptr);
        RegisterGLGfxDeviceFactory(nullptr);
    }

    // Everything the real device received since the last drain, once the render thread has run it.
    std::vector<std::string> Drain()
    {
        client->FinishRendering();
        std::vector<std::string> calls;
        for (const std::string& call : real->Calls())
            if (call != "FinishRendering")
                calls.push_back(call);
        real->ClearCalls();
        return calls;
    }

    GfxDeviceClient* client = nullptr;
    ArgumentRecordingDevice* real = nullptr;
};

// ---- Every command, three ways

struct ClientCommandCase
{
    const char* name;
    bool recordable;  // a display list can replay it
    std::function<void(GfxDevice&)> run;
};

std::vector<uint8_t> ClientPattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed + i * 7 + (i >> 9));
    return bytes;
}

VertexBufferData ClientTestVertices(std::vector<uint8_t>& storage, int vertexCount)
{
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 1};
    data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    data.streams[0].stride = 16;
    storage = ClientPattern(size_t(vertexCount) * 16, 3);
    data.buffer = storage.data();
    data.bufferSize = uint32_t(storage.size());
    data.vertexCount = uint32_t(vertexCount);
    return data;
}

const std::vector<ClientCommandCase>& ClientCommandCases()
{
    static const std::vector<ClientCommandCase> cases = {
        {"InvalidateState", true, [](GfxDevice& d) { d.InvalidateState(); }},
        {"SetMaxBufferedFrames", true, [](GfxDevice& d) { d.SetMaxBufferedFrames(3); }},
        {"Clear", true, [](GfxDevice& d) { const float c[4] = {0.25f, 0.5f, 0.75f, 1}; d.Clear(kGfxClearAll, c, 0.5f, 7); }},
        {"SetUserBackfaceMode", true, [](GfxDevice& d) { d.SetUserBackfaceMode(true); }},
        {"SetInvertProjectionMatrix", true, [](GfxDevice& d) { d.SetInvertProjectionMatrix(true); }},
        {"BlendState", true, [](GfxDevice& d) {
             GfxBlendState s;
             s.srcBlend = kBlendSrcAlpha;
             s.dstBlend = kBlendOneMinusSrcAlpha;
             d.SetBlendState(d.CreateBlendState(s), 0.375f);
         }},
        {"DepthState", true, [](GfxDevice& d) {
             GfxDepthState s;
             s.depthFunc = kFuncLess;
             s.depthWrite = false;
             d.SetDepthState(d.CreateDepthState(s));
         }},
        {"StencilState", true, [](GfxDevice& d) {
             GfxStencilState s;
             s.readMask = 15;
             d.SetStencilState(d.CreateStencilState(s), 9);
         }},
        {"RasterState", true, [](GfxDevice& d) {
             GfxRasterState s;
             s.cullMode = kCullFront;
             s.depthBias = -2;
             d.SetRasterState(d.CreateRasterState(s));
         }},
        {"SetSRGBWrite", true, [](GfxDevice& d) { d.SetSRGBWrite(true); }},
        {"SetWireframe", true, [](GfxDevice& d) { d.SetWireframe(true); }},
        {"Matrices", true, [](GfxDevice& d) {
             float m[16];
             for (int i = 0; i < 16; ++i)
                 m[i] = float(i) * 0.5f + 1;
             d.SetWorldMatrix(m);
             m[3] = -4;
             d.SetViewMatrix(m);
             m[5] = 9;
             d.SetProjectionMatrix(Matrix4x4f(m));
         }},
        {"SetInverseScale", true, [](GfxDevice& d) { d.SetInverseScale(0.625f); }},
        {"SetNormalizationBackface", true, [](GfxDevice& d) { d.SetNormalizationBackface(kNormalizationFull, true); }},
        {"SetFFLighting", true, [](GfxDevice& d) { d.SetFFLighting(true, true, kColorMatAmbientAndDiffuse); }},
        {"SetMaterial", true, [](GfxDevice& d) {
             const float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, c[4] = {9, 10, 11, 12}, e[4] = {13, 14, 15, 16};
             d.SetMaterial(a, b, c, e, 0.25f);
         }},
        {"SetColor", true, [](GfxDevice& d) { const float c[4] = {0.1f, 0.2f, 0.3f, 0.4f}; d.SetColor(c); }},
        {"SetViewport", true, [](GfxDevice& d) { d.SetViewport(1, 2, 30, 40); }},
        {"Scissor", true, [](GfxDevice& d) { d.SetScissorRect(5, 6, 7, 8); d.DisableScissor(); }},
        {"SetTexture", true, [](GfxDevice& d) { d.SetTexture(kShaderFragment, 2, 3, 42, kTexDimCUBE, 1.5f); }},
        {"SetTextureParams", true, [](GfxDevice& d) { d.SetTextureParams(42, kTexDim2D, kTexFilterTrilinear, kTexWrapClamp, 4, true, kTexColorSpaceSRGB); }},
        {"SetTextureTransform", true, [](GfxDevice& d) {
             float m[16];
             for (int i = 0; i < 16; ++i)
                 m[i] = float(16 - i);
             d.SetTextureTransform(1, kTexDim2D, kTexGenEyeLinear, false, m);
         }},
        {"SetMaterialProperties", true, [](GfxDevice& d) {
             MaterialPropertyBlock block;
             block.AddPropertyFloat(11, 2.5f);
             block.AddPropertyVector(12, Vector4f(1, 2, 3, 4));
             d.SetMaterialProperties(block);
         }},
        {"DestroySubProgram", false, [](GfxDevice& d) { d.DestroySubProgram(reinterpret_cast<Tintcraft::SubProgram*>(uintptr_t(4096))); }},
        {"SetConstantBufferInfo", true, [](GfxDevice& d) { d.SetConstantBufferInfo(3, 256); }},
        {"Lights", true, [](GfxDevice& d) {
             GfxVertexLight light;
             light.position[0] = 1;
             light.color[1] = 0.5f;
             light.range = 10;
             light.type = 1;
             d.SetLight(2, light);
             d.DisableLights(1);
         }},
        {"SetAmbient", true, [](GfxDevice& d) { const float a[4] = {0.2f, 0.3f, 0.4f, 1}; d.SetAmbient(a); }},
        {"Fog", true, [](GfxDevice& d) {
             GfxFogParams fog = {kFogExp2, {0.1f, 0.2f, 0.3f, 0.4f}, 1, 50, 0.25f};
             d.EnableFog(fog);
             d.DisableFog();
         }},
        {"DeleteTexture", true, [](GfxDevice& d) { d.DeleteTexture(17); }},
        {"InsertCustomMarker", true, [](GfxDevice& d) { d.InsertCustomMarker(5); }},
        {"UploadTexture2D", false, [](GfxDevice& d) {
             std::vector<uint8_t> pixels = ClientPattern(4096 * 3 + 5, 1);
             d.UploadTexture2D(21, kTexDim2D, pixels.data(), int(pixels.size()), 64, 48, 4, 2, 1, 0, kTexUsageNone, kTexColorSpaceLinear);
         }},
        {"UploadTextureSubData2D", false, [](GfxDevice& d) {
             std::vector<uint8_t> pixels = ClientPattern(64, 2);
             d.UploadTextureSubData2D(21, pixels.data(), int(pixels.size()), 1, 2, 3, 4, 4, 4, kTexColorSpaceSRGB);
         }},
        {"UploadTextureCube", false, [](GfxDevice& d) {
             std::vector<uint8_t> pixels = ClientPattern(6 * 16, 3);
             d.UploadTextureCube(22, pixels.data(), int(pixels.size()), 16, 2, 4, 1, 1, kTexColorSpaceLinear);
         }},
        {"UploadTexture3D", false, [](GfxDevice& d) {
             std::vector<uint8_t> pixels = ClientPattern(8 * 4, 4);
             d.UploadTexture3D(23, pixels.data(), int(pixels.size()), 2, 2, 2, 4, 1, 1);
         }},
        {"RenderSurfaces", false, [](GfxDevice& d) {
             RenderSurfaceHandle color = d.CreateRenderColorSurface(30, 256, 128, 1, 0, kTexDim2D, kRTFormatARGBHalf, 2);
             RenderSurfaceHandle depth = d.CreateRenderDepthSurface(31, 256, 128, 1, kTexDim2D, kDepthFormat24, 8);
             RenderSurfaceHandle other = d.CreateRenderColorSurface(32, 256, 128, 4, 0, kTexDim2D, kRTFormatARGB32, 0);
             d.SetRenderTargets(1, &color, depth, kCubeFaceUnknown);
             d.SetRenderTargetsMip(1, &color, depth, 2, kCubeFacePX);
             d.ResolveColorSurface(other, color);
             d.DiscardContents(other);
             d.SetSurfaceFlags(color, 3, 5);
             d.GrabIntoRenderTexture(color, RenderSurfaceHandle(), 1, 2, 3, 4);
             d.ResolveDepthIntoTexture(color, depth);
             d.DestroyRenderSurface(other);
             d.DestroyRenderSurface(depth);
             d.DestroyRenderSurface(color);
         }},
        {"TextureCombiners", false, [](GfxDevice& d) {
             Tintcraft::TextureBinding bindings[2];
             TextureCombinersHandle handle = d.CreateTextureCombiners(2, bindings, nullptr, true, false);
             d.DeleteTextureCombiners(handle);
         }},
        {"Immediate", true, [](GfxDevice& d) {
             d.ImmediateBegin(kPrimitiveQuads);
             d.ImmediateColor(1, 0.5f, 0.25f, 1);
             d.ImmediateNormal(0, 0, 1);
             d.ImmediateTexCoordAll(0.5f, 0.25f, 0);
             d.ImmediateTexCoord(1, 1, 2, 3);
             d.ImmediateVertex(-1, -1, 0.5f);
             d.ImmediateEnd();
         }},
        {"Frames", false, [](GfxDevice& d) { d.BeginFrame(); d.EndFrame(); d.PresentFrame(); }},
        {"Compute", false, [](GfxDevice& d) {
             std::vector<uint8_t> bytes = ClientPattern(5000, 9);
             d.CreateComputeBuffer(4, 100, 16, 2);
             d.SetComputeBufferData(4, bytes.data(), bytes.size());
             d.CopyComputeBufferCount(4, 5, 12);
             d.SetRandomWriteTargetTexture(1, 8);
             d.SetRandomWriteTargetBuffer(2, 4);
             d.ClearRandomWriteTargets();
             d.DrawNullGeometry(kPrimitivePoints, 10, 2);
             d.DrawNullGeometryIndirect(kPrimitiveLines, 4, 16);
             d.DestroyComputeBuffer(4);
         }},
        {"VertexBuffer", false, [](GfxDevice& d) {
             VBO* vbo = d.CreateVBO();
             std::vector<uint8_t> storage;
             VertexBufferData vertices = ClientTestVertices(storage, 300);
             vbo->SetVertexStreamMode(0, VBO::kStreamModeWritePersist);
             vbo->UpdateVertexData(vertices);
             const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
             IndexBufferData ib;
             ib.indices = indices;
             ib.count = 6;
             vbo->UpdateIndexData(ib);
             ChannelAssigns channels;
             vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
             uint16_t custom[3] = {2, 1, 0};
             vbo->DrawCustomIndexed(channels, custom, 3, kPrimitiveTriangles, 0, 3, 3);
             vbo->Recreate();
             d.DeleteVBO(vbo);
         }},
        {"DynamicChunk", false, [](GfxDevice& d) {
             DynamicVBO& dynamic = d.GetDynamicVBO();
             void* vertices = nullptr;
             void* indices = nullptr;
             if (!dynamic.GetChunk((1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 4, 6, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices))
                 return;
             std::memset(vertices, 0x5a, 4 * 16);
             const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
             std::memcpy(indices, quad, sizeof(quad));
             dynamic.ReleaseChunk(4, 6);
             ChannelAssigns channels;
             dynamic.DrawChunk(channels);
         }},
    };
    return cases;
}

std::vector<std::string> ClientReferenceCalls(const ClientCommandCase& c)
{
    ArgumentRecordingDevice reference;
    reference.ClearCalls();
    c.run(reference);
    return reference.Calls();
}

std::vector<std::string> ClientCalls(const ClientCommandCase& c, ClientMode mode)
{
    ClientDeviceHarness harness(mode == kClientModeThreaded || mode == kClientModeThreadedList);
    if (mode == kClientModeRecordedList || mode == kClientModeThreadedList)
    {
        GfxDisplayList* list = nullptr;
        EXPECT_TRUE(harness.client->BeginRecording(false));
        c.run(*harness.client);
        EXPECT_TRUE(harness.client->EndRecording(&list)) << c.name;
        EXPECT_TRUE(harness.Drain().empty()) << c.name << ": nothing reaches the device while recording";
        if (list != nullptr)
        {
            list->Call();
            list->Release();
        }
    }
    else
        c.run(*harness.client);
    return harness.Drain();
}
} // namespace

// ---- The client's own answers

TEST(GfxDeviceClient, EveryCommandReachesTheDeviceAsTheSameCallAndArguments)
{
    for (const ClientCommandCase& c : ClientCommandCases())
    {
        const std::vector<std::string> expected = ClientReferenceCalls(c);
        ASSERT_FALSE(expected.empty()) << c.name;
        EXPECT_EQ(expected, ClientCalls(c, kClientModeForwarding)) << c.name << " forwarded";
        EXPECT_EQ(expected, ClientCalls(c, kClientModeThreaded)) << c.name << " through the render thread";
        if (!c.recordable)
            continue;
        EXPECT_EQ(expected, ClientCalls(c, kClientModeRecordedList)) << c.name << " recorded and called";
        EXPECT_EQ(expected, ClientCalls(c, kClientModeThreadedList)) << c.name << " recorded and called on the render thread";
    }
}

TEST(GfxDeviceClient, HalfTheQueueTravelsInlineAndOneByteMoreIsStreamed)
{
    ClientDeviceHarness harness(true);
    const uint8_t* ringBegin = harness.client->GetCommandQueue()->GetBuffer();
    const uint8_t* ringEnd = ringBegin + harness.client->GetCommandQueue()->GetBufferSize();
    const struct { int size; bool inRing; } cases[] = {{4194304, true}, {4194305, false}, {20 * 1024 * 1024, false}};
    for (const auto& c : cases)
    {
        std::vector<uint8_t> pixels = ClientPattern(size_t(c.size), uint8_t(c.size));
        harness.client->UploadTexture2D(5, kTexDim2D, pixels.data(), c.size, 1024, 1024, 4, 1, 1, 0, kTexUsageNone, kTexColorSpaceLinear);
        const std::vector<std::string> calls = harness.Drain();
        ASSERT_EQ(1u, calls.size()) << c.size;
        EXPECT_NE(std::string::npos, calls[0].find(" " + std::to_string(c.size) + " ")) << calls[0];
        EXPECT_NE(std::string::npos, calls[0].find("#" + std::to_string(ClientChecksum(pixels.data(), pixels.size())))) << c.size << ": the bytes arrived intact";
        const bool inRing = harness.real->lastUploadData >= ringBegin && harness.real->lastUploadData < ringEnd;
        EXPECT_EQ(c.inRing, inRing) << c.size;
    }
}

TEST(GfxDeviceClient, StateObjectsAreCachedAndCreatedOnce)
{
    ClientDeviceHarness harness(true);
    GfxDepthState a;
    a.depthFunc = kFuncLess;
    GfxDepthState b = a;
    b.padding[1] = 99;  // bytes between the fields do not make another record
    std::memset(&b.padding, 0, sizeof(b.padding));
    const DeviceDepthState* first = harness.client->CreateDepthState(a);
    const DeviceDepthState* second = harness.client->CreateDepthState(b);
    EXPECT_EQ(first, second);
    EXPECT_EQ(kFuncLess, first->sourceState.depthFunc);
    harness.Drain();
    const auto* record = static_cast<const ClientDeviceDepthState*>(first);
    ASSERT_NE(nullptr, record->internalState) << "the render thread stored the device's state object";
    EXPECT_EQ(kFuncLess, record->internalState->sourceState.depthFunc);
}

TEST(GfxDeviceClient, MirroredStateAnswersWithoutTheDevice)
{
    for (bool threaded : {false, true})
    {
        ClientDeviceHarness harness(threaded);
        GfxDeviceClient& client = *harness.client;
        EXPECT_FALSE(client.IsScissorEnabled()) << "unknown until set";
        client.SetScissorRect(1, 2, 3, 4);
        EXPECT_TRUE(client.IsScissorEnabled());
        int rect[4];
        client.GetScissorRect(rect);
        EXPECT_EQ(3, rect[2]);
        client.DisableScissor();
        EXPECT_FALSE(client.IsScissorEnabled());

        Matrix4x4f view;
        view.Get(0, 3) = 5;
        float world[16];
        Matrix4x4f w;
        w.Get(1, 3) = 7;
        std::memcpy(world, w.GetPtr(), sizeof(world));
        client.SetWorldMatrix(world);
        client.SetViewMatrix(view.GetPtr());
        EXPECT_EQ(0, std::memcmp(Matrix4x4f().GetPtr(), client.GetWorldMatrix(), 64)) << "a view matrix resets the world matrix";
        float worldView[16];
        client.GetMatrix(worldView);
        EXPECT_EQ(0, std::memcmp(view.GetPtr(), worldView, 64));

        Matrix4x4f projection;
        projection.Get(1, 1) = 3;
        client.SetInvertProjectionMatrix(true);
        client.SetProjectionMatrix(projection);
        EXPECT_EQ(0, std::memcmp(projection.GetPtr(), client.GetProjectionMatrix(), 64)) << "as passed";

        GfxVertexLight light;
        light.position[0] = 1;
        light.color[0] = 0.5f;
        light.range = 3;
        light.quadAtten = 2;
        client.SetViewMatrix(Matrix4x4f().GetPtr());
        client.SetLight(1, light);
        const BuiltinShaderParamValues& values = client.GetBuiltinParamValues();
        EXPECT_FLOAT_EQ(0.5f, values.GetVectorParam(kShaderVecLightColor0 + 1).x);
        EXPECT_FLOAT_EQ(1.0f, values.GetVectorParam(kShaderVecLightPosition0 + 1).w) << "a point light";
        EXPECT_FLOAT_EQ(9.0f, values.GetVectorParam(kShaderVecLightAtten0 + 1).w);
        EXPECT_FLOAT_EQ(2.0f, values.GetVectorParam(kShaderVecLightAtten0 + 1).z);
        light.color[0] = 0.75f;
        client.SetLight(4, light);
        client.DisableLights(4);
        EXPECT_FLOAT_EQ(0.5f, values.GetVectorParam(kShaderVecLightColor0 + 1).x) << "lights past 3 leave the mirror alone";
        client.DisableLights(0);
        EXPECT_FLOAT_EQ(0.0f, values.GetVectorParam(kShaderVecLightColor0 + 1).x);

        RenderSurfaceHandle color = client.CreateRenderColorSurface(0, 256, 256, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
        RenderSurfaceHandle depth = client.CreateRenderDepthSurface(0, 512, 512, 1, kTexDim2D, kDepthFormat24, 0);
        {
            LogCapture log;
            client.SetRenderTargets(1, &color, depth, kCubeFaceUnknown);
            EXPECT_EQ(1, log.Count("Dimensions of color surface does not match dimensions of depth surface"));
        }
        EXPECT_EQ(color, client.GetActiveRenderColorSurface(0));
        EXPECT_FALSE(client.GetActiveRenderColorSurface(1).IsValid());
        int width = 0, height = 0;
        client.GetRenderSurfaceExt(depth, &width, &height);
        EXPECT_EQ(512, width);
        client.DestroyRenderSurface(color);
        client.DestroyRenderSurface(depth);
        EXPECT_FALSE(color.IsValid()) << "the caller's handle is cleared";
        EXPECT_EQ(threaded ? GfxDevice::kPresentAfterDraw : GfxDevice::kPresentBeforeUpdate, client.GetPresentMode());
        harness.Drain();
    }
}

// The world-view matrix the client answers is view x world, whichever of the two was set last and
// whether or not it was asked for in between; the product is taken here element by element.
TEST(GfxDeviceClient, GetMatrixIsViewTimesWorld)
{
    // A view that turns 90 degrees about y and moves, worlds that scale, shear and move: no two commute.
    const float viewRows[4][4] = {{0, 0, 1, 1}, {0, 1, 0, 2}, {-1, 0, 0, 3}, {0, 0, 0, 1}};
    const float worldRows[2][4][4] = {{{2, 0, 0, 5}, {0, 3, 0, -1}, {0, 0, 4, 0.5F}, {0, 0, 0, 1}},
                                      {{1, 0.5F, 0, 0}, {0, 1, 0, 7}, {0.25F, 0, 1, -2}, {0, 0, 0, 1}}};
    auto matrix = [](const float rows[4][4]) {
        Matrix4x4f m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m.Get(r, c) = rows[r][c];
        return m;
    };
    auto product = [](const float a[4][4], const float b[4][4]) {
        Matrix4x4f m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                float sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += a[r][k] * b[k][c];
                m.Get(r, c) = sum;
            }
        return m;
    };
    const Matrix4x4f view = matrix(viewRows);
    const Matrix4x4f worlds[2] = {matrix(worldRows[0]), matrix(worldRows[1])};
    const Matrix4x4f expected[2] = {product(viewRows, worldRows[0]), product(viewRows, worldRows[1])};
    auto same = [](const Matrix4x4f& want, const float got[16]) {
        for (int i = 0; i < 16; ++i)
            if (want.GetPtr()[i] != got[i])
                return ::testing::AssertionFailure() << "element " << i << ": " << got[i] << " instead of " << want.GetPtr()[i];
        return ::testing::AssertionSuccess();
    };
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "forwarding");
        ClientDeviceHarness harness(threaded);
        GfxDeviceClient& client = *harness.client;
        float got[16];

        client.SetViewMatrix(view.GetPtr());
        client.SetWorldMatrix(worlds[0].GetPtr());
        client.GetMatrix(got);
        EXPECT_TRUE(same(expected[0], got)) << "view, then world";

        client.SetWorldMatrix(worlds[1].GetPtr());
        client.GetMatrix(got);
        EXPECT_TRUE(same(expected[1], got)) << "a second world after an answer";

        client.SetViewMatrix(view.GetPtr());
        client.GetMatrix(got);
        EXPECT_TRUE(same(view, got)) << "a view resets the world";
        client.SetWorldMatrix(worlds[0].GetPtr());
        client.GetMatrix(got);
        EXPECT_TRUE(same(expected[0], got)) << "a world after the view was answered";
        harness.Drain();
    }
}

// A directional vertex light's mirrored position is the light's direction turned by the view (its
// translation left out) and negated, with w 0; a point light's is its position through the view, w 1.
TEST(GfxDeviceClient, VertexLightPositionsAreMirroredInViewSpace)
{
    Matrix4x4f view;
    const float rows[4][4] = {{0, 0, 1, 1}, {0, 1, 0, 2}, {-1, 0, 0, 3}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            view.Get(r, c) = rows[r][c];
    const struct
    {
        const char* what;
        int type;
        float w;
        Vector4f expected;
    } cases[] = {
        // Turned: (3, 2, -1); negated.
        {"directional", 1, 0.0F, Vector4f(-3, -2, 1, 0)},
        // Turned and moved: (3 + 1, 2 + 2, -1 + 3).
        {"point", 0, 1.0F, Vector4f(4, 4, 2, 1)},
    };
    for (bool threaded : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (threaded ? " threaded" : " forwarding"));
            ClientDeviceHarness harness(threaded);
            GfxDeviceClient& client = *harness.client;
            client.SetViewMatrix(view.GetPtr());
            GfxVertexLight light;
            light.position[0] = 1;
            light.position[1] = 2;
            light.position[2] = 3;
            light.position[3] = c.w;
            light.type = c.type;
            client.SetLight(2, light);
            const Vector4f got = client.GetBuiltinParamValues().GetVectorParam(kShaderVecLightPosition0 + 2);
            EXPECT_FLOAT_EQ(c.expected.x, got.x);
            EXPECT_FLOAT_EQ(c.expected.y, got.y);
            EXPECT_FLOAT_EQ(c.expected.z, got.z);
            EXPECT_EQ(c.expected.w, got.w);
            harness.Drain();
        }
}

TEST(GfxDeviceClient, FencesCountWhenThreadedAndAreNothingOtherwise)
{
    {
        ClientDeviceHarness harness(false);
        EXPECT_EQ(0u, harness.client->GetNextCPUFence());
        EXPECT_EQ(0u, harness.client->InsertCPUFence());
        harness.client->WaitOnCPUFence(5);
    }
    ClientDeviceHarness harness(true);
    GfxDeviceClient& client = *harness.client;
    EXPECT_EQ(1u, client.GetNextCPUFence());
    EXPECT_EQ(1u, client.InsertCPUFence());
    EXPECT_EQ(2u, client.GetNextCPUFence());
    client.WaitOnCPUFence(1);
    LogCapture log;
    client.WaitOnCPUFence(2);
    EXPECT_EQ(1, log.Count("CPU fence is invalid or very old!")) << "a fence not issued yet";
}

// Fences numbered through the top of the 32-bit range: 0xFFFFFFFF is followed by 0 and 1, each waited for
// once the render thread has passed it, and a fence number not issued yet is refused on either side of
// the wrap.
TEST(GfxDeviceClient, FenceNumbersWrapThroughTheTopOfTheCounter)
{
    ClientDeviceHarness harness(true);
    GfxDeviceClient& client = *harness.client;
    client.SetLastCPUFence(0xFFFFFFFDu);
    const uint32_t expected[] = {0xFFFFFFFEu, 0xFFFFFFFFu, 0u, 1u};
    for (uint32_t fence : expected)
    {
        EXPECT_EQ(fence, client.GetNextCPUFence());
        LogCapture log;
        client.WaitOnCPUFence(fence);
        EXPECT_EQ(1, log.Count("CPU fence is invalid or very old!")) << "fence " << fence << " before it is issued";
        EXPECT_EQ(fence, client.InsertCPUFence());
        client.WaitOnCPUFence(fence);
        EXPECT_EQ(fence, client.GetGfxDeviceWorker()->GetFenceCounter()) << "waited until the render thread passed " << fence;
    }
    LogCapture log;
    client.WaitOnCPUFence(0xFFFFFFF0u);
    client.WaitOnCPUFence(0xFFFFFFFFu);
    EXPECT_EQ(0, log.Count("CPU fence is invalid or very old!")) << "fences from before the wrap are passed";
}

TEST(GfxDeviceClient, TwoPresentsAskForOneSignalAndTheNextFrameWaitsOnce)
{
    ClientDeviceHarness harness(true);
    GfxDeviceClient& client = *harness.client;
    client.BeginFrame();
    client.EndFrame();
    client.PresentFrame();
    client.PresentFrame();
    EXPECT_TRUE(client.IsPresentPending());
    EXPECT_EQ(2u, client.GetPresentFrameNumber());
    client.BeginFrame();  // waits for the first present's signal; a second wait would hang here
    EXPECT_FALSE(client.IsPresentPending());
    client.EndFrame();
    client.EndFrame();  // outside a frame: ignored
    EXPECT_EQ((std::vector<std::string>{"BeginFrame", "EndFrame", "PresentFrame", "PresentFrame", "BeginFrame", "EndFrame"}), harness.Drain());
    EXPECT_TRUE(harness.client->GetGfxDeviceWorker()->DidPresentFrame(2));
}

TEST(GfxDeviceClient, NestedOwnershipHandsTheDeviceOverOnce)
{
    ClientDeviceHarness harness(true);
    GfxDeviceClient& client = *harness.client;
    client.AcquireThreadOwnership();
    client.AcquireThreadOwnership();
    EXPECT_FALSE(client.IsSerializing()) << "the main thread drives the device directly";
    client.SetViewport(1, 2, 3, 4);
    EXPECT_EQ("SetViewport 1 2 3 4", harness.real->Calls().back()) << "called at once, on this thread";
    client.ReleaseThreadOwnership();
    EXPECT_FALSE(client.IsSerializing());
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsSerializing());
    const std::vector<std::string> calls = harness.Drain();
    const std::vector<std::string> expected = {"ReleaseThreadOwnership", "AcquireThreadOwnership", "SetViewport 1 2 3 4", "ReleaseThreadOwnership",
                                               "AcquireThreadOwnership"};
    EXPECT_EQ(expected, calls) << "one hand-over each way";
}

// A proxy made while threaded has no buffer of its own; inside an ownership bracket it must draw with the
// real buffer the render thread made for it.
TEST(GfxDeviceClient, VertexBufferMadeWhileThreadedDrawsDirectlyInsideAnOwnershipBracket)
{
    ClientDeviceHarness harness(true);
    GfxDeviceClient& client = *harness.client;
    VBO* vbo = client.CreateVBO();
    std::vector<uint8_t> storage;
    vbo->UpdateVertexData(ClientTestVertices(storage, 4));
    harness.Drain();
    client.AcquireThreadOwnership();
    ChannelAssigns channels;
    vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ("VBO::DrawVBO 0 6 0 0 4", harness.real->Calls().back());
    EXPECT_GT(vbo->GetRuntimeMemorySize(), 0);
    client.ReleaseThreadOwnership();
    client.DeleteVBO(vbo);
    harness.Drain();
}

TEST(GfxDeviceClient, VertexBufferProxyAnswersFromTheMainThread)
{
    ClientDeviceHarness harness(true);
    GfxDeviceClient& client = *harness.client;
    VBO* vbo = client.CreateVBO();
    harness.Drain();
    vbo->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    vbo->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    vbo->SetIndicesDynamic(true);
    vbo->SetIndicesDynamic(true);
    std::vector<uint8_t> storage;
    VertexBufferData vertices = ClientTestVertices(storage, 62500);  // 1,000,000 bytes in stream 0
    vbo->UpdateVertexData(vertices);
    VertexStreamData mapped;
    ASSERT_TRUE(vbo->MapVertexStream(mapped, 0)) << "the CPU copy of a dynamic stream";
    EXPECT_TRUE(vbo->IsVertexStreamMapped(0));
    std::memset(mapped.buffer, 0x11, 1000000);
    vbo->UnmapVertexStream(0);
    EXPECT_FALSE(vbo->IsVertexStreamMapped(0));
    const std::vector<std::string> calls = harness.Drain();
    int updates = 0, maps = 0;
    for (const std::string& call : calls)
    {
        updates += call == "VBO::UpdateVertexData 62500";
        maps += call == "VBO::MapVertexStream 0";
    }
    EXPECT_EQ(1, updates);
    EXPECT_EQ(1, maps) << "the render thread maps the real stream and copies the bytes in";
    auto* recording = static_cast<RecordingVBO*>(static_cast<ThreadedVBO*>(vbo)->GetClientHandle()->internalVBO);
    ASSERT_NE(nullptr, recording);
    EXPECT_TRUE(recording->AreIndicesDynamic());
    EXPECT_EQ(VBO::kStreamModeDynamic, recording->GetVertexStreamMode(0));
    client.DeleteVBO(vbo);
    harness.Drain();
}

// ---- Skinning

namespace
{
// A skin record that deforms by filling every output vertex with its stamp byte.
struct ClientSkinRecord
{
    uint8_t stamp;
    uint8_t* output;
    uint32_t outputSize;
};

class ClientStampSkinning : public ISkinning
{
public:
    size_t GetSkinInfoSize() const override { return sizeof(ClientSkinRecord); }
    void CopySkinInfo(void* dest, const SkinMeshInfo& source) override { std::memcpy(dest, &source, sizeof(ClientSkinRecord)); }
    void DestroySkinInfo(SkinMeshInfo*) override {}
    void SetSkinOutput(SkinMeshInfo* info, void* output) override { reinterpret_cast<ClientSkinRecord*>(info)->output = static_cast<uint8_t*>(output); }
    void ReleaseSkinPose(SkinMeshInfo*) override { ++releases; }
    void DeformSkinnedMesh(SkinMeshInfo* info) override
    {
        ClientSkinRecord* skin = reinterpret_cast<ClientSkinRecord*>(info);
        std::memset(skin->output, skin->stamp, skin->outputSize);
        // The render thread may still skin a queued mesh while the main thread skins one into its memory.
        std::lock_guard<std::mutex> lock(mutex);
        ++deformed;
        deformThreads.push_back(std::this_thread::get_id());
    }
    std::mutex mutex;
    int deformed = 0;
    std::atomic<int> releases{0};
    std::vector<std::thread::id> deformThreads;
};
} // namespace

// A skinned renderer's buffer: dynamic stream, marked as mapped by the rendering side, skinned through
// the client. The deformed vertices must reach the buffer the render thread draws, in both modes; with a
// render thread the record goes there as kGfxCmd_SkinMesh and is skinned there, and the proxy keeps no
// CPU copy of the vertices. A mesh skinned into the caller's memory is skinned on the main thread.
TEST(GfxDeviceClient, SkinnedVerticesReachTheBufferTheDeviceDraws)
{
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "direct");
        ClientStampSkinning skinning;
        SetISkinning(&skinning);
        {
            ClientDeviceHarness harness(threaded);
            GfxDeviceClient& client = *harness.client;
            VBO* vbo = client.CreateVBO();
            vbo->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
            vbo->SetIndicesDynamic(false);
            vbo->SetMappedFromRenderThread(true);
            std::vector<uint8_t> storage;
            vbo->UpdateVertexData(ClientTestVertices(storage, 8));
            harness.Drain();
            VertexStreamData mapped;
            EXPECT_EQ(!threaded, vbo->MapVertexStream(mapped, 0)) << "a CPU copy only without a render thread";
            if (!threaded)
                vbo->UnmapVertexStream(0);

            alignas(16) ClientSkinRecord record = {0xA7, nullptr, 8 * 16};
            std::vector<uint8_t> callerMemory(32, 0);
            alignas(16) ClientSkinRecord toCaller = {0x5E, callerMemory.data(), 32};
            client.BeginSkinning(2);
            EXPECT_TRUE(client.SkinMesh(*reinterpret_cast<const SkinMeshInfo*>(&record), vbo));
            EXPECT_TRUE(client.SkinMesh(*reinterpret_cast<const SkinMeshInfo*>(&toCaller), nullptr));
            client.EndSkinning();
            EXPECT_EQ(std::vector<uint8_t>(32, 0x5E), callerMemory) << "skinned by the time EndSkinning returns";
            harness.Drain();
            EXPECT_EQ(2, skinning.deformed);
            EXPECT_EQ(2, skinning.releases);
            ASSERT_EQ(2u, skinning.deformThreads.size());
            const std::thread::id mainThread = std::this_thread::get_id();
            int onMainThread = 0;
            for (std::thread::id id : skinning.deformThreads)
                onMainThread += id == mainThread;
            EXPECT_EQ(threaded ? 1 : 2, onMainThread);

            auto* real = static_cast<RecordingVBO*>(static_cast<ThreadedVBO*>(vbo)->GetClientHandle()->internalVBO);
            ASSERT_NE(nullptr, real);
            const uint8_t* drawn = real->GetStreamBuffer(0);
            ASSERT_NE(nullptr, drawn);
            for (int i = 0; i < 8 * 16; ++i)
                ASSERT_EQ(0xA7, drawn[i]) << "byte " << i << " of the drawn stream";
            client.DeleteVBO(vbo);
            harness.Drain();
        }
        SetISkinning(nullptr);
    }
}

TEST(GfxDeviceClient, DynamicChunkWithoutTheIndicesItAskedForIsNotDrawn)
{
    ClientDeviceHarness harness(true);
    DynamicVBO& dynamic = harness.client->GetDynamicVBO();
    const struct { uint32_t maxIndices; uint32_t indices; bool drawn; } cases[] = {{0, 0, true}, {30, 0, false}, {30, 6, true}};
    for (const auto& c : cases)
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 100, c.maxIndices, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
        std::memset(vertices, 0, 100 * 12);
        dynamic.ReleaseChunk(100, c.indices);
        dynamic.DrawChunk(ChannelAssigns());
        const std::vector<std::string> calls = harness.Drain();
        int draws = 0;
        for (const std::string& call : calls)
            draws += call == "DynamicVBO::DrawChunk";
        EXPECT_EQ(c.drawn ? 1 : 0, draws) << c.maxIndices << " " << c.indices;
    }
}

TEST(GfxDeviceClient, FailedRecordingReturnsFalseYetRunsOnce)
{
    for (bool threaded : {false, true})
    {
        ClientDeviceHarness harness(threaded);
        GfxDeviceClient& client = *harness.client;
        ASSERT_TRUE(client.BeginRecording(true));
        std::vector<uint8_t> pixels = ClientPattern(64, 1);
        client.SetViewport(0, 0, 8, 8);
        client.UploadTexture2D(9, kTexDim2D, pixels.data(), 64, 4, 4, 4, 1, 1, 0, kTexUsageNone, kTexColorSpaceLinear);
        GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(uintptr_t(1));
        EXPECT_FALSE(client.EndRecording(&list));
        EXPECT_EQ(nullptr, list);
        EXPECT_FALSE(client.IsRecording());
        EXPECT_EQ(threaded, client.IsSerializing());
        const std::vector<std::string> calls = harness.Drain();
        ASSERT_EQ(2u, calls.size()) << threaded;
        EXPECT_EQ("SetViewport 0 0 8 8", calls[0]);
        EXPECT_EQ(0u, calls[1].find("UploadTexture2D 9 ")) << calls[1];

        // The context is ready for the next recording.
        ASSERT_TRUE(client.BeginRecording(false));
        EXPECT_TRUE(client.EndRecording(&list)) << "an empty recording";
        ASSERT_NE(nullptr, list);
        list->Call();
        list->Release();
        EXPECT_TRUE(harness.Drain().empty());
    }
}

TEST(GfxDeviceClient, DisplayListTellsTheClientTheFogItLeaves)
{
    ClientDeviceHarness harness(false);
    GfxDeviceClient& client = *harness.client;
    GfxFogParams fog = {kFogLinear, {1, 0, 0, 1}, 2, 20, 0.5f};
    client.EnableFog(fog);
    GfxDisplayList* untouched = nullptr;
    client.BeginRecording(false);
    client.SetViewport(0, 0, 4, 4);
    client.EndRecording(&untouched);
    GfxDisplayList* disabling = nullptr;
    client.BeginRecording(false);
    client.DisableFog();
    client.EndRecording(&disabling);
    GfxFogParams exp = {kFogExp, {0, 1, 0, 1}, 0, 0, 0.125f};
    GfxDisplayList* enabling = nullptr;
    client.BeginRecording(false);
    client.EnableFog(exp);
    client.EndRecording(&enabling);

    client.EnableFog(fog);
    untouched->Call();
    EXPECT_EQ(kFogLinear, client.GetFogParams().mode) << "a list that never touched fog";
    disabling->Call();
    EXPECT_EQ(kFogDisabled, client.GetFogParams().mode);
    enabling->Call();
    EXPECT_EQ(kFogExp, client.GetFogParams().mode);
    EXPECT_FLOAT_EQ(0.125f, client.GetFogParams().density);
    for (GfxDisplayList* list : {untouched, disabling, enabling})
        list->Release();
    harness.Drain();
}

// A list called while another is recorded belongs to the outer list: replaying the outer list twice and
// then dropping the inner list's own reference must leave the inner one alive until the outer dies.
TEST(GfxDeviceClient, OuterListOwnsTheListItCalls)
{
    for (bool threaded : {false, true})
    {
        ClientDeviceHarness harness(threaded);
        GfxDeviceClient& client = *harness.client;
        GfxDisplayList* inner = nullptr;
        client.BeginRecording(false);
        client.SetViewport(1, 1, 2, 2);
        ASSERT_TRUE(client.EndRecording(&inner));
        // The call of the inner list is written into the outer recording.
        GfxDisplayList* outer = nullptr;
        client.BeginRecording(false);
        inner->Call();
        client.SetViewport(3, 3, 4, 4);
        ASSERT_TRUE(client.EndRecording(&outer));
        EXPECT_EQ(2, inner->GetRefCount()) << "the inner list's owner and the outer list";
        outer->Call();
        outer->Call();
        harness.Drain();
        EXPECT_EQ(2, inner->GetRefCount()) << "every replay gave back what it took";
        inner->Release();
        outer->Call();
        const std::vector<std::string> calls = harness.Drain();
        EXPECT_EQ((std::vector<std::string>{"SetViewport 1 1 2 2", "SetViewport 3 3 4 4"}), calls) << threaded;
        outer->Release();
        harness.Drain();
    }
}

// A value from the global sheet is read again at every call; one from the material's own sheet keeps
// the value it had when the list was recorded.
TEST(GfxDeviceClient, DisplayListReplaysGlobalsAtCallTimeAndMaterialValuesAsRecorded)
{
    Tintcraft::InitTintcraft();
    Tintcraft::CreateRuntimeShaderGlobals();
    const Tintcraft::FastPropertyName global("_ClientListGlobal"), local("_ClientListLocal");
    for (bool threaded : {false, true})
    {
        ClientDeviceHarness harness(threaded);
        GfxDeviceClient& client = *harness.client;
        Tintcraft::PropertySheet sheet;
        Tintcraft::g_GlobalProperties->SetFloat(global, 0.25f);
        sheet.SetFloat(local, 0.5f);
        Tintcraft::VectorVal color(1, 2, 3, 4);
        color.comps[0].SetVar(global);
        color.comps[1].SetVar(local);
        Tintcraft::VectorVal constant(0, 0, 0, 1);
        Tintcraft::FloatVal shininess;
        shininess.SetVar(global);

        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(client.BeginRecording(false));
        client.SetColor(color, &sheet);
        client.SetMaterial(constant, color, constant, constant, shininess, &sheet);
        ASSERT_TRUE(client.EndRecording(&list));
        const ThreadedDisplayList& recorded = *static_cast<ThreadedDisplayList*>(list);
        // The global component of the colour and of the diffuse colour, and the shininess; the material's
        // own value and the constants are written once.
        EXPECT_EQ(3u, recorded.GetPatchInfo().m_PatchFloats.size());
        EXPECT_TRUE(recorded.GetPatchInfo().m_PatchVectors.empty());

        for (float value : {0.75f, 0.125f})
        {
            Tintcraft::g_GlobalProperties->SetFloat(global, value);
            sheet.SetFloat(local, 0.9f);
            list->Call();
            const std::vector<std::string> calls = harness.Drain();
            const std::string v = ClientNum(value);
            ASSERT_EQ(2u, calls.size()) << threaded;
            EXPECT_EQ("SetColor " + v + " 0.5 3 4", calls[0]) << threaded;
            EXPECT_EQ("SetMaterial 0 0 0 1 " + v + " 0.5 3 4 0 0 0 1 0 0 0 1 " + v, calls[1]) << threaded;
        }
        list->Release();
        harness.Drain();
    }
}

// The caller frees a sub-program as soon as DestroySubProgram returns, so the render thread must be done
// with it by then, also when the call comes during a recording.
TEST(GfxDeviceClient, SubProgramIsDestroyedBeforeTheCallReturns)
{
    for (bool threaded : {false, true})
    {
        for (bool recording : {false, true})
        {
            ClientDeviceHarness harness(threaded);
            GfxDeviceClient& client = *harness.client;
            if (recording)
                client.BeginRecording(false);
            client.SetViewport(1, 2, 3, 4);
            client.DestroySubProgram(reinterpret_cast<Tintcraft::SubProgram*>(uintptr_t(8192)));
            const std::vector<std::string> calls = harness.real->Calls();
            ASSERT_FALSE(calls.empty()) << threaded << recording;
            EXPECT_EQ("DestroySubProgram 8192", calls.back()) << threaded << recording;
            if (recording)
            {
                GfxDisplayList* list = nullptr;
                client.EndRecording(&list);
                list->Release();
            }
            harness.Drain();
        }
    }
}

// A render thread that cannot be started (here: no thread can get the default stack, larger than the
// system can map) leaves the device direct, with one line saying so, instead of a client waiting for a
// thread that never answers.
TEST(GfxDeviceClient, ARenderThreadThatCannotStartLeavesTheDeviceDirect)
{
    RegisterGLGfxDeviceFactory(&MakeClientRealDevice);
    LogCapture log(LogCapture::kConsoleLines);
    GfxDevice* device = nullptr;
    {
        NoDefaultStackThreads noThreads;
        device = CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateFlagThreaded);
    }

    ASSERT_NE(nullptr, device);
    EXPECT_EQ(static_cast<GfxDevice*>(s_ClientRealDevice), device) << "the device itself, no client in front";
    EXPECT_EQ(kGfxThreadingModeDirect, GetGfxThreadingMode());
    EXPECT_FALSE(IsRealGfxDeviceSet());
    EXPECT_EQ(1, log.Count("GfxDevice: the render thread could not be started (Resource temporarily unavailable); using the device directly"));
    EXPECT_EQ(0, log.Count("NerinGfxDeviceWorker")) << "the one line says it all";
    SetGfxDevice(device);
    s_ClientRealDevice->ClearCalls();
    device->SetInverseScale(2.0F);
    EXPECT_EQ(std::vector<std::string>{"SetInverseScale 2"}, s_ClientRealDevice->Calls());
    DestroyGfxDevice();
    SetGfxDevice(nullptr);
    RegisterGLGfxDeviceFactory(nullptr);
}
