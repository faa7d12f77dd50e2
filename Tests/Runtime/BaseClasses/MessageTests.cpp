#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Tests/Runtime/BaseClasses/ObjectTestEnvironment.h"

namespace
{
// Each handler records (which handler, message ID, int payload).
struct Received
{
    int handler, messageID, value;
    bool operator==(const Received& o) const { return handler == o.handler && messageID == o.messageID && value == o.value; }
};
std::vector<Received> s_Received;
std::vector<int> s_CanHandleTypes;

void BaseHandler(void*, int messageID, MessageData& data) { s_Received.push_back({1, messageID, data.data.intValue}); }
void OwnHandler(void*, int messageID, MessageData& data) { s_Received.push_back({2, messageID, data.data.intValue}); }
void CatchAll(void*, int messageID, MessageData& data) { s_Received.push_back({3, messageID, data.data.intValue}); }
bool CanHandle(void*, int, MessageData& data)
{
    s_CanHandleTypes.push_back(data.type);
    return data.data.raw == 0 && data.scriptData == nullptr;
}

// Rebuilds the message tables around the registrations a test makes.
class MessageTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Received.clear();
        s_CanHandleTypes.clear();
        Nerin::CleanupMessageHandlers();
        Nerin::InitializeMessageIdentifiers();
    }
    void TearDown() override
    {
        Nerin::CleanupMessageHandlers();
        Nerin::InitializeMessageIdentifiers();
    }
    MessageHandler& Handler() { return Nerin::GetMessageHandler(); }
    void Send(int classID, const MessageIdentifier& message, int value)
    {
        MessageData data;
        data.SetInt(value);
        if (Handler().HasMessageCallback(message.messageID, classID))
            Handler().HandleMessage(nullptr, classID, message.messageID, data);
    }
};
}

TEST_F(MessageTables, MessagesAreNumberedByNameOrder)
{
    struct Case
    {
        const char* name;
        int id;
    } cases[] = {
        {"OnTriggerEnter", 44},
        {"OnTriggerExit", 45},
        {"OnTriggerStay", 46},
        {"OnCollisionEnter", 12},
        {"OnCollisionExit", 13},
        {"OnCollisionStay", 14},
        {"OnCollision2DEnter", 9},
        {"OnCollision2DExit", 10},
        {"OnCollision2DStay", 11},
        {"OnJointBreak", 31},
        {"OnTransformChanged", 43},
        {"OnParticleCollision", 35},
        {"OnDidModifyMeshValidity", 24},
        {"OnDidModifyMeshDelete", 23},
        {"OnDidModifyMeshBounds", 22},
        {"OnDidModifyMesh", 20},
        {"OnDidModifyMeshBlendShapeCount", 21},
        {"OnLayersChanged", 32},
        {"OnDestroyedComponent", -1},
        {"OnDidAddComponent", 17},
        {"OnBecameVisible", 8},
        {"OnBecameInvisible", 7},
        {"OnWillRenderObject", 47},
        {"OnPreCull", 39},
        {"OnPostRender", 38},
        {"OnPreRender", 40},
        {"OnControllerColliderHit", 16},
        {"OnAnimatorMove", 2},
        {"OnAnimatorMoveBuiltin", 3},
        {"OnAnimatorIK", 1},
        {"ForceRecreateCollider", 0},
        {"ShiftLightmapIndex", 49},
        {"OnServerInitialized", 41},
        {"OnPlayerConnected", 36},
        {"OnConnectedToServer", 15},
        {"OnPlayerDisconnected", 37},
        {"OnDisconnectedFromServer", 28},
        {"OnFailedToConnect", 29},
        {"OnFailedToConnectToMasterServer", 30},
        {"OnDisconnectedFromMasterServer", 27},
        {"OnMasterServerEvent", 34},
        {"OnLevelWasLoaded", 33},
        {"OnApplicationPause", 5},
        {"OnApplicationFocus", 4},
        {"OnApplicationQuit", 6},
        {"OnTerrainChanged", 42},
        {"SetLightmapIndex", 48},
        {"OnDidModifyAnimatorController", 18},
        {"OnDidModifyMotion", 25},
        {"OnDidVelocityChange", 26},
        {"OnDidModifyAvatar", 19},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.id, Handler().MessageNameToID(c.name)) << c.name;
    EXPECT_EQ(50, Handler().GetMessageCount());
    EXPECT_EQ(-1, kDestroyedComponentNotification.messageID);
    EXPECT_EQ(43, kTransformChanged.messageID);
    EXPECT_STREQ("ForceRecreateCollider", Handler().MessageIDToName(0));
    EXPECT_STREQ("ShiftLightmapIndex", Handler().MessageIDToName(49));
    EXPECT_EQ(kMessageParamInt, Handler().MessageIDToParameter(kTransformChanged.messageID));
    EXPECT_STREQ("NetworkPlayer", Handler().MessageIDToMessageIdentifier(kPlayerConnected.messageID).scriptParamName);
}

