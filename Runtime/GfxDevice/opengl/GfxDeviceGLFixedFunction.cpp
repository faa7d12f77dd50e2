// The fixed-function half of the OpenGL device: lighting, material, ambient light, lights, fog and the
// fixed-function texture units.

#include <cmath>
#include <cstring>
#include <limits>

#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/GfxDevice/opengl/GLAssert.h"

namespace
{
const GLenum kTexDimTableGL[kTexDimCount] = {0, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP_ARB, 0};
static_assert(sizeof(kTexDimTableGL) / sizeof(kTexDimTableGL[0]) == kTexDimCount, "one target per dimension");
GLenum kWrapModeGL[kTexWrapCount] = {GL_REPEAT, GL_CLAMP};
const GLenum kMinFilterGL[kTexFilterCount] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
const GLenum kFogModeGL[kFogModeCount] = {GL_LINEAR, GL_LINEAR, GL_EXP, GL_EXP2};
const GLenum kColorMatModeGL[3] = {0, GL_EMISSION, GL_AMBIENT_AND_DIFFUSE};

bool Equal4(const Vector4f& a, const float* b)
{
    return a.x == b[0] && a.y == b[1] && a.z == b[2] && a.w == b[3];
}

void Store4(Vector4f& a, const float* b)
{
    a = Vector4f(b[0], b[1], b[2], b[3]);
}

GLenum TargetForDimension(int dim)
{
    return dim >= 0 && dim < kTexDimCount ? kTexDimTableGL[dim] : 0;
}

void DisableAllTargetsExcept(GLenum keep)
{
    const GLenum targets[4] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP_ARB};
    for (GLenum t : targets)
    {
        if (t == keep)
            continue;
        if (t == GL_TEXTURE_3D && !gGraphicsCaps.has3DTextures)
            continue;
        if (t == GL_TEXTURE_CUBE_MAP_ARB && !gGraphicsCaps.hasCubeTextures)
            continue;
        GL_CHK(glDisable(t));
    }
}

}

const unsigned int* GetGLTextureDimensionTable()
{
    return kTexDimTableGL;
}

void GfxDeviceGL::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    const int lighting = on ? 1 : 0;
    if (lighting != m_State.lighting)
    {
        if (on)
            GL_CHK(glEnable(GL_LIGHTING));
        else
            GL_CHK(glDisable(GL_LIGHTING));
        m_State.lighting = lighting;
    }
    const int separate = separateSpecular ? 1 : 0;
    if (separate != m_State.separateSpecular && gGraphicsCaps.gl.hasSeparateSpecular)
    {
        if (separateSpecular)
        {
            glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
            GL_CHK(glEnable(GL_COLOR_SUM));
        }
        else
        {
            glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
            GL_CHK(glDisable(GL_COLOR_SUM));
        }
        m_State.separateSpecular = separate;
    }
    if (int(colorMaterial) != m_State.colorMaterial)
    {
        if (colorMaterial != kColorMatDisabled)
        {
            glColorMaterial(GL_FRONT_AND_BACK, kColorMatModeGL[colorMaterial]);
            GL_CHK(glEnable(GL_COLOR_MATERIAL));
        }
        else
        {
            GL_CHK(glDisable(GL_COLOR_MATERIAL));
            const Vector4f invalid(-1.0f, -1.0f, -1.0f, -1.0f);
            m_State.matAmbient = m_State.matDiffuse = m_State.matSpecular = m_State.matEmissive = invalid;
        }
        m_State.colorMaterial = int(colorMaterial);
    }
}

