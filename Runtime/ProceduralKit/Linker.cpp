// The kit's linker: packages pushed one after another share one UID space (a colliding UID is renamed
// and reported), outputs are made from the channels of package outputs, inputs can become constants,
// and linking writes every pushed graph with the selected outputs and the outputs made from them.

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <set>

#include "Runtime/ProceduralKit/PackageData.h"
#include "Runtime/ProceduralKit/ProceduralKit.h"

struct PkitLinkerContext
{
    PkitUIDCollisionFunction collision = nullptr;
};

namespace
{
// An output made by the linker, its channels resolved down to package nodes.
struct MadeOutput
{
    uint32_t uid = 0;
    uint32_t pixelFormat = 0;
    uint32_t package = 0;
    uint32_t usage = 0;
    uint32_t useLevels = 0;
    pkit::LinkedChannel channels[4];
    // The package outputs its channels come from.
    std::set<uint32_t> roots;
};

// Where an output UID leads: a package's output or a made output.
struct OutputRef
{
    bool made = false;
    uint32_t package = 0;
    uint32_t index = 0;
};
} // namespace

struct PkitLinkerHandle
{
    PkitLinkerContext* context = nullptr;
    std::vector<pkit::Package> packages;
    std::set<uint32_t> usedUIDs;
    uint32_t nextUID = 1;
    std::map<uint32_t, OutputRef> outputs;
    std::vector<MadeOutput> made;
    std::map<uint32_t, std::vector<int>> constants;
    std::set<uint32_t> selected;
    std::vector<uint8_t> linkedBytes;

    uint32_t FreshUID()
    {
        while (usedUIDs.count(nextUID) != 0 || nextUID == 0)
            ++nextUID;
        usedUIDs.insert(nextUID);
        return nextUID;
    }
    void Use(uint32_t uid)
    {
        usedUIDs.insert(uid);
        if (uid >= nextUID)
            nextUID = uid + 1;
    }
    // The package input of a UID, or false.
    bool FindInput(uint32_t uid, uint32_t& package, uint32_t& index) const
    {
        for (uint32_t p = 0; p < packages.size(); ++p)
            for (uint32_t i = 0; i < packages[p].inputs.size(); ++i)
                if (packages[p].inputs[i].uid == uid)
                {
                    package = p;
                    index = i;
                    return true;
                }
        return false;
    }
};

