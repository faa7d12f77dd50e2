// The kit's engine: contexts, handles on linked data, input values, and the render of queued outputs
// (nodes in graph order, each split by rows over the allowed processors, then every output's bytes,
// mip chain and blocks).

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "Runtime/ProceduralKit/PackageData.h"
#include "Runtime/ProceduralKit/ProceduralKit.h"
#include "Runtime/ProceduralKit/Render.h"
#include "Runtime/ProceduralKit/WorkerPool.h"

static_assert(sizeof(PkitTexture) == 16, "the texture record is 16 bytes");
static_assert(sizeof(PkitTextureInput) == 32, "the image input record is 32 bytes");
static_assert(sizeof(PkitHardResources) == 112 && offsetof(PkitHardResources, processorUsage) == 4 &&
                  offsetof(PkitHardResources, memoryBudget) == 72,
              "the hard-resources record is 112 bytes, processors from byte 4, the budget at byte 72");
static_assert(sizeof(PkitChannelShuffle) == 68, "the channel record is 68 bytes");

struct PkitContext
{
    void* userData = nullptr;
    PkitOutputCompletedFunction outputCompleted = nullptr;
    PkitOutOfMemoryFunction outOfMemory = nullptr;
    PkitMallocFunction allocate = nullptr;
    PkitFreeFunction release = nullptr;
    PkitInputImageLockFunction imageLock = nullptr;
    PkitInputImageUnlockFunction imageUnlock = nullptr;
    int handles = 0;
    // Released while handles remained: the last handle's release deletes it.
    bool released = false;
    std::mutex renderMutex;
    pkit::WorkerPool workers;

    void* Allocate(size_t bytes)
    {
        if (allocate != nullptr)
            return allocate(bytes, 16);
        return std::aligned_alloc(16, (bytes + 15) & ~size_t(15));
    }
    void Release(void* block)
    {
        if (block == nullptr)
            return;
        if (release != nullptr)
            release(block);
        else
            std::free(block);
    }
};

namespace
{
struct InputState
{
    uint32_t value[4] = {0, 0, 0, 0};
    const PkitTextureInput* image = nullptr;
};

struct Result
{
    bool ready = false;
    PkitTexture texture{};
};

// An image of the context's memory, released with it.
class ScopedImage
{
public:
    explicit ScopedImage(PkitContext& context) : m_Context(context) {}
    ~ScopedImage() { m_Context.Release(image.pixels); }
    ScopedImage(const ScopedImage&) = delete;
    ScopedImage& operator=(const ScopedImage&) = delete;
    bool Allocate(int width, int height)
    {
        image.width = width;
        image.height = height;
        image.pixels = static_cast<float*>(m_Context.Allocate(size_t(width) * size_t(height) * 4 * sizeof(float)));
        return image.pixels != nullptr;
    }
    pkit::FloatImage image;

private:
    PkitContext& m_Context;
};

// The values of an image record in RGBA floats; opaque white for none or one the kit cannot read.
bool ReadImageInput(const PkitTextureInput* record, ScopedImage& out)
{
    const bool usable = record != nullptr && record->texture.buffer != nullptr && record->level0Width > 0 && record->level0Height > 0 &&
                        record->level0Width <= 65536 && record->level0Height <= 65536;
    int channels = 0, bytesPerChannel = 1;
    if (usable)
    {
        switch (record->pixelFormat)
        {
            case kPkitFormatRGBA8: channels = 4; break;
            case kPkitFormatRGB8: channels = 3; break;
            case kPkitFormatL8: channels = 1; break;
            case kPkitFormatRGBA16: channels = 4; bytesPerChannel = 2; break;
            case kPkitFormatRGB16: channels = 3; bytesPerChannel = 2; break;
            default: break;
        }
    }
    if (channels == 0)
    {
        if (!out.Allocate(1, 1))
            return false;
        std::fill(out.image.pixels, out.image.pixels + 4, 1.0F);
        return true;
    }
    const int width = int(record->level0Width), height = int(record->level0Height);
    if (!out.Allocate(width, height))
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(record->texture.buffer);
    const float scale = bytesPerChannel == 2 ? 1.0F / 65535.0F : 1.0F / 255.0F;
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
    {
        float* pixel = out.image.pixels + 4 * i;
        for (int c = 0; c < 4; ++c)
        {
            const int source = channels == 1 ? 0 : c;
            if (c == 3 && channels < 4)
            {
                pixel[3] = 1;
                continue;
            }
            const size_t at = (i * size_t(channels) + size_t(source)) * size_t(bytesPerChannel);
            const unsigned value = bytesPerChannel == 2 ? unsigned(bytes[at]) | (unsigned(bytes[at + 1]) << 8) : bytes[at];
            pixel[c] = float(value) * scale;
        }
    }
    return true;
}
} // namespace

