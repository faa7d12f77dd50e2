#include "Runtime/BaseClasses/MessageHandler.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/LogAssert.h"

// ---------------------------------------------------------------------------------------------------
// MessageForwarder

void MessageForwarder::HandleMessage(void* receiver, int messageID, MessageData& data)
{
    MessagePtr message = GetMessageCallback(messageID);
    if (message == nullptr)
        message = m_GeneralMessage;
    if (message)
        message(receiver, messageID, data);
}

bool MessageForwarder::HasMessageCallback(const MessageIdentifier& identifier) const
{
    if (GetMessageCallback(identifier.messageID))
        return true;
    return m_GeneralMessage && (identifier.options & MessageIdentifier::kSendToScripts);
}

bool MessageForwarder::WillHandleMessage(void* receiver, const MessageIdentifier& identifier) const
{
    if (GetMessageCallback(identifier.messageID))
        return true;
    if (m_GeneralMessage && (identifier.options & MessageIdentifier::kSendToScripts))
    {
        if (m_CanHandleGeneralMessage == nullptr)
            return false;
        MessageData empty;
        return m_CanHandleGeneralMessage(receiver, identifier.messageID, empty);
    }
    return false;
}

void MessageForwarder::RegisterMessageCallback(int messageID, MessagePtr message, int classId)
{
    if (messageID < 0)
        return;
    if ((int)m_SupportedMessages.size() < messageID + 1)
    {
        m_SupportedMessages.resize(messageID + 1, nullptr);
        m_SupportedMessageParameters.resize(messageID + 1, 0);
    }
    m_SupportedMessages[messageID] = message;
    m_SupportedMessageParameters[messageID] = classId;
}

void MessageForwarder::RegisterAllMessagesCallback(MessagePtr message, CanHandleMessagePtr canHandleMessage)
{
    m_GeneralMessage = message;
    m_CanHandleGeneralMessage = canHandleMessage;
}

void MessageForwarder::AddBaseMessages(const MessageForwarder& base)
{
    size_t count = std::max(m_SupportedMessages.size(), base.m_SupportedMessages.size());
    m_SupportedMessages.resize(count, nullptr);
    m_SupportedMessageParameters.resize(count, 0);
    for (size_t i = 0; i < base.m_SupportedMessages.size(); ++i)
    {
        if (m_SupportedMessages[i] == nullptr)
        {
            m_SupportedMessages[i] = base.m_SupportedMessages[i];
            m_SupportedMessageParameters[i] = base.m_SupportedMessageParameters[i];
        }
    }
    if (m_GeneralMessage == nullptr)
    {
        m_GeneralMessage = base.m_GeneralMessage;
        m_CanHandleGeneralMessage = base.m_CanHandleGeneralMessage;
    }
}

// ---------------------------------------------------------------------------------------------------
// MessageHandler

void MessageHandler::InitializeMessageIdentifiers()
{
    MessageIdentifier::SortedMessages sorted = MessageIdentifier::GetSortedMessages(false);
    m_MessageIDToIdentifier.clear();
    m_MessageNameToIndex.clear();
    int id = 0;
    for (MessageIdentifier::SortedMessages::iterator it = sorted.begin(); it != sorted.end(); ++it, ++id)
    {
        MessageIdentifier identifier = it->second;
        identifier.messageID = id;
        m_MessageIDToIdentifier.push_back(identifier);
        m_MessageNameToIndex[it->first] = id;
    }
    m_MessageCount = id;

    MessageIdentifier::RegisteredMessages& all = MessageIdentifier::GetRegisteredMessages();
    for (MessageIdentifier::RegisteredMessages::iterator it = all.begin(); it != all.end(); ++it)
    {
        std::map<std::string, int>::iterator found = m_MessageNameToIndex.find((*it)->messageName);
        (*it)->messageID = found != m_MessageNameToIndex.end() ? found->second : -1;
    }
}

void MessageHandler::Initialize(const MessageForwarders& forwarders)
{
    m_Forwarder = forwarders;
    m_ClassCount = (int)m_Forwarder.size();
    m_MessageCount = (int)m_MessageIDToIdentifier.size();
    size_t bitCount = (size_t)m_MessageCount * (size_t)m_ClassCount;
    m_SupportedMessages.assign((bitCount + 31) / 32, 0u);

    for (int c = 0; c < m_ClassCount; ++c)
    {
        const MessageForwarder& forwarder = m_Forwarder[c];
        for (int m = 0; m < m_MessageCount; ++m)
        {
            const MessageIdentifier& identifier = m_MessageIDToIdentifier[m];
            bool supported = forwarder.HasMessageCallback(identifier);
            int expected = forwarder.GetExpectedParameter(m);
            if (supported && expected != 0 && expected != identifier.parameterClassId)
            {
                char message[512];
                snprintf(message, sizeof(message),
                         "The message: %s in the class with classID: %d uses a parameter type that is different from the message's parameter type: %d != %d.",
                         identifier.messageName, c, expected, identifier.parameterClassId);
                ErrorString((const char*)message);
                supported = false;
            }
            if (supported)
            {
                unsigned index = (unsigned)(m * m_ClassCount + c);
                m_SupportedMessages[index >> 5] |= 1u << (index & 31);
            }
        }
    }
}