TEST_F(MessageTables, DerivedClassUsesTheNearestAncestorsHandler)
{
    // Behaviour (8) handles it; the script behaviour (114) derives from it and has its own for another.
    Nerin::RegisterMessageHandler(ClassID(Behaviour), kTransformChanged, &BaseHandler, kMessageParamInt);
    Nerin::RegisterMessageHandler(ClassID(Behaviour), kLevelWasLoaded, &BaseHandler, kMessageParamInt);
    Nerin::RegisterMessageHandler(ClassID(RiduRerereviz), kLevelWasLoaded, &OwnHandler, kMessageParamInt);
    Nerin::InitializeMessageHandlers();

    Send(ClassID(RiduRerereviz), kTransformChanged, 5);
    Send(ClassID(RiduRerereviz), kLevelWasLoaded, 6);
    Send(ClassID(Transform), kTransformChanged, 7); // Transform is no Behaviour
    EXPECT_EQ((std::vector<Received>{{1, 43, 5}, {2, 33, 6}}), s_Received);
    EXPECT_TRUE(Handler().HasMessageCallback(kTransformChanged.messageID, ClassID(Light)));
    EXPECT_FALSE(Handler().HasMessageCallback(kTransformChanged.messageID, ClassID(Component)));
}

TEST_F(MessageTables, HandlerWithTheWrongParameterTypeIsRejected)
{
    LogCapture log;
    Nerin::RegisterMessageHandler(ClassID(Camera), kLevelWasLoaded, &OwnHandler, kMessageParamBool);
    Nerin::InitializeMessageHandlers();
    EXPECT_EQ(1, log.Count("The message: OnLevelWasLoaded in the class with classID: 20 uses a parameter type that is "
                           "different from the message's parameter type: 100001 != 100000."));
    EXPECT_FALSE(Handler().HasMessageCallback(kLevelWasLoaded.messageID, ClassID(Camera)));
    Send(ClassID(Camera), kLevelWasLoaded, 1);
    EXPECT_TRUE(s_Received.empty());
}

TEST_F(MessageTables, CatchAllHandlerTakesOnlyScriptMessages)
{
    Nerin::RegisterAllMessagesHandler(ClassID(RiduRerereviz), &CatchAll, &CanHandle);
    Nerin::InitializeMessageHandlers();

    int marked = 0;
    for (int m = 0; m < Handler().GetMessageCount(); ++m)
    {
        bool toScripts = (Handler().MessageIDToMessageIdentifier(m).options & MessageIdentifier::kSendToScripts) != 0;
        EXPECT_EQ(toScripts, Handler().HasMessageCallback(m, ClassID(RiduRerereviz))) << Handler().MessageIDToName(m);
        marked += toScripts;
    }
    EXPECT_EQ(36, marked);
    EXPECT_FALSE(Handler().HasMessageCallback(kDidModifyMesh.messageID, ClassID(RiduRerereviz)));

    Send(ClassID(RiduRerereviz), kPlayerQuit, 9);
    EXPECT_EQ((std::vector<Received>{{3, kPlayerQuit.messageID, 9}}), s_Received);

    // The can-handle test is asked with empty data.
    EXPECT_TRUE(Handler().WillHandleMessage(nullptr, ClassID(RiduRerereviz), kPlayerQuit.messageID));
    EXPECT_EQ(std::vector<int>{0}, s_CanHandleTypes);
    EXPECT_FALSE(Handler().WillHandleMessage(nullptr, ClassID(RiduRerereviz), kDidModifyMesh.messageID));
    EXPECT_EQ(1u, s_CanHandleTypes.size());
}

TEST_F(MessageTables, ForwarderInheritanceRules)
{
    MessageForwarder base, derived;
    base.RegisterMessageCallback(4, &BaseHandler, 100001);
    base.RegisterMessageCallback(2, &BaseHandler, 0);
    base.RegisterAllMessagesCallback(&CatchAll, &CanHandle);
    derived.RegisterMessageCallback(2, &OwnHandler, 100000);
    derived.AddBaseMessages(base);

    EXPECT_EQ(&OwnHandler, derived.GetMessageCallback(2));
    EXPECT_EQ(100000, derived.GetExpectedParameter(2));
    EXPECT_EQ(&BaseHandler, derived.GetMessageCallback(4));
    EXPECT_EQ(100001, derived.GetExpectedParameter(4));
    EXPECT_EQ(nullptr, derived.GetMessageCallback(3));
    EXPECT_EQ(0, derived.GetExpectedParameter(300));
    EXPECT_EQ(&CatchAll, derived.GetGeneralMessage());

    MessageData data;
    derived.HandleMessage(nullptr, 3, data); // no own handler: the catch-all
    derived.HandleMessage(nullptr, 2, data);
    EXPECT_EQ((std::vector<Received>{{3, 3, 0}, {2, 2, 0}}), s_Received);
}

TEST_F(MessageTables, SendMessageDirectUsesTheObjectsClass)
{
    Nerin::RegisterMessageHandler(ClassID(Component), kLayerChanged, &OwnHandler, 0);
    Nerin::InitializeMessageHandlers();
    ObjectScope scope;
    Object* notAComponent = scope.Track(CreateObjectFromCode<EditorExtension>());
    MessageData data;
    Nerin::SendMessageDirect(*notAComponent, kLayerChanged, data);
    EXPECT_TRUE(s_Received.empty());
    data.SetInt(3);
    EXPECT_FALSE(Nerin::CheckMessageDataType(kLayerChanged.messageID, data));
    EXPECT_TRUE(Nerin::CheckMessageDataType(kLevelWasLoaded.messageID, data));
}
