#include "Runtime/Network/NetworkingModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"

namespace
{
    void AddClasses()
    {
        AddImplementedClass(ClassID(NetworkView), &NetworkView::RegisterClass, &RegisterClass_NetworkView);
        AddImplementedClass(ClassID(NetworkManager), &NetworkManager::RegisterClass, &RegisterClass_NetworkManager);
        AddImplementedClass(ClassID(MasterServerInterface), &MasterServerInterface::RegisterClass, &RegisterClass_MasterServerInterface);
    }
}

const EngineModule kNetworkingModule = {
    .name = "Networking",
    .addClasses = &AddClasses,
};
