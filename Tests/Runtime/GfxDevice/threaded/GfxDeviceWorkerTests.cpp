#include <gtest/gtest.h>

// Sections:
//   The test device
//   Command streams on one thread
//   Skinning
//   The render thread

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
std::string F(float v) { return RecordingFormat(v); }

// ---- The test device

// The recording device, logging the arguments of the calls the base logs bare or not at all, and
// handing out recognisable handles.
class WorkerTestDevice : public RecordingGfxDevice
{
public:
    void SetMaxBufferedFrames(int frames) override { Record("SetMaxBufferedFrames " + std::to_string(frames)); }
    void SetUserBackfaceMode(bool enable) override { Record(std::string("SetUserBackfaceMode ") + (enable ? "1" : "0")); }
    void SetInvertProjectionMatrix(bool enable) override { Record(std::string("SetInvertProjectionMatrix ") + (enable ? "1" : "0")); }
    void SetSRGBWrite(bool enable) override { Record(std::string("SetSRGBWrite ") + (enable ? "1" : "0")); }
    void SetWorldMatrix(const float m[16]) override { Record("SetWorldMatrix " + F(m[0]) + " " + F(m[15])); }
    void SetViewMatrix(const float m[16]) override { Record("SetViewMatrix " + F(m[0]) + " " + F(m[15])); }
    void SetProjectionMatrix(const Matrix4x4f& m) override { Record("SetProjectionMatrix " + F(m.GetPtr()[0]) + " " + F(m.GetPtr()[15])); }
    void SetInverseScale(float s) override { Record("SetInverseScale " + F(s)); }
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode mode) override
    {
        Record("SetFFLighting " + std::to_string(on) + " " + std::to_string(separateSpecular) + " " + std::to_string(int(mode)));
    }
    void SetMaterial(const float* a, const float* d, const float* s, const float* e, float shininess) override
    {
        Record("SetMaterial " + F(a[0]) + " " + F(d[1]) + " " + F(s[2]) + " " + F(e[3]) + " " + F(shininess));
    }
    void SetColor(const float c[4]) override { Record("SetColor " + F(c[0]) + " " + F(c[3])); }
    void SetViewport(int x, int y, int w, int h) override
    {
        Record("SetViewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h));
    }
    void SetScissorRect(int x, int y, int w, int h) override
    {
        Record("SetScissorRect " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h));
    }
    TextureCombinersHandle CreateTextureCombiners(int count, const Tintcraft::TextureBinding* b, const Tintcraft::PropertySheet* props, bool vc,
                                                  bool spec) override
    {
        Record("CreateTextureCombiners " + std::to_string(count) + " " + std::to_string(vc) + " " + std::to_string(spec) +
               (props == nullptr ? " nosheet" : " sheet") + (b == bindings ? " bindings" : " ?"));
        return TextureCombinersHandle(0xC0);
    }
    void DeleteTextureCombiners(TextureCombinersHandle& h) override
    {
        Record("DeleteTextureCombiners " + std::to_string(h.object));
        h.Reset();
    }
    void SetTextureCombinersThreadable(TextureCombinersHandle h, const Tintcraft::TexEnvData* texEnvs, const Vector4f* colors) override
    {
        uint32_t word;
        std::memcpy(&word, texEnvs, 4);
        float color;
        std::memcpy(&color, colors, 4);
        Record("SetTextureCombinersThreadable " + std::to_string(h.object) + " " + std::to_string(word) + " " + F(color));
    }
    void SetTextureParams(TextureID t, TextureDimension d, TextureFilterMode f, TextureWrapMode w, int aniso, bool mip, TextureColorSpace cs) override
    {
        Record("SetTextureParams " + std::to_string(t) + " " + std::to_string(int(d)) + " " + std::to_string(int(f)) + " " + std::to_string(int(w)) +
               " " + std::to_string(aniso) + " " + std::to_string(mip) + " " + std::to_string(int(cs)));
    }
    void SetTextureTransform(int unit, TextureDimension d, TexGenMode g, bool identity, const float* m) override
    {
        Record("SetTextureTransform " + std::to_string(unit) + " " + std::to_string(int(d)) + " " + std::to_string(int(g)) + " " +
               std::to_string(identity) + " " + F(m[0]) + " " + F(m[15]));
    }
    void SetMaterialProperties(const MaterialPropertyBlock& block) override
    {
        std::string line = "SetMaterialProperties";
        for (const MaterialPropertyBlock::Property& p : block.GetProperties())
            line += " " + std::to_string(p.nameIndex) + ":" + F(block.GetValues(p)[0]);
        Record(line);
    }
    GpuProgram* CreateGpuProgram(Tintcraft::SubProgram* sub, const std::string& source, ShaderErrors&, PropertyNamesSet*) override
    {
        Record("CreateGpuProgram " + source);
        return reinterpret_cast<GpuProgram*>(0x6060);
    }
    void SetConstantBufferInfo(int id, int size) override { Record("SetConstantBufferInfo " + std::to_string(id) + " " + std::to_string(size)); }
    void SetLight(int light, const GfxVertexLight& l) override { Record("SetLight " + std::to_string(light) + " " + F(l.color[1]) + " " + F(l.range)); }
    void SetAmbient(const float* c) override { Record("SetAmbient " + F(c[0]) + " " + F(c[3])); }
    void EnableFog(const GfxFogParams& fog) override { Record("EnableFog " + std::to_string(fog.mode) + " " + F(fog.color[2]) + " " + F(fog.density)); }
    void BeginStaticBatching(const ChannelAssigns&, GfxPrimitiveType t) override { Record("BeginStaticBatching " + std::to_string(int(t))); }
    void StaticBatchMesh(uint32_t fv, uint32_t vc, const IndexBufferData& ib, uint32_t fi, uint32_t ic) override
    {
        Record("StaticBatchMesh " + std::to_string(fv) + " " + std::to_string(vc) + " " + std::to_string(ib.count) + " " + std::to_string(fi) + " " +
               std::to_string(ic));
    }
    void EndStaticBatching(VBO& vbo, const Matrix4x4f& m, TransformType t, int sc) override
    {
        Record("EndStaticBatching " + std::string(&vbo == lastVBO ? "vbo" : "?") + " " + F(m.GetPtr()[12]) + " " + std::to_string(int(t)) + " " +
               std::to_string(sc));
    }
    bool BeginDynamicBatching(const ChannelAssigns&, uint32_t mask, size_t mv, size_t mi, GfxPrimitiveType t) override
    {
        Record("BeginDynamicBatching " + std::to_string(mask) + " " + std::to_string(mv) + " " + std::to_string(mi) + " " + std::to_string(int(t)));
        return true;
    }
    void DynamicBatchMesh(const Matrix4x4f& m, const VertexBufferData& v, uint32_t fv, uint32_t vc, const IndexBufferData& ib, uint32_t fi,
                          uint32_t ic) override
    {
        Record("DynamicBatchMesh " + F(m.GetPtr()[0]) + " " + std::to_string(v.vertexCount) + " " + std::to_string(fv) + " " + std::to_string(vc) + " " +
               std::to_string(ib.count) + " " + std::to_string(fi) + " " + std::to_string(ic));
    }
    void EndDynamicBatching(TransformType t) override { Record("EndDynamicBatching " + std::to_string(int(t))); }
    void AddBatchingStats(int a, int b, int c) override { Record("AddBatchingStats " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c)); }
    RenderSurfaceHandle CreateRenderColorSurface(TextureID id, int w, int h, int samples, int depth, TextureDimension d, RenderTextureFormat f,
                                                 uint32_t flags) override
    {
        Record("CreateRenderColorSurface " + std::to_string(id) + " " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(samples) +
               " " + std::to_string(depth) + " " + std::to_string(int(d)) + " " + std::to_string(int(f)) + " " + std::to_string(flags));
        return RenderSurfaceHandle(0x51);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID id, int w, int h, int samples, TextureDimension d, DepthBufferFormat f, uint32_t flags) override
    {
        Record("CreateRenderDepthSurface " + std::to_string(id) + " " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(samples) +
               " " + std::to_string(int(d)) + " " + std::to_string(int(f)) + " " + std::to_string(flags));
        return RenderSurfaceHandle(0x52);
    }
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override
    {
        Record("DestroyRenderSurface " + std::to_string(rs.object));
        rs.Reset();
    }
    void DiscardContents(RenderSurfaceHandle& rs) override { Record("DiscardContents " + std::to_string(rs.object)); }
    using GfxDevice::SetRenderTargets;
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, CubemapFace face) override
    {
        std::string line = "SetRenderTargets " + std::to_string(count);
        for (int i = 0; i < count; ++i)
            line += " " + std::to_string(colors[i].object);
        Record(line + " d" + std::to_string(depth.object) + " " + std::to_string(int(face)));
    }
    void SetRenderTargetsMip(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel, CubemapFace face) override
    {
        std::string line = "SetRenderTargetsMip " + std::to_string(count);
        for (int i = 0; i < count; ++i)
            line += " " + std::to_string(colors[i].object);
        Record(line + " d" + std::to_string(depth.object) + " " + std::to_string(int(face)) + " mip " + std::to_string(mipLevel));
    }
    void ResolveColorSurface(RenderSurfaceHandle a, RenderSurfaceHandle b) override
    {
        Record("ResolveColorSurface " + std::to_string(a.object) + " " + std::to_string(b.object));
    }
    void ResolveDepthIntoTexture(RenderSurfaceHandle a, RenderSurfaceHandle b) override
    {
        Record("ResolveDepthIntoTexture " + std::to_string(a.object) + " " + std::to_string(b.object));
    }
    void SetSurfaceFlags(RenderSurfaceHandle s, uint32_t f, uint32_t k) override
    {
        Record("SetSurfaceFlags " + std::to_string(s.object) + " " + std::to_string(f) + " " + std::to_string(k));
    }
    void GrabIntoRenderTexture(RenderSurfaceHandle a, RenderSurfaceHandle b, int x, int y, int w, int h) override
    {
        Record("GrabIntoRenderTexture " + std::to_string(a.object) + " " + std::to_string(b.object) + " " + std::to_string(x) + " " + std::to_string(y) +
               " " + std::to_string(w) + " " + std::to_string(h));
    }
    static std::string Bytes(const uint8_t* data, int size)
    {
        uint32_t sum = 0;
        for (int i = 0; i < size; ++i)
            sum = sum * 31 + data[i];
        return std::to_string(size) + " #" + std::to_string(sum);
    }
    void UploadTexture2D(TextureID t, TextureDimension d, uint8_t* data, int size, int w, int h, uint32_t f, int mips, uint32_t flags, int skip,
                         TextureUsageMode u, TextureColorSpace cs) override
    {
        Record("UploadTexture2D " + std::to_string(t) + " " + std::to_string(int(d)) + " " + Bytes(data, size) + " " + std::to_string(w) + " " +
               std::to_string(h) + " " + std::to_string(f) + " " + std::to_string(mips) + " " + std::to_string(flags) + " " + std::to_string(skip) + " " +
               std::to_string(int(u)) + " " + std::to_string(int(cs)));
    }
    void UploadTextureSubData2D(TextureID t, uint8_t* data, int size, int mip, int x, int y, int w, int h, uint32_t f, TextureColorSpace cs) override
    {
        Record("UploadTextureSubData2D " + std::to_string(t) + " " + Bytes(data, size) + " " + std::to_string(mip) + " " + std::to_string(x) + " " +
               std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(f) + " " + std::to_string(int(cs)));
    }
    void UploadTextureCube(TextureID t, uint8_t* data, int size, int face, int dim, uint32_t f, int mips, uint32_t flags, TextureColorSpace cs) override
    {
        Record("UploadTextureCube " + std::to_string(t) + " " + Bytes(data, size) + " " + std::to_string(face) + " " + std::to_string(dim) + " " +
               std::to_string(f) + " " + std::to_string(mips) + " " + std::to_string(flags) + " " + std::to_string(int(cs)));
    }
    void UploadTexture3D(TextureID t, uint8_t* data, int size, int w, int h, int d, uint32_t f, int mips, uint32_t flags) override
    {
        Record("UploadTexture3D " + std::to_string(t) + " " + Bytes(data, size) + " " + std::to_string(w) + " " + std::to_string(h) + " " +
               std::to_string(d) + " " + std::to_string(f) + " " + std::to_string(mips) + " " + std::to_string(flags));
    }
    bool HandleInvalidState() override
    {
        Record("HandleInvalidState");
        return true;
    }
    bool CaptureScreenshot(int l, int b, int w, int h, uint8_t* rgba) override
    {
        Record("CaptureScreenshot " + std::to_string(l) + " " + std::to_string(b) + " " + std::to_string(w) + " " + std::to_string(h));
        rgba[0] = 0x7F;
        return true;
    }
    bool ReadbackImage(ImageReference&, int l, int b, int w, int h, int dx, int dy) override
    {
        Record("ReadbackImage " + std::to_string(l) + " " + std::to_string(b) + " " + std::to_string(w) + " " + std::to_string(h) + " " +
               std::to_string(dx) + " " + std::to_string(dy));
        return true;
    }
    void SetActiveContext(void* context) override { Record(std::string("SetActiveContext ") + (context == this ? "device" : "?")); }
    void InsertCustomMarker(int marker) override { Record("InsertCustomMarker " + std::to_string(marker)); }
    void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) override
    {
        Record("SetComputeBufferData " + std::to_string(id) + " " + Bytes(static_cast<const uint8_t*>(data), int(size)));
    }
    void GetComputeBufferData(ComputeBufferID id, void* dest, size_t size) override
    {
        Record("GetComputeBufferData " + std::to_string(id) + " " + std::to_string(size));
        std::memset(dest, 0x42, size);
    }
    void CopyComputeBufferCount(ComputeBufferID a, ComputeBufferID b, uint32_t o) override
    {
        Record("CopyComputeBufferCount " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(o));
    }
    void SetRandomWriteTargetTexture(int i, TextureID t) override { Record("SetRandomWriteTargetTexture " + std::to_string(i) + " " + std::to_string(t)); }
    void SetRandomWriteTargetBuffer(int i, ComputeBufferID b) override { Record("SetRandomWriteTargetBuffer " + std::to_string(i) + " " + std::to_string(b)); }
    void ClearRandomWriteTargets() override { Record("ClearRandomWriteTargets"); }
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override
    {
        Record("CreateComputeProgram " + Bytes(code, int(size)));
        return ComputeProgramHandle(0xCB);
    }
    void DestroyComputeProgram(ComputeProgramHandle& h) override
    {
        Record("DestroyComputeProgram " + std::to_string(h.object));
        h.Reset();
    }
    void CreateComputeConstantBuffers(uint32_t count, const uint32_t* sizes, ConstantBufferHandle* out) override
    {
        std::string line = "CreateComputeConstantBuffers " + std::to_string(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            line += " " + std::to_string(sizes[i]);
            out[i] = ConstantBufferHandle(0x100 + i);
        }
        Record(line);
    }
    void DestroyComputeConstantBuffers(uint32_t count, ConstantBufferHandle* cbs) override
    {
        std::string line = "DestroyComputeConstantBuffers " + std::to_string(count);
        for (uint32_t i = 0; i < count; ++i)
            line += " " + std::to_string(cbs[i].object);
        Record(line);
    }
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override
    {
        Record("CreateComputeBuffer " + std::to_string(id) + " " + std::to_string(count) + " " + std::to_string(stride) + " " + std::to_string(flags));
    }
    void DestroyComputeBuffer(ComputeBufferID id) override { Record("DestroyComputeBuffer " + std::to_string(id)); }
    void UpdateComputeConstantBuffers(uint32_t count, ConstantBufferHandle* cbs, uint32_t dirty, size_t dataSize, const uint8_t* data, const uint32_t* sizes,
                                      const uint32_t* offsets, const int* bindPoints) override
    {
        std::string line = "UpdateComputeConstantBuffers " + std::to_string(count) + " " + std::to_string(dirty);
        for (uint32_t i = 0; i < count; ++i)
            line += " " + std::to_string(cbs[i].object) + "/" + std::to_string(sizes[i]) + "/" + std::to_string(offsets[i]) + "/" +
                    std::to_string(bindPoints[i]);
        Record(line + " " + Bytes(data, int(dataSize)));
    }
    void UpdateComputeResources(uint32_t texCount, const TextureID* textures, const int* texBind, uint32_t samplerCount, const uint32_t* samplers,
                                uint32_t inCount, const ComputeBufferID* inBuffers, const int* inBind, uint32_t outCount, const ComputeBufferID* outBuffers,
                                const TextureID* outTextures, const uint32_t* outBind) override
    {
        std::string line = "UpdateComputeResources";
        for (uint32_t i = 0; i < texCount; ++i)
            line += " t" + std::to_string(textures[i]) + "@" + std::to_string(texBind[i]);
        for (uint32_t i = 0; i < samplerCount; ++i)
            line += " s" + std::to_string(samplers[i]);
        for (uint32_t i = 0; i < inCount; ++i)
            line += " i" + std::to_string(inBuffers[i]) + "@" + std::to_string(inBind[i]);
        for (uint32_t i = 0; i < outCount; ++i)
            line += " o" + std::to_string(outBuffers[i]) + "/" + std::to_string(outTextures[i]) + "@" + std::to_string(outBind[i]);
        Record(line);
    }
    void DispatchComputeProgram(ComputeProgramHandle h, uint32_t x, uint32_t y, uint32_t z) override
    {
        Record("DispatchComputeProgram " + std::to_string(h.object) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
    }
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override { Record("DeleteGPUSkinningInfo " + std::to_string(reinterpret_cast<uintptr_t>(info))); }
    void SkinOnGPU(GPUSkinningInfo* info, bool last) override { Record("SkinOnGPU " + std::to_string(reinterpret_cast<uintptr_t>(info)) + " " + std::to_string(last)); }
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* v, const BoneInfluence* b, bool dirty) override
    {
        Record("UpdateSkinSourceData " + std::to_string(reinterpret_cast<uintptr_t>(info)) + " " + std::to_string(reinterpret_cast<uintptr_t>(v)) + " " +
               std::to_string(reinterpret_cast<uintptr_t>(b)) + " " + std::to_string(dirty));
    }
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int count, const Matrix4x4f* poses) override
    {
        Record("UpdateSkinBonePoses " + std::to_string(reinterpret_cast<uintptr_t>(info)) + " " + std::to_string(count) + " " +
               F(poses[count - 1].GetPtr()[15]));
    }
    void CreateShaderParameters(Tintcraft::SubProgram* program, FogMode fog) override
    {
        Record("CreateShaderParameters " + std::to_string(reinterpret_cast<uintptr_t>(program)) + " " + std::to_string(int(fog)));
    }
    void DestroySubProgram(Tintcraft::SubProgram* program) override { Record("DestroySubProgram " + std::to_string(reinterpret_cast<uintptr_t>(program))); }
    void FinishRendering() override { Record("FinishRendering"); }
    void PresentFrame() override { Record("PresentFrame"); }
    VBO* CreateVBO() override
    {
        lastVBO = RecordingGfxDevice::CreateVBO();
        Record("CreateVBO");
        return lastVBO;
    }
    void DeleteVBO(VBO* vbo) override
    {
        Record(std::string("DeleteVBO ") + (vbo == lastVBO ? "vbo" : "?"));
        RecordingGfxDevice::DeleteVBO(vbo);
    }
    void AcquireThreadOwnership() override
    {
        ownershipThreads.push_back(std::this_thread::get_id());
        Record("AcquireThreadOwnership");
    }

    const Tintcraft::TextureBinding* bindings = nullptr;
    VBO* lastVBO = nullptr;
    std::vector<std::thread::id> ownershipThreads;
};

