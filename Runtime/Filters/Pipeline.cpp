#include "Runtime/Filters/Pipeline.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS(Pipeline, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Pipeline)
INSTANTIATE_TEMPLATE_TRANSFER(Pipeline)
