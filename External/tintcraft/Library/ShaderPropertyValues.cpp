#include "External/tintcraft/Library/ShaderPropertyValues.h"

#include <algorithm>

#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"

namespace Tintcraft
{
namespace
{
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

BuiltinShaderParamValues* GetBuiltins()
{
    return IsGfxDevice() ? &GetGfxDevice().GetBuiltinParamValues() : nullptr;
}

bool Matches(const TexEnv* env, TextureDimension dimension)
{
    return env != nullptr && env->HasTexture() && (dimension == kTexDimAny || env->GetTexDim() == dimension);
}

TexEnv* DefaultTexEnv(TextureDimension dimension)
{
    const int d = dimension >= 0 && dimension < kTexDimCount ? int(dimension) : int(kTexDimAny);
    return g_DefaultTexEnvs[d];
}
}  // namespace

float FloatVal::ToFloat(const PropertySheet* sheet) const
{
    if (var.index == kFastPropertyNameNone)
        return val;
    return shaderprops::GetFloat(sheet, var);
}

VectorVal::VectorVal(float x, float y, float z, float w)
{
    SetVal(x, y, z, w);
}

void VectorVal::SetVal(float x, float y, float z, float w)
{
    comps[0].SetVal(x);
    comps[1].SetVal(y);
    comps[2].SetVal(z);
    comps[3].SetVal(w);
    var.index = kFastPropertyNameNone;
}

Vector4f VectorVal::Get(const PropertySheet* sheet) const
{
    if (var.index != kFastPropertyNameNone)
        return shaderprops::GetVector(sheet, var);
    return Vector4f(comps[0].ToFloat(sheet), comps[1].ToFloat(sheet), comps[2].ToFloat(sheet), comps[3].ToFloat(sheet));
}

MatrixVal::MatrixVal()
{
    std::copy(kIdentity, kIdentity + 16, val);
}

const float* MatrixVal::GetValue(const PropertySheet* sheet) const
{
    if (var.index == kFastPropertyNameNone)
        return val;
    int size = 0;
    shaderprops::PropertyLocation location;
    const float* values = shaderprops::GetValueProp(sheet, var, 16, &size, location);
    return size >= 16 ? values : kIdentity;
}

namespace shaderprops
{
const float& GetFloat(const PropertySheet* sheet, FastPropertyName name, PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = kNoName;
        return PropertySheet::defaultFloat;
    }
    if (name.IsBuiltin())
    {
        BuiltinShaderParamValues* builtins = GetBuiltins();
        if (name.IsBuiltinVector() && builtins != nullptr && name.BuiltinIndex() < kShaderVecBuiltinCount)
        {
            location = kBuiltin;
            return builtins->GetVectorParam(name.BuiltinIndex()).x;
        }
        location = kNotFound;
        return PropertySheet::defaultFloat;
    }
    if (sheet != nullptr)
    {
        PropertySheet::Floats::const_iterator it = sheet->GetFloatsMap().find(name);
        if (it != sheet->GetFloatsMap().end())
        {
            location = kLocalSheet;
            return it->second;
        }
    }
    if (g_GlobalProperties != nullptr)
    {
        PropertySheet::Floats::const_iterator it = g_GlobalProperties->GetFloatsMap().find(name);
        if (it != g_GlobalProperties->GetFloatsMap().end())
        {
            location = kGlobalSheet;
            return it->second;
        }
    }
    location = kNotFound;
    return PropertySheet::defaultFloat;
}

const Vector4f& GetVector(const PropertySheet* sheet, FastPropertyName name, PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = kNoName;
        return PropertySheet::defaultColor;
    }
    if (name.IsBuiltin())
    {
        BuiltinShaderParamValues* builtins = GetBuiltins();
        if (name.IsBuiltinVector() && builtins != nullptr && name.BuiltinIndex() < kShaderVecBuiltinCount)
        {
            location = kBuiltin;
            return builtins->GetVectorParam(name.BuiltinIndex());
        }
        location = kNotFound;
        return PropertySheet::defaultColor;
    }
    if (sheet != nullptr)
    {
        PropertySheet::Vectors::const_iterator it = sheet->GetVectorMap().find(name);
        if (it != sheet->GetVectorMap().end())
        {
            location = kLocalSheet;
            return it->second;
        }
    }
    if (g_GlobalProperties != nullptr)
    {
        PropertySheet::Vectors::const_iterator it = g_GlobalProperties->GetVectorMap().find(name);
        if (it != g_GlobalProperties->GetVectorMap().end())
        {
            location = kGlobalSheet;
            return it->second;
        }
    }
    location = kNotFound;
    return PropertySheet::defaultColor;
}