// ---- Command streams on one thread

// Writes commands by hand: identifiers and single values at their own alignment, records as blocks of
// the size and alignment the layout gives, with each field at its hand-counted offset.
class CommandWriter
{
public:
    explicit CommandWriter(ThreadedStreamBuffer& stream) : m_Stream(stream) {}
    CommandWriter& Id(uint32_t id) { return U32(id); }
    CommandWriter& U32(uint32_t v) { m_Stream.WriteValueType<uint32_t>(v, 4); return *this; }
    CommandWriter& I32(int32_t v) { m_Stream.WriteValueType<int32_t>(v, 4); return *this; }
    CommandWriter& F32(float v) { m_Stream.WriteValueType<float>(v, 4); return *this; }
    CommandWriter& U64(uint64_t v) { m_Stream.WriteValueType<uint64_t>(v, 8); return *this; }
    CommandWriter& Ptr(const void* p) { return U64(reinterpret_cast<uintptr_t>(p)); }
    CommandWriter& Byte(uint8_t v) { m_Stream.WriteValueType<uint8_t>(v, 1); return *this; }
    CommandWriter& Floats(const float* v, int count, uint32_t alignment = 4)
    {
        m_Stream.WriteData(v, uint32_t(count * 4), alignment);
        return *this;
    }

