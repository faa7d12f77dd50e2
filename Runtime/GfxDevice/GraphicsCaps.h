#pragma once
// What the graphics device can do. One global record, gGraphicsCaps, starts with conservative defaults,
// is filled once while the device is created (renderer strings, limits, extensions, then the driver
// workaround rules and the shader level) and is read-only afterwards, from any thread without locks.
// The rules work on the strings and flags already in the record, so they can be applied to fixed
// renderer strings as well as to a live context.

#include <cstdint>
#include <string>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemStaticStringId, 16>> GraphicsCapsString;

enum NPOTSupport
{
    kNPOTNone = 0,
    kNPOTRestricted = 1,
    kNPOTFull = 2
};

enum { kTextureFormatFlagCount = 48 };

struct GraphicsCapsGLPart
{
    int maxVertexAttribs = 0;
    int fragmentProgramMaxInstructions = 0;
    int fragmentProgramMaxTexInstructions = 0;
    int fragmentProgramMaxALUInstructions = 0;
    int fragmentProgramMaxTemporaries = 0;
    int maxSamples = 1;
    bool hasGLSL = false;
    bool hasTexEnvCombine3 = false;
    bool hasTexEnvCombine4 = false;
    bool hasTexEnvDot3 = false;
    bool hasSeparateSpecular = false;
    bool hasVertexBufferObject = false;
    bool hasAppleFence = false;
    bool hasAppleFlushBufferRange = false;
    bool hasPackedPixelFormats = false;
    bool hasRescaleNormal = false;
    bool hasFramebufferBlit = false;
    bool buggyPrecisionHint = false;
    bool useProgramEnvParams = false;
    bool depthTargetsNeedColorBuffer = false;
    bool recreateOnModeChange = false;
    bool force24BitDepthTexture = false;
    bool buggyPackedDepthStencil = false;
};

struct GraphicsCaps
{
    GraphicsCaps();

    GraphicsCapsString rendererString;
    GraphicsCapsString vendorString;
    GraphicsCapsString versionString;
    GraphicsCapsString fixedVersionString;

    int vendorID = 0;
    int rendererID = 0;
    int shaderLevel = 5;
    float videoMemoryMB = 16.0F;
    int maxVSyncInterval = 0;
    int maxLights = 8;
    int maxAnisoLevel = 1;
    int maxTexImageUnits = 1;
    int maxTexCoords = 1;
    int maxTexUnits = 1;
    int maxTextureSize = 256;
    int maxCubeMapSize = 64;
    int maxRenderTextureSize = 128;
    int maxMRTs = 1;

    bool hasAnisoFilter = false;
    bool hasMipLevelBias = false;
    bool hasFixedFunction = true;
    bool hasVertexPrograms = false;
    bool hasFragmentPrograms = false;
    bool hasMultiSample = false;
    bool hasDirectMultiSampleTextures = false;
    bool hasBlendSquare = false;
    bool hasSeparateAlphaBlend = false;
    bool hasBlendSubtract = false;
    bool hasBlendMinMax = false;
    bool hasEdgeClamp = false;
    bool hasS3TCCompression = false;
    bool hasAutoMipMapGeneration = false;
    bool hasMultiTexture = false;
    bool supportsTextureFormat[kTextureFormatFlagCount];
    bool supportsRenderTextureFormat[kRTFormatCount];
    bool hasCubeTextures = false;
    bool has3DTextures = false;
    int npotSupport = kNPOTNone;
    int npotRenderTextureSupport = kNPOTNone;
    bool hasSRGBReadWrite = false;
    bool hasComputeShaders = false;
    bool hasInstancing = false;
    bool hasPartialClear = true;
    bool hasRenderToTexture = false;
    bool hasRenderToCubemap = false;
    bool hasRenderTo3DTexture = false;
    bool hasRenderTargetStencil = false;
    bool hasPackedDepthStencil = false;
    bool hasNativeDepthTexture = false;
    bool hasDepthTextureWithStencil = false;
    bool hasNativeShadowMap = false;
    bool hasScreenSpaceShadows = true;
    bool hasTwoSidedStencil = false;
    bool hasRGBMLightmapDecode = true;
    bool has16BitFloatVertex = false;
    bool needsToSwizzleVertexColors = false;
    bool fontGlyphsViaCPUImage = false;
    bool hasGrabPass = true;
    bool hasPrePassLighting = false;

    GraphicsCapsGLPart gl;

    bool buggyFullscreen = false;
    bool disableSoftShadows = false;
    bool buggyCameraRenderToCubemap = false;
    bool brokenDriver = false;
    bool buggyDepthTextureWithStencil = false;
    bool buggyDynamicBatchingWithTangents = false;
    bool buggyMipMappedCubeRenderTextures = false;
    bool buggyMipMapped3DRenderTextures = false;
    bool buggyShadowMapFiltering = false;
    bool buggySpotNativeShadowMap = false;

    // Stores versionString, rendererString and vendorString, corrects the version for the drivers that
    // misreport it and formats fixedVersionString; returns the combined version (major * 10 + minor).
    int SetRendererStringsGL(const char* version, const char* renderer, const char* vendor);
    // May rewrite a misreported version; the record is not changed.
    void AdjustBuggyVersionGL(int& version, int& major, int& minor) const;
    // Applies the driver and vendor workaround rules. systemVersion is the host OS version as a BCD number
    // for the rules keyed to it; 0 (unknown) makes those rules never match.
    void DetectDriverBugsGL(int version, int systemVersion = 0);
    // The last steps of filling: workaround rules, vertex attributes without vertex programs, shader level.
    void FinishInitGL(int version, int systemVersion = 0);
    // Shader level from the current flags and fragment-program limits.
    int ComputeShaderLevel() const;
    // Derives hasPrePassLighting; physicalMemoryMB 0 means "not reported".
    void SharedCapsPostInitialize(int physicalMemoryMB);
    void SharedCapsPostInitialize();
    // A measured video memory of 0 (query failed) is stored as 64 MB.
    void SetVideoMemoryMB(float measuredMB) { videoMemoryMB = measuredMB > 0.0F ? measuredMB : 64.0F; }
};

extern GraphicsCaps gGraphicsCaps;

// Parses "major.minor..." from the start of a version text; returns major * 10 + minor.
int ParseGLVersion(const char* text, int& outMajor, int& outMinor);
// Whole-word search in a space-separated list; false for a null list, or a null, empty or spaced name.
bool FindGLExtension(const char* extensions, const char* name);
// FindGLExtension on the process-wide extension list (empty until the device sets it).
bool QueryExtensionGL(const char* name);
void SetGLExtensionsString(const char* extensions);
// True when NERIN_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS equals "yes" in any letter case.
bool AreGraphicsDriverWorkaroundsDisabled();
// PCI vendor and device IDs of the first display card under a DRM class folder (normally
// "/sys/class/drm"); both 0 when they cannot be read.
void ReadDisplayPCIIDs(const char* drmClassFolder, int& outVendorID, int& outDeviceID);
// Physical memory in megabytes, 0 when the system does not report it.
int GetPhysicalMemoryMB();
