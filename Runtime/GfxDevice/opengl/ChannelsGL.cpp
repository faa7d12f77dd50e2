#include "Runtime/GfxDevice/opengl/ChannelsGL.h"

#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
unsigned int s_VBOCurrentVB = 0;
unsigned int s_VBOCurrentIB = 0;
uint32_t s_EnabledTargetsMask = 0;
uint8_t s_EnabledVertexComps[kVertexCompCount] = {};

const GLenum gltargets[4] = {0, GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY};
const GLenum kDefaultChannelTypes[kShaderChannelCount] = {GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE, GL_FLOAT, GL_FLOAT, GL_FLOAT};
const int kDefaultChannelSizes[kShaderChannelCount] = {3, 3, 4, 2, 2, 4};
static_assert(sizeof(kDefaultChannelTypes) / sizeof(kDefaultChannelTypes[0]) == kShaderChannelCount, "one type per channel");

const GLenum kChannelFormatTypesGL[kChannelFormatCount] = {GL_FLOAT, GL_HALF_FLOAT_ARB, GL_UNSIGNED_BYTE, GL_BYTE};
static_assert(sizeof(kChannelFormatTypesGL) / sizeof(kChannelFormatTypesGL[0]) == kChannelFormatCount, "one type per format");

int TexCoordUnitCount()
{
    int n = gGraphicsCaps.maxTexCoords;
    return n > 8 ? 8 : n;
}

int VertexAttribCount()
{
    int n = gGraphicsCaps.gl.maxVertexAttribs;
    return n > 16 ? 16 : n;
}

void SetVertexComponentData(VertexComponent component, int size, GLenum type, int stride, const void* pointer)
{
    if (component == kVertexCompVertex)
        glVertexPointer(size, type, stride, pointer);
    else if (component == kVertexCompColor)
        glColorPointer(size, type, stride, pointer);
    else if (component == kVertexCompNormal)
        glNormalPointer(type, stride, pointer);
    else if (component == kVertexCompTexCoord)
        printf_console("Warning: unspecified texcoord bound\n");
    else if (component >= kVertexCompTexCoord0 && component <= kVertexCompTexCoord7)
    {
        if (gGraphicsCaps.maxTexCoords > 1)
            NERINGL_glClientActiveTextureARB(GL_TEXTURE0 + (component - kVertexCompTexCoord0));
        glTexCoordPointer(size, type, stride, pointer);
    }
    else if (component >= kVertexCompAttrib0 && component <= kVertexCompAttrib15)
    {
        if (gGraphicsCaps.hasVertexPrograms)
            NERINGL_glVertexAttribPointerARB(component - kVertexCompAttrib0, size, type, GL_TRUE, stride, pointer);
    }
}

void ApplyPass(bool enable)
{
    const uint8_t wanted = enable ? 1 : 0;
    for (int c = kVertexCompVertex; c <= kVertexCompNormal; ++c)
    {
        const bool set = (s_EnabledTargetsMask & (1u << c)) != 0;
        if (set == enable && s_EnabledVertexComps[c] != wanted)
        {
            if (enable)
                glEnableClientState(gltargets[c]);
            else
                glDisableClientState(gltargets[c]);
            s_EnabledVertexComps[c] = wanted;
        }
    }
    const int units = TexCoordUnitCount();
    for (int unit = 0; unit < units; ++unit)
    {
        const int c = kVertexCompTexCoord0 + unit;
        const bool set = (s_EnabledTargetsMask & (1u << c)) != 0;
        if (set == enable && s_EnabledVertexComps[c] != wanted)
        {
            if (gGraphicsCaps.maxTexCoords >= 2)
                NERINGL_glClientActiveTextureARB(GL_TEXTURE0 + unit);
            if (enable)
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            else
                glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            s_EnabledVertexComps[c] = wanted;
        }
    }
    const int attribs = VertexAttribCount();
    for (int index = 0; index < attribs; ++index)
    {
        const int c = kVertexCompAttrib0 + index;
        const bool set = (s_EnabledTargetsMask & (1u << c)) != 0;
        if (set == enable && s_EnabledVertexComps[c] != wanted)
        {
            if (enable)
                NERINGL_glEnableVertexAttribArrayARB(index);
            else
                NERINGL_glDisableVertexAttribArrayARB(index);
            s_EnabledVertexComps[c] = wanted;
        }
    }
}
}

void BindARBVertexBuffer(unsigned int name)
{
    if (name != s_VBOCurrentVB)
    {
        NERINGL_glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
        s_VBOCurrentVB = name;
    }
}

void BindARBIndexBuffer(unsigned int name)
{
    if (name != s_VBOCurrentIB)
    {
        NERINGL_glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, name);
        s_VBOCurrentIB = name;
    }
}

void UnbindVertexBuffersGL()
{
    if (!gGraphicsCaps.gl.hasVertexBufferObject)
        return;
    NERINGL_glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    NERINGL_glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    s_VBOCurrentVB = 0;
    s_VBOCurrentIB = 0;
}

void ForgetARBBufferGL(unsigned int name)
{
    if (s_VBOCurrentVB == name)
        s_VBOCurrentVB = 0;
    if (s_VBOCurrentIB == name)
        s_VBOCurrentIB = 0;
}

unsigned int GetBoundARBVertexBuffer()
{
    return s_VBOCurrentVB;
}

unsigned int GetBoundARBIndexBuffer()
{
    return s_VBOCurrentIB;
}

void ClearActiveChannelsGL()
{
    s_EnabledTargetsMask = 0;
}

void InvalidateChannelStateGL()
{
    for (uint8_t& c : s_EnabledVertexComps)
        c = 255;
}

void SetChannelDataGL(const ChannelInfo& channel, const StreamInfo* streams, VertexComponent component, const uint8_t* base)
{
    const StreamInfo& stream = streams[channel.stream];
    // Without a base the pointer is an offset into the bound vertex buffer, made from the integer: adding
    // to a null pointer is undefined.
    const uint8_t* pointer = reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(base) + stream.offset + channel.offset);
    GLenum type = 0;
    if (channel.format < kChannelFormatCount)
        type = kChannelFormatTypesGL[channel.format];
    else
        ErrorString("Unknown channel format!");
    const int size = channel.format == kChannelFormatColor ? 4 : channel.dimension;
    SetVertexComponentData(component, size, type, stream.stride, pointer);
    s_EnabledTargetsMask |= 1u << component;
}

void SetChannelDataGL(ShaderChannel channel, VertexComponent component, const void* data, int stride)
{
    if (data == nullptr || channel < 0 || channel >= kShaderChannelCount)
        return;
    SetVertexComponentData(component, kDefaultChannelSizes[channel], kDefaultChannelTypes[channel], stride, data);
    s_EnabledTargetsMask |= 1u << component;
}

void ActivateChannelsGL()
{
    ApplyPass(false);
    ApplyPass(true);
}

uint32_t GetActiveChannelsMaskGL()
{
    return s_EnabledTargetsMask;
}

uint8_t GetEnabledVertexComponentGL(int component)
{
    return component >= 0 && component < kVertexCompCount ? s_EnabledVertexComps[component] : 0;
}
