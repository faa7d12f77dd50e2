#include "Runtime/GfxDevice/opengl/GfxDeviceGLModules.h"

#include "External/tintcraft/Library/ShaderProgram.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengl/ArbGpuProgram.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"
#include "Runtime/GfxDevice/opengl/RenderTextureGL.h"
#include "Runtime/GfxDevice/opengl/TextureCombinersGL.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"

namespace
{
// Programs are owned by their sub-program, which frees them under the shader label.
GpuProgram* CreateArbProgram(const std::string& source, ShaderType stage)
{
    const ShaderImplType kind = stage == kShaderFragment ? kShaderImplFragment : kShaderImplVertex;
    return NERIN_NEW(ArbGpuProgram, kMemShader)(source, stage, kind);
}

GpuProgram* CreateGlslProgram(Tintcraft::SubProgram* subProgram, const std::string& source, ShaderErrors& errors, PropertyNamesSet* names)
{
    return NERIN_NEW(GlslGpuProgram, kMemShader)(subProgram, source, errors, names);
}

int ProgramImplType(Tintcraft::SubProgram* subProgram)
{
    const GpuProgramGL* program = GetGpuProgramGL(subProgram);
    return program != nullptr && program->IsSupported() ? int(program->GetImplType()) : -1;
}

unsigned int ProgramForFog(Tintcraft::SubProgram* subProgram, FogMode fog)
{
    GpuProgramGL* program = GetGpuProgramGL(subProgram);
    return program != nullptr ? program->GetGLProgram(fog) : 0;
}

void ApplySubProgram(Tintcraft::SubProgram* subProgram, FogMode fog, const uint8_t* buffer)
{
    if (subProgram != nullptr)
        subProgram->ApplySubProgram(int(fog), buffer);
}

BuiltinShaderParamIndices* BuiltinIndices(Tintcraft::SubProgram* subProgram, FogMode fog)
{
    GpuProgramGL* program = GetGpuProgramGL(subProgram);
    return program != nullptr ? program->GetBuiltinParamIndices(*subProgram, fog) : nullptr;
}

void ProgramNames(Tintcraft::SubProgram* subProgram, unsigned int outNames[4])
{
    const GpuProgramGL* program = GetGpuProgramGL(subProgram);
    for (int fog = 0; fog < kFogModeCount; ++fog)
        outNames[fog] = program != nullptr ? program->GetBuiltGLProgram(fog) : 0;
}

bool FindValueParam(Tintcraft::SubProgram* subProgram, int nameIndex, int& outIndex, int& outRows, int& outCols)
{
    Tintcraft::FastPropertyName name;
    name.index = nameIndex;
    const GpuProgramParameters::ValueParameter* param = subProgram != nullptr ? subProgram->GetParams(0).FindParam(name) : nullptr;
    if (param == nullptr)
        return false;
    outIndex = param->m_Index;
    outRows = param->m_RowCount;
    outCols = param->m_ColCount;
    return true;
}

TextureCombinersHandle CreateCombiners(int count, const Tintcraft::TextureBinding* bindings, const Tintcraft::PropertySheet* props)
{
    return TextureCombinersHandle(reinterpret_cast<uintptr_t>(TextureCombinersGL::Create(count, bindings, props)));
}

void DeleteCombiners(TextureCombinersHandle& handle)
{
    TextureCombinersGL::Destroy(GetTextureCombinersGL(handle));
    handle.Reset();
}

void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int dataSize, int width, int height, uint32_t format,
                     int mipCount, uint32_t uploadFlags, int skipMipLevels, TextureUsageMode usageMode, TextureColorSpace colorSpace)
{
    UploadTexture2DGL(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags, skipMipLevels, usageMode, colorSpace);
}
}

void InstallGfxDeviceGLModules()
{
    GpuProgramCreatorsGL& creators = GetGpuProgramCreatorsGL();
    creators.createArbProgram = &CreateArbProgram;
    creators.createGlslProgram = &CreateGlslProgram;

    GfxDeviceGLHooks& hooks = GetGfxDeviceGLHooks();
    hooks.getProgramImplType = &ProgramImplType;
    hooks.getGLProgram = &ProgramForFog;
    hooks.applySubProgram = &ApplySubProgram;
    hooks.getBuiltinParamIndices = &BuiltinIndices;
    hooks.getGLProgramNames = &ProgramNames;
    hooks.invalidateFPParamCache = &InvalidateFPParamCacheGL;
    hooks.findValueParam = &FindValueParam;

    hooks.createTextureCombiners = &CreateCombiners;
    hooks.deleteTextureCombiners = &DeleteCombiners;
    hooks.isCombineModeSupported = &TextureCombinersGL::IsCombineModeSupported;
    hooks.setTextureCombiners = &SetTextureCombinersGL;
    hooks.applyTextureCombiners = &ApplyTextureCombinersGL;

    hooks.isActiveRenderTargetWithColor = &IsActiveRenderTargetWithColorGL;
    hooks.getDefaultFBO = [] { return gDefaultFBOGL; };
    hooks.createRenderColorSurface = &CreateRenderColorSurfaceGL;
    hooks.createRenderDepthSurface = &CreateRenderDepthSurfaceGL;
    hooks.destroyRenderSurface = &DestroyRenderSurfaceGL;
    hooks.setRenderTarget = &SetRenderTargetGL;
    hooks.resolveColorSurface = &ResolveColorSurfaceGL;
    hooks.resolveDepthIntoTexture = &ResolveDepthIntoTextureGL;
    hooks.grabIntoRenderTexture = &GrabIntoRenderTextureGL;
    hooks.getActiveRenderColorSurface = &GetActiveRenderColorSurfaceGL;
    hooks.getActiveRenderDepthSurface = &GetActiveRenderDepthSurfaceGL;
    hooks.getRenderSurfaceExt = &GetRenderSurfaceExtGL;

    hooks.uploadTexture2D = &UploadTexture2D;
    hooks.uploadTextureSubData2D = &UploadTextureSubData2DGL;
    hooks.uploadTextureCube = &UploadTextureCubeGL;
    hooks.uploadTexture3D = &UploadTexture3DGL;
    hooks.readbackImage = &ReadbackTextureGL;
}
