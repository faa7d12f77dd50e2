#pragma once
// The device side of one compiled program variant as the shader library sees it: a GPU program object
// that a device makes from program text (GfxDevice::CreateGpuProgram) and the parameter table that
// says which property values it reads.
//
// PrepareValues lays the values out once per bind into one self-contained buffer, in this order:
//   - value parameters in m_ValueParams order (sorted by name once ready): a float or vector (one row,
//     array size at most 1) takes 16 bytes, four floats (a float as value, 0, 0, 0); any other
//     parameter (matrix or array) takes a 32-bit float count followed by that many floats, at most
//     kMaxCountedFloats (a matrix reserves 68 bytes);
//   - texture parameters in declaration order, one 80-byte TexEnvData each;
//   - buffer parameters in declaration order, one 32-bit ComputeBufferID each.
// GetValuesSize is what the caller allocates. Devices walk the buffer in the same order.

#include <cstdint>
#include <string>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace Tintcraft
{
class PropertySheet;
class TexEnv;
struct TexEnvData;
struct FloatVal;
struct VectorVal;
}

// The kind of a device program. Other values belong to back ends this system does not create.
enum ShaderImplType
{
    kShaderImplUndefined = -1,
    kShaderImplVertex = 1,
    kShaderImplFragment = 2,
    kShaderImplBoth = 6
};

// Ordinary (non-built-in) property names the programs of a shader read, kept sorted ascending without
// duplicates, with the bytes their values take in prepared buffers.
class PropertyNamesSet
{
public:
    enum { kFloatSize = 4, kVectorSize = 16, kMatrixSize = 68, kTexEnvSize = 80, kBufferSize = 4 };

    // Built-in names and -1 are ignored; a name counts its size only when it is new.
    void Add(Tintcraft::FastPropertyName name, int valueSize);
    bool Contains(Tintcraft::FastPropertyName name) const;
    const dynamic_array<int>& GetNames() const { return m_Names; }
    int GetValueSize() const { return m_ValueSize; }

private:
    dynamic_array<int> m_Names;
    int m_ValueSize = 0;
};

// Which prepared values came from properties that may change after a display list was recorded, and
// where they sit in the recorded buffer, so that the list can be patched instead of re-recorded.
struct GfxPatch
{
    Tintcraft::FastPropertyName name;
    const void* source = nullptr;  // the property's current value; null when it was not found
    uint32_t patchOffset = 0;
};

struct GfxTexEnvPatch
{
    enum { kPatchTexture = 1, kPatchMatrix = 2, kPatchExplicitMatrix = 4 };

    Tintcraft::FastPropertyName texEnvName;
    Tintcraft::FastPropertyName matrixName;
    Tintcraft::TexEnv* texEnv = nullptr;
    TextureDimension dim = kTexDimNone;
    uint32_t patchOffset = 0;
    uint32_t patchFlags = 0;
};

class GfxPatchInfo
{
public:
    // Empties every list, keeping their memory.
    void Reset();

    void AddPatchableFloat(const Tintcraft::FloatVal& value, float& dest, const void* bufferStart, const Tintcraft::PropertySheet* properties);
    void AddPatchableVector(const Tintcraft::VectorVal& value, Vector4f& dest, const void* bufferStart, const Tintcraft::PropertySheet* properties);
    // Fills dest from the environment of texEnvName; false when that texture was found nowhere.
    bool AddPatchableTexEnv(const Tintcraft::FastPropertyName& texEnvName, const Tintcraft::FastPropertyName& matrixName, TextureDimension dim,
                            Tintcraft::TexEnvData* dest, const void* bufferStart, const Tintcraft::PropertySheet* properties);

    dynamic_array<GfxPatch> m_PatchFloats;
    dynamic_array<GfxPatch> m_PatchVectors;
    dynamic_array<GfxPatch> m_PatchMatrices;
    dynamic_array<GfxPatch> m_PatchBuffers;
    dynamic_array<GfxTexEnvPatch> m_PatchTexEnvs;
};