void GfxDeviceGL::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess)
{
    if (!Equal4(m_State.matAmbient, ambient))
    {
        glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
        Store4(m_State.matAmbient, ambient);
    }
    if (!Equal4(m_State.matDiffuse, diffuse))
    {
        glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        Store4(m_State.matDiffuse, diffuse);
    }
    if (!Equal4(m_State.matSpecular, specular))
    {
        glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
        Store4(m_State.matSpecular, specular);
    }
    if (!Equal4(m_State.matEmissive, emissive))
    {
        glMaterialfv(GL_FRONT, GL_EMISSION, emissive);
        Store4(m_State.matEmissive, emissive);
    }
    if (shininess != m_State.matShininess)
    {
        float s = shininess < 0.0f ? 0.0f : (shininess > 1.0f ? 1.0f : shininess);
        glMaterialf(GL_FRONT, GL_SHININESS, s * 128.0f);
        m_State.matShininess = shininess;
    }
    // Colour material overrides these with the vertex colour, so the cache cannot vouch for them.
    const Vector4f invalid(-1.0f, -1.0f, -1.0f, -1.0f);
    if (m_State.colorMaterial == kColorMatAmbientAndDiffuse)
        m_State.matAmbient = m_State.matDiffuse = invalid;
    else if (m_State.colorMaterial == kColorMatEmission)
        m_State.matEmissive = invalid;
}

void GfxDeviceGL::SetAmbient(const float ambient[4])
{
    if (Equal4(m_State.ambient, ambient))
        return;
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    Store4(m_State.ambient, ambient);
}

void GfxDeviceGL::DisableLights(int startLight)
{
    const int maxLights = gGraphicsCaps.maxLights < kMaxSupportedVertexLightsGL ? gGraphicsCaps.maxLights : kMaxSupportedVertexLightsGL;
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = startLight < 0 ? 0 : startLight; i < maxLights; ++i)
    {
        if (m_State.vertexLights[i].enabled != 0)
        {
            glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, black);
            GL_CHK(glDisable(GL_LIGHT0 + i));
            m_State.vertexLights[i].enabled = 0;
        }
    }
    for (int i = startLight < 0 ? 0 : startLight; i <= 3; ++i)
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightColor0 + i, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

void GfxDeviceGL::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= kMaxSupportedVertexLightsGL)
        return;
    VertexLightStateGL& state = m_State.vertexLights[light];
    const GLenum id = GL_LIGHT0 + light;
    if (state.enabled != 1)
    {
        GL_CHK(glEnable(id));
        state.enabled = 1;
    }
    GLfloat position[4] = {data.position[0], data.position[1], data.position[2], data.position[3]};
    if (position[3] == 0.0f)
    {
        position[0] = -position[0];
        position[1] = -position[1];
        position[2] = -position[2];
    }
    glLightfv(id, GL_POSITION, position);
    if (data.spotAngle != -1.0f)
        glLightfv(id, GL_SPOT_DIRECTION, data.spotDirection);
    glLightfv(id, GL_DIFFUSE, data.color);
    glLightfv(id, GL_SPECULAR, data.color);
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glLightfv(id, GL_AMBIENT, black);
    if (data.quadAtten != state.attenQuad)
    {
        glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(id, GL_QUADRATIC_ATTENUATION, data.quadAtten);
        state.attenQuad = data.quadAtten;
    }
    if (data.spotAngle != state.spotAngle)
    {
        if (data.spotAngle != -1.0f)
        {
            glLightf(id, GL_SPOT_CUTOFF, data.spotAngle * 0.5f);
            glLightf(id, GL_SPOT_EXPONENT, 18.0f - data.spotAngle * 0.1f);
        }
        else
            glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        state.spotAngle = data.spotAngle;
    }
    if (light <= 3)
    {
        const Matrix4x4f& view = m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
        const Vector3f p(data.position[0], data.position[1], data.position[2]);
        Vector4f positionVS;
        if (data.type == 1)
        {
            const Vector3f d = view.MultiplyVector3(p);
            positionVS = Vector4f(-d.x, -d.y, -d.z, 0.0f);
        }
        else
        {
            const Vector3f q = view.MultiplyPoint3(p);
            positionVS = Vector4f(q.x, q.y, q.z, 1.0f);
        }
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightColor0 + light, Vector4f(data.color[0], data.color[1], data.color[2], data.color[3]));
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightPosition0 + light, positionVS);
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightAtten0 + light, Vector4f(-1.0f, 1.0f, data.quadAtten, data.range * data.range));
    }
}

