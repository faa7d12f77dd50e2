#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

GraphicsCaps gGraphicsCaps;

namespace
{
std::string s_GLExtensions;

bool Contains(const GraphicsCapsString& s, const char* what) { return s.find(what) != GraphicsCapsString::npos; }
bool BeginsWith(const GraphicsCapsString& s, const char* what) { return s.compare(0, std::strlen(what), what) == 0; }
} // namespace

GraphicsCaps::GraphicsCaps()
{
    for (int i = 0; i < kTextureFormatFlagCount; ++i)
        supportsTextureFormat[i] = i <= 13;
    for (int i = 0; i < kRTFormatCount; ++i)
        supportsRenderTextureFormat[i] = (i == kRTFormatDefault || i == kRTFormatDefaultHDR);
}

int ParseGLVersion(const char* text, int& outMajor, int& outMinor)
{
    outMajor = 0;
    outMinor = 0;
    if (text == nullptr)
        return 0;
    const char* p = text;
    while (*p >= '0' && *p <= '9')
    {
        // Absurd digit runs stop growing instead of overflowing.
        if (outMajor < 100000)
            outMajor = outMajor * 10 + (*p - '0');
        ++p;
    }
    if (*p == '.' && p[1] >= '0' && p[1] <= '9')
        outMinor = p[1] - '0';
    return outMajor * 10 + outMinor;
}

bool FindGLExtension(const char* extensions, const char* name)
{
    if (extensions == nullptr || name == nullptr || *name == '\0' || std::strchr(name, ' ') != nullptr)
        return false;
    const size_t length = std::strlen(name);
    const char* start = extensions;
    for (;;)
    {
        const char* where = std::strstr(start, name);
        if (where == nullptr)
            return false;
        const char* end = where + length;
        if ((where == extensions || where[-1] == ' ') && (*end == ' ' || *end == '\0'))
            return true;
        start = end;
    }
}

void SetGLExtensionsString(const char* extensions) { s_GLExtensions = extensions ? extensions : ""; }
bool QueryExtensionGL(const char* name) { return FindGLExtension(s_GLExtensions.c_str(), name); }

bool AreGraphicsDriverWorkaroundsDisabled()
{
    const char* value = std::getenv("NERIN_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS");
    if (value == nullptr)
        return false;
    const char* yes = "yes";
    for (int i = 0; i < 3; ++i)
    {
        char c = value[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != yes[i])
            return false;
    }
    return value[3] == '\0';
}

void GraphicsCaps::AdjustBuggyVersionGL(int& version, int& major, int& minor) const
{
    if (AreGraphicsDriverWorkaroundsDisabled())
    {
        printf_console("GL: disabling graphics workarounds\n");
        return;
    }
    const bool sisCompatible = BeginsWith(vendorString, "SiS") && Contains(rendererString, "Compatible VGA");
    if ((sisCompatible || Contains(rendererString, "630/730")) && version >= 20)
    {
        printf_console("GL: Wrong GL version reported, treating as GL 1.1\n");
        version = 11;
        major = 1;
        minor = 1;
    }
}

int GraphicsCaps::SetRendererStringsGL(const char* version, const char* renderer, const char* vendor)
{
    versionString = version ? version : "";
    int major, minor;
    int combined = ParseGLVersion(versionString.c_str(), major, minor);
    rendererString = renderer ? renderer : "";
    vendorString = vendor ? vendor : "";
    AdjustBuggyVersionGL(combined, major, minor);
    char buffer[200];
    std::snprintf(buffer, sizeof(buffer), "OpenGL %d.%d [%s]", major, minor, versionString.c_str());
    fixedVersionString = buffer;
    return combined;
}

