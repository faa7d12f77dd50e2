#include "Runtime/Shaders/ComputeShader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
List<ComputeBuffer> s_ComputeBuffers;

// One constant buffer larger than this is refused: no device takes more.
const int32_t kMaxConstantBufferBytes = 65536;

bool ResourcesWithinLimits(const std::vector<ComputeShaderResource>& resources)
{
    if (resources.size() > kMaxComputeResources)
        return false;
    for (const ComputeShaderResource& r : resources)
        if (r.bindPoint < 0)
            return false;
    return true;
}
}  // namespace

ComputeShader::ComputeShader(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_CBDirty(0), m_HasRuntimeData(false)
{
    std::memset(m_CBOffsets, 0, sizeof(m_CBOffsets));
    std::memset(m_CBSizes, 0, sizeof(m_CBSizes));
}

ComputeShader::~ComputeShader()
{
    DestroyRuntimeData();
}

void ComputeShader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    DestroyRuntimeData();
    CreateRuntimeData();
}

bool ComputeShader::IsWithinLimits() const
{
    if (m_ConstantBuffers.size() > kMaxComputeConstantBuffers)
        return false;
    for (const ComputeShaderCB& cb : m_ConstantBuffers)
        if (cb.byteSize < 0 || cb.byteSize > kMaxConstantBufferBytes)
            return false;
    for (const ComputeShaderKernel& kernel : m_Kernels)
    {
        if (!ResourcesWithinLimits(kernel.textures) || !ResourcesWithinLimits(kernel.inBuffers) || !ResourcesWithinLimits(kernel.outBuffers))
            return false;
        if (kernel.builtinSamplers.size() > kMaxComputeResources)
            return false;
        for (const ComputeShaderBuiltinSampler& s : kernel.builtinSamplers)
            if (s.sampler < 0 || s.sampler > 0xFFFF || s.bindPoint < 0 || s.bindPoint > 0xFFFF)
                return false;
    }
    return true;
}

void ComputeShader::CreateRuntimeData()
{
    if (!IsWithinLimits())
    {
        ErrorStringObject(Format("Compute shader '%s' has more entries or larger sizes than supported; it is not loaded", GetName()), this);
        return;
    }
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    m_KernelBindings.assign(m_Kernels.size(), KernelBinding());
    for (size_t k = 0; k < m_Kernels.size(); ++k)
    {
        const ComputeShaderKernel& kernel = m_Kernels[k];
        KernelBinding& binding = m_KernelBindings[k];
        if (device != nullptr)
            binding.program = device->CreateComputeProgram(kernel.code.empty() ? nullptr : kernel.code.data(), kernel.code.size());
        for (int& bindPoint : binding.cbBindPoints)
            bindPoint = -1;
        for (const ComputeShaderResource& cb : kernel.cbs)
            for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
                if (m_ConstantBuffers[i].name.id == cb.name.id)
                {
                    binding.cbBindPoints[i] = cb.bindPoint;
                    break;
                }
        for (size_t i = 0; i < kernel.textures.size(); ++i)
            binding.textureBindPoints[i] = kernel.textures[i].bindPoint;
        for (size_t i = 0; i < kernel.inBuffers.size(); ++i)
            binding.inBufferBindPoints[i] = kernel.inBuffers[i].bindPoint;
        for (size_t i = 0; i < kernel.outBuffers.size(); ++i)
            binding.outBufferBindPoints[i] = uint32_t(kernel.outBuffers[i].bindPoint);
        for (size_t i = 0; i < kernel.builtinSamplers.size(); ++i)
            binding.samplers[i] = (uint32_t(kernel.builtinSamplers[i].sampler) << 16) | uint32_t(kernel.builtinSamplers[i].bindPoint);
    }
    m_CBDirty = 0;
    uint32_t total = 0;
    for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
    {
        m_CBSizes[i] = uint32_t(m_ConstantBuffers[i].byteSize);
        m_CBOffsets[i] = total;
        total += m_CBSizes[i];
    }
    m_CBData.assign(total, 0);
    if (device != nullptr)
        device->CreateComputeConstantBuffers(uint32_t(m_ConstantBuffers.size()), m_CBSizes, m_CBHandles);
    m_HasRuntimeData = true;
}

