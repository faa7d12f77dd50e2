#include "Runtime/ExportGenerated/ImmediatePassState.h"

int32_t s_CurrentShader = 0;
const ChannelAssigns* s_CurrentChannels = nullptr;