void GraphicsCaps::DetectDriverBugsGL(int version, int systemVersion)
{
    gl.buggyPrecisionHint = false;
    gl.force24BitDepthTexture = false;
    buggyFullscreen = false;
    disableSoftShadows = false;
    gl.useProgramEnvParams = false;
    gl.depthTargetsNeedColorBuffer = false;
    gl.recreateOnModeChange = false;
    gl.buggyPackedDepthStencil = false;
    buggyCameraRenderToCubemap = false;
    brokenDriver = false;

    const bool isNvidia = Contains(vendorString, "NVIDIA") || Contains(vendorString, "Nvidia");
    const bool isRadeon = Contains(rendererString, "RADEON") || Contains(rendererString, "Radeon");

    if (AreGraphicsDriverWorkaroundsDisabled())
    {
        printf_console("GL: disabling graphics workarounds\n");
        return;
    }

    // Rules keyed to the host OS version need a known version.
    const bool knownSystem = systemVersion != 0;
    auto systemAtMost = [&](int v) { return knownSystem && systemVersion <= v; };
    auto systemAtLeast = [&](int v) { return knownSystem && systemVersion >= v; };

    if (systemAtMost(0x1067))
        buggyDynamicBatchingWithTangents = true;
    if (rendererString == "ATI Radeon 7000 OpenGL Engine" || rendererString == "ATI Radeon 7500 OpenGL Engine")
    {
        printf_console("GL: disabling 3D textures due to Radeon driver quirkiness\n");
        has3DTextures = false;
    }
    if (rendererString == "NVIDIA GeForce 8600M GT OpenGL Engine")
    {
        printf_console("GL: disabling mip map calculation on Render Textures due to memory leak on NVIDIA GeForce 8600 graphics drivers.\n");
        hasAutoMipMapGeneration = false;
    }
    if (systemAtMost(0x1061))
        gl.force24BitDepthTexture = true;
    if (hasPackedDepthStencil && isRadeon)
    {
        printf_console("GL: buggy packed depth stencil; Deferred rendering will use slower rendering path\n");
        gl.buggyPackedDepthStencil = true;
        buggyDepthTextureWithStencil = true;
    }
    if (isRadeon)
        has16BitFloatVertex = false;
    if (isNvidia && maxTextureSize <= 8191 && hasPackedDepthStencil)
    {
        printf_console("GL: disabling deferred lighting (buggy packed depth stencil on pre-DX10 GeForce cards)\n");
        hasPackedDepthStencil = false;
        buggyDepthTextureWithStencil = true;
        gl.force24BitDepthTexture = true;
    }
    if (isNvidia && maxTextureSize <= 8191 && systemAtMost(0x1061))
    {
        printf_console("GL: disabling anti-aliasing (buggy drivers on OS X 10.5 on pre-DX10 GeForce cards)\n");
        hasMultiSample = false;
    }
    if (rendererString == "Intel GMA X3100 OpenGL Engine" && systemAtMost(0x1052))
    {
        if (hasRenderToTexture)
            gl.depthTargetsNeedColorBuffer = true;
        printf_console("GL: disabling shadows (buggy on GMA X3100 pre-10.5.3)\n");
        supportsRenderTextureFormat[kRTFormatDepth] = false;
        printf_console("GL: disabling render to cubemap (buggy on GMA X3100 pre-10.5.3)\n");
        hasRenderToCubemap = false;
        printf_console("GL: disabling fragment programs (buggy on GMA X3100 pre-10.5.3)\n");
        hasFragmentPrograms = false;
    }
    if (Contains(rendererString, "ATI Radeon X1") && systemAtLeast(0x1053))
    {
        int build = 0;
        if (std::sscanf(versionString.c_str(), "2.0 ATI-1.5.%i", &build) == 1 && (build == 28 || build == 29))
            ErrorString("GL: broken Radeon X1xxx driver, shadows and render textures might behave funny. Wait for Apple to fix it...");
    }
    gl.depthTargetsNeedColorBuffer = true;
    if (rendererString == "ATI Radeon 8500 OpenGL Engine" || rendererString == "ATI Radeon 9000 OpenGL Engine" ||
        rendererString == "ATI Radeon 9200 OpenGL Engine")
        gl.recreateOnModeChange = true;
    if (rendererString == "NVIDIA GeForce GT 650M OpenGL Engine")
        maxTextureSize = 4096;
    if (Contains(rendererString, "NVIDIA NV34MAP OpenGL Engine") || Contains(rendererString, "NVIDIA GeForce FX 5200"))
        gl.buggyPrecisionHint = true;
    if (rendererString == "Intel GMA 950 OpenGL Engine")
    {
        printf_console("GL: Disabling soft shadows because of GMA950 driver bugs\n");
        disableSoftShadows = true;
        printf_console("GL: disabling mip map calculation on Render Textures due to GMA950 driver bugs\n");
        hasAutoMipMapGeneration = false;
        hasPackedDepthStencil = false;
        buggyDepthTextureWithStencil = true;
    }
    if (Contains(vendorString, "ATI Technologies"))
        gl.useProgramEnvParams = true;
    if (BeginsWith(vendorString, "S3 ") && !QueryExtensionGL("GL_EXT_texture3D"))
    {
        printf_console("GL: Disabling 3D textures because the card does not actually have them\n");
        has3DTextures = false;
    }
    if (hasFragmentPrograms && videoMemoryMB < 32.0F)
    {
        printf_console("GL: VRAM amount suspiciously low (less than 32MB for fragment program card)\n");
        videoMemoryMB = 32.0F;
    }
    if (!hasFragmentPrograms && videoMemoryMB < 8.0F)
    {
        printf_console("GL: VRAM amount suspiciously low (less than 8MB)\n");
        videoMemoryMB = 8.0F;
    }
}