void ComputeShader::DestroyRuntimeData()
{
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    for (KernelBinding& binding : m_KernelBindings)
        if (device != nullptr)
            device->DestroyComputeProgram(binding.program);
    m_KernelBindings.clear();
    if (m_HasRuntimeData && device != nullptr)
        device->DestroyComputeConstantBuffers(uint32_t(m_ConstantBuffers.size()), m_CBHandles);
    for (ConstantBufferHandle& handle : m_CBHandles)
        handle.Reset();
    m_CBData.clear();
    m_CBDirty = 0;
    m_HasRuntimeData = false;
}

int ComputeShader::FindKernel(Tintcraft::FastPropertyName name) const
{
    for (size_t i = 0; i < m_Kernels.size(); ++i)
        if (m_Kernels[i].name.id == name)
            return int(i);
    return -1;
}

void ComputeShader::SetValueParam(Tintcraft::FastPropertyName name, int byteCount, const void* data)
{
    if (!m_HasRuntimeData || byteCount < 0 || data == nullptr)
        return;
    for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
    {
        const ComputeShaderCB& cb = m_ConstantBuffers[i];
        const uint32_t size = uint32_t(cb.byteSize);
        for (const ComputeShaderParam& param : cb.params)
        {
            if (param.name.id != name)
                continue;
            const uint32_t offset = uint32_t(param.offset);
            if (offset >= size || uint64_t(offset) + uint64_t(uint32_t(byteCount)) > size)
                return;
            m_CBDirty |= 1u << i;
            std::memcpy(m_CBData.data() + m_CBOffsets[i] + offset, data, size_t(byteCount));
        }
    }
}

void ComputeShader::SetTextureParam(unsigned kernel, Tintcraft::FastPropertyName name, TextureID texture)
{
    if (kernel >= m_KernelBindings.size())
        return;
    const ComputeShaderKernel& k = m_Kernels[kernel];
    KernelBinding& binding = m_KernelBindings[kernel];
    for (size_t i = 0; i < k.textures.size(); ++i)
        if (k.textures[i].name.id == name)
        {
            binding.textures[i] = texture;
            break;
        }
    for (size_t i = 0; i < k.outBuffers.size(); ++i)
        if (k.outBuffers[i].name.id == name)
        {
            binding.outTextures[i] = texture;
            binding.outBufferBindPoints[i] |= 0x80000000u;
            break;
        }
}

void ComputeShader::SetBufferParam(unsigned kernel, Tintcraft::FastPropertyName name, ComputeBufferID buffer)
{
    if (kernel >= m_KernelBindings.size())
        return;
    const ComputeShaderKernel& k = m_Kernels[kernel];
    KernelBinding& binding = m_KernelBindings[kernel];
    for (size_t i = 0; i < k.inBuffers.size(); ++i)
        if (k.inBuffers[i].name.id == name)
        {
            binding.inBuffers[i] = buffer;
            break;
        }
    for (size_t i = 0; i < k.outBuffers.size(); ++i)
        if (k.outBuffers[i].name.id == name)
        {
            binding.outBuffers[i] = buffer;
            binding.outBufferBindPoints[i] &= ~0x80000000u;
            break;
        }
}