    struct Record
    {
        uint8_t* bytes;
        template<class T>
        Record& At(size_t offset, T value)
        {
            std::memcpy(bytes + offset, &value, sizeof(T));
            return *this;
        }
        Record& Ptr(size_t offset, const void* p) { return At<uint64_t>(offset, reinterpret_cast<uintptr_t>(p)); }
    };
    Record Rec(uint32_t size, uint32_t alignment)
    {
        Record r{static_cast<uint8_t*>(m_Stream.GetWriteDataPointer(size, alignment))};
        std::memset(r.bytes, 0, size);
        return r;
    }
    // An inline block: publish, the bytes rounded up to 4, publish.
    CommandWriter& InlineBlock(const std::vector<uint8_t>& bytes)
    {
        m_Stream.WriteSubmitData();
        m_Stream.WriteData(bytes.data(), uint32_t(bytes.size()), 4);
        m_Stream.WriteSubmitData();
        return *this;
    }
    CommandWriter& Streamed(const void* data, uint32_t size)
    {
        m_Stream.WriteStreamingData(data, size, 4, 4096);
        return *this;
    }

private:
    ThreadedStreamBuffer& m_Stream;
};

std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed + i * 13);
    return bytes;
}

std::string BytesOf(const std::vector<uint8_t>& bytes) { return WorkerTestDevice::Bytes(bytes.data(), int(bytes.size())); }

WorkerTestDevice* s_FactoryDevice = nullptr;
GfxDevice* CreateWorkerTestDevice()
{
    s_FactoryDevice = NERIN_NEW(WorkerTestDevice, kMemGfxThread)();
    return s_FactoryDevice;
}

// A worker without a thread over a live queue of the real size, fed by hand on the test thread.
struct SingleThreadWorker
{
    ThreadedStreamBuffer queue{ThreadedStreamBuffer::kModeThreaded, kGfxCommandQueueSize};
    GfxDeviceWorker worker{4, &queue};
    WorkerTestDevice* device = nullptr;
    CommandWriter write{queue};

    SingleThreadWorker()
    {
        device = NERIN_NEW(WorkerTestDevice, kMemGfxThread)();
        worker.StartupWithDevice(device, false);
        device->ClearCalls();
    }
    // Runs every published command, or up to where the worker stops.
    void RunAll()
    {
        queue.WriteSubmitData();
        while ((queue.HasDataToRead() || worker.GetCallDepth() > 0) && !worker.HasStopped())
            worker.RunCommand(worker.GetCurrentStream());
    }
};
} // namespace

