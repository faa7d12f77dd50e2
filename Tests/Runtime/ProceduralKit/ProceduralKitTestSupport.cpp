#include "Tests/Runtime/ProceduralKit/ProceduralKitTestSupport.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/ProceduralKit/PackageData.h"

namespace kittest
{
Engine::Engine()
{
    pkitContextInitImpl(&m_Context, this, kPkitEngineApiVersion, 0);
    pkitContextSetCallback(m_Context, kPkitCallbackOutputCompleted, reinterpret_cast<void*>(&Engine::OnCompleted));
}

Engine::~Engine()
{
    for (PkitHandle* handle : m_Handles)
        pkitHandleRelease(handle);
    pkitContextRelease(m_Context);
}

PkitHardResources Resources(int processors, uint64_t budget)
{
    PkitHardResources resources{};
    for (int i = 0; i < 32; ++i)
        resources.processorUsage[i] = (processors == 0 || i < processors) ? 9 : 1;
    resources.memoryBudget = budget;
    return resources;
}

PkitHandle* Engine::Open(const std::vector<uint8_t>& linked, int processors, uint64_t budget)
{
    // The handle reads the data while it lives.
    m_Linked.push_back(linked);
    const PkitHardResources resources = Resources(processors, budget);
    PkitHandle* handle = nullptr;
    if (pkitHandleInit(&handle, m_Context, m_Linked.back().data(), m_Linked.back().size(), &resources) != kPkitOk)
        return nullptr;
    m_Handles.push_back(handle);
    return handle;
}

bool Engine::Render(PkitHandle* handle, std::vector<uint32_t> uids)
{
    if (uids.empty())
    {
        PkitOutputDesc description;
        for (unsigned i = 0; pkitHandleGetOutputDesc(handle, i, &description) == kPkitOk; ++i)
            uids.push_back(description.uid);
    }
    if (pkitHandlePushOutputs(handle, kPkitPushOutputsRender, uids.data(), unsigned(uids.size()), size_t(this)) != kPkitOk)
        return false;
    const bool started = pkitHandleStart(handle, 0) == kPkitOk;
    pkitHandleFlush(handle);
    return started;
}

size_t ChainBytes(uint32_t pixelFormat, int width, int height)
{
    size_t total = 0;
    for (;;)
    {
        const size_t blocks = size_t((width + 3) / 4) * size_t((height + 3) / 4);
        total += pixelFormat == kPkitFormatDXT5 ? blocks * 16 : pixelFormat == kPkitFormatDXT1 ? blocks * 8 : size_t(width) * height * 4;
        if (width == 1 && height == 1)
            return total;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
}

void Engine::OnCompleted(PkitHandle* handle, unsigned index, size_t self)
{
    Engine& engine = *reinterpret_cast<Engine*>(self);
    PkitOutputDesc description;
    if (pkitHandleGetOutputDesc(handle, index, &description) != kPkitOk)
        return;
    Output output;
    if (pkitHandleGetOutputs(handle, kPkitGetOutputsByUID, &description.uid, 1, &output.record) != kPkitOk)
        return;
    const uint8_t* bytes = static_cast<const uint8_t*>(output.record.buffer);
    output.bytes.assign(bytes, bytes + ChainBytes(output.record.pixelFormat, output.record.level0Width, output.record.level0Height));
    std::free(output.record.buffer);
    output.record.buffer = nullptr;
    engine.m_Outputs[description.uid] = output;
}

std::vector<uint8_t> LinkWhole(const std::vector<uint8_t>& package)
{
    pkit::Package parsed;
    PkitLinkerContext* context = nullptr;
    PkitLinkerHandle* linker = nullptr;
    std::vector<uint8_t> linked;
    if (pkitLinkerContextInit(&context, kPkitLinkerApiVersion, kPkitEngineId) != kPkitOk)
        return linked;
    pkitLinkerHandleInit(&linker, context);
    const void* data = nullptr;
    size_t size = 0;
    if (pkitLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()) == kPkitOk && pkit::ReadPackage(package.data(), package.size(), parsed))
    {
        for (const pkit::OutputDef& output : parsed.outputs)
            pkitLinkerHandleSelectOutputs(linker, kPkitSelectOutput, output.uid);
        if (pkitLinkerHandleLink(linker, &data, &size) == kPkitOk)
            linked.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }
    pkitLinkerHandleRelease(linker);
    pkitLinkerContextRelease(context);
    return linked;
}
} // namespace kittest