class GpuProgramParameters
{
public:
    struct ValueParameter
    {
        Tintcraft::FastPropertyName m_Name;
        int32_t m_Index;
        int32_t m_ArraySize;
        uint8_t m_RowCount;
        uint8_t m_ColCount;
    };
    struct NameToValueIndex
    {
        int32_t m_Name;
        int16_t m_ConstantBuffer;
        uint16_t m_ValueIndex;
    };
    struct TextureParameter
    {
        Tintcraft::FastPropertyName m_Name;
        int32_t m_Index;
        int32_t m_SamplerIndex;
        TextureDimension m_Dim;
    };
    struct BufferParameter
    {
        Tintcraft::FastPropertyName m_Name;
        int32_t m_Index;
    };
    typedef dynamic_array<ValueParameter> ValueParameterArray;
    typedef dynamic_array<TextureParameter> TextureParameterArray;
    typedef dynamic_array<BufferParameter> BufferParameterArray;

    enum Status { kStatusEmpty = 0, kStatusChanged = 1, kStatusReady = 2 };
    enum { kVectorBytes = 16, kMatrixBytes = 68, kBufferBytes = 4, kMaxCountedFloats = 16 };

    // A per-draw name goes only to the built-in indices; any other adds a value parameter and, with
    // names, its ordinary property name.
    void AddVectorParam(int index, int dim, const char* name, int constantBuffer, PropertyNamesSet* names);
    void AddMatrixParam(int index, const char* name, int rows, int cols, int constantBuffer, PropertyNamesSet* names);
    void AddTextureParam(int index, int samplerIndex, const char* name, TextureDimension dim, PropertyNamesSet* names);
    void AddBufferParam(int index, const char* name, PropertyNamesSet* names);

    // Sorts the value parameters by name and rebuilds the name index (when changed); then ready.
    void MakeReady();
    // Sorts params by name and appends a name entry for each, without emptying the name index first.
    void MakeValueParamsReady(ValueParameterArray& params, int constantBuffer);
    // The value parameter of that name, or null. Makes the list ready first when it was changed.
    const ValueParameter* FindParam(const Tintcraft::FastPropertyName& name, int* unused = nullptr) const;

    const ValueParameterArray& GetValueParams() const;
    const dynamic_array<NameToValueIndex>& GetNamedParams() const { return m_NamedParams; }
    const TextureParameterArray& GetTextureParams() const { return m_TextureParams; }
    const BufferParameterArray& GetBufferParams() const { return m_BufferParams; }
    const BuiltinShaderParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }
    BuiltinShaderParamIndices& GetBuiltinParams() { return m_BuiltinParams; }
    int GetValuesSize() const { return m_ValuesSize; }
    int GetStatus() const { return m_Status; }
    bool IsReady() const { return m_Status == kStatusReady; }

    // Writes the values to buffer and returns the end of what was written. With patchInfo, values that
    // may change later are recorded with their offsets from bufferStart; a texture found nowhere then
    // sets *missingTexture.
    uint8_t* PrepareValues(const Tintcraft::PropertySheet* properties, uint8_t* buffer, const uint8_t* bufferStart, GfxPatchInfo* patchInfo,
                           bool* missingTexture) const;

private:
    void AddValueParam(int index, int arraySize, int rows, int cols, const char* name, int bytes, PropertyNamesSet* names);

    ValueParameterArray m_ValueParams;
    dynamic_array<NameToValueIndex> m_NamedParams;
    TextureParameterArray m_TextureParams;
    BufferParameterArray m_BufferParams;
    BuiltinShaderParamIndices m_BuiltinParams;
    int m_ValuesSize = 0;
    int m_Status = kStatusEmpty;
};

class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    // Binds the program and uploads the prepared values.
    virtual void ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer) = 0;

    // False once marked unsupported; true on renderers other than OpenGL; else whether the device has
    // the interface of the program's kind.
    bool IsSupported() const;
    void SetNotSupported(bool value) { m_NotSupported = value; }
    ShaderImplType GetImplType() const { return m_ImplType; }
    int GetProgramLevel() const { return m_ProgramLevel; }

protected:
    ShaderImplType m_ImplType = kShaderImplUndefined;
    bool m_NotSupported = false;
    int m_ProgramLevel = 0;
};

// Whether a program text was compiled for a back end this system does not create (by its prefix).
bool IsOtherBackEndProgramText(const char* source);

// Whether the current device can run a program text of this kind (by its leading characters). Texts
// of other back ends are not; unknown, empty and "!!error" texts are, so that creating them reports.
bool CheckGpuProgramUsable(const char* source);