TEST(GfxDeviceWorker, EveryCommandReachesTheDeviceWithItsArguments)
{
    SingleThreadWorker w;
    ClientDeviceRenderSurface colorSurface;
    ClientDeviceRenderSurface depthSurface;
    ClientDeviceVBO vboRecord;
    ClientDeviceBlendState blend;
    blend.sourceState.srcBlend = kBlendSrcAlpha;
    ClientDeviceDepthState depth;
    ClientDeviceStencilState stencil;
    ClientDeviceRasterState raster;
    ClientDeviceComputeProgram* program = NERIN_NEW(ClientDeviceComputeProgram, kMemGfxThread)();
    ClientDeviceConstantBuffer* cb0 = NERIN_NEW(ClientDeviceConstantBuffer, kMemGfxThread)();
    ClientDeviceConstantBuffer* cb1 = NERIN_NEW(ClientDeviceConstantBuffer, kMemGfxThread)();
    cb0->size = 64;
    cb1->size = 128;
    ClientDeviceTextureCombiners* combiners = NERIN_NEW(ClientDeviceTextureCombiners, kMemGfxThread)();
    combiners->count = 2;
    combiners->bindings = static_cast<Tintcraft::TextureBinding*>(NERIN_MALLOC_ALIGNED(kMemGfxThread, 64, 16));
    w.device->bindings = combiners->bindings;
    const float matrix[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 0, 0, 3};
    GpuProgram* createdProgram = nullptr;
    std::string source = "!!GLSL text";
    bool success = false;
    uint8_t pixels[4] = {};
    std::vector<uint8_t> readback(24, 0);
    const std::vector<uint8_t> texture = Pattern(1000, 3);
    const std::vector<uint8_t> code = Pattern(5000, 9);
    const std::vector<uint8_t> constants = Pattern(96, 1);
    const std::vector<uint8_t> customIndices = Pattern(12, 4);
    const std::vector<uint8_t> vertices = Pattern(48, 5);
    const std::vector<uint8_t> dynamicIndices = Pattern(6, 6);

    struct Row
    {
        const char* name;
        std::function<void(CommandWriter&)> write;
        std::vector<std::string> calls;
    };
    // clang-format off
    const std::vector<Row> rows = {
        {"InvalidateState", [](CommandWriter& c) { c.Id(10001); }, {"InvalidateState"}},
        {"SetMaxBufferedFrames", [](CommandWriter& c) { c.Id(10003).I32(3); }, {"SetMaxBufferedFrames 3"}},
        {"Clear", [](CommandWriter& c) { c.Id(10004); c.Rec(28, 4).At<uint32_t>(0, 7).At<float>(4, 0.25f).At<float>(16, 1.0f).At<float>(20, 0.5f).At<int32_t>(24, 9); },
         {"Clear 7 0.25 0 0 1 0.5 9"}},
        {"SetUserBackfaceMode", [](CommandWriter& c) { c.Id(10005).I32(1); }, {"SetUserBackfaceMode 1"}},
        {"SetInvertProjectionMatrix", [](CommandWriter& c) { c.Id(10006).I32(5); }, {"SetInvertProjectionMatrix 1"}},
        {"CreateBlendState", [&](CommandWriter& c) { c.Id(10008).Ptr(&blend); }, {}},
        {"CreateDepthState", [&](CommandWriter& c) { c.Id(10009).Ptr(&depth); }, {}},
        {"CreateStencilState", [&](CommandWriter& c) { c.Id(10010).Ptr(&stencil); }, {}},
        {"CreateRasterState", [&](CommandWriter& c) { c.Id(10011).Ptr(&raster); }, {}},
        {"SetBlendState", [&](CommandWriter& c) { c.Id(10012).Ptr(&blend).F32(0.5f); }, {"SetBlendState 0.5"}},
        {"SetDepthState", [&](CommandWriter& c) { c.Id(10013).Ptr(&depth); }, {"SetDepthState"}},
        {"SetStencilState", [&](CommandWriter& c) { c.Id(10014).Ptr(&stencil).I32(4); }, {"SetStencilState 4"}},
        {"SetRasterState", [&](CommandWriter& c) { c.Id(10015).Ptr(&raster); }, {"SetRasterState"}},
        {"SetSRGBWrite", [](CommandWriter& c) { c.Id(10016).I32(0); }, {"SetSRGBWrite 0"}},
        {"SetWorldMatrix", [&](CommandWriter& c) { c.Id(10017).Floats(matrix, 16); }, {"SetWorldMatrix 2 3"}},
        {"SetViewMatrix", [&](CommandWriter& c) { c.Id(10018).Floats(matrix, 16); }, {"SetViewMatrix 2 3"}},
        {"SetProjectionMatrix", [&](CommandWriter& c) { c.Id(10019).Floats(matrix, 16); }, {"SetProjectionMatrix 2 3"}},
        {"SetInverseScale", [](CommandWriter& c) { c.Id(10020).F32(0.125f); }, {"SetInverseScale 0.125"}},
        {"SetNormalizationBackface", [](CommandWriter& c) { c.Id(10021); c.Rec(8, 4).At<int32_t>(0, 2).At<uint8_t>(4, 1); }, {"SetNormalizationBackface 2 1"}},
        {"SetFFLighting", [](CommandWriter& c) { c.Id(10022); c.Rec(8, 4).At<uint8_t>(0, 1).At<uint8_t>(1, 0).At<int32_t>(4, 3); }, {"SetFFLighting 1 0 3"}},
        {"SetMaterial", [](CommandWriter& c) { c.Id(10023); c.Rec(68, 4).At<float>(0, 1).At<float>(20, 2).At<float>(40, 3).At<float>(60, 4).At<float>(64, 5); },
         {"SetMaterial 1 2 3 4 5"}},
        {"SetColor", [](CommandWriter& c) { c.Id(10024); c.Rec(16, 4).At<float>(0, 0.5f).At<float>(12, 0.75f); }, {"SetColor 0.5 0.75"}},
        {"SetViewport", [](CommandWriter& c) { c.Id(10025); c.Rec(16, 4).At<int32_t>(0, 1).At<int32_t>(4, 2).At<int32_t>(8, 30).At<int32_t>(12, 40); },
         {"SetViewport 1 2 30 40"}},
        {"SetScissorRect", [](CommandWriter& c) { c.Id(10026); c.Rec(16, 4).At<int32_t>(0, 5).At<int32_t>(4, 6).At<int32_t>(8, 7).At<int32_t>(12, 8); },
         {"SetScissorRect 5 6 7 8"}},
        {"DisableScissor", [](CommandWriter& c) { c.Id(10027); }, {"DisableScissor"}},
        {"CreateTextureCombiners", [&](CommandWriter& c) { c.Id(10028).Ptr(combiners); c.Rec(8, 4).At<int32_t>(0, 2).At<uint8_t>(4, 1).At<uint8_t>(5, 0); },
         {"CreateTextureCombiners 2 1 0 nosheet bindings"}},
        {"SetTextureCombiners", [&](CommandWriter& c) {
             c.Id(10030).Ptr(combiners);
             auto envs = c.Rec(160, 4); envs.At<uint32_t>(0, 77);
             auto colors = c.Rec(32, 4); colors.At<float>(0, 0.25f); },
         {"SetTextureCombinersThreadable 192 77 0.25"}},
        {"SetTexture", [](CommandWriter& c) { c.Id(10031); c.Rec(24, 4).At<int32_t>(0, 2).At<int32_t>(4, 1).At<int32_t>(8, 1).At<uint32_t>(12, 55).At<int32_t>(16, 2).At<float>(20, 0); },
         {"SetTexture 2 1 55 2"}},
        {"SetTextureParams", [](CommandWriter& c) { c.Id(10032); c.Rec(28, 4).At<uint32_t>(0, 12).At<int32_t>(4, 2).At<int32_t>(8, 1).At<int32_t>(12, 1).At<int32_t>(16, 4).At<uint8_t>(20, 1).At<int32_t>(24, 1); },
         {"SetTextureParams 12 2 1 1 4 1 1"}},
        {"SetTextureTransform", [](CommandWriter& c) { c.Id(10033); c.Rec(80, 4).At<int32_t>(0, 1).At<int32_t>(4, 2).At<int32_t>(8, 3).At<uint8_t>(12, 1).At<float>(16, 6).At<float>(76, 9); },
         {"SetTextureTransform 1 2 3 1 6 9"}},
        {"SetMaterialProperties", [](CommandWriter& c) {
             c.Id(10034); c.Rec(8, 4).At<int32_t>(0, 2).At<int32_t>(4, 5);
             c.Rec(48, 8).At<int32_t>(0, 11).At<uint8_t>(4, 1).At<uint8_t>(5, 1).At<uint64_t>(8, 1).At<uint64_t>(16, 0)
                         .At<int32_t>(24, 12).At<uint8_t>(28, 1).At<uint8_t>(29, 4).At<uint64_t>(32, 1).At<uint64_t>(40, 1);
             c.Rec(20, 4).At<float>(0, 1.5f).At<float>(4, 2.5f); },
         {"SetMaterialProperties 11:1.5 12:2.5"}},
        {"CreateGpuProgram", [&](CommandWriter& c) { c.Id(10035); c.Rec(40, 8).Ptr(0, nullptr).Ptr(8, source.c_str()).Ptr(16, &source).Ptr(24, nullptr).Ptr(32, &createdProgram); },
         {"CreateGpuProgram !!GLSL text"}},
        {"CreateShaderParameters", [](CommandWriter& c) { c.Id(10037); c.Rec(16, 8).Ptr(0, reinterpret_cast<void*>(0x30)).At<int32_t>(8, 2); },
         {"CreateShaderParameters 48 2"}},
        {"DestroySubProgram", [](CommandWriter& c) { c.Id(10038).Ptr(reinterpret_cast<void*>(0x31)); }, {"DestroySubProgram 49"}},
        {"SetConstantBufferInfo", [](CommandWriter& c) { c.Id(10039).I32(3).I32(256); }, {"SetConstantBufferInfo 3 256"}},
        {"DisableLights", [](CommandWriter& c) { c.Id(10040).I32(2); }, {"DisableLights 2"}},
        {"SetLight", [](CommandWriter& c) { c.Id(10041).I32(1); c.Rec(64, 4).At<float>(36, 0.5f).At<float>(48, 10.0f); }, {"SetLight 1 0.5 10"}},
        {"SetAmbient", [](CommandWriter& c) { c.Id(10042); c.Rec(16, 4).At<float>(0, 0.1f).At<float>(12, 1.0f); }, {"SetAmbient 0.1 1"}},
        {"EnableFog", [](CommandWriter& c) { c.Id(10043); c.Rec(32, 4).At<int32_t>(0, 2).At<float>(12, 0.5f).At<float>(28, 0.01f); }, {"EnableFog 2 0.5 0.01"}},
        {"DisableFog", [](CommandWriter& c) { c.Id(10044); }, {"DisableFog"}},
        {"BeginStaticBatching", [](CommandWriter& c) { c.Id(10048); c.Rec(44, 4).At<int32_t>(40, 3); }, {"BeginStaticBatching 3"}},
        {"StaticBatchMesh", [](CommandWriter& c) { c.Id(10049); c.Rec(32, 8).At<uint32_t>(0, 1).At<uint32_t>(4, 2).At<uint32_t>(16, 3).At<uint32_t>(24, 4).At<uint32_t>(28, 5); },
         {"StaticBatchMesh 1 2 3 4 5"}},
        {"CreateVBO", [&](CommandWriter& c) { c.Id(10109).Ptr(&vboRecord); }, {"CreateVBO"}},
        {"EndStaticBatching", [&](CommandWriter& c) { c.Id(10050); c.Rec(80, 8).Ptr(0, &vboRecord).At<float>(8 + 48, 4.0f).At<int32_t>(72, 2).At<int32_t>(76, 7); },
         {"EndStaticBatching vbo 4 2 7"}},
        {"BeginDynamicBatching", [](CommandWriter& c) { c.Id(10051); c.Rec(72, 8).At<uint32_t>(40, 9).At<uint64_t>(48, 100).At<uint64_t>(56, 200).At<int32_t>(64, 1); },
         {"BeginDynamicBatching 9 100 200 1"}},
        {"DynamicBatchMesh", [](CommandWriter& c) { c.Id(10052); c.Rec(184, 8).At<float>(0, 2.0f).At<uint32_t>(64 + 84, 33).At<uint32_t>(152, 1).At<uint32_t>(156, 2).At<uint32_t>(168, 3).At<uint32_t>(176, 4).At<uint32_t>(180, 5); },
         {"DynamicBatchMesh 2 33 1 2 3 4 5"}},
        {"EndDynamicBatching", [](CommandWriter& c) { c.Id(10053).I32(1); }, {"EndDynamicBatching 1"}},
        {"AddBatchingStats", [](CommandWriter& c) { c.Id(10054); c.Rec(12, 4).At<int32_t>(0, 10).At<int32_t>(4, 20).At<int32_t>(8, 2); }, {"AddBatchingStats 10 20 2"}},
        {"CreateRenderColorSurface", [&](CommandWriter& c) { c.Id(10055).Ptr(&colorSurface); c.Rec(32, 4).At<uint32_t>(0, 21).At<int32_t>(4, 256).At<int32_t>(8, 128).At<int32_t>(12, 1).At<int32_t>(16, 24).At<int32_t>(20, 2).At<int32_t>(24, 7).At<uint32_t>(28, 4); },
         {"CreateRenderColorSurface 21 256 128 1 24 2 7 4"}},
        {"CreateRenderDepthSurface", [&](CommandWriter& c) { c.Id(10056).Ptr(&depthSurface); c.Rec(28, 4).At<uint32_t>(0, 22).At<int32_t>(4, 256).At<int32_t>(8, 128).At<int32_t>(12, 1).At<int32_t>(16, 2).At<int32_t>(20, 2).At<uint32_t>(24, 1); },
         {"CreateRenderDepthSurface 22 256 128 1 2 2 1"}},
        {"DiscardContents", [&](CommandWriter& c) { c.Id(10058).Ptr(&colorSurface); }, {"DiscardContents 81"}},
        {"SetRenderTargets", [&](CommandWriter& c) { c.Id(10059); c.Rec(48, 8).Ptr(0, &colorSurface).Ptr(32, &depthSurface).At<int32_t>(40, 1).At<int32_t>(44, -1); },
         {"SetRenderTargets 1 81 d82 -1"}},
        {"SetRenderTargetsMip", [&](CommandWriter& c) { c.Id(10060); c.Rec(48, 8).Ptr(0, &colorSurface).Ptr(8, nullptr).At<int32_t>(40, 2).At<int32_t>(44, 3); c.I32(1); },
         {"SetRenderTargetsMip 2 81 0 d0 3 mip 1"}},
        {"ResolveColorSurface", [&](CommandWriter& c) { c.Id(10061).Ptr(&colorSurface).Ptr(&depthSurface); }, {"ResolveColorSurface 81 82"}},
        {"ResolveDepthIntoTexture", [&](CommandWriter& c) { c.Id(10062); c.Rec(16, 8).Ptr(0, nullptr).Ptr(8, &depthSurface); }, {"ResolveDepthIntoTexture 0 82"}},
        {"SetSurfaceFlags", [&](CommandWriter& c) { c.Id(10063); c.Rec(16, 8).Ptr(0, &colorSurface).At<uint32_t>(8, 5).At<uint32_t>(12, 6); }, {"SetSurfaceFlags 81 5 6"}},
        {"UploadTexture2D", [&](CommandWriter& c) { c.Id(10064); c.Rec(44, 4).At<uint32_t>(0, 30).At<int32_t>(4, 2).At<int32_t>(8, 1000).At<int32_t>(12, 16).At<int32_t>(16, 8).At<int32_t>(20, 4).At<int32_t>(24, 1).At<uint32_t>(28, 2).At<int32_t>(32, 0).At<int32_t>(36, 1).At<int32_t>(40, 1); c.InlineBlock(texture); },
         {"UploadTexture2D 30 2 " + BytesOf(texture) + " 16 8 4 1 2 0 1 1"}},
        {"UploadTextureSubData2D", [&](CommandWriter& c) { c.Id(10065); c.Rec(36, 4).At<uint32_t>(0, 31).At<int32_t>(4, 1000).At<int32_t>(8, 1).At<int32_t>(12, 2).At<int32_t>(16, 3).At<int32_t>(20, 4).At<int32_t>(24, 5).At<int32_t>(28, 4).At<int32_t>(32, 0); c.InlineBlock(texture); },
         {"UploadTextureSubData2D 31 " + BytesOf(texture) + " 1 2 3 4 5 4 0"}},
        {"UploadTextureCube", [&](CommandWriter& c) { c.Id(10066); c.Rec(32, 4).At<uint32_t>(0, 32).At<int32_t>(4, 1000).At<int32_t>(8, 160).At<int32_t>(12, 8).At<int32_t>(16, 5).At<int32_t>(20, 1).At<uint32_t>(24, 0).At<int32_t>(28, 1); c.InlineBlock(texture); },
         {"UploadTextureCube 32 " + BytesOf(texture) + " 160 8 5 1 0 1"}},
        {"UploadTexture3D", [&](CommandWriter& c) { c.Id(10067); c.Rec(32, 4).At<uint32_t>(0, 33).At<int32_t>(4, 1000).At<int32_t>(8, 4).At<int32_t>(12, 5).At<int32_t>(16, 6).At<int32_t>(20, 4).At<int32_t>(24, 1).At<uint32_t>(28, 0); c.InlineBlock(texture); },
         {"UploadTexture3D 33 " + BytesOf(texture) + " 4 5 6 4 1 0"}},
        {"DeleteTexture", [](CommandWriter& c) { c.Id(10068).U32(30); }, {"DeleteTexture 30"}},
        {"BeginFrame", [](CommandWriter& c) { c.Id(10069); }, {"BeginFrame"}},
        {"EndFrame", [](CommandWriter& c) { c.Id(10070); }, {"EndFrame"}},
        {"PresentFrame", [](CommandWriter& c) { c.Id(10071).I32(0).U32(1); }, {"PresentFrame"}},
        {"HandleInvalidState", [&](CommandWriter& c) { c.Id(10072).Ptr(&success); }, {"HandleInvalidState"}},
        {"FinishRendering", [](CommandWriter& c) { c.Id(10073); }, {"FinishRendering"}},
        {"InsertCPUFence", [](CommandWriter& c) { c.Id(10074); }, {}},
        {"ImmediateBegin", [](CommandWriter& c) { c.Id(10080).I32(2); }, {"ImmediateBegin 2"}},
        {"ImmediateNormal", [](CommandWriter& c) { c.Id(10076); c.Rec(12, 4).At<float>(0, 0).At<float>(4, 1).At<float>(8, 0); }, {"ImmediateNormal 0 1 0"}},
        {"ImmediateColor", [](CommandWriter& c) { c.Id(10077); c.Rec(16, 4).At<float>(0, 1).At<float>(12, 0.5f); }, {"ImmediateColor 1 0 0 0.5"}},
        {"ImmediateTexCoordAll", [](CommandWriter& c) { c.Id(10078); c.Rec(12, 4).At<float>(0, 0.25f); }, {"ImmediateTexCoordAll 0.25 0 0"}},
        {"ImmediateTexCoord", [](CommandWriter& c) { c.Id(10079); c.Rec(16, 4).At<int32_t>(0, 1).At<float>(4, 0.5f).At<float>(12, 2); }, {"ImmediateTexCoord 1 0.5 0 2"}},
        {"ImmediateVertex", [](CommandWriter& c) { c.Id(10075); c.Rec(12, 4).At<float>(0, 1).At<float>(4, 2).At<float>(8, 3); }, {"ImmediateVertex 1 2 3"}},
        {"ImmediateEnd", [](CommandWriter& c) { c.Id(10081); }, {"ImmediateEnd"}},
        {"CaptureScreenshot", [&](CommandWriter& c) { c.Id(10082); c.Rec(32, 8).At<int32_t>(0, 1).At<int32_t>(4, 2).At<int32_t>(8, 3).At<int32_t>(12, 4).Ptr(16, pixels).Ptr(24, &success); },
         {"CaptureScreenshot 1 2 3 4"}},
        {"ReadbackImage", [&](CommandWriter& c) { c.Id(10083); c.Rec(40, 8).Ptr(0, readback.data()).At<int32_t>(8, 1).At<int32_t>(12, 2).At<int32_t>(16, 3).At<int32_t>(20, 4).At<int32_t>(24, 5).At<int32_t>(28, 6).Ptr(32, &success); },
         {"ReadbackImage 1 2 3 4 5 6"}},
        {"GrabIntoRenderTexture", [&](CommandWriter& c) { c.Id(10084); c.Rec(32, 8).Ptr(0, &colorSurface).Ptr(8, nullptr).At<int32_t>(16, 1).At<int32_t>(20, 2).At<int32_t>(24, 3).At<int32_t>(28, 4); },
         {"GrabIntoRenderTexture 81 0 1 2 3 4"}},
        {"SetActiveContext", [&](CommandWriter& c) { c.Id(10085).Ptr(w.device); }, {"SetActiveContext device"}},
        {"SetWireframe", [](CommandWriter& c) { c.Id(10093).I32(1); }, {"SetWireframe 1"}},
        {"VBO_UpdateVertexData", [&](CommandWriter& c) { c.Id(10096).Ptr(&vboRecord); c.Rec(88, 8).Ptr(72, vertices.data()).At<uint32_t>(80, 48).At<uint32_t>(84, 4); c.InlineBlock(vertices); },
         {"VBO::UpdateVertexData 4"}},
        {"VBO_UpdateIndexData", [&](CommandWriter& c) { c.Id(10097).Ptr(&vboRecord).I32(3).U32(1); c.InlineBlock(dynamicIndices); }, {"VBO::UpdateIndexData 3"}},
        {"VBO_Draw", [&](CommandWriter& c) { c.Id(10098); c.Rec(72, 8).Ptr(0, &vboRecord).At<uint32_t>(48, 6).At<uint32_t>(52, 3).At<int32_t>(56, 0).At<uint32_t>(60, 1).At<uint32_t>(64, 4); },
         {"VBO::DrawVBO 6 3 0 1 4"}},
        {"VBO_DrawCustomIndexed", [&](CommandWriter& c) { c.Id(10099); c.Rec(72, 8).Ptr(0, &vboRecord).At<uint32_t>(48, 6).At<int32_t>(52, 0).At<uint32_t>(56, 0).At<uint32_t>(60, 4).At<uint32_t>(64, 4); c.Streamed(customIndices.data(), 12); },
         {"VBO::DrawCustomIndexed 6 0 0 4 4"}},
        {"VBO_Recreate", [&](CommandWriter& c) { c.Id(10100).Ptr(&vboRecord); }, {"VBO::Recreate"}},
        {"VBO_SetVertexStreamMode", [&](CommandWriter& c) { c.Id(10103); c.Rec(16, 8).Ptr(0, &vboRecord).At<uint32_t>(8, 1).At<int32_t>(12, 2); }, {}},
        {"VBO_SetIndicesDynamic", [&](CommandWriter& c) { c.Id(10104); c.Rec(16, 8).Ptr(0, &vboRecord).At<int32_t>(8, 1); }, {}},
        {"VBO_UseAsStreamOutput", [&](CommandWriter& c) { c.Id(10111).Ptr(&vboRecord); }, {}},
        // Stream 0 keeps no CPU copy here, so the map fails and the streamed bytes are consumed unused.
        {"VBO_UnmapVertexStream", [&](CommandWriter& c) { c.Id(10101); c.Rec(16, 8).Ptr(0, &vboRecord).At<uint32_t>(8, 0).At<uint32_t>(12, 48); c.Streamed(vertices.data(), 48); },
         {"VBO::MapVertexStream 0"}},
        {"DynamicVBO_ReleaseChunk", [&](CommandWriter& c) { c.Id(10112); c.Rec(20, 4).At<uint32_t>(0, 1).At<uint32_t>(4, 12).At<uint32_t>(8, 4).At<uint32_t>(12, 3).At<int32_t>(16, 0); c.Streamed(vertices.data(), 48).Streamed(dynamicIndices.data(), 6); },
         {"DynamicVBO::GetChunk 1 4 3 0", "DynamicVBO::ReleaseChunk 4 3"}},
        {"DynamicVBO_DrawChunk", [](CommandWriter& c) { c.Id(10113); c.Rec(40, 4); }, {"DynamicVBO::DrawChunk"}},
        {"DeleteVBO", [&](CommandWriter& c) { c.Id(10110).Ptr(NERIN_NEW(ClientDeviceVBO, kMemGfxThread)(vboRecord)); }, {"DeleteVBO vbo"}},
        {"InsertCustomMarker", [](CommandWriter& c) { c.Id(10132).I32(17); }, {"InsertCustomMarker 17"}},
        {"SetComputeBufferData", [&](CommandWriter& c) { c.Id(10133).U32(5).U64(5000).Streamed(code.data(), 5000); }, {"SetComputeBufferData 5 " + BytesOf(code)}},
        {"GetComputeBufferData", [&](CommandWriter& c) { c.Id(10134).U32(5).U64(24).Ptr(readback.data()); }, {"GetComputeBufferData 5 24"}},
        {"CopyComputeBufferCount", [](CommandWriter& c) { c.Id(10135).U32(1).U32(2).U32(3); }, {"CopyComputeBufferCount 1 2 3"}},
        {"SetRandomWriteTargetTexture", [](CommandWriter& c) { c.Id(10136).I32(1).U32(40); }, {"SetRandomWriteTargetTexture 1 40"}},
        {"SetRandomWriteTargetBuffer", [](CommandWriter& c) { c.Id(10137).I32(2).U32(6); }, {"SetRandomWriteTargetBuffer 2 6"}},
        {"ClearRandomWriteTargets", [](CommandWriter& c) { c.Id(10138); }, {"ClearRandomWriteTargets"}},
        {"CreateComputeProgram", [&](CommandWriter& c) { c.Id(10139).Ptr(program).U64(5000).Streamed(code.data(), 5000); }, {"CreateComputeProgram " + BytesOf(code)}},
        {"DispatchComputeProgram", [&](CommandWriter& c) { c.Id(10147).Ptr(program).U32(8).U32(4).U32(1); }, {"DispatchComputeProgram 203 8 4 1"}},
        {"DestroyComputeProgram", [&](CommandWriter& c) { c.Id(10140).Ptr(program); }, {"DestroyComputeProgram 203"}},
        {"CreateComputeConstantBuffers", [&](CommandWriter& c) { c.Id(10141).U32(2).Ptr(cb0).Ptr(cb1); }, {"CreateComputeConstantBuffers 2 64 128"}},
        {"UpdateComputeConstantBuffers", [&](CommandWriter& c) {
             c.Id(10145).U32(2).U32(3).Ptr(cb0).U32(64).U32(0).I32(1).Ptr(nullptr).U32(32).U32(64).I32(2).U64(96).Streamed(constants.data(), 96); },
         {"UpdateComputeConstantBuffers 2 3 256/64/0/1 0/32/64/2 " + BytesOf(constants)}},
        {"DestroyComputeConstantBuffers", [&](CommandWriter& c) { c.Id(10142).U32(3).Ptr(cb0).Ptr(nullptr).Ptr(cb1); }, {"DestroyComputeConstantBuffers 3 256 0 257"}},
        {"CreateComputeBuffer", [](CommandWriter& c) { c.Id(10143).U32(7).U64(100).U64(16).U32(2); }, {"CreateComputeBuffer 7 100 16 2"}},
        {"DestroyComputeBuffer", [](CommandWriter& c) { c.Id(10144).U32(7); }, {"DestroyComputeBuffer 7"}},
        {"UpdateComputeResources", [](CommandWriter& c) { c.Id(10146).U32(1).U32(40).I32(0).U32(1).U32(9).U32(1).U32(6).I32(1).U32(1).U32(7).U32(41).U32(2); },
         {"UpdateComputeResources t40@0 s9 i6@1 o7/41@2"}},
        {"DrawNullGeometry", [](CommandWriter& c) { c.Id(10148).I32(0).I32(3).I32(2); }, {"DrawNullGeometry 0 3 2"}},
        {"DrawNullGeometryIndirect", [](CommandWriter& c) { c.Id(10149).I32(5).U32(3).U32(16); }, {"DrawNullGeometryIndirect 5 16"}},
        {"DeleteGPUSkinningInfo", [](CommandWriter& c) { c.Id(10150).Ptr(reinterpret_cast<void*>(0x90)); }, {"DeleteGPUSkinningInfo 144"}},
        {"SkinOnGPU", [&](CommandWriter& c) { c.Id(10151).Ptr(reinterpret_cast<void*>(0x90)).Ptr(&vboRecord).Byte(1); }, {"SkinOnGPU 144 1"}},
        {"UpdateSkinSourceData", [](CommandWriter& c) { c.Id(10152).Ptr(reinterpret_cast<void*>(0x90)).Ptr(reinterpret_cast<void*>(0x91)).Ptr(reinterpret_cast<void*>(0x92)).Byte(1); },
         {"UpdateSkinSourceData 144 145 146 1"}},
        {"UpdateSkinBonePoses", [&](CommandWriter& c) { c.Id(10153).Ptr(reinterpret_cast<void*>(0x90)).I32(2).Floats(matrix, 16).Floats(matrix, 16); }, {"UpdateSkinBonePoses 144 2 3"}},
        {"DestroyRenderSurface", [&](CommandWriter& c) { c.Id(10057).Ptr(new ClientDeviceRenderSurface(colorSurface)); }, {"DestroyRenderSurface 81"}},
        {"DeleteTextureCombiners", [&](CommandWriter& c) { c.Id(10029).Ptr(combiners); }, {"DeleteTextureCombiners 192"}},
    };
    // clang-format on
    LogCapture log;
    for (const Row& row : rows)
    {
        w.device->ClearCalls();
        row.write(w.write);
        // The command after each row's shows that the row consumed exactly its payload.
        w.write.Id(10001);
        w.RunAll();
        std::vector<std::string> expected = row.calls;
        expected.push_back("InvalidateState");
        EXPECT_EQ(w.device->Calls(), expected) << row.name;
        EXPECT_FALSE(w.queue.HasDataToRead()) << row.name;
    }
    EXPECT_EQ(createdProgram, reinterpret_cast<GpuProgram*>(0x6060)) << "the program is stored through the result slot";
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Failed to map vertex stream!"});
    EXPECT_TRUE(success);
    EXPECT_EQ(pixels[0], 0x7F);
    EXPECT_EQ(readback[23], 0x42);
    EXPECT_NE(blend.internalState, nullptr) << "creation stores the device object into the client record";
    EXPECT_EQ(blend.internalState->sourceState.srcBlend, uint32_t(kBlendSrcAlpha));
    EXPECT_EQ(colorSurface.internalHandle.object, 0x51u);
    EXPECT_EQ(vboRecord.internalVBO, w.device->lastVBO);
    EXPECT_EQ(w.worker.GetFenceCounter(), 1u);
    EXPECT_TRUE(w.worker.DidPresentFrame(1));
}

