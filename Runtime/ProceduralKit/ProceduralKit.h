#pragma once
// The procedural-texture kit: a linker that merges procedural packages (ProceduralKitPackage.h) into one
// block of linked data with the outputs its caller asks for, and an engine that renders the outputs of
// linked data. Every call returns 0 (kPkitOk) on success and another PkitResult on failure; nothing is
// thrown and no call keeps a pointer it was given beyond what its comment says.
//
// Rendering is deterministic: the same linked data, input values and output size give the same bytes
// whatever the number of processors the hard resources allow and however often it runs. Outputs come
// with their full mip chain (2 x 2 box filter of the 8-bit level above), raw RGBA8 or DXT5.
//
// Threads: a context and its handles belong to one caller thread at a time. pkitHandleStart renders on
// that thread and on up to 31 workers the context starts on first use; the callbacks of a handle run on
// the caller's thread, inside pkitHandleStart, never on a worker. A linker context and its handles are
// independent of any engine context.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum PkitResult
{
    kPkitOk = 0,
    kPkitInvalidArgument = 1,
    // Package or linked data that this kit does not read (another format, damaged, or cut short).
    kPkitInvalidData = 2,
    // An index or UID that names nothing.
    kPkitUnknownIndex = 3,
    kPkitOutOfMemory = 4,
    kPkitUnsupportedVersion = 5,
    kPkitUnsupportedFormat = 6,
};

// API versions the contexts are made with.
enum
{
    kPkitEngineApiVersion = 0x10002,
    kPkitLinkerApiVersion = 0x10001,
    kPkitEngineId = 19,
};

// Callback IDs of pkitContextSetCallback and pkitLinkerContextSetCallback.
enum PkitCallbackId
{
    kPkitCallbackOutputCompleted = 2,
    kPkitCallbackOutOfMemory = 3,
    kPkitCallbackUIDCollision = 4,
    kPkitCallbackMalloc = 5,
    kPkitCallbackFree = 6,
    kPkitCallbackInputImageLock = 9,
    kPkitCallbackInputImageUnlock = 10,
};

// Pixel formats of outputs and of image inputs.
enum PkitPixelFormat
{
    kPkitFormatRGBA8 = 0,
    kPkitFormatDXT1 = 1,
    kPkitFormatRGB8 = 8,
    kPkitFormatDXT3 = 9,
    kPkitFormatL8 = 12,
    kPkitFormatRGBA16 = 16,
    kPkitFormatDXT5 = 17,
    kPkitFormatRGB16 = 24,
};

// Options of the push calls and of pkitHandleGetOutputs.
enum
{
    kPkitPushInputValue = 0,
    kPkitPushOutputsRender = 2,
    // Hints: what will change often; they change nothing in this kit.
    kPkitPushHint = 2048,
    kPkitGetOutputsByUID = 2,
    kPkitSelectOutput = 1,
    kPkitUnselectAllOutputs = 2,
};

// Input types: 0..3 float1..float4, 4 integer, 5 image, 8..10 integer2..integer4.
enum PkitInputType
{
    kPkitInputFloat = 0,
    kPkitInputFloat2 = 1,
    kPkitInputFloat3 = 2,
    kPkitInputFloat4 = 3,
    kPkitInputInteger = 4,
    kPkitInputImage = 5,
    kPkitInputInteger2 = 8,
    kPkitInputInteger3 = 9,
    kPkitInputInteger4 = 10,
};

// One texture: the pixels of every mip level, level 0 first, rows top first; level-0 size; pixel
// format; channel order (0: R, G, B, A); mip count (0: the full chain).
typedef struct PkitTexture
{
    void* buffer;
    uint16_t level0Width;
    uint16_t level0Height;
    uint8_t pixelFormat;
    uint8_t channelsOrder;
    uint8_t mipmapCount;
    uint8_t reserved;
} PkitTexture;

// The pixels of an image input: a texture record and the size and format it has. When the kit asks for
// an image it describes the size and format it wants in the same record.
typedef struct PkitTextureInput
{
    PkitTexture texture;
    uint32_t level0Width;
    uint32_t level0Height;
    uint8_t pixelFormat;
    uint8_t mipmapCount;
    uint8_t reserved[6];
} PkitTextureInput;

// What a handle may use: processor i may be used when processorUsage[i] is 9 (1 forbids it; the kit
// uses at least one); the memory budget in bytes (0: no limit) bounds the images of one render.
typedef struct PkitHardResources
{
    uint32_t reserved0;
    uint8_t processorUsage[32];
    uint8_t reserved1[36];
    uint64_t memoryBudget;
    uint8_t reserved2[32];
} PkitHardResources;

typedef struct PkitInputDesc
{
    uint32_t uid;
    uint32_t type;
    // The default (the integer types' values as int32 bit patterns).
    uint32_t defaultValue[4];
    // Owned by the handle, valid while it lives.
    const char* identifier;
} PkitInputDesc;

typedef struct PkitOutputDesc
{
    uint32_t uid;
    uint32_t pixelFormat;
    uint32_t usage;
    uint32_t reserved;
} PkitOutputDesc;

// One destination channel of an output made by the linker: the source output's UID and channel (0..3)
// and, when the levels are used, value = levelLow + source * (levelHigh - levelLow).
typedef struct PkitShuffleChannel
{
    uint32_t sourceUID;
    uint32_t sourceChannel;
    float levelLow;
    float levelHigh;
} PkitShuffleChannel;

typedef struct PkitChannelShuffle
{
    PkitShuffleChannel channels[4];
    uint32_t useLevels;
} PkitChannelShuffle;

