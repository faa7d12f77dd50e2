#pragma once
// Plain enumerations, ID types and state records shared by every graphics device and its callers.
// Values are the ones stored in data and passed across the device interface; never renumber them.
// The state records are descriptions: a device turns each into a deduplicated, device-owned state
// object once (GfxDevice::Create*State) and draws set it by pointer.

#include <cstdint>
#include <cstring>

#include "Runtime/Math/Matrix4x4.h"  // TransformType

typedef uint32_t TextureID;        // 0 means none
typedef uint32_t ComputeBufferID;  // 0 means none

enum GfxPrimitiveType
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStripDeprecated = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
    kPrimitiveTypeCount
};

// Equals the low two bits of a TransformType.
enum NormalizationMode
{
    kNormalizationDisabled = 0,
    kNormalizationScale = 1,
    kNormalizationFull = 2
};

enum FogMode
{
    kFogUnknown = -1,
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3,
    kFogModeCount = 4
};

enum DepthBufferFormat
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2,  // 4 bytes per pixel with stencil
    kDepthFormatCount
};

// Program stages; the OpenGL device only fills vertex and fragment.
enum ShaderType
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6
};

enum GfxThreadingMode
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeThreaded = 1,
    kGfxThreadingModeNonThreaded = 2,
    kGfxThreadingModeAutomatic = 3
};

// 0 is the only renderer created here; the other values are reserved for other back ends, except
// kGfxRendererAll, the kind that accepts every program text and every GPU program.
enum GfxDeviceRenderer
{
    kGfxRendererOpenGL = 0,
    kGfxRendererReserved1 = 1,
    kGfxRendererReserved2 = 2,
    kGfxRendererAll = 4,
    kGfxRendererReserved6 = 6,
    kGfxRendererReserved8 = 8,
    kGfxRendererReserved10 = 10,
    kGfxRendererReserved11 = 11
};

enum CompareFunction
{
    kFuncDisabled = 0,
    kFuncNever = 1,
    kFuncLess = 2,
    kFuncEqual = 3,
    kFuncLEqual = 4,
    kFuncGreater = 5,
    kFuncNotEqual = 6,
    kFuncGEqual = 7,
    kFuncAlways = 8,
    kFuncCount
};

enum BlendMode
{
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendDstColor = 2,
    kBlendSrcColor = 3,
    kBlendOneMinusDstColor = 4,
    kBlendSrcAlpha = 5,
    kBlendOneMinusSrcColor = 6,
    kBlendDstAlpha = 7,
    kBlendOneMinusDstAlpha = 8,
    kBlendSrcAlphaSaturate = 9,
    kBlendOneMinusSrcAlpha = 10,
    kBlendCount
};

enum BlendOp
{
    kBlendOpAdd = 0,
    kBlendOpSub = 1,
    kBlendOpRevSub = 2,
    kBlendOpMin = 3,
    kBlendOpMax = 4,
    kBlendOpCount
};

enum StencilOp
{
    kStencilOpKeep = 0,
    kStencilOpZero = 1,
    kStencilOpReplace = 2,
    kStencilOpIncrSat = 3,
    kStencilOpDecrSat = 4,
    kStencilOpInvert = 5,
    kStencilOpIncrWrap = 6,
    kStencilOpDecrWrap = 7,
    kStencilOpCount
};

enum CullMode
{
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
    kCullCount
};

enum ColorMaterialMode
{
    kColorMatDisabled = 0,
    kColorMatEmission = 1,
    kColorMatAmbientAndDiffuse = 2
};

// Clear flags of GfxDevice::Clear.
enum GfxClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearDepthStencil = kGfxClearDepth | kGfxClearStencil,
    kGfxClearAll = kGfxClearColor | kGfxClearDepth | kGfxClearStencil
};

// Texture and render-target enumerations the device interface passes through unchanged.
enum TextureDimension
{
    kTexDimUnknown = -1,
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDimAny = 5,
    kTexDimCount
};

enum TextureFilterMode
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2,
    kTexFilterCount
};

enum TextureWrapMode
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1,
    kTexWrapCount
};

enum TextureColorSpace
{
    kTexColorSpaceLinear = 0,
    kTexColorSpaceSRGB = 1,
    kTexColorSpaceSRGBXenon = 2
};

enum TextureUsageMode
{
    kTexUsageNone = 0,
    kTexUsageLightmapDoubleLDR = 1,
    kTexUsageLightmapRGBM = 2,
    kTexUsageNormalmapDXT5nm = 3,
    kTexUsageNormalmapPlain = 4
};

enum TexGenMode
{
    kTexGenDisabled = 0,
    kTexGenSphereMap = 1,
    kTexGenObject = 2,
    kTexGenEyeLinear = 3,
    kTexGenCubeReflect = 4,
    kTexGenCubeNormal = 5,
    kTexGenCount
};

