#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <cstring>

#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

namespace
{
const uint32_t kDisplayListValueAlignment = 4;

float DisplayListFloatValue(const GfxPatch& patch)
{
    if (patch.source != nullptr)
        return *static_cast<const float*>(patch.source);
    return Tintcraft::g_GlobalProperties != nullptr ? Tintcraft::g_GlobalProperties->GetFloat(patch.name) : 0.0F;
}

Vector4f DisplayListVectorValue(const GfxPatch& patch)
{
    if (patch.source != nullptr)
        return *static_cast<const Vector4f*>(patch.source);
    return Tintcraft::g_GlobalProperties != nullptr ? Tintcraft::g_GlobalProperties->GetVector(patch.name) : Vector4f(0.0F, 0.0F, 0.0F, 0.0F);
}

Matrix4x4f DisplayListMatrixValue(const GfxPatch& patch)
{
    Matrix4x4f result;
    if (patch.source != nullptr)
    {
        std::memcpy(result.GetPtr(), patch.source, sizeof(float) * 16);
        return result;
    }
    int count = 0;
    const float* values = Tintcraft::g_GlobalProperties != nullptr ? Tintcraft::g_GlobalProperties->GetValueProp(patch.name, &count) : nullptr;
    if (values != nullptr && count >= 16)
        std::memcpy(result.GetPtr(), values, sizeof(float) * 16);
    return result;
}

ComputeBufferID DisplayListBufferValue(const GfxPatch& patch)
{
    if (patch.source != nullptr)
        return *static_cast<const ComputeBufferID*>(patch.source);
    return Tintcraft::g_GlobalProperties != nullptr ? Tintcraft::g_GlobalProperties->GetComputeBuffer(patch.name) : ComputeBufferID(0);
}

// The texture environment's current properties (flag 1) and matrix (flag 2), as the patch asks.
void DisplayListTexEnvValues(const GfxTexEnvPatch& patch, Tintcraft::TexEnvProperties& outProps, float outMatrix[16])
{
    Tintcraft::TexEnv* env = patch.texEnv;
    if ((patch.patchFlags & GfxTexEnvPatch::kPatchExplicitMatrix) != 0)
        env->SetMatrixName(patch.matrixName);
    if ((patch.patchFlags & GfxTexEnvPatch::kPatchTexture) != 0)
        env->PrepareProperties(patch.texEnvName, outProps);
    if ((patch.patchFlags & GfxTexEnvPatch::kPatchMatrix) != 0)
    {
        bool identity = false;
        env->PrepareMatrix(Tintcraft::g_GlobalProperties, outMatrix, identity);
    }
}

// Copies the patched properties over the recorded ones, keeping the recorded identity bit.
void DisplayListStoreTexEnvProperties(uint8_t* dest, const Tintcraft::TexEnvProperties& props)
{
    Tintcraft::TexEnvProperties recorded;
    std::memcpy(&recorded, dest, sizeof(recorded));
    Tintcraft::TexEnvProperties merged = props;
    merged.flags = uint16_t((props.flags & ~Tintcraft::kTexEnvFlagIdentity) | (recorded.flags & Tintcraft::kTexEnvFlagIdentity));
    std::memcpy(dest, &merged, 14);
}

template<class T>
void DisplayListWrite(ThreadedStreamBuffer& stream, const T& value)
{
    std::memcpy(stream.GetWriteDataPointer(sizeof(T), kDisplayListValueAlignment), &value, sizeof(T));
}

template<class T>
T DisplayListRead(ThreadedStreamBuffer& stream)
{
    T value;
    std::memcpy(&value, stream.GetReadDataPointer(sizeof(T), kDisplayListValueAlignment), sizeof(T));
    return value;
}

template<class T>
void DisplayListStore(dynamic_array<uint8_t>& buffer, uint32_t offset, const T& value)
{
    if (size_t(offset) + sizeof(T) <= buffer.size())
        std::memcpy(buffer.data() + offset, &value, sizeof(T));
}
} // namespace

// ---------------------------------------------------------------------------------------------------

DisplayListContext::DisplayListContext() : recordFailed(false), hasSetShaders(false), fogParamsOffset(-1), calledLists(kMemGfxDevice)
{
    for (bool& active : shadersActive)
        active = false;
}

DisplayListContext::~DisplayListContext()
{
    for (ThreadedDisplayList* list : calledLists)
        list->Release();
}

void DisplayListContext::ClearState()
{
    recordFailed = false;
    hasSetShaders = false;
    for (bool& active : shadersActive)
        active = false;
    fogParamsOffset = -1;
}

