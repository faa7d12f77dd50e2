#pragma once
// The fixed names by which shader programs ask for engine-supplied values, one ordered table per kind;
// a name's index is its position in its table. Lookups match names exactly (case included) and resolve
// the older synonyms to the index of their current name. The lookups are built once, on the first
// interning of a property name, and freed at shutdown.

enum BuiltinShaderMatrixParam  // per-draw matrices
{
    kShaderInstanceMatMVP = 0,
    kShaderInstanceMatMV = 1,
    kShaderInstanceMatM = 2,
    kShaderInstanceMatInvM = 3,
    kShaderInstanceMatTransMV = 4,
    kShaderInstanceMatInvTransMV = 5,
    kShaderInstanceMatTexture0 = 6,
    kShaderInstanceMatCount = 14
};

enum BuiltinShaderVectorParam  // per-draw vectors
{
    kShaderInstanceVecScale = 0,
    kShaderInstanceVecCount = 1
};

enum
{
    kShaderVecLightColor0 = 0,
    kShaderVecLightPosition0 = 8,
    kShaderVecLightSpotDirection0 = 16,
    kShaderVecLightAtten0 = 24,
    kShaderVecLightModelAmbient = 32,
    kShaderVecTime = 63,
    kShaderVecFogStart = 73,
    kShaderVecFogEnd = 74,
    kShaderVecFogDensity = 75,
    kShaderVecFogColor = 76,
    kShaderVecBuiltinCount = 101,

    kShaderMatView = 0,
    kShaderMatProj = 1,
    kShaderMatViewProj = 2,
    kShaderMatWorldToShadow = 5,
    kShaderMatBuiltinCount = 15,

    kShaderTexEnvBuiltinCount = 14
};

// Encoding of a global built-in name inside an interned property name: kind in the top two bits.
enum
{
    kBuiltinPropertyVectorBit = 0x40000000,
    kBuiltinPropertyMatrixBit = 0x80000000u,
    kBuiltinPropertyTexEnvBit = 0xC0000000u,
    kBuiltinPropertyKindMask = 0xC0000000u,
    kBuiltinPropertyIndexMask = 0x3FFFFFFF
};

void InitializeBuiltinShaderParamNames();
void CleanupBuiltinShaderParamNames();

// True, with the (synonym-resolved) index in outIndex when not null, when name is in that lookup.
bool IsShaderInstanceMatrixParam(const char* name, int* outIndex);
bool IsShaderInstanceVectorParam(const char* name, int* outIndex);
bool IsVectorBuiltinParam(const char* name, int* outIndex);
bool IsMatrixBuiltinParam(const char* name, int* outIndex);
bool IsTexEnvBuiltinParam(const char* name, int* outIndex);

// The table name of an index; the index must be in range.
const char* GetShaderInstanceMatrixParamName(int index);
const char* GetShaderInstanceVectorParamName(int index);
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinTexEnvParamName(int index);

// True when name is one of the 8 base names a program may declare as an array.
bool IsBuiltinArrayName(const char* name);
