#include "Runtime/Network/MasterServerInterface.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS(MasterServerInterface, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(MasterServerInterface)
INSTANTIATE_TEMPLATE_TRANSFER(MasterServerInterface)

MasterServerInterface* GetMasterServerInterfacePtr()
{
    return dynamic_cast<MasterServerInterface*>(GetManagerPtrFromContext(ManagerContext::kMasterServerInterface));
}