void DisplayListContext::Reset()
{
    ClearState();
    if (commandQueue.GetMode() == ThreadedStreamBuffer::kModeGrowable)
        commandQueue.ResetGrowable();
    patchInfo.Reset();
    // References of a recording that was not turned into a list are dropped with it.
    for (ThreadedDisplayList* list : calledLists)
        list->Release();
    calledLists.clear();
}

// ---------------------------------------------------------------------------------------------------

ThreadedDisplayList::PatchableData::PatchableData() : buffer(kMemGfxDevice) {}

void ThreadedDisplayList::PatchableData::WriteParameters(ThreadedStreamBuffer& stream) const
{
    for (const GfxPatch& patch : patchInfo.m_PatchFloats)
        DisplayListWrite(stream, DisplayListFloatValue(patch));
    for (const GfxPatch& patch : patchInfo.m_PatchVectors)
        DisplayListWrite(stream, DisplayListVectorValue(patch));
    for (const GfxPatch& patch : patchInfo.m_PatchMatrices)
        DisplayListWrite(stream, DisplayListMatrixValue(patch));
    for (const GfxTexEnvPatch& patch : patchInfo.m_PatchTexEnvs)
    {
        Tintcraft::TexEnvProperties props = {};
        Matrix4x4f matrix;
        DisplayListTexEnvValues(patch, props, matrix.GetPtr());
        if ((patch.patchFlags & GfxTexEnvPatch::kPatchTexture) != 0)
            DisplayListWrite(stream, props);
        if ((patch.patchFlags & GfxTexEnvPatch::kPatchMatrix) != 0)
            DisplayListWrite(stream, matrix);
    }
    for (const GfxPatch& patch : patchInfo.m_PatchBuffers)
        DisplayListWrite(stream, DisplayListBufferValue(patch));
}

void ThreadedDisplayList::PatchableData::Patch(ThreadedStreamBuffer& stream)
{
    for (const GfxPatch& patch : patchInfo.m_PatchFloats)
        DisplayListStore(buffer, patch.patchOffset, DisplayListRead<float>(stream));
    for (const GfxPatch& patch : patchInfo.m_PatchVectors)
        DisplayListStore(buffer, patch.patchOffset, DisplayListRead<Vector4f>(stream));
    for (const GfxPatch& patch : patchInfo.m_PatchMatrices)
        DisplayListStore(buffer, patch.patchOffset, DisplayListRead<Matrix4x4f>(stream));
    for (const GfxTexEnvPatch& patch : patchInfo.m_PatchTexEnvs)
    {
        if ((patch.patchFlags & GfxTexEnvPatch::kPatchTexture) != 0)
        {
            const Tintcraft::TexEnvProperties props = DisplayListRead<Tintcraft::TexEnvProperties>(stream);
            if (size_t(patch.patchOffset) + sizeof(props) <= buffer.size())
                DisplayListStoreTexEnvProperties(buffer.data() + patch.patchOffset, props);
        }
        if ((patch.patchFlags & GfxTexEnvPatch::kPatchMatrix) != 0)
            DisplayListStore(buffer, patch.patchOffset + uint32_t(sizeof(Tintcraft::TexEnvProperties)), DisplayListRead<Matrix4x4f>(stream));
    }
    for (const GfxPatch& patch : patchInfo.m_PatchBuffers)
        DisplayListStore(buffer, patch.patchOffset, DisplayListRead<ComputeBufferID>(stream));
}

void ThreadedDisplayList::PatchableData::PatchImmediate()
{
    for (const GfxPatch& patch : patchInfo.m_PatchFloats)
        DisplayListStore(buffer, patch.patchOffset, DisplayListFloatValue(patch));
    for (const GfxPatch& patch : patchInfo.m_PatchVectors)
        DisplayListStore(buffer, patch.patchOffset, DisplayListVectorValue(patch));
    for (const GfxPatch& patch : patchInfo.m_PatchMatrices)
        DisplayListStore(buffer, patch.patchOffset, DisplayListMatrixValue(patch));
    for (const GfxTexEnvPatch& patch : patchInfo.m_PatchTexEnvs)
    {
        Tintcraft::TexEnvProperties props = {};
        Matrix4x4f matrix;
        DisplayListTexEnvValues(patch, props, matrix.GetPtr());
        if ((patch.patchFlags & GfxTexEnvPatch::kPatchTexture) != 0 && size_t(patch.patchOffset) + sizeof(props) <= buffer.size())
            DisplayListStoreTexEnvProperties(buffer.data() + patch.patchOffset, props);
        if ((patch.patchFlags & GfxTexEnvPatch::kPatchMatrix) != 0)
            DisplayListStore(buffer, patch.patchOffset + uint32_t(sizeof(Tintcraft::TexEnvProperties)), matrix);
    }
    for (const GfxPatch& patch : patchInfo.m_PatchBuffers)
        DisplayListStore(buffer, patch.patchOffset, DisplayListBufferValue(patch));
}

