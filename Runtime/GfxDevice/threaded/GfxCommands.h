#pragma once
// The command stream between the client device (writer, main thread) and the device worker (reader,
// render thread), also used for recorded display lists. A command is a 32-bit identifier (alignment 4)
// followed by its payload; there is no length word, so writer and reader must agree on every payload
// exactly. The command list (GfxCommandList.inc) gives each command's identifier and the fixed values of
// its payload; the writer (WriteGfxCommand) and the worker's reader are made from it, and an identifier
// that is not in it stops the reader (GfxDeviceWorker::RunCommand). Payloads are written with ThreadedStreamBuffer's placement rule: each value at its natural
// alignment (addresses and 64-bit values 8, records their widest member), records copied byte for byte
// in the in-memory layout below, padding included. Addresses are plain pointers valid on both threads.
//
// Bulk data after the fixed fields travels in one of two forms:
// - streamed (WriteStreamingData, alignment 4, chunks of kGfxStreamChunkSize): a 32-bit size, then each
//   chunk followed by the marker 1234; published and released chunk by chunk;
// - block: streamed when larger than half the live queue and neither side is in a display list,
//   otherwise inline (publish, n bytes rounded up to 4 at alignment 4, publish; the reader releases
//   before taking it).
//
// Device objects created through the stream are represented on the writer's side by the client records
// at the end of this file; their address travels in the payload, and the worker stores the real device
// object into the record when it runs the creating command.

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Matrix4x4.h"

class GpuProgram;
class ShaderErrors;
class PropertyNamesSet;
class ImageReference;
class ThreadedDisplayList;
struct GPUSkinningInfo;
struct BoneInfluence;
namespace Tintcraft
{
class SubProgram;
struct TextureBinding;
}

enum
{
    // The live queue: a ring of 8 MiB. Blocks above half of it are streamed.
    kGfxCommandQueueSize = 8 * 1024 * 1024,
    kGfxStreamChunkSize = 4096,
    kGfxStreamAlignment = 4,
    kGfxCommandAlignment = 4,
    // Fixed limits of list payloads.
    kGfxMaxRenderTargets = 4,
    kGfxMaxConstantBuffers = 16,
    kGfxMaxComputeResources = 16,
    // Bytes of one Tintcraft::TexEnvData (16 bytes of properties, then the 4x4 texture matrix).
    kGfxTexEnvDataSize = 80,
    kGfxSkinMeshInfoAlignment = 8
};

// The identifiers, from the command list.
enum GfxCommand : uint32_t
{
#define GFX_COMMAND(name, identifier, values) kGfxCmd_##name = identifier,
#include "Runtime/GfxDevice/threaded/GfxCommandList.inc"
#undef GFX_COMMAND
};

// kGfxCmd_SkinMesh carries a byte copy of the mesh subsystem's skin record (alignment 8), of the size
// its skinning service gives; without the service there is no record and nothing is skinned.
inline uint32_t GetSkinMeshInfoStreamSize()
{
    ISkinning* skinning = GetISkinning();
    return skinning != nullptr ? uint32_t(skinning->GetSkinInfoSize()) : 0;
}

// ---------------------------------------------------------------------------------------------------
// Client records: the writer's handles of device objects made through the stream. The worker fills the
// real-object field when it runs the creating command; null there means creation failed.

// The engine's state handles point at these; the description comes first, as in every device state.
struct ClientDeviceBlendState : DeviceBlendState
{
    const DeviceBlendState* internalState = nullptr;
};
struct ClientDeviceDepthState : DeviceDepthState
{
    const DeviceDepthState* internalState = nullptr;
};
struct ClientDeviceStencilState : DeviceStencilState
{
    const DeviceStencilState* internalState = nullptr;
};
struct ClientDeviceRasterState : DeviceRasterState
{
    const DeviceRasterState* internalState = nullptr;
};

// Allocated with the global new; freed by the worker on kGfxCmd_DestroyRenderSurface.
struct ClientDeviceRenderSurface
{
    RenderSurfaceHandle internalHandle;
    int32_t width = 0;
    int32_t height = 0;
};

// Allocated with NERIN_NEW under kMemGfxThread, with the binding copy (count entries,
// NERIN_MALLOC_ALIGNED to 16 under kMemGfxThread); the worker frees both on kGfxCmd_DeleteTextureCombiners.
struct ClientDeviceTextureCombiners
{
    TextureCombinersHandle internalHandle;
    Tintcraft::TextureBinding* bindings = nullptr;
    int32_t count = 0;
};

