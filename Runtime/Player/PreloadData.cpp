#include "Runtime/Player/PreloadData.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

PreloadData::~PreloadData() = default;

NERIN_IMPLEMENT_CLASS(PreloadData, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PreloadData)
