#pragma once
// The headless test device with the program, combiner, render-target and texture modules installed,
// and helpers to read textures back and to change capability flags for one test.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/opengl/GfxDeviceGLModules.h"
#include "Runtime/GfxDevice/opengl/RenderTextureGL.h"
#include "Tests/Runtime/GfxDevice/opengl/GLTestDevice.h"

class GLModulesTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        InstallGfxDeviceGLModules();
        GLDeviceTest::SetUp();
        if (device != nullptr)
            device->InvalidateState();
        m_SavedCaps = new GraphicsCaps(gGraphicsCaps);
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            Tintcraft::SubProgram* none[kShaderTypeCount] = {};
            device->SetShadersThreadable(none, nullptr);
            RenderSurfaceHandle screen;
            device->SetRenderTargets(1, &screen, RenderSurfaceHandle(), kCubeFaceUnknown);
        }
        gGraphicsCaps = *m_SavedCaps;
        delete m_SavedCaps;
    }
    GraphicsCaps* m_SavedCaps = nullptr;
};

namespace gltest
{
// Level pixels of the texture bound to target, as RGBA bytes.
inline std::vector<uint8_t> ReadTexture(GLenum target, GLenum bindingTarget, GLuint name, int level, int width, int height, int depth = 1)
{
    std::vector<uint8_t> pixels(size_t(width) * height * depth * 4, 0);
    glBindTexture(bindingTarget, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTexImage(target, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The device's unit cache no longer knows what is bound.
    if (GetGLDeviceInstance() != nullptr)
        GetGLDeviceInstance()->GetState().textures[0].texID = -1;
    return pixels;
}

inline int LevelParameter(GLenum target, int level, GLenum parameter)
{
    GLint value = 0;
    glGetTexLevelParameteriv(target, level, parameter, &value);
    return value;
}
}
