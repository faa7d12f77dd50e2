#pragma once
// The pass a script prepared last with Material.SetPass: the instance ID of that material's shader (0
// until a pass has been prepared) and the channel assignment the pass returned. The material bindings
// write both; the immediate draws of Graphics and Renderer read them.

#include <cstdint>

class ChannelAssigns;

extern int32_t s_CurrentShader;
extern const ChannelAssigns* s_CurrentChannels;