const float* GetValueProp(const PropertySheet* sheet, FastPropertyName name, int count, int* outSize, PropertyLocation& location)
{
    const int limited = std::min(count, 16);
    if (!name.IsValid())
    {
        location = kNoName;
        *outSize = limited;
        return kIdentity;
    }
    if (name.IsBuiltin())
    {
        BuiltinShaderParamValues* builtins = GetBuiltins();
        if (name.IsBuiltinMatrix() && builtins != nullptr && name.BuiltinIndex() < kShaderMatBuiltinCount)
        {
            location = kBuiltin;
            *outSize = limited;
            return builtins->GetMatrixParam(name.BuiltinIndex()).GetPtr();
        }
        location = kNotFound;
        *outSize = limited;
        return kIdentity;
    }
    const PropertySheet* sheets[2] = {sheet, g_GlobalProperties};
    for (int i = 0; i < 2; ++i)
    {
        if (sheets[i] == nullptr)
            continue;
        int n = 0;
        const float* values = sheets[i]->GetValueProp(name, &n);
        if (values != nullptr && (count > 16 || n >= count))
        {
            location = i == 0 ? kLocalSheet : kGlobalSheet;
            *outSize = std::min(n, count);
            return values;
        }
    }
    location = kNotFound;
    *outSize = limited;
    return kIdentity;
}

const ComputeBufferID& GetComputeBuffer(const PropertySheet* sheet, FastPropertyName name, PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = kNoName;
        return PropertySheet::defaultBuffer;
    }
    const PropertySheet* sheets[2] = {sheet, g_GlobalProperties};
    for (int i = 0; i < 2; ++i)
    {
        if (sheets[i] == nullptr)
            continue;
        PropertySheet::ComputeBuffers::const_iterator it = sheets[i]->GetComputeBuffersMap().find(name);
        if (it != sheets[i]->GetComputeBuffersMap().end() && it->second != 0)
        {
            location = i == 0 ? kLocalSheet : kGlobalSheet;
            return it->second;
        }
    }
    location = kNotFound;
    return PropertySheet::defaultBuffer;
}

namespace
{
TexEnv* BuiltinTexEnv(FastPropertyName name)
{
    BuiltinShaderParamValues* builtins = GetBuiltins();
    if (builtins == nullptr || !name.IsBuiltinTexEnv() || name.BuiltinIndex() >= kShaderTexEnvBuiltinCount)
        return nullptr;
    return builtins->GetTexEnvParam(name.BuiltinIndex());
}
}  // namespace

TexEnv* GetTexEnv(const PropertySheet* sheet, FastPropertyName name, TextureDimension dimension, PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = kNoName;
        return DefaultTexEnv(dimension);
    }
    if (name.IsBuiltin())
    {
        TexEnv* env = BuiltinTexEnv(name);
        if (Matches(env, dimension))
        {
            location = kBuiltin;
            return env;
        }
    }
    else
    {
        TexEnv* env = sheet != nullptr ? sheet->GetTexEnv(name) : nullptr;
        if (env != nullptr)
        {
            if (Matches(env, dimension))
            {
                location = kLocalSheet;
                return env;
            }
            const FastPropertyName def = env->GetDefaultTextureName();
            if (def.IsValid())
            {
                TexEnv* defEnv = nullptr;
                PropertyLocation defLocation = kGlobalSheet;
                if (def.IsBuiltin())
                {
                    defEnv = BuiltinTexEnv(def);
                    defLocation = kBuiltin;
                }
                else if (g_GlobalProperties != nullptr)
                    defEnv = g_GlobalProperties->GetTexEnv(def);
                if (Matches(defEnv, dimension))
                {
                    location = defLocation;
                    return defEnv;
                }
            }
        }
        TexEnv* global = g_GlobalProperties != nullptr ? g_GlobalProperties->GetTexEnv(name) : nullptr;
        if (Matches(global, dimension))
        {
            location = kGlobalSheet;
            return global;
        }
    }
    location = kNotFound;
    return DefaultTexEnv(dimension);
}

void GetTexEnvInfo(const PropertySheet* sheet, FastPropertyName name, int& outDimension, int& outTexGen)
{
    TexEnv* env = nullptr;
    if (name.IsBuiltin())
        env = BuiltinTexEnv(name);
    else if (name.IsValid())
    {
        if (sheet != nullptr)
            env = sheet->GetTexEnv(name);
        if (env == nullptr && g_GlobalProperties != nullptr)
            env = g_GlobalProperties->GetTexEnv(name);
    }
    if (env == nullptr)
    {
        outDimension = -1;
        outTexGen = -1;
        return;
    }
    outDimension = env->GetTexDim();
    outTexGen = env->GetTexGen();
}
}  // namespace shaderprops
}  // namespace Tintcraft
