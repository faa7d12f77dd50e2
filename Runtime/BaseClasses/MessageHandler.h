#pragma once
// Message dispatch. Each class ID has a MessageForwarder: a handler per message ID (or null), the
// parameter type each handler expects, and an optional catch-all handler with its can-handle test. The
// process-wide MessageHandler keeps the forwarders of all classes, the numbered identifiers and a
// (message x class) bit table, so deciding whether a component handles a message is one bit read.
//
// Start-up order: Nerin::InitializeMessageIdentifiers (numbering), then the classes' InitializeClass hooks
// register handlers with Nerin::RegisterMessageHandler / RegisterAllMessagesHandler, then
// Nerin::InitializeMessageHandlers builds the tables. The tables are fixed afterwards. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"

class Object;

typedef void (*MessagePtr)(void* receiver, int messageID, MessageData& data);
typedef bool (*CanHandleMessagePtr)(void* receiver, int messageID, MessageData& data);

class MessageForwarder
{
public:
    MessageForwarder() : m_GeneralMessage(nullptr), m_CanHandleGeneralMessage(nullptr) {}

    // Calls the class's own handler for the message, else its catch-all handler.
    void HandleMessage(void* receiver, int messageID, MessageData& data);
    // The class has its own handler, or a catch-all handler and the message goes to scripts.
    bool HasMessageCallback(const MessageIdentifier& identifier) const;
    // As HasMessageCallback, asking the can-handle test (with empty data) for the catch-all case.
    bool WillHandleMessage(void* receiver, const MessageIdentifier& identifier) const;

    void RegisterMessageCallback(int messageID, MessagePtr message, int classId);
    void RegisterAllMessagesCallback(MessagePtr message, CanHandleMessagePtr canHandleMessage);
    // Takes the base's handler for every message this forwarder has none for, and the base's catch-all
    // handler (with its test) when this one has none.
    void AddBaseMessages(const MessageForwarder& base);

    MessagePtr GetMessageCallback(int messageID) const
    {
        return messageID >= 0 && messageID < (int)m_SupportedMessages.size() ? m_SupportedMessages[messageID] : nullptr;
    }
    // The parameter type the handler expects (0: any); 0 beyond the vector.
    int GetExpectedParameter(int messageID) const
    {
        return messageID >= 0 && messageID < (int)m_SupportedMessageParameters.size() ? m_SupportedMessageParameters[messageID] : 0;
    }
    MessagePtr GetGeneralMessage() const { return m_GeneralMessage; }

private:
    std::vector<MessagePtr> m_SupportedMessages;
    std::vector<int> m_SupportedMessageParameters;
    MessagePtr m_GeneralMessage;
    CanHandleMessagePtr m_CanHandleGeneralMessage;
};

typedef std::vector<MessageForwarder> MessageForwarders;

class MessageHandler
{
public:
    MessageHandler() : m_ClassCount(0), m_MessageCount(0) {}

    // Numbers the messages by name order and sets every identifier's ID.
    void InitializeMessageIdentifiers();
    // Copies the forwarders and builds the supported bits; logs handlers with the wrong parameter type.
    void Initialize(const MessageForwarders& forwarders);

    bool HasMessageCallback(int messageID, int classID) const
    {
        unsigned index = (unsigned)(messageID * m_ClassCount + classID);
        return (unsigned)messageID < (unsigned)m_MessageCount && (unsigned)classID < (unsigned)m_ClassCount
            && ((m_SupportedMessages[index >> 5] >> (index & 31)) & 1u);
    }
    bool WillHandleMessage(void* receiver, int classID, int messageID);
    // Mutes one class's handler of a message (dispatch skips the class), or restores the bit its
    // forwarder gives; the handler itself stays registered. IDs outside the tables do nothing.
    void SetMessageCallbackEnabled(int messageID, int classID, bool enabled);
    void HandleMessage(void* receiver, int classID, int messageID, MessageData& data)
    {
        m_Forwarder[classID].HandleMessage(receiver, messageID, data);
    }

    // Message IDs passed in are valid (0 to message count - 1).
    MessageIdentifier MessageIDToMessageIdentifier(int messageID) const { return m_MessageIDToIdentifier[messageID]; }
    const char* MessageIDToName(int messageID) const { return m_MessageIDToIdentifier[messageID].messageName; }
    int MessageIDToParameter(int messageID) const { return m_MessageIDToIdentifier[messageID].parameterClassId; }
    // -1 when no numbered message has that name.
    int MessageNameToID(const std::string& name) const;

    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }

private:
    std::vector<uint32_t> m_SupportedMessages;
    MessageForwarders m_Forwarder;
    int m_ClassCount;
    int m_MessageCount;
    std::vector<MessageIdentifier> m_MessageIDToIdentifier;
    std::map<std::string, int> m_MessageNameToIndex;
};

namespace Nerin
{
// The process-wide dispatcher and the per-class registration (the game object's class statics forward
// here). Register* size the registration vector to the highest Component-derived class ID + 1.
void RegisterMessageHandler(int classID, const MessageIdentifier& messageIdentifier, MessagePtr message, int classId);
void RegisterAllMessagesHandler(int classID, MessagePtr message, CanHandleMessagePtr canHandleNotification);
// Creates the dispatcher and the registration vector and numbers the messages.
void InitializeMessageIdentifiers();
// Builds the final tables from the registered forwarders, inheriting handlers from base classes.
void InitializeMessageHandlers();
// Frees the dispatcher and the registration vector.
void CleanupMessageHandlers();
MessageHandler& GetMessageHandler();
bool HasMessageHandler();
// Sends to one object using its own cached class ID; nothing happens when its class does not handle it.
void SendMessageDirect(Object& target, const MessageIdentifier& messageIdentifier, MessageData& messageData);
bool CheckMessageDataType(int messageID, MessageData& data);
}
