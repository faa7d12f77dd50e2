#include "Tests/Runtime/Network/NetworkTestSupport.h"

#include "External/NetPeer/PeerTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Network/NetworkManager.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
std::vector<std::string> s_Events;
const char* s_Side = "";
Nerin::GameObject* s_Listener = nullptr;

void Record(void*, int messageID, MessageData& data)
{
    std::string entry = std::string(s_Side) + ":" + Nerin::GetMessageHandler().MessageIDToName(messageID);
    if (data.type == kMessageParamInt)
        entry += ":" + std::to_string(data.data.intValue);
    s_Events.push_back(entry);
}
}

void RegisterNetworkMessageRecorders()
{
    for (const MessageIdentifier* message : { &kServerInitialized, &kPlayerConnected, &kPlayerDisconnected,
                                              &kDisconnectedFromServer, &kConnectionAttemptFailed })
        Nerin::RegisterMessageHandler(ClassID(Transform), *message, &Record, kMessageParamInt);
    Nerin::RegisterMessageHandler(ClassID(Transform), kConnectedToServer, &Record, kMessageParamNone);
}

std::vector<std::string>& NetworkEvents()
{
    return s_Events;
}

void SetRecordingSide(const char* side)
{
    s_Side = side;
}

int CountNetworkEvents(const std::string& entry)
{
    int n = 0;
    for (const std::string& e : s_Events)
        n += e == entry;
    return n;
}

void CreateListener()
{
    s_Listener = CreateGameObject("Listener", "Transform", nullptr);
    s_Events.clear();
}

void DestroyListener()
{
    if (s_Listener)
        DestroyObjectHighLevel(s_Listener);
    s_Listener = nullptr;
}

NetworkManager* MakeManager()
{
    return CreateObjectFromCode<NetworkManager>();
}

void DestroyManager(NetworkManager* manager)
{
    if (manager)
        DestroySingleObject(manager);
}

bool PumpUntil(std::initializer_list<Pumped> managers, const std::function<bool()>& done, unsigned timeoutMs)
{
    const uint64_t end = PeerGetTime() + timeoutMs;
    for (;;)
    {
        for (const Pumped& p : managers)
        {
            SetRecordingSide(p.side);
            p.manager->NetworkUpdate();
        }
        SetRecordingSide("");
        if (done())
            return true;
        if (PeerGetTime() >= end)
            return false;
        PeerSleep(2);
    }
}

std::vector<uint8_t> BuildBits(const std::string& lines)
{
    return RunPythonScript(std::string(NETPEER_TEST_DATA) + "/BitWriter.py", "",
                           std::vector<uint8_t>(lines.begin(), lines.end()));
}

SystemAddress Loopback(uint16_t port)
{
    SystemAddress a;
    a.SetBinaryAddress("127.0.0.1");
    a.port = port;
    return a;
}
