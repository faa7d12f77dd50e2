#pragma once
// Values that render state, programs and texture stages read by material property: each holds either a
// constant or the interned name of a property, resolved against the property sheet of the draw. The
// lookups in shaderprops decide where a named value comes from: the device's built-in values for
// built-in names, else the given sheet, then the global sheet, else a shared default.

#include <cstdint>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector4.h"

namespace Tintcraft
{
class PropertySheet;
class TexEnv;

struct FloatVal
{
    float val = 0.0f;
    FastPropertyName var;

    FloatVal() = default;
    explicit FloatVal(float v) : val(v) {}
    void SetVal(float v) { val = v; var.index = kFastPropertyNameNone; }
    // The constant stays in place but is no longer read.
    void SetVar(FastPropertyName name) { var = name; }
    float ToFloat(const PropertySheet* sheet) const;
};

struct VectorVal
{
    FloatVal comps[4];
    FastPropertyName var;  // a whole vector property; the components apply when -1

    VectorVal() = default;
    VectorVal(float x, float y, float z, float w);
    void SetVal(float x, float y, float z, float w);
    Vector4f Get(const PropertySheet* sheet) const;
};

struct MatrixVal
{
    float val[16];  // column-major
    FastPropertyName var;

    MatrixVal();
    // The sixteen floats of the value: its own, or the property's (identity when missing).
    const float* GetValue(const PropertySheet* sheet) const;
};

namespace shaderprops
{
enum PropertyLocation
{
    kLocalSheet = 0,
    kGlobalSheet = 1,
    kBuiltin = 2,
    kNoName = 3,
    kNotFound = 4
};

const float& GetFloat(const PropertySheet* sheet, FastPropertyName name, PropertyLocation& location);
const Vector4f& GetVector(const PropertySheet* sheet, FastPropertyName name, PropertyLocation& location);
// At most min(count, 16) floats unless a sheet entry of more was found; outSize gets the usable count.
const float* GetValueProp(const PropertySheet* sheet, FastPropertyName name, int count, int* outSize, PropertyLocation& location);
const ComputeBufferID& GetComputeBuffer(const PropertySheet* sheet, FastPropertyName name, PropertyLocation& location);
// Never null: the default environment of the asked dimension when nothing else matches.
TexEnv* GetTexEnv(const PropertySheet* sheet, FastPropertyName name, TextureDimension dimension, PropertyLocation& location);
// -1 for both when no environment of that name exists.
void GetTexEnvInfo(const PropertySheet* sheet, FastPropertyName name, int& outDimension, int& outTexGen);

inline float GetFloat(const PropertySheet* sheet, FastPropertyName name)
{
    PropertyLocation location;
    return GetFloat(sheet, name, location);
}
inline const Vector4f& GetVector(const PropertySheet* sheet, FastPropertyName name)
{
    PropertyLocation location;
    return GetVector(sheet, name, location);
}
}  // namespace shaderprops
}  // namespace Tintcraft