void MessageHandler::SetMessageCallbackEnabled(int messageID, int classID, bool enabled)
{
    if ((unsigned)messageID >= (unsigned)m_MessageCount || (unsigned)classID >= (unsigned)m_ClassCount)
        return;
    const unsigned index = (unsigned)(messageID * m_ClassCount + classID);
    const MessageIdentifier& identifier = m_MessageIDToIdentifier[messageID];
    const int expected = m_Forwarder[classID].GetExpectedParameter(messageID);
    const bool supported = enabled && m_Forwarder[classID].HasMessageCallback(identifier) &&
                           (expected == 0 || expected == identifier.parameterClassId);
    if (supported)
        m_SupportedMessages[index >> 5] |= 1u << (index & 31);
    else
        m_SupportedMessages[index >> 5] &= ~(1u << (index & 31));
}

bool MessageHandler::WillHandleMessage(void* receiver, int classID, int messageID)
{
    if ((unsigned)classID >= (unsigned)m_ClassCount || (unsigned)messageID >= (unsigned)m_MessageCount)
        return false;
    return m_Forwarder[classID].WillHandleMessage(receiver, m_MessageIDToIdentifier[messageID]);
}

int MessageHandler::MessageNameToID(const std::string& name) const
{
    std::map<std::string, int>::const_iterator it = m_MessageNameToIndex.find(name);
    return it != m_MessageNameToIndex.end() ? it->second : -1;
}

// ---------------------------------------------------------------------------------------------------
// The process-wide dispatcher and the registration vector.

namespace
{
MessageHandler* s_MessageHandler = nullptr;
MessageForwarders* s_RegisteredMessageForwarders = nullptr;
int s_HighestComponentClassID = 0;

void PrepareRegistrationVector()
{
    if (s_RegisteredMessageForwarders == nullptr)
        s_RegisteredMessageForwarders = NERIN_NEW(MessageForwarders, kMemNewDelete)();
    if (s_HighestComponentClassID == 0)
    {
        for (int i = 0; i < kMaxClassID; ++i)
            if (Object::IsDerivedFromClassID(i, ClassID(Component)))
                s_HighestComponentClassID = i;
    }
    if ((int)s_RegisteredMessageForwarders->size() < s_HighestComponentClassID + 1)
        s_RegisteredMessageForwarders->resize(s_HighestComponentClassID + 1);
}
}

namespace Nerin
{
void RegisterMessageHandler(int classID, const MessageIdentifier& messageIdentifier, MessagePtr message, int classId)
{
    PrepareRegistrationVector();
    if (classID < 0)
        return;
    if ((int)s_RegisteredMessageForwarders->size() < classID + 1)
        s_RegisteredMessageForwarders->resize(classID + 1);
    (*s_RegisteredMessageForwarders)[classID].RegisterMessageCallback(messageIdentifier.messageID, message, classId);
}

void RegisterAllMessagesHandler(int classID, MessagePtr message, CanHandleMessagePtr canHandleNotification)
{
    PrepareRegistrationVector();
    if (classID < 0)
        return;
    if ((int)s_RegisteredMessageForwarders->size() < classID + 1)
        s_RegisteredMessageForwarders->resize(classID + 1);
    (*s_RegisteredMessageForwarders)[classID].RegisterAllMessagesCallback(message, canHandleNotification);
}

void InitializeMessageIdentifiers()
{
    if (s_MessageHandler == nullptr)
        s_MessageHandler = NERIN_NEW(MessageHandler, kMemNewDelete)();
    if (s_RegisteredMessageForwarders == nullptr)
        s_RegisteredMessageForwarders = NERIN_NEW(MessageForwarders, kMemNewDelete)();
    s_MessageHandler->InitializeMessageIdentifiers();
}

void InitializeMessageHandlers()
{
    if (s_MessageHandler == nullptr)
        InitializeMessageIdentifiers();
    int highestRegistered = -1;
    for (int i = 0; i < kMaxClassID; ++i)
        if (Object::ClassIDToRTTI(i))
            highestRegistered = i;
    if ((int)s_RegisteredMessageForwarders->size() < highestRegistered + 1)
        s_RegisteredMessageForwarders->resize(highestRegistered + 1);

    MessageForwarders& forwarders = *s_RegisteredMessageForwarders;
    for (int classID = 0; classID <= highestRegistered; ++classID)
    {
        Object::RTTI* record = Object::ClassIDToRTTI(classID);
        if (record == nullptr)
            continue;
        for (Object::RTTI* base = record->base; base && base->classID != ClassID(Object); base = base->base)
            forwarders[classID].AddBaseMessages(forwarders[base->classID]);
    }
    s_MessageHandler->Initialize(forwarders);
    forwarders.clear();
}

void CleanupMessageHandlers()
{
    NERIN_DELETE(s_MessageHandler, kMemNewDelete);
    NERIN_DELETE(s_RegisteredMessageForwarders, kMemNewDelete);
    s_HighestComponentClassID = 0;
}

MessageHandler& GetMessageHandler()
{
    if (s_MessageHandler == nullptr)
        InitializeMessageIdentifiers();
    return *s_MessageHandler;
}

bool HasMessageHandler() { return s_MessageHandler != nullptr; }

void SendMessageDirect(Object& target, const MessageIdentifier& messageIdentifier, MessageData& messageData)
{
    if (s_MessageHandler == nullptr)
        return;
    int classID = target.GetClassID();
    if (s_MessageHandler->HasMessageCallback(messageIdentifier.messageID, classID))
        s_MessageHandler->HandleMessage(&target, classID, messageIdentifier.messageID, messageData);
}

bool CheckMessageDataType(int messageID, MessageData& data)
{
    return s_MessageHandler && messageID >= 0 && messageID < s_MessageHandler->GetMessageCount()
        && data.type == s_MessageHandler->MessageIDToParameter(messageID);
}
}
