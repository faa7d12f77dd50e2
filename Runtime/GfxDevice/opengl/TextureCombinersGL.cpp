#include "Runtime/GfxDevice/opengl/TextureCombinersGL.h"

#include <cstring>

#include "External/tintcraft/Library/ShaderPass.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

namespace
{
const GLenum kCombinerSourceTable[] = {GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR};
const GLenum kCombinerOperandTable[] = {GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA};
const GLenum kCombinerFuncTable[] = {GL_REPLACE, GL_MODULATE, GL_ADD, GL_ADD_SIGNED, GL_SUBTRACT, GL_INTERPOLATE, GL_DOT3_RGB, GL_DOT3_RGBA};
const GLenum kCombinerBlendFuncTableATI[] = {GL_INTERPOLATE, GL_MODULATE_ADD_ATI, GL_MODULATE_SIGNED_ADD_ATI, GL_MODULATE_SUBTRACT_ATI};
const GLenum kCombinerBlendFuncTableNV[] = {GL_INTERPOLATE, GL_ADD, GL_ADD_SIGNED};
const int kCombinerFuncCount = int(sizeof(kCombinerFuncTable) / sizeof(kCombinerFuncTable[0]));
static_assert(sizeof(kCombinerSourceTable) / sizeof(kCombinerSourceTable[0]) == 4, "two source bits");
static_assert(sizeof(kCombinerOperandTable) / sizeof(kCombinerOperandTable[0]) == 4, "four operands");
static_assert(sizeof(kCombinerBlendFuncTableATI) / sizeof(kCombinerBlendFuncTableATI[0]) == 4, "two blend-kind bits");

struct CombinerWord
{
    bool threeArgs;
    unsigned srcA, opA, srcB, opB, srcC, opC, func, kind;
    float scale;
};

CombinerWord Decode(uint32_t w)
{
    CombinerWord c;
    c.srcA = w & 3;
    c.opA = (w >> 2) & 0x3F;
    c.srcB = (w >> 16) & 3;
    c.opB = (w >> 18) & 0x3F;
    c.threeArgs = (w & 0x8000) != 0;
    c.func = (w >> 8) & 0xFF;
    c.srcC = (w >> 8) & 3;
    c.opC = (w >> 11) & 3;
    c.kind = (w >> 13) & 3;
    c.scale = float((w >> 24) & 0xFF);
    return c;
}

// Operands past the table (damaged data) read as the source colour.
GLenum Operand(unsigned op, bool alpha)
{
    if (alpha)
        return (op & 3) < 2 ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    return op < 4 ? kCombinerOperandTable[op] : GL_SRC_COLOR;
}

GLenum OperandC(unsigned op)
{
    return op == 0 ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
}

struct CombinerNames
{
    GLenum combine, source[4], operand[4], scale;
};
const CombinerNames kColorNames = {GL_COMBINE_RGB, {GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_SOURCE2_RGB, GL_SOURCE3_RGB_NV},
                                   {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB, GL_OPERAND3_RGB_NV}, GL_RGB_SCALE};
const CombinerNames kAlphaNames = {GL_COMBINE_ALPHA, {GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_SOURCE2_ALPHA, GL_SOURCE3_ALPHA_NV},
                                   {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA, GL_OPERAND3_ALPHA_NV}, GL_ALPHA_SCALE};

void SetArg(const CombinerNames& n, int slot, unsigned source, GLenum operand)
{
    glTexEnvi(GL_TEXTURE_ENV, n.source[slot], GLint(kCombinerSourceTable[source & 3]));
    glTexEnvi(GL_TEXTURE_ENV, n.operand[slot], GLint(operand));
}

void ApplyWord(uint32_t w, bool alpha)
{
    const CombinerNames& n = alpha ? kAlphaNames : kColorNames;
    const CombinerWord c = Decode(w);
    if (!c.threeArgs)
    {
        unsigned func = c.func < unsigned(kCombinerFuncCount) ? c.func : 0;
        if (alpha && (c.func & 7) == 6)
            func = 0;
        glTexEnvi(GL_TEXTURE_ENV, n.combine, GLint(kCombinerFuncTable[func]));
        SetArg(n, 0, c.srcB, Operand(c.opB, alpha));
        SetArg(n, 1, c.srcA, Operand(c.opA, alpha));
    }
    else if (c.kind == 0 || gGraphicsCaps.gl.hasTexEnvCombine3)
    {
        SetArg(n, 0, c.srcB, Operand(c.opB, alpha));
        SetArg(n, 1, c.srcA, Operand(c.opA, alpha));
        glTexEnvi(GL_TEXTURE_ENV, n.combine, GLint(kCombinerBlendFuncTableATI[c.kind]));
        SetArg(n, 2, c.srcC, OperandC(c.opC));
    }
    else
    {
        // Four-argument combining: B * C + A * (1 - 0), the same result as the three-argument kinds.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE4_NV);
        SetArg(n, 0, c.srcB, Operand(c.opB, alpha));
        SetArg(n, 2, c.srcA, Operand(c.opA, alpha));
        glTexEnvi(GL_TEXTURE_ENV, n.combine, GLint(kCombinerBlendFuncTableNV[c.kind < 3 ? c.kind : 0]));
        SetArg(n, 1, c.srcC, OperandC(c.opC));
        glTexEnvi(GL_TEXTURE_ENV, n.source[3], GL_ZERO);
        glTexEnvi(GL_TEXTURE_ENV, n.operand[3], alpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE_MINUS_SRC_COLOR);
    }
    glTexEnvf(GL_TEXTURE_ENV, n.scale, c.scale);
}
}