TEST(GfxDeviceWorker, BlocksUpToHalfTheQueueTravelInlineAndLargerOnesStream)
{
    SingleThreadWorker w;
    struct Case
    {
        int size;
        bool streamed;
    };
    const Case cases[] = {{4194304, false}, {4194305, true}, {0, false}, {3, false}};
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> pixels = Pattern(size_t(c.size), uint8_t(c.size));
        w.device->ClearCalls();
        w.write.Id(kGfxCmd_UploadTexture2D);
        w.write.Rec(44, 4).At<uint32_t>(0, 12).At<int32_t>(4, 2).At<int32_t>(8, c.size).At<int32_t>(12, 1).At<int32_t>(16, 1).At<int32_t>(20, 4);
        if (c.streamed)
            w.write.Streamed(pixels.data(), uint32_t(c.size));
        else
            w.write.InlineBlock(pixels);
        w.write.Id(kGfxCmd_InvalidateState);
        w.RunAll();
        const std::vector<std::string> expected = {"UploadTexture2D 12 2 " + BytesOf(pixels) + " 1 1 4 0 0 0 0 0", "InvalidateState"};
        EXPECT_EQ(w.device->Calls(), expected) << c.size;
    }
}

// The stream has no length word: past an identifier that is no command nothing can be read as one.
TEST(GfxDeviceWorker, UnknownIdentifierOnTheQueueStopsTheWorkerWithTheCommandBeforeIt)
{
    const uint32_t unknown[] = {10002, 10007, 10092, 10154, 0, 10000, 0xFFFFFFFFu};
    for (uint32_t id : unknown)
    {
        SingleThreadWorker w;
        LogCapture log;
        w.write.Id(kGfxCmd_DisableFog).Id(id).Id(kGfxCmd_DisableScissor);
        w.RunAll();
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Gfx command not handled: " + std::to_string(id) +
                                                           " (Last command: 10044); the device worker stops reading commands"});
        EXPECT_EQ(w.device->Calls(), std::vector<std::string>{"DisableFog"}) << id << ": nothing after it runs";
        EXPECT_TRUE(w.worker.HasStopped());
        EXPECT_TRUE(w.worker.IsQuitting());
        // Nothing more is read, and a wait for an answer that will never come returns.
        w.worker.RunCommand(w.worker.GetCurrentStream());
        EXPECT_EQ(w.device->Calls(), std::vector<std::string>{"DisableFog"});
        w.worker.WaitForSignal();
        w.worker.WaitForEvent(GfxDeviceWorker::kEventTypePresent);
        w.worker.WaitOnCPUFence(w.worker.GetFenceCounter() + 1);
    }
}

