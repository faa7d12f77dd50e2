#pragma once
// Vertex-array set-up shared by every OpenGL draw path: the process-wide record of which vertex
// components have data for the coming draw and which arrays OpenGL has enabled, and the buffer-binding
// cache of the array and element targets. Device thread only; reset whenever the device is invalidated.

#include <cstdint>

#include "Runtime/GfxDevice/ChannelAssigns.h"

struct ChannelInfo;
struct StreamInfo;

void BindARBVertexBuffer(unsigned int name);
void BindARBIndexBuffer(unsigned int name);
// Binds 0 to both targets (with buffer objects) and clears the cache.
void UnbindVertexBuffersGL();
// Forgets a buffer name that is being deleted.
void ForgetARBBufferGL(unsigned int name);
unsigned int GetBoundARBVertexBuffer();
unsigned int GetBoundARBIndexBuffer();

void ClearActiveChannelsGL();
void InvalidateChannelStateGL();
// Points a component at a channel of interleaved streams; base is null when a buffer is bound (the
// pointer is then an offset into it).
void SetChannelDataGL(const ChannelInfo& channel, const StreamInfo* streams, VertexComponent component, const uint8_t* base);
// Points a component at data laid out in the channel's default type and size.
void SetChannelDataGL(ShaderChannel channel, VertexComponent component, const void* data, int stride);
// Makes OpenGL's enabled arrays equal to the components given data since ClearActiveChannelsGL.
void ActivateChannelsGL();
uint32_t GetActiveChannelsMaskGL();
// The enabled state believed per component: 0, 1 or 255 (unknown).
uint8_t GetEnabledVertexComponentGL(int component);
