#include "External/tintcraft/Library/GpuProgram.h"

#include <algorithm>
#include <cstring>

#include "External/tintcraft/Library/ShaderPropertyValues.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

using Tintcraft::FastPropertyName;
namespace shaderprops = Tintcraft::shaderprops;

namespace
{
// Values found in the global sheet, among the device's built-in values or nowhere may change after a
// display list was recorded; values of the local sheet and constants are fixed.
bool IsPatchable(shaderprops::PropertyLocation location)
{
    return location == shaderprops::kGlobalSheet || location == shaderprops::kBuiltin || location == shaderprops::kNotFound;
}

uint32_t OffsetFrom(const void* bufferStart, const void* dest)
{
    return uint32_t(static_cast<const uint8_t*>(dest) - static_cast<const uint8_t*>(bufferStart));
}

void AddPatch(dynamic_array<GfxPatch>& patches, FastPropertyName name, const void* source, shaderprops::PropertyLocation location,
              const void* bufferStart, const void* dest)
{
    GfxPatch patch;
    patch.name = name;
    patch.source = location == shaderprops::kNotFound ? nullptr : source;
    patch.patchOffset = OffsetFrom(bufferStart, dest);
    patches.push_back(patch);
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

const char* const kProgramPrefixesGL[] = {"!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0", "!!GLSL"};

const char* const kOtherBackEndPrefixes[] = {"vs_1_1", "vs_2_0", "vs_3_0", "ps_2_0", "ps_3_0", "vs_4_0_level_9", "ps_4_0_level_9", "vs_dx11",
                                             "vs_4_0", "vs_5_0", "ps_dx11", "ps_4_0", "ps_5_0", "gs_4_0", "gs_5_0", "hs_5_0", "ds_5_0",
                                             "vs_360", "ps_360", "sce_vp_rsx", "sce_fp_rsx", "agal_vs", "agal_ps"};
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Property names.

void PropertyNamesSet::Add(FastPropertyName name, int valueSize)
{
    if (!name.IsValid() || name.IsBuiltin())
        return;
    int* position = std::lower_bound(m_Names.begin(), m_Names.end(), name.index);
    if (position != m_Names.end() && *position == name.index)
        return;
    m_Names.insert(position, name.index);
    m_ValueSize += valueSize;
}

bool PropertyNamesSet::Contains(FastPropertyName name) const
{
    return std::binary_search(m_Names.begin(), m_Names.end(), name.index);
}

// ---------------------------------------------------------------------------------------------------
// Parameter tables.

void GpuProgramParameters::AddValueParam(int index, int arraySize, int rows, int cols, const char* name, int bytes, PropertyNamesSet* names)
{
    ValueParameter param;
    param.m_Name = FastPropertyName(name);
    param.m_Index = index;
    param.m_ArraySize = arraySize;
    param.m_RowCount = uint8_t(rows);
    param.m_ColCount = uint8_t(cols);
    m_ValueParams.push_back(param);
    m_ValuesSize += bytes;
    m_Status = kStatusChanged;
    if (names != nullptr)
        names->Add(param.m_Name, bytes);
}

void GpuProgramParameters::AddVectorParam(int index, int dim, const char* name, int constantBuffer, PropertyNamesSet* names)
{
    if (m_BuiltinParams.CheckVectorParam(name, index, dim, constantBuffer))
        return;
    AddValueParam(index, 1, 1, dim, name, kVectorBytes, names);
}

void GpuProgramParameters::AddMatrixParam(int index, const char* name, int rows, int cols, int constantBuffer, PropertyNamesSet* names)
{
    if (m_BuiltinParams.CheckMatrixParam(name, index, rows, cols, constantBuffer))
        return;
    AddValueParam(index, 1, rows, cols, name, kMatrixBytes, names);
}

void GpuProgramParameters::AddTextureParam(int index, int samplerIndex, const char* name, TextureDimension dim, PropertyNamesSet* names)
{
    TextureParameter param;
    param.m_Name = FastPropertyName(name);
    param.m_Index = index;
    param.m_SamplerIndex = samplerIndex;
    param.m_Dim = dim;
    m_TextureParams.push_back(param);
    m_ValuesSize += int(sizeof(Tintcraft::TexEnvData));
    m_Status = kStatusChanged;
    if (names != nullptr)
        names->Add(param.m_Name, PropertyNamesSet::kTexEnvSize);
}

void GpuProgramParameters::AddBufferParam(int index, const char* name, PropertyNamesSet* names)
{
    BufferParameter param;
    param.m_Name = FastPropertyName(name);
    param.m_Index = index;
    m_BufferParams.push_back(param);
    m_ValuesSize += kBufferBytes;
    if (names != nullptr)
        names->Add(param.m_Name, PropertyNamesSet::kBufferSize);
}

void GpuProgramParameters::MakeValueParamsReady(ValueParameterArray& params, int constantBuffer)
{
    std::stable_sort(params.begin(), params.end(), [](const ValueParameter& a, const ValueParameter& b) { return a.m_Name < b.m_Name; });
    // The name index holds 16-bit positions; a table longer than that is not indexed past its end.
    const size_t count = std::min<size_t>(params.size(), 0x10000u);
    for (size_t i = 0; i < count; ++i)
    {
        NameToValueIndex entry;
        entry.m_Name = params[i].m_Name.index;
        entry.m_ConstantBuffer = int16_t(constantBuffer);
        entry.m_ValueIndex = uint16_t(i);
        m_NamedParams.push_back(entry);
    }
}

void GpuProgramParameters::MakeReady()
{
    if (m_Status == kStatusChanged)
    {
        m_NamedParams.clear();
        MakeValueParamsReady(m_ValueParams, -1);
        std::stable_sort(m_NamedParams.begin(), m_NamedParams.end(),
                         [](const NameToValueIndex& a, const NameToValueIndex& b) { return a.m_Name < b.m_Name; });
    }
    m_Status = kStatusReady;
}

const GpuProgramParameters::ValueParameterArray& GpuProgramParameters::GetValueParams() const
{
    if (m_Status == kStatusChanged)
        const_cast<GpuProgramParameters*>(this)->MakeReady();
    return m_ValueParams;
}

const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindParam(const FastPropertyName& name, int*) const
{
    if (m_Status == kStatusChanged)
        const_cast<GpuProgramParameters*>(this)->MakeReady();
    for (const NameToValueIndex& entry : m_NamedParams)
        if (entry.m_Name == name.index && entry.m_ConstantBuffer == -1 && entry.m_ValueIndex < m_ValueParams.size())
            return &m_ValueParams[entry.m_ValueIndex];
    return nullptr;
}

uint8_t* GpuProgramParameters::PrepareValues(const Tintcraft::PropertySheet* properties, uint8_t* buffer, const uint8_t* bufferStart,
                                             GfxPatchInfo* patchInfo, bool* missingTexture) const
{
    using namespace Tintcraft;
    if (m_Status == kStatusChanged)
        const_cast<GpuProgramParameters*>(this)->MakeReady();
    uint8_t* dest = buffer;
    for (const ValueParameter& p : m_ValueParams)
    {
        shaderprops::PropertyLocation location = shaderprops::kNotFound;
        if (p.m_RowCount == 1 && p.m_ArraySize <= 1)
        {
            float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            const void* source;
            if (p.m_ColCount == 1)
            {
                const float& f = shaderprops::GetFloat(properties, p.m_Name, location);
                value[0] = f;
                source = &f;
            }
            else
            {
                const Vector4f& v = shaderprops::GetVector(properties, p.m_Name, location);
                std::memcpy(value, v.GetPtr(), sizeof(value));
                source = &v;
            }
            std::memcpy(dest, value, sizeof(value));
            if (patchInfo != nullptr && IsPatchable(location))
                AddPatch(p.m_ColCount == 1 ? patchInfo->m_PatchFloats : patchInfo->m_PatchVectors, p.m_Name, source, location, bufferStart, dest);
            dest += sizeof(value);
            continue;
        }
        const int wanted = std::max(16, p.m_ArraySize * int(p.m_RowCount) * int(p.m_ColCount));
        int count = 0;
        const float* values = shaderprops::GetValueProp(properties, p.m_Name, wanted, &count, location);
        // Each counted value has room for kMaxCountedFloats floats (GetValuesSize); a longer sheet
        // entry is cut there rather than written past the buffer.
        count = std::clamp(count, 0, int(kMaxCountedFloats));
        const int32_t countWord = count;
        std::memcpy(dest, &countWord, sizeof(countWord));
        dest += sizeof(countWord);
        if (count > 0)
            std::memcpy(dest, values, sizeof(float) * size_t(count));
        if (patchInfo != nullptr && IsPatchable(location))
            AddPatch(patchInfo->m_PatchMatrices, p.m_Name, values, location, bufferStart, dest);
        dest += sizeof(float) * size_t(count);
    }
    static_assert(alignof(TexEnvData) <= 4, "texture records sit at 4-byte offsets in the buffer");
    for (const TextureParameter& p : m_TextureParams)
    {
        TexEnvData* data = reinterpret_cast<TexEnvData*>(dest);
        if (patchInfo != nullptr)
        {
            if (!patchInfo->AddPatchableTexEnv(p.m_Name, FastPropertyName(), p.m_Dim, data, bufferStart, properties) && missingTexture != nullptr)
                *missingTexture = true;
        }
        else
        {
            shaderprops::PropertyLocation location;
            TexEnv* env = shaderprops::GetTexEnv(properties, p.m_Name, p.m_Dim, location);
            if (env != nullptr)
                env->PrepareData(p.m_Name, properties, *data);
            else
                std::memset(data, 0, sizeof(*data));
        }
        dest += sizeof(TexEnvData);
    }
    for (const BufferParameter& p : m_BufferParams)
    {
        shaderprops::PropertyLocation location;
        const ComputeBufferID& id = shaderprops::GetComputeBuffer(properties, p.m_Name, location);
        std::memcpy(dest, &id, sizeof(id));
        if (patchInfo != nullptr && IsPatchable(location))
            AddPatch(patchInfo->m_PatchBuffers, p.m_Name, &id, location, bufferStart, dest);
        dest += sizeof(id);
    }
    return dest;
}

// ---------------------------------------------------------------------------------------------------
// Patch records.

void GfxPatchInfo::Reset()
{
    m_PatchFloats.clear();
    m_PatchVectors.clear();
    m_PatchMatrices.clear();
    m_PatchBuffers.clear();
    m_PatchTexEnvs.clear();
}

void GfxPatchInfo::AddPatchableFloat(const Tintcraft::FloatVal& value, float& dest, const void* bufferStart, const Tintcraft::PropertySheet* properties)
{
    if (!value.var.IsValid())
    {
        dest = value.val;
        return;
    }
    shaderprops::PropertyLocation location = shaderprops::kNotFound;
    const float& source = shaderprops::GetFloat(properties, value.var, location);
    dest = source;
    if (IsPatchable(location))
        AddPatch(m_PatchFloats, value.var, &source, location, bufferStart, &dest);
}

void GfxPatchInfo::AddPatchableVector(const Tintcraft::VectorVal& value, Vector4f& dest, const void* bufferStart, const Tintcraft::PropertySheet* properties)
{
    if (value.var.IsValid())
    {
        shaderprops::PropertyLocation location = shaderprops::kNotFound;
        const Vector4f& source = shaderprops::GetVector(properties, value.var, location);
        dest = source;
        if (IsPatchable(location))
            AddPatch(m_PatchVectors, value.var, &source, location, bufferStart, &dest);
        return;
    }
    float* components = dest.GetPtr();
    for (int i = 0; i < 4; ++i)
        AddPatchableFloat(value.comps[i], components[i], bufferStart, properties);
}

bool GfxPatchInfo::AddPatchableTexEnv(const FastPropertyName& texEnvName, const FastPropertyName& matrixName, TextureDimension dim,
                                      Tintcraft::TexEnvData* dest, const void* bufferStart, const Tintcraft::PropertySheet* properties)
{
    shaderprops::PropertyLocation location = shaderprops::kNotFound;
    Tintcraft::TexEnv* env = shaderprops::GetTexEnv(properties, texEnvName, dim, location);
    if (env == nullptr)
    {
        std::memset(dest, 0, sizeof(*dest));
        return false;
    }
    if (matrixName.IsValid())
        env->SetMatrixName(matrixName);
    env->PrepareData(texEnvName, properties, *dest);
    if (location == shaderprops::kNotFound || location == shaderprops::kNoName)
        return false;

    uint32_t flags = 0;
    if (location == shaderprops::kGlobalSheet || location == shaderprops::kBuiltin)
        flags |= GfxTexEnvPatch::kPatchTexture;
    const FastPropertyName envMatrix = env->GetMatrix().var;
    if (envMatrix.IsValid())
    {
        shaderprops::PropertyLocation matrixLocation = shaderprops::kNotFound;
        int size = 0;
        shaderprops::GetValueProp(properties, envMatrix, 16, &size, matrixLocation);
        if (IsPatchable(matrixLocation))
        {
            flags |= GfxTexEnvPatch::kPatchMatrix;
            if (matrixName.IsValid())
                flags |= GfxTexEnvPatch::kPatchExplicitMatrix;
        }
    }
    if (flags == 0)
        return true;
    GfxTexEnvPatch patch;
    patch.texEnvName = texEnvName;
    patch.matrixName = matrixName;
    patch.texEnv = env;
    patch.dim = dim;
    patch.patchOffset = OffsetFrom(bufferStart, dest);
    patch.patchFlags = flags;
    m_PatchTexEnvs.push_back(patch);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Programs.

bool GpuProgram::IsSupported() const
{
    if (m_NotSupported)
        return false;
    if (IsGfxDevice() && GetGfxDevice().GetRenderer() != kGfxRendererOpenGL)
        return true;
    switch (m_ImplType)
    {
        case kShaderImplVertex: return gGraphicsCaps.hasVertexPrograms;
        case kShaderImplFragment: return gGraphicsCaps.hasFragmentPrograms;
        case kShaderImplBoth: return gGraphicsCaps.gl.hasGLSL;
        default: return true;
    }
}

bool CheckGpuProgramUsable(const char* source)
{
    if (source == nullptr)
        return false;
    const int renderer = IsGfxDevice() ? int(GetGfxDevice().GetRenderer()) : -1;
    if (renderer == int(kGfxRendererAll))
        return true;
    for (const char* prefix : kProgramPrefixesGL)
        if (StartsWith(source, prefix))
            return renderer == int(kGfxRendererOpenGL);
    if (StartsWith(source, "!!GLES"))  // also "!!GLES3"
        return false;
    if (StartsWith(source, "!!ATIfs1.0"))
    {
        printf_console("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
        return false;
    }
    return !IsOtherBackEndProgramText(source);
}

bool IsOtherBackEndProgramText(const char* source)
{
    if (source == nullptr)
        return false;
    for (const char* prefix : kOtherBackEndPrefixes)
        if (StartsWith(source, prefix))
            return true;
    return false;
}