void GfxDeviceGL::EnableFog(const GfxFogParams& fog)
{
    if (fog.mode != m_FogParams.mode)
    {
        const int mode = fog.mode >= 0 && fog.mode < kFogModeCount ? fog.mode : kFogLinear;
        GL_CHK(glFogi(GL_FOG_MODE, kFogModeGL[mode]));
        GL_CHK(glEnable(GL_FOG));
        m_FogParams.mode = fog.mode;
    }
    if (fog.start != m_FogParams.start)
    {
        GL_CHK(glFogf(GL_FOG_START, fog.start));
        m_FogParams.start = fog.start;
    }
    if (fog.end != m_FogParams.end)
    {
        GL_CHK(glFogf(GL_FOG_END, fog.end));
        m_FogParams.end = fog.end;
    }
    if (fog.density != m_FogParams.density)
    {
        GL_CHK(glFogf(GL_FOG_DENSITY, fog.density));
        m_FogParams.density = fog.density;
    }
    if (std::memcmp(fog.color, m_FogParams.color, sizeof(fog.color)) != 0)
    {
        GL_CHK(glFogfv(GL_FOG_COLOR, fog.color));
        std::memcpy(m_FogParams.color, fog.color, sizeof(fog.color));
    }
}

void GfxDeviceGL::DisableFog()
{
    if (m_FogParams.mode == kFogDisabled)
        return;
    GL_CHK(glFogf(GL_FOG_DENSITY, 0.0f));
    GL_CHK(glDisable(GL_FOG));
    m_FogParams.mode = kFogDisabled;
    m_FogParams.density = 0.0f;
}

void GfxDeviceGL::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dim, float bias)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGL)
        return;
    const GLuint name = GLuint(TextureIdMap::QueryNativeTexture(texture));
    if (name == 0)
        return;
    if (gGraphicsCaps.maxTexUnits >= 2)
        GL_CHK(NERINGL_glActiveTextureARB(GL_TEXTURE0 + unit));
    TextureUnitStateGL& state = m_State.textures[unit];
    const GLenum target = TargetForDimension(dim);
    if (target == 0)
        return;
    if (IsShaderActive(kShaderFragment))
        state.texDim = -1;
    else
    {
        if (state.texDim == 0)
            GL_CHK(glEnable(target));
        else if (state.texDim == -1)
        {
            DisableAllTargetsExcept(target);
            GL_CHK(glEnable(target));
        }
        else if (state.texDim != int(dim))
        {
            GL_CHK(glDisable(TargetForDimension(state.texDim)));
            GL_CHK(glEnable(target));
        }
        state.texDim = int(dim);
    }
    if (state.texID != int(name))
    {
        GL_CHK(glBindTexture(target, name));
        state.texID = int(name);
    }
    if (gGraphicsCaps.hasMipLevelBias && bias != state.bias && bias < std::numeric_limits<float>::infinity())
    {
        glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, bias);
        state.bias = bias;
    }
}

void GfxDeviceGL::SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel,
                                   bool hasMipMap, TextureColorSpace)
{
    // Settings may come before the first upload: the name is made now and the upload keeps them.
    if (texture == 0)
        return;
    TextureIdMapGL_QueryOrCreate(texture);
    SetTexture(kShaderFragment, 0, 0, texture, texDim, std::numeric_limits<float>::infinity());
    if (gGraphicsCaps.hasEdgeClamp)
        kWrapModeGL[kTexWrapClamp] = GL_CLAMP_TO_EDGE;
    const GLenum target = TargetForDimension(texDim);
    if (gGraphicsCaps.hasAnisoFilter && target != GL_TEXTURE_3D)
    {
        const int level = anisoLevel < gGraphicsCaps.maxAnisoLevel ? anisoLevel : gGraphicsCaps.maxAnisoLevel;
        GL_CHK(glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, level));
    }
    const GLenum wrapGL = kWrapModeGL[wrap >= 0 && wrap < kTexWrapCount ? wrap : 0];
    GL_CHK(glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapGL));
    GL_CHK(glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapGL));
    if (target == GL_TEXTURE_3D || target == GL_TEXTURE_CUBE_MAP_ARB)
        GL_CHK(glTexParameteri(target, GL_TEXTURE_WRAP_R, wrapGL));
    if (!hasMipMap && filter == kTexFilterTrilinear)
        filter = kTexFilterBilinear;
    const GLenum magFilter = filter == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
    const GLenum minFilter = hasMipMap ? kMinFilterGL[filter >= 0 && filter < kTexFilterCount ? filter : 0] : magFilter;
    GL_CHK(glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter));
    GL_CHK(glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter));
}