// Allocated with NERIN_NEW under kMemGfxThread by the vertex-buffer proxy; the worker deletes it on
// kGfxCmd_DeleteVBO.
struct ClientDeviceVBO
{
    VBO* internalVBO = nullptr;
};

// Allocated with NERIN_NEW under kMemGfxThread; the worker deletes it on kGfxCmd_DestroyComputeProgram.
struct ClientDeviceComputeProgram
{
    ComputeProgramHandle internalHandle;
};

// Allocated with NERIN_NEW under kMemGfxThread; the worker deletes it on
// kGfxCmd_DestroyComputeConstantBuffers.
struct ClientDeviceConstantBuffer
{
    ConstantBufferHandle internalHandle;
    uint32_t size = 0;
};

// The engine's handles of client records travel as these addresses.
inline ClientDeviceRenderSurface* ClientRenderSurface(RenderSurfaceHandle handle) { return reinterpret_cast<ClientDeviceRenderSurface*>(handle.object); }
inline ClientDeviceTextureCombiners* ClientTextureCombiners(TextureCombinersHandle handle)
{
    return reinterpret_cast<ClientDeviceTextureCombiners*>(handle.object);
}
inline ClientDeviceComputeProgram* ClientComputeProgram(ComputeProgramHandle handle) { return reinterpret_cast<ClientDeviceComputeProgram*>(handle.object); }
inline ClientDeviceConstantBuffer* ClientConstantBuffer(ConstantBufferHandle handle) { return reinterpret_cast<ClientDeviceConstantBuffer*>(handle.object); }

// ---------------------------------------------------------------------------------------------------
// Payload records, in stream order after the identifier. The command list (GfxCommandList.inc) names the
// fixed values each command carries: these records, single values (bool travels as int32), addresses
// (8 bytes).

struct GfxCmdClear
{
    uint32_t clearFlags;
    float color[4];
    float depth;
    int32_t stencil;
};

struct GfxCmdSetNormalizationBackface
{
    int32_t mode;
    bool backface;
    uint8_t padding[3];
};

struct GfxCmdSetFFLighting
{
    bool on;
    bool separateSpecular;
    uint8_t padding[2];
    int32_t colorMaterial;
};

struct GfxCmdSetMaterial
{
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emissive[4];
    float shininess;
};

struct GfxCmdVector4
{
    float values[4];
};

struct GfxCmdRect
{
    int32_t x, y, width, height;
};

// After the client record's address.
struct GfxCmdCreateTextureCombiners
{
    int32_t count;
    bool hasVertexColorOrLighting;
    bool usesAddSpecular;
    uint8_t padding[2];
};

struct GfxCmdSetTexture
{
    int32_t shaderType;
    int32_t unit;
    int32_t samplerUnit;
    uint32_t texture;
    int32_t dim;
    float bias;
};

struct GfxCmdSetTextureParams
{
    uint32_t texture;
    int32_t texDim;
    int32_t filter;
    int32_t wrap;
    int32_t anisoLevel;
    bool hasMipMap;
    uint8_t padding[3];
    int32_t colorSpace;
};

struct GfxCmdSetTextureTransform
{
    int32_t unit;
    int32_t dim;
    int32_t texGen;
    bool identity;
    uint8_t padding[3];
    float matrix[16];
};

// Then propertyCount MaterialPropertyBlock::Property records as one block (alignment 8) and floatCount
// floats as one block (alignment 4).
struct GfxCmdSetMaterialProperties
{
    int32_t propertyCount;
    int32_t floatCount;
};

// The worker stores the program through `result` and signals the reply event.
struct GfxCmdCreateGpuProgram
{
    Tintcraft::SubProgram* subProgram;
    const char* source;           // zero-terminated, the caller's text
    ShaderErrors* errors;
    PropertyNamesSet* outNames;
    GpuProgram** result;
};

// Then, for each slot whose paramsSize is above 0, in slot order, that many bytes at alignment 1.
struct GfxCmdSetShaders
{
    Tintcraft::SubProgram* programs[kShaderTypeCount];
    int32_t paramsSize[kShaderTypeCount];
};