int GraphicsCaps::ComputeShaderLevel() const
{
    if (!hasMultiTexture || maxTexUnits <= 1)
        return 5;
    if (!hasCubeTextures && !gl.hasTexEnvDot3)
        return 6;
    if (!hasVertexPrograms || maxTexUnits < 4 || !has3DTextures)
        return 7;
    if (!hasFragmentPrograms || gl.fragmentProgramMaxInstructions < 96 || gl.fragmentProgramMaxTexInstructions < 32 ||
        gl.fragmentProgramMaxALUInstructions < 64 || gl.fragmentProgramMaxTemporaries < 16)
        return 10;
    if (gl.fragmentProgramMaxInstructions >= 1024 && gl.fragmentProgramMaxTexInstructions >= 512 &&
        gl.fragmentProgramMaxALUInstructions >= 512 && gl.fragmentProgramMaxTemporaries >= 32)
        return 30;
    return 20;
}

void GraphicsCaps::FinishInitGL(int version, int systemVersion)
{
    DetectDriverBugsGL(version, systemVersion);
    if (!hasVertexPrograms)
        gl.maxVertexAttribs = 0;
    shaderLevel = ComputeShaderLevel();
}

void GraphicsCaps::SharedCapsPostInitialize(int physicalMemoryMB)
{
    hasPrePassLighting = shaderLevel >= 30 && hasRenderToTexture && supportsRenderTextureFormat[kRTFormatDepth] && hasPackedDepthStencil &&
                         hasTwoSidedStencil && (physicalMemoryMB > 449 || physicalMemoryMB == 0);
}

void GraphicsCaps::SharedCapsPostInitialize()
{
    SharedCapsPostInitialize(GetPhysicalMemoryMB());
}

namespace
{
int ReadHexFile(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return 0;
    char text[32] = {};
    const size_t n = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    text[n] = '\0';
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 16);
    if (end == text || value > 0xFFFFFFFFul)
        return 0;
    return int(value);
}
} // namespace

void ReadDisplayPCIIDs(const char* drmClassFolder, int& outVendorID, int& outDeviceID)
{
    outVendorID = 0;
    outDeviceID = 0;
    if (drmClassFolder == nullptr)
        return;
    DIR* dir = opendir(drmClassFolder);
    if (dir == nullptr)
        return;
    // Display cards are "card<N>"; connector entries ("card0-HDMI-A-1") and render nodes are skipped.
    std::vector<std::string> cards;
    while (dirent* entry = readdir(dir))
    {
        const char* name = entry->d_name;
        if (std::strncmp(name, "card", 4) != 0 || name[4] == '\0')
            continue;
        bool digits = true;
        for (const char* p = name + 4; *p; ++p)
            digits = digits && *p >= '0' && *p <= '9';
        if (digits)
            cards.push_back(name);
    }
    closedir(dir);
    std::sort(cards.begin(), cards.end(), [](const std::string& a, const std::string& b) {
        return std::atoi(a.c_str() + 4) < std::atoi(b.c_str() + 4);
    });
    for (const std::string& card : cards)
    {
        const std::string device = std::string(drmClassFolder) + "/" + card + "/device/";
        const int vendor = ReadHexFile(device + "vendor");
        const int id = ReadHexFile(device + "device");
        if (vendor != 0 || id != 0)
        {
            outVendorID = vendor;
            outDeviceID = id;
            return;
        }
    }
}

int GetPhysicalMemoryMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return int((int64_t(pages) * pageSize) / (1024 * 1024));
}