struct PkitHandle
{
    PkitContext* context = nullptr;
    pkit::Linked linked;
    std::vector<InputState> inputs;
    PkitHardResources resources{};
    std::vector<uint32_t> queued;
    std::vector<Result> results;
    size_t jobUserData = 0;

    float ParamValue(const pkit::Param& param) const
    {
        if (param.input == kPackageConstant)
            return param.value;
        const pkit::InputDef& input = linked.inputs[param.input];
        const uint32_t bits = inputs[param.input].value[param.component];
        if (pkit::IsIntegerInput(input.type))
            return float(int32_t(bits));
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    int Log2Size(const pkit::Param& param) const
    {
        const float value = ParamValue(param);
        if (!(value >= 0))
            return 0;
        return value >= float(kPackageMaxLog2Size) ? kPackageMaxLog2Size : int(value);
    }
    int Threads() const
    {
        const int hardware = std::max(1, std::min(32, int(std::thread::hardware_concurrency())));
        int allowed = 0;
        for (int i = 0; i < hardware; ++i)
            if (resources.processorUsage[i] == 9)
                ++allowed;
        return std::max(1, allowed);
    }
    void DropResults()
    {
        for (Result& result : results)
        {
            if (result.ready)
                context->Release(result.texture.buffer);
            result = Result();
        }
    }
    unsigned Render();
    unsigned RenderGraph(uint32_t graphIndex, const std::vector<uint32_t>& outputs);
    bool HasMemoryFor(uint64_t bytes);
};

bool PkitHandle::HasMemoryFor(uint64_t bytes)
{
    // Each report may raise the budget; one that does not raise it ends the render.
    for (;;)
    {
        const uint64_t budget = resources.memoryBudget;
        if (budget == 0 || bytes <= budget)
            return true;
        if (context->outOfMemory == nullptr)
            return false;
        context->outOfMemory(this, 0);
        if (resources.memoryBudget == budget)
            return false;
    }
}

unsigned PkitHandle::RenderGraph(uint32_t graphIndex, const std::vector<uint32_t>& outputs)
{
    const pkit::Graph& graph = linked.graphs[graphIndex];
    const int width = 1 << Log2Size(graph.width);
    const int height = 1 << Log2Size(graph.height);
    const float seed = ParamValue(graph.seed);
    const uint32_t graphSeed = uint32_t(!(seed >= -2147483648.0F) ? INT32_MIN : seed >= 2147483648.0F ? INT32_MAX : int32_t(seed));
    const size_t nodeCount = graph.nodes.size();

    std::vector<bool> needed(nodeCount, false);
    for (uint32_t output : outputs)
        for (const pkit::LinkedChannel& channel : linked.outputs[output].channels)
            needed[channel.node] = true;
    for (size_t i = nodeCount; i-- > 0;)
        if (needed[i])
            for (uint32_t source : graph.nodes[i].sources)
                needed[source] = true;

    uint64_t bytes = 0;
    for (size_t i = 0; i < nodeCount; ++i)
        if (needed[i])
            bytes += uint64_t(width) * uint64_t(height) * 16;
    for (uint32_t output : outputs)
    {
        bytes += uint64_t(width) * uint64_t(height) * 4;
        for (int level = 0; level < pkit::MipCount(width, height); ++level)
            bytes += pkit::LevelBytes(linked.outputs[output].pixelFormat, std::max(width >> level, 1), std::max(height >> level, 1));
    }
    if (!HasMemoryFor(bytes))
        return kPkitOutOfMemory;

    const int threads = Threads();
    std::vector<std::unique_ptr<ScopedImage>> images(nodeCount);
    for (size_t i = 0; i < nodeCount; ++i)
    {
        if (!needed[i])
            continue;
        const pkit::Node& node = graph.nodes[i];
        images[i] = std::make_unique<ScopedImage>(*context);
        if (!images[i]->Allocate(width, height))
            return kPkitOutOfMemory;
        pkit::NodeInputs nodeInputs;
        nodeInputs.graphSeed = graphSeed;
        for (size_t s = 0; s < node.sources.size(); ++s)
            nodeInputs.sources[s] = &images[node.sources[s]]->image;
        std::unique_ptr<ScopedImage> image;
        PkitTextureInput* locked = nullptr;
        if (node.op == kPackageOpImage)
        {
            const unsigned inputIndex = node.params[0].input;
            PkitTextureInput request{};
            request.texture.level0Width = uint16_t(width);
            request.texture.level0Height = uint16_t(height);
            request.texture.pixelFormat = uint8_t(linked.inputs[inputIndex].value[0]);
            request.texture.mipmapCount = 1;
            request.level0Width = uint32_t(width);
            request.level0Height = uint32_t(height);
            request.pixelFormat = request.texture.pixelFormat;
            request.mipmapCount = 1;
            if (context->imageLock != nullptr)
                context->imageLock(this, jobUserData, inputIndex, &locked, &request);
            const PkitTextureInput* record = locked != nullptr ? locked : inputs[inputIndex].image;
            image = std::make_unique<ScopedImage>(*context);
            const bool read = ReadImageInput(record, *image);
            if (context->imageUnlock != nullptr)
                context->imageUnlock(this, jobUserData, inputIndex, const_cast<PkitTextureInput*>(record));
            if (!read)
                return kPkitOutOfMemory;
            nodeInputs.image = &image->image;
        }
        else
            for (size_t p = 0; p < node.params.size(); ++p)
                nodeInputs.params[p] = ParamValue(node.params[p]);
        const pkit::FloatImage& target = images[i]->image;
        context->workers.ParallelFor(height, threads, [&](int y) { pkit::RenderNodeRow(node.op, nodeInputs, target, y); });
    }

    for (uint32_t output : outputs)
    {
        const pkit::LinkedOutput& linkedOutput = linked.outputs[output];
        pkit::OutputSources sources;
        for (int c = 0; c < 4; ++c)
        {
            sources.channels[c] = linkedOutput.channels[c];
            sources.images[c] = &images[linkedOutput.channels[c].node]->image;
        }
        const int mipCount = pkit::MipCount(width, height);
        const uint32_t format = linkedOutput.pixelFormat;
        const bool compressed = format != kPkitFormatRGBA8;
        size_t total = 0;
        for (int level = 0; level < mipCount; ++level)
            total += pkit::LevelBytes(format, std::max(width >> level, 1), std::max(height >> level, 1));
        uint8_t* buffer = static_cast<uint8_t*>(context->Allocate(total));
        // Compressed outputs need the 8-bit chain beside the blocks.
        uint8_t* chain = compressed ? static_cast<uint8_t*>(context->Allocate(size_t(width) * size_t(height) * 4)) : buffer;
        uint8_t* previous = compressed ? static_cast<uint8_t*>(context->Allocate(size_t(width) * size_t(height) * 4)) : nullptr;
        if (buffer == nullptr || chain == nullptr || (compressed && previous == nullptr))
        {
            context->Release(buffer);
            if (compressed)
            {
                context->Release(chain);
                context->Release(previous);
            }
            return kPkitOutOfMemory;
        }
        context->workers.ParallelFor(height, threads,
                                     [&](int y) { pkit::ComposeOutputRow(sources, chain + size_t(y) * size_t(width) * 4, width, y); });
        uint8_t* level = chain;
        size_t offset = 0;
        for (int l = 0; l < mipCount; ++l)
        {
            const int w = std::max(width >> l, 1), h = std::max(height >> l, 1);
            if (l > 0)
            {
                uint8_t* source = level;
                const int sw = std::max(width >> (l - 1), 1), sh = std::max(height >> (l - 1), 1);
                // Raw levels follow each other in the buffer; compressed ones alternate in two scratch images.
                uint8_t* destination = compressed ? (source == chain ? previous : chain) : buffer + offset;
                context->workers.ParallelFor(h, threads, [&](int y) { pkit::DownsampleRow(source, sw, sh, destination, y); });
                level = destination;
            }
            if (compressed)
            {
                const bool alpha = format == kPkitFormatDXT5;
                const size_t rowBytes = size_t((w + 3) / 4) * (alpha ? 16 : 8);
                uint8_t* blocks = buffer + offset;
                const uint8_t* pixels = level;
                context->workers.ParallelFor((h + 3) / 4, threads,
                                             [&](int row) { pkit::CompressBlockRow(pixels, w, h, row, alpha, blocks + size_t(row) * rowBytes); });
            }
            offset += pkit::LevelBytes(format, w, h);
        }
        if (compressed)
        {
            context->Release(chain);
            context->Release(previous);
        }
        Result& result = results[output];
        if (result.ready)
            context->Release(result.texture.buffer);
        result.ready = true;
        result.texture.buffer = buffer;
        result.texture.level0Width = uint16_t(width);
        result.texture.level0Height = uint16_t(height);
        result.texture.pixelFormat = uint8_t(format);
        result.texture.channelsOrder = 0;
        result.texture.mipmapCount = uint8_t(mipCount);
        if (context->outputCompleted != nullptr)
            context->outputCompleted(this, output, jobUserData);
    }
    return kPkitOk;
}

unsigned PkitHandle::Render()
{
    std::lock_guard<std::mutex> lock(context->renderMutex);
    std::vector<uint32_t> queuedOutputs;
    queuedOutputs.swap(queued);
    unsigned status = kPkitOk;
    for (uint32_t graph = 0; graph < linked.graphs.size(); ++graph)
    {
        std::vector<uint32_t> outputs;
        for (uint32_t output : queuedOutputs)
            if (linked.outputs[output].graph == graph)
                outputs.push_back(output);
        if (outputs.empty())
            continue;
        const unsigned graphStatus = RenderGraph(graph, outputs);
        if (graphStatus != kPkitOk)
            status = graphStatus;
    }
    return status;
}

// ---------------------------------------------------------------------------------------------------

extern "C" {

unsigned pkitContextInitImpl(PkitContext** context, void* userData, unsigned apiVersion, unsigned options)
{
    if (context == nullptr || options != 0)
        return kPkitInvalidArgument;
    *context = nullptr;
    if (apiVersion != kPkitEngineApiVersion)
        return kPkitUnsupportedVersion;
    PkitContext* made = new (std::nothrow) PkitContext();
    if (made == nullptr)
        return kPkitOutOfMemory;
    made->userData = userData;
    *context = made;
    return kPkitOk;
}

unsigned pkitContextSetCallback(PkitContext* context, unsigned callbackId, void* function)
{
    if (context == nullptr)
        return kPkitInvalidArgument;
    switch (callbackId)
    {
        case kPkitCallbackOutputCompleted: context->outputCompleted = reinterpret_cast<PkitOutputCompletedFunction>(function); break;
        case kPkitCallbackOutOfMemory: context->outOfMemory = reinterpret_cast<PkitOutOfMemoryFunction>(function); break;
        case kPkitCallbackMalloc: context->allocate = reinterpret_cast<PkitMallocFunction>(function); break;
        case kPkitCallbackFree: context->release = reinterpret_cast<PkitFreeFunction>(function); break;
        case kPkitCallbackInputImageLock: context->imageLock = reinterpret_cast<PkitInputImageLockFunction>(function); break;
        case kPkitCallbackInputImageUnlock: context->imageUnlock = reinterpret_cast<PkitInputImageUnlockFunction>(function); break;
        default: return kPkitInvalidArgument;
    }
    return kPkitOk;
}

void* pkitContextGetUserData(const PkitContext* context) { return context != nullptr ? context->userData : nullptr; }

unsigned pkitContextRelease(PkitContext* context)
{
    if (context == nullptr || context->released)
        return kPkitInvalidArgument;
    context->released = true;
    if (context->handles == 0)
        delete context;
    return kPkitOk;
}

unsigned pkitHandleInit(PkitHandle** handle, PkitContext* context, const void* linkedData, size_t size, const PkitHardResources* resources)
{
    if (handle == nullptr || context == nullptr || linkedData == nullptr || context->released)
        return kPkitInvalidArgument;
    *handle = nullptr;
    PkitHandle* made = new (std::nothrow) PkitHandle();
    if (made == nullptr)
        return kPkitOutOfMemory;
    if (!pkit::ReadLinked(linkedData, size, made->linked))
    {
        delete made;
        return kPkitInvalidData;
    }
    made->context = context;
    made->inputs.resize(made->linked.inputs.size());
    for (size_t i = 0; i < made->inputs.size(); ++i)
        std::memcpy(made->inputs[i].value, made->linked.inputs[i].value, sizeof(made->inputs[i].value));
    made->results.resize(made->linked.outputs.size());
    if (resources != nullptr)
        made->resources = *resources;
    else
        std::fill(std::begin(made->resources.processorUsage), std::end(made->resources.processorUsage), uint8_t(9));
    ++context->handles;
    *handle = made;
    return kPkitOk;
}

unsigned pkitHandleRelease(PkitHandle* handle)
{
    if (handle == nullptr)
        return kPkitInvalidArgument;
    handle->DropResults();
    PkitContext* context = handle->context;
    delete handle;
    if (--context->handles == 0 && context->released)
        delete context;
    return kPkitOk;
}

PkitContext* pkitHandleGetContext(const PkitHandle* handle) { return handle != nullptr ? handle->context : nullptr; }

unsigned pkitHandleGetInputDesc(const PkitHandle* handle, unsigned index, PkitInputDesc* description)
{
    if (handle == nullptr || description == nullptr)
        return kPkitInvalidArgument;
    if (index >= handle->linked.inputs.size())
        return kPkitUnknownIndex;
    const pkit::InputDef& input = handle->linked.inputs[index];
    description->uid = input.uid;
    description->type = input.type;
    std::memcpy(description->defaultValue, input.value, sizeof(description->defaultValue));
    description->identifier = input.identifier.c_str();
    return kPkitOk;
}

unsigned pkitHandleGetOutputDesc(const PkitHandle* handle, unsigned index, PkitOutputDesc* description)
{
    if (handle == nullptr || description == nullptr)
        return kPkitInvalidArgument;
    if (index >= handle->linked.outputs.size())
        return kPkitUnknownIndex;
    const pkit::LinkedOutput& output = handle->linked.outputs[index];
    description->uid = output.uid;
    description->pixelFormat = output.pixelFormat;
    description->usage = output.usage;
    description->reserved = 0;
    return kPkitOk;
}

unsigned pkitHandlePushSetInput(PkitHandle* handle, unsigned options, unsigned inputIndex, unsigned inputType, const void* value,
                                size_t jobUserData)
{
    if (handle == nullptr)
        return kPkitInvalidArgument;
    if (inputIndex >= handle->inputs.size())
        return kPkitUnknownIndex;
    if (handle->linked.inputs[inputIndex].type != inputType)
        return kPkitInvalidArgument;
    handle->jobUserData = jobUserData;
    if ((options & kPkitPushHint) != 0)
        return kPkitOk;
    if (options != kPkitPushInputValue)
        return kPkitInvalidArgument;
    InputState& state = handle->inputs[inputIndex];
    if (inputType == kPkitInputImage)
    {
        state.image = static_cast<const PkitTextureInput*>(value);
        return kPkitOk;
    }
    if (value == nullptr)
        return kPkitInvalidArgument;
    std::memcpy(state.value, value, size_t(pkit::InputComponentCount(inputType)) * 4);
    return kPkitOk;
}

unsigned pkitHandlePushOutputs(PkitHandle* handle, unsigned options, const uint32_t* uids, unsigned count, size_t jobUserData)
{
    if (handle == nullptr || (uids == nullptr && count != 0))
        return kPkitInvalidArgument;
    if ((options & kPkitPushHint) != 0)
        return kPkitOk;
    if (options != kPkitPushOutputsRender)
        return kPkitInvalidArgument;
    std::vector<uint32_t> indices;
    for (unsigned i = 0; i < count; ++i)
    {
        auto found = std::find_if(handle->linked.outputs.begin(), handle->linked.outputs.end(),
                                  [&](const pkit::LinkedOutput& output) { return output.uid == uids[i]; });
        if (found == handle->linked.outputs.end())
            return kPkitUnknownIndex;
        indices.push_back(uint32_t(found - handle->linked.outputs.begin()));
    }
    handle->jobUserData = jobUserData;
    for (uint32_t index : indices)
        if (std::find(handle->queued.begin(), handle->queued.end(), index) == handle->queued.end())
            handle->queued.push_back(index);
    return kPkitOk;
}

unsigned pkitHandleStart(PkitHandle* handle, unsigned options)
{
    if (handle == nullptr || options != 0)
        return kPkitInvalidArgument;
    return handle->Render();
}

unsigned pkitHandleFlush(PkitHandle* handle)
{
    if (handle == nullptr)
        return kPkitInvalidArgument;
    handle->queued.clear();
    handle->DropResults();
    return kPkitOk;
}

unsigned pkitHandleGetOutputs(PkitHandle* handle, unsigned options, const uint32_t* uids, unsigned count, PkitTexture* textures)
{
    if (handle == nullptr || options != kPkitGetOutputsByUID || uids == nullptr || textures == nullptr)
        return kPkitInvalidArgument;
    std::vector<size_t> indices;
    for (unsigned i = 0; i < count; ++i)
    {
        auto found = std::find_if(handle->linked.outputs.begin(), handle->linked.outputs.end(),
                                  [&](const pkit::LinkedOutput& output) { return output.uid == uids[i]; });
        if (found == handle->linked.outputs.end() || !handle->results[size_t(found - handle->linked.outputs.begin())].ready)
            return kPkitUnknownIndex;
        indices.push_back(size_t(found - handle->linked.outputs.begin()));
    }
    for (unsigned i = 0; i < count; ++i)
    {
        Result& result = handle->results[indices[i]];
        textures[i] = result.texture;
        result = Result();
    }
    return kPkitOk;
}

unsigned pkitHandleSwitchHard(PkitHandle* handle, unsigned flags, const PkitHardResources* resources, void*, unsigned)
{
    if (handle == nullptr || resources == nullptr || flags != 0)
        return kPkitInvalidArgument;
    handle->resources = *resources;
    return kPkitOk;
}

unsigned pkitHandleGetHardResources(const PkitHandle* handle, PkitHardResources* resources)
{
    if (handle == nullptr || resources == nullptr)
        return kPkitInvalidArgument;
    *resources = handle->resources;
    return kPkitOk;
}

} // extern "C"