void ComputeShader::DispatchComputeShader(unsigned kernel, int x, int y, int z)
{
    if (!gGraphicsCaps.hasComputeShaders)
    {
        ErrorString("Platform does not support compute shaders");
        return;
    }
    if (kernel >= m_KernelBindings.size() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const ComputeShaderKernel& k = m_Kernels[kernel];
    KernelBinding& binding = m_KernelBindings[kernel];
    device.UpdateComputeConstantBuffers(uint32_t(m_ConstantBuffers.size()), m_CBHandles, m_CBDirty, m_CBData.size(), m_CBData.data(), m_CBSizes,
                                        m_CBOffsets, binding.cbBindPoints);
    device.UpdateComputeResources(uint32_t(k.textures.size()), binding.textures, binding.textureBindPoints, uint32_t(k.builtinSamplers.size()),
                                  binding.samplers, uint32_t(k.inBuffers.size()), binding.inBuffers, binding.inBufferBindPoints,
                                  uint32_t(k.outBuffers.size()), binding.outBuffers, binding.outTextures, binding.outBufferBindPoints);
    device.DispatchComputeProgram(binding.program, uint32_t(x), uint32_t(y), uint32_t(z));
    for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
        if (binding.cbBindPoints[i] >= 0)
            m_CBDirty &= ~(1u << i);
}

ComputeBuffer::ComputeBuffer(size_t count, size_t stride, uint32_t flags)
    : m_Count(count), m_Stride(stride), m_Flags(flags), m_BufferHandle(0), m_ListNode(this)
{
    s_ComputeBuffers.push_back(m_ListNode);
    ReloadToGfxDevice();
}

ComputeBuffer::~ComputeBuffer()
{
    UnloadFromGfxDevice();
    m_ListNode.RemoveFromList();
}

size_t ComputeBuffer::TransferSize(size_t byteCount) const
{
    if (m_Stride == 0)
        return 0;
    // The buffer's size, computed without overflow: a count times stride beyond size_t is no limit.
    const uint64_t capacity = m_Count > UINT64_MAX / m_Stride ? UINT64_MAX : m_Count * m_Stride;
    const uint64_t size = std::min<uint64_t>(capacity, byteCount);
    return size_t(size - size % m_Stride);
}

void ComputeBuffer::SetData(const void* data, size_t byteCount)
{
    if (data == nullptr || byteCount == 0 || m_BufferHandle == 0 || !IsGfxDevice())
        return;
    GetGfxDevice().SetComputeBufferData(m_BufferHandle, data, TransferSize(byteCount));
}

void ComputeBuffer::GetData(void* dest, size_t byteCount)
{
    if (dest == nullptr || byteCount == 0 || m_BufferHandle == 0 || !IsGfxDevice())
        return;
    GetGfxDevice().GetComputeBufferData(m_BufferHandle, dest, TransferSize(byteCount));
}

void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* dest, uint32_t destOffset)
{
    if (source == nullptr || dest == nullptr || source->m_BufferHandle == 0 || dest->m_BufferHandle == 0 || (source->m_Flags & (2 | 4)) == 0 ||
        !IsGfxDevice())
        return;
    GetGfxDevice().CopyComputeBufferCount(source->m_BufferHandle, dest->m_BufferHandle, destOffset);
}

void ComputeBuffer::UnloadFromGfxDevice()
{
    if (m_BufferHandle != 0 && IsGfxDevice())
        GetGfxDevice().DestroyComputeBuffer(m_BufferHandle);
    m_BufferHandle = 0;
}

void ComputeBuffer::ReloadToGfxDevice()
{
    m_BufferHandle = CreateComputeBufferID();
    if (IsGfxDevice())
        GetGfxDevice().CreateComputeBuffer(m_BufferHandle, size_t(m_Count), size_t(m_Stride), m_Flags);
}

void ComputeBuffer::UnloadAllFromGfxDevice()
{
    for (ListNode<ComputeBuffer>* node = s_ComputeBuffers.begin(); node != s_ComputeBuffers.end(); node = node->GetNext())
        node->GetData()->UnloadFromGfxDevice();
}

void ComputeBuffer::ReloadAllToGfxDevice()
{
    for (ListNode<ComputeBuffer>* node = s_ComputeBuffers.begin(); node != s_ComputeBuffers.end(); node = node->GetNext())
        node->GetData()->ReloadToGfxDevice();
}

NERIN_IMPLEMENT_CLASS(ComputeShader, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ComputeShader)
INSTANTIATE_TEMPLATE_TRANSFER(ComputeShader)