TEST(GfxDeviceWorker, VertexStreamUpdateFillsTheMappedStreamOrDiscards)
{
    SingleThreadWorker w;
    ClientDeviceVBO record;
    record.internalVBO = w.device->CreateVBO();
    record.internalVBO->SetVertexStreamMode(0, VBO::kStreamModeWritePersist);
    std::vector<uint8_t> initial(48, 0);
    VertexBufferData data;
    data.streams[0].channelMask = 1;
    data.streams[0].stride = 12;
    data.buffer = initial.data();
    data.bufferSize = 48;
    data.vertexCount = 4;
    record.internalVBO->UpdateVertexData(data);

    const std::vector<uint8_t> update = Pattern(48, 40);
    auto send = [&] {
        w.write.Id(kGfxCmd_VBO_UnmapVertexStream);
        w.write.Rec(16, 8).Ptr(0, &record).At<uint32_t>(8, 0).At<uint32_t>(12, 48);
        w.write.Streamed(update.data(), 48);
        w.write.Id(kGfxCmd_InvalidateState);
        w.RunAll();
    };
    w.device->SetValidState(false);
    w.device->ClearCalls();
    send();
    EXPECT_EQ(w.device->Calls(), std::vector<std::string>{"InvalidateState"}) << "an invalid device consumes the bytes unmapped";

    w.device->SetValidState(true);
    w.device->ClearCalls();
    send();
    EXPECT_EQ(w.device->Calls(), (std::vector<std::string>{"VBO::MapVertexStream 0", "VBO::UnmapVertexStream 0", "InvalidateState"}));
    VertexStreamData mapped;
    ASSERT_TRUE(record.internalVBO->MapVertexStream(mapped, 0));
    EXPECT_EQ(std::memcmp(mapped.buffer, update.data(), 48), 0) << "the streamed bytes land in the mapped stream";
    record.internalVBO->UnmapVertexStream(0);
    w.device->DeleteVBO(record.internalVBO);
}