void GfxDeviceGL::SetTextureTransform(int unit, TextureDimension, TexGenMode texGen, bool, const float matrix[16])
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGL)
        return;
    TextureUnitStateGL& state = m_State.textures[unit];
    if (unit < gGraphicsCaps.maxTexUnits && !(state.hasMatrix && std::memcmp(state.matrix, matrix, sizeof(state.matrix)) == 0))
    {
        GL_CHK(glMatrixMode(GL_TEXTURE));
        GL_CHK(glLoadMatrixf(matrix));
        GL_CHK(glMatrixMode(GL_MODELVIEW));
        std::memcpy(state.matrix, matrix, sizeof(state.matrix));
        state.hasMatrix = true;
    }
    if (IsShaderActive(kShaderVertex))
        texGen = kTexGenDisabled;
    if (int(texGen) == state.texGen)
        return;
    auto enableSTR = [](bool s, bool t, bool r) {
        s ? glEnable(GL_TEXTURE_GEN_S) : glDisable(GL_TEXTURE_GEN_S);
        t ? glEnable(GL_TEXTURE_GEN_T) : glDisable(GL_TEXTURE_GEN_T);
        r ? glEnable(GL_TEXTURE_GEN_R) : glDisable(GL_TEXTURE_GEN_R);
    };
    auto modeSTR = [](GLint mode) {
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, mode);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, mode);
        glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, mode);
    };
    switch (texGen)
    {
        case kTexGenDisabled:
            enableSTR(false, false, false);
            break;
        case kTexGenSphereMap:
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            enableSTR(true, true, false);
            break;
        case kTexGenObject:
        {
            modeSTR(GL_OBJECT_LINEAR);
            const GLfloat rPlane[4] = {0.0f, 0.0f, 1.0f, 0.0f};
            glTexGenfv(GL_R, GL_OBJECT_PLANE, rPlane);
            enableSTR(true, true, true);
            break;
        }
        case kTexGenEyeLinear:
            modeSTR(GL_EYE_LINEAR);
            enableSTR(true, true, true);
            break;
        case kTexGenCubeReflect:
            modeSTR(GL_REFLECTION_MAP_ARB);
            enableSTR(true, true, true);
            break;
        case kTexGenCubeNormal:
            modeSTR(GL_NORMAL_MAP_ARB);
            enableSTR(true, true, true);
            break;
        default:
            break;
    }
    state.texGen = int(texGen);
}

void ClearTextureUnitGL(DeviceStateGL& state, int unit)
{
    TextureUnitStateGL& t = state.textures[unit];
    if (t.texDim == 0)
        return;
    if (state.shaderEnabledImpl[kShaderFragment] != -1)
    {
        t.texDim = -1;
        return;
    }
    if (gGraphicsCaps.maxTexUnits >= 2)
        GL_CHK(NERINGL_glActiveTextureARB(GL_TEXTURE0 + unit));
    if (t.texDim == -1)
        DisableAllTargetsExcept(0);
    else
        GL_CHK(glDisable(TargetForDimension(t.texDim)));
    t.texDim = 0;
}

void GfxDeviceGL::DeleteTexture(TextureID texture)
{
    const GLuint name = GLuint(TextureIdMap::QueryNativeTexture(texture));
    if (name == 0)
        return;
    // Texture memory is recorded under the GL name.
    register_external_gfx_deallocation(reinterpret_cast<void*>(uintptr_t(name)), __FILE__, __LINE__);
    GL_CHK(glDeleteTextures(1, &name));
    for (TextureUnitStateGL& t : m_State.textures)
        if (t.texID == int(name))
            t.Invalidate();
    TextureIdMap::RemoveTexture(texture);
}