struct GfxCmdCreateShaderParameters
{
    Tintcraft::SubProgram* program;
    int32_t fogMode;
    uint8_t padding[4];
};

struct GfxCmdBeginStaticBatching
{
    ChannelAssigns channels;
    int32_t topology;
};

struct GfxCmdStaticBatchMesh
{
    uint32_t firstVertex;
    uint32_t vertexCount;
    IndexBufferData indices;
    uint32_t firstIndexByte;
    uint32_t indexCount;
};

struct GfxCmdEndStaticBatching
{
    ClientDeviceVBO* vbo;
    Matrix4x4f matrix;
    int32_t transformType;
    int32_t sourceChannels;
};

struct GfxCmdBeginDynamicBatching
{
    ChannelAssigns channels;
    uint32_t channelMask;
    uint8_t padding[4];
    uint64_t maxVertices;
    uint64_t maxIndices;
    int32_t topology;
    uint8_t padding2[4];
};

struct GfxCmdDynamicBatchMesh
{
    Matrix4x4f matrix;
    VertexBufferData vertices;
    uint32_t firstVertex;
    uint32_t vertexCount;
    IndexBufferData indices;
    uint32_t firstIndexByte;
    uint32_t indexCount;
};

struct GfxCmdAddBatchingStats
{
    int32_t batchedTris;
    int32_t batchedVerts;
    int32_t batchedCalls;
};

// After the client record's address.
struct GfxCmdCreateRenderColorSurface
{
    uint32_t textureID;
    int32_t width;
    int32_t height;
    int32_t samples;
    int32_t depth;
    int32_t dim;
    int32_t format;
    uint32_t createFlags;
};

// After the client record's address.
struct GfxCmdCreateRenderDepthSurface
{
    uint32_t textureID;
    int32_t width;
    int32_t height;
    int32_t samples;
    int32_t dim;
    int32_t depthFormat;
    uint32_t createFlags;
};

// kGfxCmd_SetRenderTargets; kGfxCmd_SetRenderTargetsMip adds an int32 mip level after it.
struct GfxCmdSetRenderTargets
{
    ClientDeviceRenderSurface* colorHandles[kGfxMaxRenderTargets];
    ClientDeviceRenderSurface* depthHandle;
    int32_t colorCount;
    int32_t face;
};

struct GfxCmdResolveDepthIntoTexture
{
    ClientDeviceRenderSurface* colorHandle;
    ClientDeviceRenderSurface* depthHandle;
};

struct GfxCmdSetSurfaceFlags
{
    ClientDeviceRenderSurface* surf;
    uint32_t flags;
    uint32_t keepFlags;
};

// Each upload is followed by a block of srcSize bytes.
struct GfxCmdUploadTexture2D
{
    uint32_t texture;
    int32_t dimension;
    int32_t srcSize;
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
    int32_t skipMipLevels;
    int32_t usageMode;
    int32_t colorSpace;
};

struct GfxCmdUploadTextureSubData2D
{
    uint32_t texture;
    int32_t srcSize;
    int32_t mipLevel;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t colorSpace;
};

struct GfxCmdUploadTextureCube
{
    uint32_t texture;
    int32_t srcSize;
    int32_t faceDataSize;
    int32_t size;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
};

struct GfxCmdUploadTexture3D
{
    uint32_t texture;
    int32_t srcSize;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
};

struct GfxCmdVector3
{
    float x, y, z;
};

struct GfxCmdImmediateTexCoord
{
    int32_t unit;
    float x, y, z;
};

struct GfxCmdCaptureScreenshot
{
    int32_t left;
    int32_t bottom;
    int32_t width;
    int32_t height;
    uint8_t* rgba32;
    bool* success;
};

struct GfxCmdReadbackImage
{
    ImageReference* image;
    int32_t left;
    int32_t bottom;
    int32_t width;
    int32_t height;
    int32_t destX;
    int32_t destY;
    bool* success;
};