namespace
{
// Display lists recorded by hand: the command bytes followed by the end command.
ThreadedDisplayList* MakeList(const std::function<void(CommandWriter&)>& commands)
{
    ThreadedStreamBuffer recording(ThreadedStreamBuffer::kModeGrowable, 0);
    CommandWriter c(recording);
    commands(c);
    c.Id(kGfxCmd_DisplayList_End);
    return NERIN_NEW(ThreadedDisplayList, kMemGfxDevice)(recording.GetBuffer(), recording.GetCurrentSize());
}
} // namespace

TEST(GfxDeviceWorker, NestedListsReturnToTheirCallers)
{
    SingleThreadWorker w;
    ThreadedDisplayList* inner = MakeList([](CommandWriter& c) { c.Id(kGfxCmd_SetWireframe).I32(1); });
    ThreadedDisplayList* outer = MakeList([&](CommandWriter& c) {
        c.Id(kGfxCmd_DisableFog);
        c.Id(kGfxCmd_DisplayList_Call).Ptr(inner);
        c.Id(kGfxCmd_DisableScissor);
    });
    // The live queue's call carries the reference its writer took.
    outer->AddRef();
    w.write.Id(kGfxCmd_DisplayList_Call).Ptr(outer).Id(kGfxCmd_InvalidateState);
    w.RunAll();
    EXPECT_EQ(w.device->Calls(), (std::vector<std::string>{"DisableFog", "SetWireframe 1", "DisableScissor", "InvalidateState"}));
    EXPECT_EQ(w.worker.GetCallDepth(), 0);
    EXPECT_EQ(outer->GetRefCount(), 1) << "the streamed call's reference is dropped at the list's end";
    outer->Release();
    inner->Release();
}

// The outer list owns the reference to a list it calls; each replay of the outer list must not spend
// it. Replayed twice from the queue and once immediately, the inner list is still alive afterwards.
TEST(GfxDeviceWorker, ReplayingAListThatCallsAnotherKeepsTheInnerListAlive)
{
    SingleThreadWorker w;
    ThreadedDisplayList* inner = MakeList([](CommandWriter& c) { c.Id(kGfxCmd_DisableFog); });
    ThreadedDisplayList* outer = MakeList([&](CommandWriter& c) { c.Id(kGfxCmd_DisplayList_Call).Ptr(inner); });
    for (int i = 0; i < 2; ++i)
    {
        outer->AddRef();
        w.write.Id(kGfxCmd_DisplayList_Call).Ptr(outer);
    }
    w.RunAll();
    w.worker.CallImmediate(outer);
    EXPECT_EQ(w.device->Calls(), (std::vector<std::string>{"DisableFog", "DisableFog", "DisableFog"}));
    EXPECT_EQ(inner->GetRefCount(), 1);
    EXPECT_EQ(outer->GetRefCount(), 1);
    outer->Release();
    inner->Release();
}

TEST(GfxDeviceWorker, BlocksInsideAListAreReadInlineWhateverTheirSize)
{
    SingleThreadWorker w;
    const std::vector<uint8_t> pixels = Pattern(5 * 1024 * 1024, 1);
    ThreadedDisplayList* list = MakeList([&](CommandWriter& c) {
        c.Id(kGfxCmd_UploadTexture2D);
        c.Rec(44, 4).At<uint32_t>(0, 8).At<int32_t>(4, 2).At<int32_t>(8, int32_t(pixels.size()));
        c.InlineBlock(pixels);
    });
    w.worker.CallImmediate(list);
    EXPECT_EQ(w.device->Calls(), std::vector<std::string>{"UploadTexture2D 8 2 " + BytesOf(pixels) + " 0 0 0 0 0 0 0 0"});
    list->Release();
}

TEST(GfxDeviceWorker, UnknownIdentifierInAListSkipsTheRestOfTheList)
{
    SingleThreadWorker w;
    ThreadedDisplayList* list = MakeList([](CommandWriter& c) {
        c.Id(kGfxCmd_DisableFog);
        c.Id(10002).I32(kGfxCmd_SetWireframe).I32(1);
        c.Id(kGfxCmd_DisplayList_End);
    });
    list->AddRef();
    w.write.Id(kGfxCmd_DisplayList_Call).Ptr(list).Id(kGfxCmd_DisableScissor);
    LogCapture log;
    w.RunAll();
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Gfx command not handled: 10002 (Last command: 10044); the rest of the display list is skipped"});
    EXPECT_EQ(w.device->Calls(), (std::vector<std::string>{"DisableFog", "DisableScissor"})) << "the caller's stream goes on";
    EXPECT_FALSE(w.worker.HasStopped());
    EXPECT_EQ(w.worker.GetCallDepth(), 0);
    EXPECT_EQ(list->GetRefCount(), 1) << "leaving the list drops the call's reference";
    list->Release();
}

TEST(GfxDeviceWorker, ListWithoutEndCommandIsLeftAtItsEnd)
{
    SingleThreadWorker w;
    uint32_t bytes[1] = {kGfxCmd_DisableFog};
    ThreadedDisplayList* list = NERIN_NEW(ThreadedDisplayList, kMemGfxDevice)(bytes, 4);
    LogCapture log;
    w.worker.CallImmediate(list);
    EXPECT_EQ(w.worker.GetCallDepth(), 0);
    EXPECT_EQ(w.device->Calls(), std::vector<std::string>{"DisableFog"});
    EXPECT_TRUE(log.Contains("Reading past the end of a stream buffer"));
    list->Release();
}