bool TextureCombinersGL::IsCombineModeSupported(uint32_t word)
{
    const CombinerWord c = Decode(word);
    if (!c.threeArgs)
    {
        if (c.func >= unsigned(kCombinerFuncCount))
            return false;
        return (c.func != 6 && c.func != 7) || gGraphicsCaps.gl.hasTexEnvDot3;
    }
    if (c.kind == 0)
        return true;
    return gGraphicsCaps.gl.hasTexEnvCombine3 || (gGraphicsCaps.gl.hasTexEnvCombine4 && c.kind != 3);
}

TextureCombinersGL* TextureCombinersGL::Create(int count, const Tintcraft::TextureBinding* bindings, const Tintcraft::PropertySheet* properties)
{
    if (count < 0 || count > gGraphicsCaps.maxTexUnits || (count > 0 && bindings == nullptr))
        return nullptr;
    for (int i = 0; i < count; ++i)
        if (!IsCombineModeSupported(uint32_t(bindings[i].colorCombiner)))
            return nullptr;
    if (properties != nullptr)
    {
        for (int i = 0; i < count; ++i)
        {
            int dimension = kTexDimNone, texGen = kTexGenDisabled;
            Tintcraft::GetTexEnvInfoFromName(bindings[i].texName, dimension, texGen, properties);
            if (!Tintcraft::IsTexEnvSupported(bindings[i].texName, TextureDimension(dimension), TexGenMode(texGen)))
                return nullptr;
        }
    }
    TextureCombinersGL* combiners = NERIN_NEW(TextureCombinersGL, kMemGfxDevice)();
    combiners->count = count;
    combiners->bindings = bindings;
    return combiners;
}

void TextureCombinersGL::Destroy(TextureCombinersGL* combiners)
{
    if (combiners != nullptr)
        NERIN_DELETE(combiners, kMemGfxDevice);
}

TextureCombinersGL* GetTextureCombinersGL(TextureCombinersHandle handle)
{
    return reinterpret_cast<TextureCombinersGL*>(handle.object);
}

void ApplyCombinerGL(int& cachedColor, int& cachedAlpha, uint32_t color, uint32_t alpha)
{
    if (uint32_t(cachedColor) != color)
    {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        ApplyWord(color, false);
        cachedColor = int(color);
    }
    if (uint32_t(cachedAlpha) != alpha)
    {
        ApplyWord(alpha, true);
        cachedAlpha = int(alpha);
    }
}

void SetTextureCombinersGL(GfxDeviceGL& device, TextureCombinersHandle handle, const Tintcraft::PropertySheet* properties)
{
    const TextureCombinersGL* combiners = GetTextureCombinersGL(handle);
    if (combiners == nullptr)
    {
        device.SetTextureCombinersThreadable(handle, nullptr, nullptr);
        return;
    }
    int count = combiners->count < gGraphicsCaps.maxTexUnits ? combiners->count : gGraphicsCaps.maxTexUnits;
    if (count > kMaxSupportedTextureUnitsGL)
        count = kMaxSupportedTextureUnitsGL;
    Tintcraft::TexEnvData texEnvData[kMaxSupportedTextureUnitsGL];
    Vector4f colors[kMaxSupportedTextureUnitsGL];
    for (int i = 0; i < count; ++i)
    {
        const Tintcraft::TextureBinding& binding = combiners->bindings[i];
        Tintcraft::TexEnv* env = Tintcraft::GetTexEnvForBinding(binding, properties);
        if (env != nullptr)
            env->PrepareData(binding.texName, properties, texEnvData[i]);
        else
            std::memset(&texEnvData[i], 0, sizeof(texEnvData[i]));
        colors[i] = binding.constantColor.Get(properties);
    }
    device.SetTextureCombinersThreadable(handle, texEnvData, colors);
}

int ApplyTextureCombinersGL(DeviceStateGL& state, TextureCombinersHandle handle, const Tintcraft::TexEnvData* texEnvData, const Vector4f* colors)
{
    const TextureCombinersGL* combiners = GetTextureCombinersGL(handle);
    if (combiners == nullptr || texEnvData == nullptr || colors == nullptr)
        return 0;
    int count = combiners->count < gGraphicsCaps.maxTexUnits ? combiners->count : gGraphicsCaps.maxTexUnits;
    if (count > kMaxSupportedTextureUnitsGL)
        count = kMaxSupportedTextureUnitsGL;
    for (int i = 0; i < count; ++i)
    {
        Tintcraft::ApplyTexEnvData(i, i, texEnvData[i]);
        TextureUnitStateGL& unit = state.textures[i];
        if (gGraphicsCaps.maxTexUnits >= 2)
            NERINGL_glActiveTextureARB(GL_TEXTURE0 + i);
        const float* color = colors[i].GetPtr();
        for (int c = 0; c < 4; ++c)
            unit.color[c] = color[c];
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
        ApplyCombinerGL(unit.combColor, unit.combAlpha, uint32_t(combiners->bindings[i].colorCombiner), uint32_t(combiners->bindings[i].alphaCombiner));
    }
    return count;
}