extern "C" {

unsigned pkitLinkerContextInit(PkitLinkerContext** context, unsigned apiVersion, unsigned engineId)
{
    if (context == nullptr)
        return kPkitInvalidArgument;
    *context = nullptr;
    if (apiVersion != kPkitLinkerApiVersion || engineId != kPkitEngineId)
        return kPkitUnsupportedVersion;
    *context = new (std::nothrow) PkitLinkerContext();
    return *context != nullptr ? kPkitOk : kPkitOutOfMemory;
}

unsigned pkitLinkerContextSetCallback(PkitLinkerContext* context, unsigned callbackId, void* function)
{
    if (context == nullptr || callbackId != kPkitCallbackUIDCollision)
        return kPkitInvalidArgument;
    context->collision = reinterpret_cast<PkitUIDCollisionFunction>(function);
    return kPkitOk;
}

unsigned pkitLinkerContextRelease(PkitLinkerContext* context)
{
    if (context == nullptr)
        return kPkitInvalidArgument;
    delete context;
    return kPkitOk;
}

unsigned pkitLinkerHandleInit(PkitLinkerHandle** handle, PkitLinkerContext* context)
{
    if (handle == nullptr || context == nullptr)
        return kPkitInvalidArgument;
    *handle = new (std::nothrow) PkitLinkerHandle();
    if (*handle == nullptr)
        return kPkitOutOfMemory;
    (*handle)->context = context;
    return kPkitOk;
}

unsigned pkitLinkerHandleRelease(PkitLinkerHandle* handle)
{
    if (handle == nullptr)
        return kPkitInvalidArgument;
    delete handle;
    return kPkitOk;
}

unsigned pkitLinkerHandlePushAssemblyMemory(PkitLinkerHandle* handle, const void* data, size_t size)
{
    if (handle == nullptr || data == nullptr)
        return kPkitInvalidArgument;
    pkit::Package package;
    if (!pkit::ReadPackage(data, size, package))
        return kPkitInvalidData;
    const uint32_t packageIndex = uint32_t(handle->packages.size());
    // Renamed first, reported after: the callback sees a package that is already in.
    std::vector<std::pair<unsigned, std::pair<uint32_t, uint32_t>>> renamed;
    std::set<uint32_t> own;
    auto claim = [&](uint32_t& uid, unsigned type) {
        if (handle->usedUIDs.count(uid) != 0 || uid == 0)
        {
            const uint32_t previous = uid;
            uid = handle->FreshUID();
            renamed.push_back({type, {previous, uid}});
        }
        else
            handle->Use(uid);
    };
    for (pkit::InputDef& input : package.inputs)
        claim(input.uid, 1);
    for (uint32_t i = 0; i < package.outputs.size(); ++i)
    {
        claim(package.outputs[i].uid, 0);
        handle->outputs[package.outputs[i].uid] = OutputRef{false, packageIndex, i};
    }
    handle->packages.push_back(std::move(package));
    if (handle->context->collision != nullptr)
        for (const auto& entry : renamed)
            handle->context->collision(handle, entry.first, entry.second.first, entry.second.second);
    return kPkitOk;
}

unsigned pkitLinkerHandleSelectOutputs(PkitLinkerHandle* handle, unsigned mode, uint32_t uid)
{
    if (handle == nullptr)
        return kPkitInvalidArgument;
    if (mode == kPkitUnselectAllOutputs)
    {
        handle->selected.clear();
        return kPkitOk;
    }
    if (mode != kPkitSelectOutput)
        return kPkitInvalidArgument;
    if (handle->outputs.count(uid) == 0)
        return kPkitUnknownIndex;
    handle->selected.insert(uid);
    return kPkitOk;
}

unsigned pkitLinkerHandleCreateOutput(PkitLinkerHandle* handle, uint32_t* newUID, unsigned pixelFormat, unsigned flags, unsigned value,
                                      const PkitChannelShuffle* shuffle)
{
    if (handle == nullptr || newUID == nullptr || shuffle == nullptr || flags != 0 || value != 2)
        return kPkitInvalidArgument;
    if (pixelFormat != kPkitFormatRGBA8 && pixelFormat != kPkitFormatDXT1 && pixelFormat != kPkitFormatDXT5)
        return kPkitUnsupportedFormat;
    MadeOutput output;
    output.pixelFormat = pixelFormat;
    output.useLevels = shuffle->useLevels != 0 ? 1 : 0;
    for (int c = 0; c < 4; ++c)
    {
        const PkitShuffleChannel& wanted = shuffle->channels[c];
        auto found = handle->outputs.find(wanted.sourceUID);
        if (found == handle->outputs.end() || wanted.sourceChannel > 3)
            return kPkitUnknownIndex;
        pkit::LinkedChannel channel;
        uint32_t package;
        std::set<uint32_t> roots;
        if (found->second.made)
        {
            const MadeOutput& source = handle->made[found->second.index];
            channel = source.channels[wanted.sourceChannel];
            package = source.package;
            roots = source.roots;
            output.useLevels |= source.useLevels;
            if (c == 0)
                output.usage = source.usage;
        }
        else
        {
            const pkit::OutputDef& source = handle->packages[found->second.package].outputs[found->second.index];
            channel.node = source.node;
            channel.channel = wanted.sourceChannel;
            package = found->second.package;
            roots.insert(source.uid);
            if (c == 0)
                output.usage = source.usage;
        }
        if (shuffle->useLevels != 0)
        {
            const float low = wanted.levelLow, range = wanted.levelHigh - wanted.levelLow;
            channel.levelLow = low + channel.levelLow * range;
            channel.levelHigh = low + channel.levelHigh * range;
        }
        // One output draws on one graph.
        if (c > 0 && package != output.package)
            return kPkitInvalidArgument;
        output.package = package;
        output.channels[c] = channel;
        output.roots.insert(roots.begin(), roots.end());
    }
    output.uid = handle->FreshUID();
    handle->outputs[output.uid] = OutputRef{true, 0, uint32_t(handle->made.size())};
    handle->made.push_back(output);
    *newUID = output.uid;
    return kPkitOk;
}

unsigned pkitLinkerConstifyInput(PkitLinkerHandle* handle, uint32_t uid, const int values[4])
{
    if (handle == nullptr || values == nullptr)
        return kPkitInvalidArgument;
    uint32_t package, index;
    if (!handle->FindInput(uid, package, index))
        return kPkitUnknownIndex;
    const uint32_t type = handle->packages[package].inputs[index].type;
    if (!pkit::IsIntegerInput(type))
        return kPkitInvalidArgument;
    handle->constants[uid] = std::vector<int>(values, values + 4);
    return kPkitOk;
}

unsigned pkitLinkerHandleLink(PkitLinkerHandle* handle, const void** data, size_t* size)
{
    if (handle == nullptr || data == nullptr || size == nullptr)
        return kPkitInvalidArgument;
    pkit::Linked linked;
    // Package input index -> linked input index, or a constant.
    std::vector<std::vector<int>> inputMap(handle->packages.size());
    for (uint32_t p = 0; p < handle->packages.size(); ++p)
    {
        const pkit::Package& package = handle->packages[p];
        for (const pkit::InputDef& input : package.inputs)
        {
            if (handle->constants.count(input.uid) != 0)
            {
                inputMap[p].push_back(-1);
                continue;
            }
            inputMap[p].push_back(int(linked.inputs.size()));
            linked.inputs.push_back(input);
        }
    }
    auto relink = [&](uint32_t p, pkit::Param& param) {
        if (param.input == kPackageConstant)
            return;
        const pkit::InputDef& input = handle->packages[p].inputs[param.input];
        const int mapped = inputMap[p][param.input];
        if (mapped >= 0)
        {
            param.input = uint16_t(mapped);
            return;
        }
        param.value = float(handle->constants[input.uid][param.component]);
        param.input = kPackageConstant;
        param.component = 0;
    };
    if (linked.inputs.size() >= kPackageConstant)
        return kPkitInvalidData;
    for (uint32_t p = 0; p < handle->packages.size(); ++p)
    {
        pkit::Graph graph = handle->packages[p].graph;
        relink(p, graph.width);
        relink(p, graph.height);
        relink(p, graph.seed);
        for (pkit::Node& node : graph.nodes)
            for (pkit::Param& param : node.params)
                relink(p, param);
        linked.graphs.push_back(std::move(graph));
    }
    for (uint32_t p = 0; p < handle->packages.size(); ++p)
        for (const pkit::OutputDef& source : handle->packages[p].outputs)
        {
            if (handle->selected.count(source.uid) == 0)
                continue;
            pkit::LinkedOutput output;
            output.uid = source.uid;
            output.pixelFormat = source.pixelFormat;
            output.usage = source.usage;
            output.graph = p;
            for (uint32_t c = 0; c < 4; ++c)
            {
                output.channels[c].node = source.node;
                output.channels[c].channel = c;
            }
            linked.outputs.push_back(output);
        }
    for (const MadeOutput& made : handle->made)
    {
        const bool kept = std::all_of(made.roots.begin(), made.roots.end(), [&](uint32_t root) { return handle->selected.count(root) != 0; });
        if (!kept)
            continue;
        pkit::LinkedOutput output;
        output.uid = made.uid;
        output.pixelFormat = made.pixelFormat;
        output.usage = made.usage;
        output.graph = made.package;
        output.useLevels = made.useLevels;
        std::copy(std::begin(made.channels), std::end(made.channels), std::begin(output.channels));
        linked.outputs.push_back(output);
    }
    handle->linkedBytes = pkit::WriteLinked(linked);
    *data = handle->linkedBytes.data();
    *size = handle->linkedBytes.size();
    return kPkitOk;
}

} // extern "C"