// ---- Skinning

namespace
{
// A skin record of the size the real one has; deforming writes its stamp into the mapped output.
struct TestSkin
{
    uint32_t stamp;
    uint8_t* output;
    std::atomic<int>* poseReleases;
    uint8_t padding[104];
};
static_assert(sizeof(TestSkin) == 128, "");

class TestSkinning : public ISkinning
{
public:
    size_t GetSkinInfoSize() const override { return sizeof(TestSkin); }
    void CopySkinInfo(void* dest, const SkinMeshInfo& source) override { std::memcpy(dest, &source, sizeof(TestSkin)); }
    void DestroySkinInfo(SkinMeshInfo*) override {}
    void SetSkinOutput(SkinMeshInfo* info, void* output) override { reinterpret_cast<TestSkin*>(info)->output = static_cast<uint8_t*>(output); }
    void ReleaseSkinPose(SkinMeshInfo* info) override { reinterpret_cast<TestSkin*>(info)->poseReleases->fetch_add(1); }
    void DeformSkinnedMesh(SkinMeshInfo* info) override
    {
        TestSkin* skin = reinterpret_cast<TestSkin*>(info);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Read the record only now: a record that moved under the running job is caught here.
        std::memcpy(skin->output, &skin->stamp, 4);
        deformed.fetch_add(1);
    }
    std::atomic<int> deformed{0};
};
} // namespace

// Three meshes announced as one: the records past the announced count must not move the first while
// its job runs, and a mesh whose destination cannot be mapped stays unskinned.
TEST(GfxDeviceWorker, SkinningBatchKeepsRecordsInPlaceWhileJobsRun)
{
    TestSkinning skinning;
    SetISkinning(&skinning);
    CreateJobScheduler(2);
    {
        SingleThreadWorker w;
        std::atomic<int> poseReleases{0};
        ClientDeviceVBO records[4];
        for (ClientDeviceVBO& r : records)
        {
            r.internalVBO = w.device->CreateVBO();
            r.internalVBO->SetVertexStreamMode(0, VBO::kStreamModeWritePersist);
            std::vector<uint8_t> initial(16, 0);
            VertexBufferData data;
            data.streams[0].channelMask = 1;
            data.streams[0].stride = 4;
            data.buffer = initial.data();
            data.bufferSize = 16;
            data.vertexCount = 4;
            r.internalVBO->UpdateVertexData(data);
        }
        static_cast<RecordingVBO*>(records[1].internalVBO)->failMapCount = 1;
        w.write.Id(kGfxCmd_BeginSkinning).I32(1);
        for (uint32_t i = 0; i < 4; ++i)
        {
            w.write.Id(kGfxCmd_SkinMesh);
            w.write.Rec(128, 8).At<uint32_t>(0, 0xA0 + i).Ptr(16, &poseReleases);
            w.write.Ptr(&records[i]);
        }
        w.write.Id(kGfxCmd_EndSkinning);
        w.RunAll();
        EXPECT_EQ(skinning.deformed.load(), 3);
        EXPECT_EQ(poseReleases.load(), 4) << "every record's pose is released at the end";
        EXPECT_EQ(w.device->CallsStartingWith("VBO::UnmapVertexStream").size(), 3u) << "only the mapped destinations are unmapped";
        for (uint32_t i = 0; i < 4; ++i)
        {
            VertexStreamData mapped;
            ASSERT_TRUE(records[i].internalVBO->MapVertexStream(mapped, 0));
            uint32_t stamp;
            std::memcpy(&stamp, mapped.buffer, 4);
            EXPECT_EQ(stamp, i == 1 ? 0u : 0xA0 + i) << i;
            records[i].internalVBO->UnmapVertexStream(0);
            w.device->DeleteVBO(records[i].internalVBO);
        }
    }
    DestroyJobScheduler();
    SetISkinning(nullptr);
}

// ---- The render thread

namespace
{
// A worker with its render thread, over a device made by the registered factory.
struct ThreadedWorker
{
    ThreadedStreamBuffer queue{ThreadedStreamBuffer::kModeThreaded, kGfxCommandQueueSize};
    GfxDeviceWorker worker{4, &queue};
    WorkerTestDevice* device = nullptr;
    CommandWriter write{queue};

    ThreadedWorker()
    {
        RegisterGLGfxDeviceFactory(CreateWorkerTestDevice);
        device = static_cast<WorkerTestDevice*>(worker.Startup(kGfxRendererOpenGL, true, false));
    }
    ~ThreadedWorker()
    {
        write.Id(kGfxCmd_Quit);
        queue.WriteSubmitData();
        worker.WaitForSignal();
    }
    // Publishes, then waits until the worker has run everything written so far.
    void Finish()
    {
        write.Id(kGfxCmd_FinishRendering);
        queue.WriteSubmitData();
        worker.WaitForSignal();
    }
};
} // namespace

TEST(GfxDeviceWorker, StartupWithoutADeviceStartsNoThread)
{
    RegisterGLGfxDeviceFactory(CreateWorkerTestDevice);
    ThreadedStreamBuffer queue(ThreadedStreamBuffer::kModeThreaded, 1024);
    GfxDeviceWorker worker(4, &queue);
    for (GfxDeviceRenderer renderer : {kGfxRendererReserved1, kGfxRendererReserved2})
    {
        EXPECT_EQ(worker.Startup(renderer, true, false), nullptr);
        EXPECT_FALSE(worker.IsThreaded());
    }
}

TEST(GfxDeviceWorker, RenderThreadOwnsTheDeviceAndHandsItOverOnRequest)
{
    ThreadedWorker t;
    ASSERT_NE(t.device, nullptr);
    ASSERT_TRUE(t.worker.IsThreaded());
    t.Finish();
    ASSERT_EQ(t.device->ownershipThreads.size(), 1u);
    EXPECT_NE(t.device->ownershipThreads[0], std::this_thread::get_id()) << "the render thread took the device";
    const std::thread::id renderThread = t.device->ownershipThreads[0];

    t.write.Id(kGfxCmd_ReleaseThreadOwnership);
    t.queue.WriteSubmitData();
    t.worker.WaitForSignal();
    EXPECT_EQ(t.device->Calls().back(), "ReleaseThreadOwnership");
    t.write.Id(kGfxCmd_AcquireThreadOwnership);
    t.queue.WriteSubmitData();
    t.worker.WaitForSignal();
    EXPECT_EQ(t.device->ownershipThreads.back(), renderThread);
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner()) << "the render thread is recorded as the owner again";
}

TEST(GfxDeviceWorker, FencesPassInOrderAcrossTheCounterWrap)
{
    ThreadedWorker t;
    for (int i = 0; i < 3; ++i)
        t.write.Id(kGfxCmd_InsertCPUFence);
    t.queue.WriteSubmitData();
    t.worker.WaitOnCPUFence(3);
    EXPECT_EQ(t.worker.GetFenceCounter(), 3u);
    // Fence numbers behind the counter, also from before a wrap of the 32-bit counter, are passed.
    t.worker.WaitOnCPUFence(1);
    t.worker.WaitOnCPUFence(0xFFFFFFF0u);

    // A fence ahead of the counter waits until the worker reaches it.
    std::atomic<bool> passed{false};
    std::thread waiter([&] {
        t.worker.WaitOnCPUFence(4);
        passed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(passed.load());
    t.write.Id(kGfxCmd_InsertCPUFence);
    t.queue.WriteSubmitData();
    waiter.join();
    EXPECT_TRUE(passed.load());
}

TEST(GfxDeviceWorker, PresentSignalsOnlyWhenAskedAndRecordsTheFrame)
{
    ThreadedWorker t;
    EXPECT_FALSE(t.worker.DidPresentFrame(0));
    EXPECT_FALSE(t.worker.DidPresentFrame(1));
    t.write.Id(kGfxCmd_PresentFrame).I32(1).U32(1);
    t.write.Id(kGfxCmd_PresentFrame).I32(0).U32(2);
    t.queue.WriteSubmitData();
    t.worker.WaitForEvent(GfxDeviceWorker::kEventTypePresent);
    t.Finish();
    EXPECT_TRUE(t.worker.DidPresentFrame(2));
    EXPECT_FALSE(t.worker.DidPresentFrame(1));
    EXPECT_EQ(t.device->CallsStartingWith("PresentFrame").size(), 2u);
}

TEST(GfxDeviceWorker, TextureLargerThanTheQueueStreamsThroughTheRenderThread)
{
    ThreadedWorker t;
    const std::vector<uint8_t> pixels = Pattern(20 * 1024 * 1024, 7);
    t.write.Id(kGfxCmd_UploadTexture2D);
    t.write.Rec(44, 4).At<uint32_t>(0, 9).At<int32_t>(4, 2).At<int32_t>(8, int32_t(pixels.size()));
    t.write.Streamed(pixels.data(), uint32_t(pixels.size()));
    t.Finish();
    EXPECT_EQ(t.device->CallsStartingWith("UploadTexture2D"), std::vector<std::string>{"UploadTexture2D 9 2 " + BytesOf(pixels) + " 0 0 0 0 0 0 0 0"});
}
