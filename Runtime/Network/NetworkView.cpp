#include "Runtime/Network/NetworkView.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS(NetworkView, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(NetworkView)
INSTANTIATE_TEMPLATE_TRANSFER(NetworkView)

NetworkView::NetworkView(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

NetworkView::~NetworkView() {}
