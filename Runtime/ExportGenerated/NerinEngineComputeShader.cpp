// NerinEngineComputeShader binding file: ComputeShader and ComputeBuffer. Parameter names become property
// names before the shader is resolved; a buffer's managed object holds its native record, and every
// member but DestroyBuffer and CopyCount raises a null-reference exception without one.

#include <algorithm>
#include <cstdint>

#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/GraphicsBindingSupport.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/ExportGenerated/NerinEngineComputeShader.bindings.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Textures/Texture.h"

namespace
{
    ComputeShader& Self(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<ComputeShader>(self); }

    ComputeBuffer* Record(ScriptingObjectPtr holder)
    {
        return holder != nullptr ? static_cast<ComputeBuffer*>(GetNativeRecordFromHolder(holder)) : nullptr;
    }

    ComputeBuffer& RecordOrRaise(ScriptingObjectPtr holder)
    {
        ComputeBuffer* record = Record(holder);
        if (record == nullptr)
            RaiseNullException("");
        return *record;
    }

    // Bytes of element size x length, never more than the array holds.
    size_t ArrayBytes(ScriptingArrayPtr data, int elementSize)
    {
        const int64_t length = BindingArrayLength(data);
        const int64_t held = int64_t(mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(data)))) * length;
        const int64_t asked = int64_t(elementSize) * length;
        return asked > 0 ? size_t(std::min(asked, held)) : 0;
    }

    void SetValues(ScriptingObjectPtr self, ICallString name, ScriptingArrayPtr values)
    {
        const Tintcraft::FastPropertyName property = ScriptingStringToProperty(name);
        const int count = BindingArrayLength(values);
        Self(self).SetValueParam(property, 4 * count, count > 0 ? BindingArrayData<uint32_t>(values) : nullptr);
    }
}

static int ComputeShader_CUSTOM_FindKernel(ScriptingObjectPtr self, ICallString name)
{
    const Tintcraft::FastPropertyName property = ScriptingStringToProperty(name);
    return Self(self).FindKernel(property);
}

static void ComputeShader_CUSTOM_SetFloat(ScriptingObjectPtr self, ICallString name, float value)
{
    const Tintcraft::FastPropertyName property = ScriptingStringToProperty(name);
    Self(self).SetValueParam(property, 4, &value);
}

static void ComputeShader_CUSTOM_SetInt(ScriptingObjectPtr self, ICallString name, int value)
{
    const Tintcraft::FastPropertyName property = ScriptingStringToProperty(name);
    Self(self).SetValueParam(property, 4, &value);
}

static void ComputeShader_CUSTOM_INTERNAL_CALL_SetVector(ScriptingObjectPtr self, ICallString name, const Vector4f& value)
{
    const Tintcraft::FastPropertyName property = ScriptingStringToProperty(name);
    Self(self).SetValueParam(property, 16, &value);
}

static void ComputeShader_CUSTOM_Internal_SetFloats(ScriptingObjectPtr self, ICallString name, ScriptingArrayPtr values)
{
    SetValues(self, name, values);
}

static void ComputeShader_CUSTOM_Internal_SetInts(ScriptingObjectPtr self, ICallString name, ScriptingArrayPtr values)
{
    SetValues(self, name, values);
}

static void ComputeShader_CUSTOM_SetTexture(ScriptingObjectPtr self, int kernel, ICallString name, ScriptingObjectPtr texture)
{
    const Tintcraft::FastPropertyName property = ScriptingStringToProperty(name);
    Texture& resolved = ResolveBindingObjectOrRaise<Texture>(texture);
    Self(self).SetTextureParam(unsigned(kernel), property, resolved.GetTextureID());
}

static void ComputeShader_CUSTOM_SetBuffer(ScriptingObjectPtr self, int kernel, ICallString name, ScriptingObjectPtr buffer)
{
    const Tintcraft::FastPropertyName property = ScriptingStringToProperty(name);
    ComputeBuffer& record = RecordOrRaise(buffer);
    Self(self).SetBufferParam(unsigned(kernel), property, record.GetBufferHandle());
}

static void ComputeShader_CUSTOM_Dispatch(ScriptingObjectPtr self, int kernel, int x, int y, int z)
{
    Self(self).DispatchComputeShader(unsigned(kernel), x, y, z);
}

static void ComputeBuffer_CUSTOM_InitBuffer(ScriptingObjectPtr self, int count, int stride, int type)
{
    ComputeBuffer* buffer = NERIN_NEW(ComputeBuffer, kMemGfxDevice)(size_t(uint32_t(count)), size_t(uint32_t(stride)), uint32_t(type));
    SetNativeRecordOnHolder(self, buffer);
}

static void ComputeBuffer_CUSTOM_DestroyBuffer(ScriptingObjectPtr self)
{
    ComputeBuffer* record = Record(self);
    if (record == nullptr)
        return;
    NERIN_DELETE(record, kMemGfxDevice);
    SetNativeRecordOnHolder(self, nullptr);
}

static int ComputeBuffer_Get_Custom_PropCount(ScriptingObjectPtr self) { return int(RecordOrRaise(self).GetCount()); }
static int ComputeBuffer_Get_Custom_PropStride(ScriptingObjectPtr self) { return int(RecordOrRaise(self).GetStride()); }

static void ComputeBuffer_CUSTOM_InternalSetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int elementSize)
{
    ComputeBuffer& record = RecordOrRaise(self);
    if (data == nullptr)
        return;
    if (const size_t bytes = ArrayBytes(data, elementSize))
        record.SetData(mono_array_addr_with_size(data, 1, 0), bytes);
}

static void ComputeBuffer_CUSTOM_InternalGetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int elementSize)
{
    ComputeBuffer& record = RecordOrRaise(self);
    if (data == nullptr)
        return;
    if (const size_t bytes = ArrayBytes(data, elementSize))
        record.GetData(mono_array_addr_with_size(data, 1, 0), bytes);
}

static void ComputeBuffer_CUSTOM_CopyCount(ScriptingObjectPtr source, ScriptingObjectPtr destination, int byteOffset)
{
    ComputeBuffer::CopyCount(Record(source), Record(destination), uint32_t(byteOffset));
}

NERIN_BINDING_FILE(NerinEngineComputeShader)
