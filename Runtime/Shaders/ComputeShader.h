#pragma once
// ComputeShader (class 72): precompiled compute kernels with the layout of their parameters. Loading
// makes one device program per kernel, one device constant buffer per declared constant buffer and a
// CPU copy of all constant-buffer contents; scripts set values by name, bind textures and buffers per
// kernel and dispatch. ComputeBuffer is the plain object for a device buffer kernels read and write;
// every live one is linked into one list so that all can be dropped and re-created with the device.
// Main thread only.

#include <cstdint>
#include <vector>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/NerinString.h"

enum
{
    kMaxComputeConstantBuffers = 16,
    kMaxComputeResources = 16
};

// A property name stored as its name string ("name") and interned again when read; the empty string
// stands for no name.
struct SerializedPropertyName
{
    DECLARE_SERIALIZE_NO_PPTR(FastPropertyName)
    Tintcraft::FastPropertyName id;
};

template<class TransferFunction>
void SerializedPropertyName::Transfer(TransferFunction& transfer)
{
    NerinStr text;
    if constexpr (TransferFunction::IsWriting())
        if (id.IsValid())
            text = id.GetName();
    transfer.Transfer(text, "name");
    if constexpr (TransferFunction::IsReading())
    {
        if (text.empty())
            id = Tintcraft::FastPropertyName();
        else
            id.Init(text.c_str());
    }
}

struct ComputeShaderParam
{
    DECLARE_SERIALIZE_NO_PPTR(ComputeShaderParam)
    SerializedPropertyName name;
    int32_t type = 0;
    int32_t offset = 0;
    int32_t arraySize = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;
};

struct ComputeShaderCB
{
    DECLARE_SERIALIZE_NO_PPTR(ComputeShaderCB)
    SerializedPropertyName name;
    int32_t byteSize = 0;
    std::vector<ComputeShaderParam> params;
};

struct ComputeShaderResource
{
    DECLARE_SERIALIZE_NO_PPTR(ComputeShaderResource)
    SerializedPropertyName name;
    int32_t bindPoint = 0;
};

struct ComputeShaderBuiltinSampler
{
    DECLARE_SERIALIZE_NO_PPTR(ComputeShaderBuiltinSampler)
    int32_t sampler = 0;
    int32_t bindPoint = 0;
};

struct ComputeShaderKernel
{
    DECLARE_SERIALIZE_NO_PPTR(ComputeShaderKernel)
    SerializedPropertyName name;
    std::vector<ComputeShaderResource> cbs;
    std::vector<ComputeShaderResource> textures;
    std::vector<ComputeShaderBuiltinSampler> builtinSamplers;
    std::vector<ComputeShaderResource> inBuffers;
    std::vector<ComputeShaderResource> outBuffers;
    std::vector<uint8_t> code;
};

class ComputeShader : public NamedObject
{
    NERIN_DECLARE_OBJECT(ComputeShader, NamedObject)
    DECLARE_OBJECT_SERIALIZE(ComputeShader)
public:
    struct KernelBinding
    {
        ComputeProgramHandle program;
        int cbBindPoints[kMaxComputeConstantBuffers];
        int textureBindPoints[kMaxComputeResources];
        TextureID textures[kMaxComputeResources];
        uint32_t samplers[kMaxComputeResources];
        int inBufferBindPoints[kMaxComputeResources];
        ComputeBufferID inBuffers[kMaxComputeResources];
        uint32_t outBufferBindPoints[kMaxComputeResources];
        ComputeBufferID outBuffers[kMaxComputeResources];
        TextureID outTextures[kMaxComputeResources];
    };

    ComputeShader(MemLabelId label, ObjectCreationMode mode);
    ~ComputeShader() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    int FindKernel(Tintcraft::FastPropertyName name) const;
    void SetValueParam(Tintcraft::FastPropertyName name, int byteCount, const void* data);
    void SetTextureParam(unsigned kernel, Tintcraft::FastPropertyName name, TextureID texture);
    void SetBufferParam(unsigned kernel, Tintcraft::FastPropertyName name, ComputeBufferID buffer);
    void DispatchComputeShader(unsigned kernel, int x, int y, int z);

    // False when the saved records exceed the fixed limits or hold negative sizes or offsets; such an
    // asset gets no run-time data and dispatches nothing.
    bool IsWithinLimits() const;
    void CreateRuntimeData();
    void DestroyRuntimeData();

    std::vector<ComputeShaderKernel>& GetKernels() { return m_Kernels; }
    std::vector<ComputeShaderCB>& GetConstantBuffers() { return m_ConstantBuffers; }
    size_t GetKernelBindingCount() const { return m_KernelBindings.size(); }
    const KernelBinding& GetKernelBinding(size_t i) const { return m_KernelBindings[i]; }
    const std::vector<uint8_t>& GetConstantBufferData() const { return m_CBData; }
    uint32_t GetDirtyMask() const { return m_CBDirty; }
    const uint32_t* GetConstantBufferOffsets() const { return m_CBOffsets; }

private:
    std::vector<ComputeShaderKernel> m_Kernels;
    std::vector<ComputeShaderCB> m_ConstantBuffers;
    std::vector<KernelBinding> m_KernelBindings;
    std::vector<uint8_t> m_CBData;
    uint32_t m_CBDirty;
    uint32_t m_CBOffsets[kMaxComputeConstantBuffers];
    uint32_t m_CBSizes[kMaxComputeConstantBuffers];
    ConstantBufferHandle m_CBHandles[kMaxComputeConstantBuffers];
    bool m_HasRuntimeData;
};

class ComputeBuffer
{
public:
    ComputeBuffer(size_t count, size_t stride, uint32_t flags);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    void SetData(const void* data, size_t byteCount);
    void GetData(void* dest, size_t byteCount);
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* dest, uint32_t destOffset);
    void UnloadFromGfxDevice();
    void ReloadToGfxDevice();
    static void UnloadAllFromGfxDevice();
    static void ReloadAllToGfxDevice();

    size_t GetCount() const { return m_Count; }
    size_t GetStride() const { return m_Stride; }
    uint32_t GetFlags() const { return m_Flags; }
    ComputeBufferID GetBufferHandle() const { return m_BufferHandle; }

private:
    size_t TransferSize(size_t byteCount) const;

    uint64_t m_Count;
    uint64_t m_Stride;
    uint32_t m_Flags;
    ComputeBufferID m_BufferHandle;
    ListNode<ComputeBuffer> m_ListNode;
};

void RegisterClass_ComputeShader();

template<class TransferFunction>
void ComputeShaderParam::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(type, "type");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(arraySize, "arraySize");
    transfer.Transfer(rowCount, "rowCount");
    transfer.Transfer(colCount, "colCount");
}

template<class TransferFunction>
void ComputeShaderCB::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(byteSize, "byteSize");
    transfer.Transfer(params, "params");
}

template<class TransferFunction>
void ComputeShaderResource::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(bindPoint, "bindPoint");
}

template<class TransferFunction>
void ComputeShaderBuiltinSampler::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sampler, "sampler");
    transfer.Transfer(bindPoint, "bindPoint");
}

template<class TransferFunction>
void ComputeShaderKernel::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(cbs, "cbs");
    transfer.Transfer(textures, "textures");
    transfer.Transfer(builtinSamplers, "builtinSamplers");
    transfer.Transfer(inBuffers, "inBuffers");
    transfer.Transfer(outBuffers, "outBuffers");
    transfer.Transfer(code, "code");
    transfer.Align();
}

template<class TransferFunction>
void ComputeShader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Kernels, "kernels");
        transfer.Transfer(m_ConstantBuffers, "constantBuffers");
    }
}