typedef struct PkitContext PkitContext;
typedef struct PkitHandle PkitHandle;
typedef struct PkitLinkerContext PkitLinkerContext;
typedef struct PkitLinkerHandle PkitLinkerHandle;

// Callbacks. Allocation: null when it fails. Image lock: *out receives the image record to read (null
// or untouched: the image last pushed for the input); current describes the size and format wanted.
typedef void (*PkitOutputCompletedFunction)(PkitHandle* handle, unsigned outputIndex, size_t jobUserData);
typedef void (*PkitOutOfMemoryFunction)(PkitHandle* handle, int memoryType);
typedef void* (*PkitMallocFunction)(size_t bytes, size_t alignment);
typedef void (*PkitFreeFunction)(void* block);
typedef void (*PkitInputImageLockFunction)(PkitHandle* handle, size_t jobUserData, unsigned inputIndex, PkitTextureInput** out,
                                           const PkitTextureInput* current);
typedef void (*PkitInputImageUnlockFunction)(PkitHandle* handle, size_t jobUserData, unsigned inputIndex, PkitTextureInput* image);
// Type 0: an output UID, 1: an input UID of the package being pushed collided and was renamed.
typedef void (*PkitUIDCollisionFunction)(PkitLinkerHandle* handle, unsigned type, unsigned previousUID, unsigned newUID);

// ---- Engine ----
// options must be 0.
unsigned pkitContextInitImpl(PkitContext** context, void* userData, unsigned apiVersion, unsigned options);
unsigned pkitContextSetCallback(PkitContext* context, unsigned callbackId, void* function);
void* pkitContextGetUserData(const PkitContext* context);
// Joins the workers and frees the context, or, while handles of it remain, lets the last handle's
// release do so; no handle can be made on it afterwards.
unsigned pkitContextRelease(PkitContext* context);

// Reads the linked data at once and keeps no pointer to it. size 0 takes the size from the data's own
// header. resources may be null (every processor, no limit).
unsigned pkitHandleInit(PkitHandle** handle, PkitContext* context, const void* linkedData, size_t size, const PkitHardResources* resources);
unsigned pkitHandleRelease(PkitHandle* handle);
PkitContext* pkitHandleGetContext(const PkitHandle* handle);
unsigned pkitHandleGetInputDesc(const PkitHandle* handle, unsigned index, PkitInputDesc* description);
unsigned pkitHandleGetOutputDesc(const PkitHandle* handle, unsigned index, PkitOutputDesc* description);
// value: four floats (float types), four int32 (integer types) or a PkitTextureInput* (images), read
// at once (an image's pixels only while rendering). The hint option takes no value.
unsigned pkitHandlePushSetInput(PkitHandle* handle, unsigned options, unsigned inputIndex, unsigned inputType, const void* value,
                                size_t jobUserData);
// Queues the outputs named by UID for the next start.
unsigned pkitHandlePushOutputs(PkitHandle* handle, unsigned options, const uint32_t* uids, unsigned count, size_t jobUserData);
// Renders every queued output, calling the output-completed callback for each before it returns.
unsigned pkitHandleStart(PkitHandle* handle, unsigned options);
// Drops queued outputs and the pixels of outputs nobody fetched.
unsigned pkitHandleFlush(PkitHandle* handle);
// Hands over the pixels of count rendered outputs named by UID: the buffer was allocated through the
// allocation callback (else malloc) and is the caller's to free.
unsigned pkitHandleGetOutputs(PkitHandle* handle, unsigned options, const uint32_t* uids, unsigned count, PkitTexture* textures);
unsigned pkitHandleSwitchHard(PkitHandle* handle, unsigned flags, const PkitHardResources* resources, void* reserved, unsigned reservedCount);
// What the handle was last given.
unsigned pkitHandleGetHardResources(const PkitHandle* handle, PkitHardResources* resources);

// ---- Linker ----
unsigned pkitLinkerContextInit(PkitLinkerContext** context, unsigned apiVersion, unsigned engineId);
unsigned pkitLinkerContextSetCallback(PkitLinkerContext* context, unsigned callbackId, void* function);
unsigned pkitLinkerContextRelease(PkitLinkerContext* context);
unsigned pkitLinkerHandleInit(PkitLinkerHandle** handle, PkitLinkerContext* context);
unsigned pkitLinkerHandleRelease(PkitLinkerHandle* handle);
// Reads a package (copied). A UID already used by an earlier package or output is renamed, and the
// collision callback told, before the call returns. A package of another format is kPkitInvalidData.
unsigned pkitLinkerHandlePushAssemblyMemory(PkitLinkerHandle* handle, const void* data, size_t size);
// kPkitSelectOutput with a package output's UID keeps it and the outputs made from it;
// kPkitUnselectAllOutputs (UID ignored) drops every selection.
unsigned pkitLinkerHandleSelectOutputs(PkitLinkerHandle* handle, unsigned mode, uint32_t uid);
// A new output whose channels are taken from outputs of one package (or outputs made from them);
// pixelFormat RGBA8, DXT1 or DXT5; flags 0; the value 2.
unsigned pkitLinkerHandleCreateOutput(PkitLinkerHandle* handle, uint32_t* newUID, unsigned pixelFormat, unsigned flags, unsigned value,
                                      const PkitChannelShuffle* shuffle);
// The input becomes a constant of the linked data: values are its components as integers.
unsigned pkitLinkerConstifyInput(PkitLinkerHandle* handle, uint32_t uid, const int values[4]);
// The linked data stays the handle's until the handle is released.
unsigned pkitLinkerHandleLink(PkitLinkerHandle* handle, const void** data, size_t* size);

#ifdef __cplusplus
}
#endif
