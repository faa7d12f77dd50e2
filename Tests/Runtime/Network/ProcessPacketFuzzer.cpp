// libFuzzer entry over the network manager's packet dispatch: the first byte picks the manager, modulo
// 3 a disconnected one, a server that uses the relay proxy (the fuzzer's sender is its proxy, so relayed
// traffic is read too) or a client that received its player index; the rest is one packet from
// 127.0.0.1:9999. Seeds: the packets of Tests/Runtime/Network/NetworkManagerTests.cpp, built with
//   printf 'u8 135\naddr 10.1.2.3 4567\nu8 131\nu32 3\nu32 1' | /usr/bin/python3 Tests/Runtime/NetworkKit/BitWriter.py
// behind a byte 0x00, 0x01 or 0x02.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/NetworkKit/PeerTypes.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkingModule.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const EngineModule* const kModules[] = { &kNetworkingModule };
NetworkManager* s_Managers[3];

SystemAddress Sender()
{
    SystemAddress address;
    address.SetBinaryAddress("127.0.0.1");
    address.port = 9999;
    return address;
}

void Dispatch(NetworkManager& manager, std::vector<uint8_t> bytes)
{
    Packet packet;
    packet.systemAddress = Sender();
    packet.guid.g = 77;
    packet.data = bytes.data();
    packet.length = uint32_t(bytes.size());
    packet.bitSize = packet.length * 8;
    manager.DispatchPacket(packet);
}

bool Setup()
{
    SetEngineModules(kModules);
    StartObjectModel(kObjectModelWithMessageHandlers);
    for (NetworkManager*& manager : s_Managers)
        manager = CreateObjectFromCode<NetworkManager>();
    s_Managers[1]->SetUseProxy(true);
    s_Managers[1]->InitializeServer(8, 0, false);
    s_Managers[1]->SetProxyAddress(Sender());
    // Client init: server 0, this client 1, two batches of 50.
    Dispatch(*s_Managers[2], { 129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2 });
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = Setup();
    (void)s_Ready;
    if (size < 2)
        return 0;
    NetworkManager& manager = *s_Managers[data[0] % 3];
    Dispatch(manager, std::vector<uint8_t>(data + 1, data + size));
    manager.NetworkUpdate();
    return 0;
}
