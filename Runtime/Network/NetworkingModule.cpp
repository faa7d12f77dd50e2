#include "Runtime/Network/NetworkingModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Network/NetworkManager.h"

namespace
{
    void AddClasses()
    {
        AddImplementedClass(ClassID(NetworkManager), &NetworkManager::RegisterClass, &RegisterClass_NetworkManager);
    }
}

const EngineModule kNetworkingModule = {
    .name = "Networking",
    .addClasses = &AddClasses,
};
