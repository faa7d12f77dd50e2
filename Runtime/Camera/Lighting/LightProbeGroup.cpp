#include "Runtime/Camera/Lighting/LightProbeGroup.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS(LightProbeGroup, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(LightProbeGroup)
INSTANTIATE_TEMPLATE_TRANSFER(LightProbeGroup)