struct GfxCmdGrabIntoRenderTexture
{
    ClientDeviceRenderSurface* colorHandle;
    ClientDeviceRenderSurface* depthHandle;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// After the client record's address; followed by a block of bufferSize bytes when buffer is not null.
// (kGfxCmd_VBO_UpdateVertexData carries the address, then a VertexBufferData.)

struct GfxCmdVBODraw
{
    ClientDeviceVBO* vbo;
    ChannelAssigns channels;
    uint32_t firstIndexByte;
    uint32_t indexCount;
    int32_t topology;
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint8_t padding[4];
};

// Followed by a streamed block of indexCount 16-bit indices.
struct GfxCmdVBODrawCustomIndexed
{
    ClientDeviceVBO* vbo;
    ChannelAssigns channels;
    uint32_t indexCount;
    int32_t topology;
    uint32_t vertexRangeBegin;
    uint32_t vertexRangeEnd;
    uint32_t drawVertexCount;
    uint8_t padding[4];
};

// Followed by a streamed block of size bytes.
struct GfxCmdVBOUnmapVertexStream
{
    ClientDeviceVBO* vbo;
    uint32_t stream;
    uint32_t size;
};

struct GfxCmdVBOSetVertexStreamMode
{
    ClientDeviceVBO* vbo;
    uint32_t stream;
    int32_t mode;
};

struct GfxCmdVBOSetIndicesDynamic
{
    ClientDeviceVBO* vbo;
    int32_t dynamic;
    uint8_t padding[4];
};

// Followed by a streamed block of vertexCount x vertexStride bytes and, when indexCount is not 0, a
// streamed block of indexCount 16-bit indices.
struct GfxCmdDynamicVBOChunk
{
    uint32_t channelMask;
    uint32_t vertexStride;
    uint32_t vertexCount;
    uint32_t indexCount;
    int32_t renderMode;
};

// The fixed-size records keep the byte layout both sides were written against.
static_assert(sizeof(ChannelAssigns) == 40 && alignof(ChannelAssigns) == 4, "ChannelAssigns: 40 bytes, alignment 4");
static_assert(sizeof(Matrix4x4f) == 64 && alignof(Matrix4x4f) == 4, "Matrix4x4f: 16 floats, alignment 4");
static_assert(sizeof(IndexBufferData) == 16, "IndexBufferData: 16 bytes");
static_assert(sizeof(VertexBufferData) == 88 && alignof(VertexBufferData) == 8, "VertexBufferData: 88 bytes, alignment 8");
static_assert(sizeof(GfxVertexLight) == 64, "GfxVertexLight: 64 bytes");
static_assert(sizeof(GfxCmdClear) == 28, "");
static_assert(sizeof(GfxCmdSetNormalizationBackface) == 8, "");
static_assert(sizeof(GfxCmdSetFFLighting) == 8, "");
static_assert(sizeof(GfxCmdSetMaterial) == 68, "");
static_assert(sizeof(GfxCmdCreateTextureCombiners) == 8, "");
static_assert(sizeof(GfxCmdSetTexture) == 24, "");
static_assert(sizeof(GfxCmdSetTextureParams) == 28, "");
static_assert(sizeof(GfxCmdSetTextureTransform) == 80, "");
static_assert(sizeof(GfxCmdSetMaterialProperties) == 8, "");
static_assert(sizeof(GfxCmdCreateGpuProgram) == 40, "");
static_assert(sizeof(GfxCmdSetShaders) == 72, "");
static_assert(sizeof(GfxCmdCreateShaderParameters) == 16, "");
static_assert(sizeof(GfxCmdBeginStaticBatching) == 44, "");
static_assert(sizeof(GfxCmdStaticBatchMesh) == 32, "");
static_assert(sizeof(GfxCmdEndStaticBatching) == 80, "");
static_assert(sizeof(GfxCmdBeginDynamicBatching) == 72, "");
static_assert(sizeof(GfxCmdDynamicBatchMesh) == 184, "");
static_assert(sizeof(GfxCmdAddBatchingStats) == 12, "");
static_assert(sizeof(GfxCmdCreateRenderColorSurface) == 32, "");
static_assert(sizeof(GfxCmdCreateRenderDepthSurface) == 28, "");
static_assert(sizeof(GfxCmdSetRenderTargets) == 48, "");
static_assert(sizeof(GfxCmdResolveDepthIntoTexture) == 16, "");
static_assert(sizeof(GfxCmdSetSurfaceFlags) == 16, "");
static_assert(sizeof(GfxCmdUploadTexture2D) == 44, "");
static_assert(sizeof(GfxCmdUploadTextureSubData2D) == 36, "");
static_assert(sizeof(GfxCmdUploadTextureCube) == 32, "");
static_assert(sizeof(GfxCmdUploadTexture3D) == 32, "");
static_assert(sizeof(GfxCmdCaptureScreenshot) == 32, "");
static_assert(sizeof(GfxCmdReadbackImage) == 40, "");
static_assert(sizeof(GfxCmdGrabIntoRenderTexture) == 32, "");
static_assert(sizeof(GfxCmdVBODraw) == 72, "");
static_assert(sizeof(GfxCmdVBODrawCustomIndexed) == 72, "");
static_assert(sizeof(GfxCmdVBOUnmapVertexStream) == 16, "");
static_assert(sizeof(GfxCmdVBOSetVertexStreamMode) == 16, "");
static_assert(sizeof(GfxCmdVBOSetIndicesDynamic) == 16, "");
static_assert(sizeof(GfxCmdDynamicVBOChunk) == 20, "");
static_assert(sizeof(ClientDeviceVBO) == 8, "");

// ---------------------------------------------------------------------------------------------------
// Writing and reading a command's fixed values, from the command list: the writer takes exactly the
// listed values (converted to the listed types), the reader returns them in the same order, so the two
// sides cannot disagree about them.

template<class... Values>
struct GfxCommandValues
{
};

template<GfxCommand command>
struct GfxCommandTraits;

#define GFX_COMMAND_VALUES(...) __VA_ARGS__
#define GFX_COMMAND(name, identifier, values)                                 \
    template<>                                                                \
    struct GfxCommandTraits<kGfxCmd_##name>                                   \
    {                                                                         \
        using Values = GfxCommandValues<GFX_COMMAND_VALUES values>;           \
    };
#include "Runtime/GfxDevice/threaded/GfxCommandList.inc"
#undef GFX_COMMAND
#undef GFX_COMMAND_VALUES

template<class Stream, class... Values>
inline void WriteGfxCommandValues(Stream& stream, GfxCommandValues<Values...>, const std::type_identity_t<Values>&... values)
{
    (stream.template WriteValueType<Values>(values), ...);
}

// Writes the identifier (alignment kGfxCommandAlignment) and the command's fixed values.
template<GfxCommand command, class Stream, class... Args>
inline void WriteGfxCommand(Stream& stream, const Args&... values)
{
    stream.template WriteValueType<uint32_t>(uint32_t(command), kGfxCommandAlignment);
    WriteGfxCommandValues(stream, typename GfxCommandTraits<command>::Values{}, values...);
}

template<class Stream, class... Values, class... Args, size_t... index>
inline void WriteGfxCommandLeadingValues(Stream& stream, GfxCommandValues<Values...>, std::index_sequence<index...>, const Args&... values)
{
    (stream.template WriteValueType<std::tuple_element_t<index, std::tuple<Values...>>>(values), ...);
}

template<class... Values>
inline constexpr size_t GfxCommandValueCount(GfxCommandValues<Values...>)
{
    return sizeof...(Values);
}

template<class... Values>
std::tuple_element_t<sizeof...(Values) - 1, std::tuple<Values...>> GfxCommandLastValue(GfxCommandValues<Values...>);

// Writes the identifier and every value but the last, and returns the place of the last (its size and
// alignment), to be filled in by the caller: display lists patch property values there.
template<GfxCommand command, class Stream, class... Args>
inline uint8_t* WriteGfxCommandReservingLast(Stream& stream, const Args&... values)
{
    using Values = typename GfxCommandTraits<command>::Values;
    using Last = decltype(GfxCommandLastValue(Values{}));
    static_assert(sizeof...(Args) + 1 == GfxCommandValueCount(Values{}), "every value of the command but the last");
    stream.template WriteValueType<uint32_t>(uint32_t(command), kGfxCommandAlignment);
    WriteGfxCommandLeadingValues(stream, Values{}, std::make_index_sequence<sizeof...(Args)>{}, values...);
    return static_cast<uint8_t*>(stream.GetWriteDataPointer(sizeof(Last), alignof(Last)));
}

template<class Stream, class... Values>
inline std::tuple<Values...> ReadGfxCommandValues(Stream& stream, GfxCommandValues<Values...>)
{
    // Braced initialisation reads the values in order.
    return std::tuple<Values...>{stream.template ReadValueType<Values>()...};
}