enum CubemapFace
{
    kCubeFaceUnknown = -1,
    kCubeFacePX = 0,
    kCubeFaceNX = 1,
    kCubeFacePY = 2,
    kCubeFaceNY = 3,
    kCubeFacePZ = 4,
    kCubeFaceNZ = 5
};

// 20 values; 1 and 3 are depth formats, 7 the device default, 9 the device default HDR.
enum RenderTextureFormat
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7,
    kRTFormatA2R10G10B10 = 8,
    kRTFormatDefaultHDR = 9,
    kRTFormatARGB64 = 10,
    kRTFormatARGBFloat = 11,
    kRTFormatRGFloat = 12,
    kRTFormatRGHalf = 13,
    kRTFormatRFloat = 14,
    kRTFormatRHalf = 15,
    kRTFormatR8 = 16,
    kRTFormatARGBInt = 17,
    kRTFormatRGInt = 18,
    kRTFormatRInt = 19,
    kRTFormatCount = 20
};

// State descriptions: plain 32-bit fields compared byte-wise, so construct them zeroed.
struct GfxBlendState
{
    uint32_t srcBlend = kBlendOne;
    uint32_t dstBlend = kBlendZero;
    uint32_t srcBlendAlpha = kBlendOne;
    uint32_t dstBlendAlpha = kBlendZero;
    uint32_t blendOp = kBlendOpAdd;
    uint32_t blendOpAlpha = kBlendOpAdd;
    uint32_t renderTargetWriteMask = 15;  // bit 8 red, 4 green, 2 blue, 1 alpha
    uint32_t alphaTest = kFuncDisabled;
    bool alphaToMask = false;
    uint8_t padding[3] = {0, 0, 0};

    // Blending is off exactly when both sources are one and both destinations zero.
    bool IsBlendingEnabled() const
    {
        return !(srcBlend == kBlendOne && srcBlendAlpha == kBlendOne && dstBlend == kBlendZero && dstBlendAlpha == kBlendZero);
    }
};
static_assert(sizeof(GfxBlendState) == 36, "nine 32-bit words");

struct GfxDepthState
{
    bool depthWrite = true;
    uint8_t padding[3] = {0, 0, 0};
    uint32_t depthFunc = kFuncLEqual;  // kFuncDisabled turns the depth test off
};
static_assert(sizeof(GfxDepthState) == 8, "two 32-bit words");

struct GfxStencilState
{
    bool stencilEnable = false;
    uint8_t readMask = 255;
    uint8_t writeMask = 255;
    uint8_t padding = 0;
    uint32_t stencilFuncFront = kFuncAlways;
    uint32_t stencilPassOpFront = kStencilOpKeep;
    uint32_t stencilFailOpFront = kStencilOpKeep;
    uint32_t stencilZFailOpFront = kStencilOpKeep;
    uint32_t stencilFuncBack = kFuncAlways;
    uint32_t stencilPassOpBack = kStencilOpKeep;
    uint32_t stencilFailOpBack = kStencilOpKeep;
    uint32_t stencilZFailOpBack = kStencilOpKeep;
};
static_assert(sizeof(GfxStencilState) == 36, "masks word plus eight 32-bit words");

struct GfxRasterState
{
    uint32_t cullMode = kCullBack;
    int32_t depthBias = 0;             // constant offset in depth units
    float slopeScaledDepthBias = 0.0f; // offset scaled by the depth slope

    bool HasDepthOffset() const { return depthBias != 0 || slopeScaledDepthBias != 0.0f; }
};
static_assert(sizeof(GfxRasterState) == 12, "three 32-bit words");

// Byte-wise equality and ordering of descriptions: the key of a device's state cache.
template<class T>
inline bool GfxStateEquals(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }
template<class T>
struct GfxStateLess
{
    bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
};

// The device objects behind state handles start with a copy of their description; a device derives
// from them to add its translated values.
struct DeviceBlendState { GfxBlendState sourceState; };
struct DeviceDepthState { GfxDepthState sourceState; };
struct DeviceStencilState { GfxStencilState sourceState; };
struct DeviceRasterState { GfxRasterState sourceState; };

struct GfxFogParams
{
    int32_t mode;     // FogMode
    float color[4];
    float start;
    float end;
    float density;
};
static_assert(sizeof(GfxFogParams) == 32, "eight 32-bit words");

// 0 or less: none; up to 16: 16-bit; above 16: 24-bit.
inline DepthBufferFormat DepthBufferFormatFromBits(int bits)
{
    if (bits <= 0)
        return kDepthFormatNone;
    if (bits <= 16)
        return kDepthFormat16;
    return kDepthFormat24;
}

// One fixed-function vertex light as the render loops hand it to SetLight.
struct GfxVertexLight
{
    float position[4] = {0, 0, 0, 1};      // w 0: a direction
    float spotDirection[4] = {0, 0, 1, 0};
    float color[4] = {0, 0, 0, 0};
    float range = 0.0f;
    float quadAtten = 0.0f;
    float spotAngle = -1.0f;               // -1: not a spot light
    int32_t type = 0;                      // 1: directional
};