// ---------------------------------------------------------------------------------------------------

ThreadedDisplayList::ThreadedDisplayList(const void* data, uint32_t size)
    : m_HasSetShaders(false), m_FogParamsOffset(-1), m_CalledLists(kMemGfxDevice)
{
    for (bool& active : m_ShadersActive)
        active = false;
    m_ListData.buffer.resize_uninitialized(size);
    if (size != 0)
        std::memcpy(m_ListData.buffer.data(), data, size);
}

ThreadedDisplayList::ThreadedDisplayList(const void* data, uint32_t size, const DisplayListContext& context) : ThreadedDisplayList(data, size)
{
    m_ListData.patchInfo = context.patchInfo;
    m_HasSetShaders = context.hasSetShaders;
    for (int i = 0; i < kShaderTypeCount; ++i)
        m_ShadersActive[i] = context.shadersActive[i];
    m_FogParamsOffset = context.fogParamsOffset;
    if (m_FogParamsOffset >= 0)
        m_FogParamsOffset = CopyClientData(m_FogParamsOffset, int32_t(sizeof(GfxFogParams)));
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* list : m_CalledLists)
        list->Release();
}

void ThreadedDisplayList::AdoptCalledList(ThreadedDisplayList* list)
{
    m_CalledLists.push_back(list);
}

int32_t ThreadedDisplayList::CopyClientData(int32_t offset, int32_t size)
{
    const int32_t position = int32_t(m_ClientData.buffer.size());
    if (offset < 0 || size_t(offset) + size_t(size) > m_ListData.buffer.size())
        return -1;
    m_ClientData.buffer.resize_uninitialized(size_t(position) + size_t(size));
    std::memcpy(m_ClientData.buffer.data() + position, m_ListData.buffer.data() + offset, size_t(size));
    const uint32_t begin = uint32_t(offset);
    const uint32_t end = uint32_t(offset + size);
    const int64_t shift = int64_t(position) - int64_t(offset);
    auto copyInside = [&](const dynamic_array<GfxPatch>& from, dynamic_array<GfxPatch>& to) {
        for (const GfxPatch& patch : from)
        {
            if (patch.patchOffset < begin || patch.patchOffset >= end)
                continue;
            GfxPatch moved = patch;
            moved.patchOffset = uint32_t(int64_t(patch.patchOffset) + shift);
            to.push_back(moved);
        }
    };
    const GfxPatchInfo& source = m_ListData.patchInfo;
    GfxPatchInfo& dest = m_ClientData.patchInfo;
    copyInside(source.m_PatchFloats, dest.m_PatchFloats);
    copyInside(source.m_PatchVectors, dest.m_PatchVectors);
    copyInside(source.m_PatchMatrices, dest.m_PatchMatrices);
    copyInside(source.m_PatchBuffers, dest.m_PatchBuffers);
    return position;
}

void ThreadedDisplayList::Call()
{
    GfxDeviceClient& device = static_cast<GfxDeviceClient&>(GetGfxDevice());
    if (device.IsSerializing())
    {
        AddRef();
        ThreadedStreamBuffer& queue = *device.GetCommandQueue();
        WriteGfxCommand<kGfxCmd_DisplayList_Call>(queue, this);
        m_ListData.WriteParameters(queue);
        // A call recorded into another list belongs to that list, which releases it when it dies; the
        // worker takes a reference of its own for every replay of such a call.
        if (device.IsRecording())
            device.GetCurrentContext().calledLists.push_back(this);
    }
    else
    {
        m_ListData.PatchImmediate();
        device.GetGfxDeviceWorker()->CallImmediate(this);
    }
    UpdateClientDevice(device);
}

void ThreadedDisplayList::Patch(ThreadedStreamBuffer& stream)
{
    m_ListData.Patch(stream);
}

void ThreadedDisplayList::UpdateClientDevice(GfxDeviceClient& device)
{
    if (!m_ClientData.buffer.empty())
        m_ClientData.PatchImmediate();
    if (m_FogParamsOffset == -2)
        device.UpdateFogDisabled();
    else if (m_FogParamsOffset >= 0 && size_t(m_FogParamsOffset) + sizeof(GfxFogParams) <= m_ClientData.buffer.size())
    {
        GfxFogParams fog;
        std::memcpy(&fog, m_ClientData.buffer.data() + m_FogParamsOffset, sizeof(fog));
        device.UpdateFogEnabled(fog);
    }
    if (m_HasSetShaders)
        device.UpdateShadersActive(m_ShadersActive);
}
