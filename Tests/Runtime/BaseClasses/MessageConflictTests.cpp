// A second definition of a message that disagrees with the first: its own program, because identifiers
// register themselves for the whole process.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
MessageIdentifier kTransformChangedAsFloat("OnTransformChanged", 0, kMessageParamFloat);
MessageIdentifier kLevelWasLoadedOtherOptions("OnLevelWasLoaded", 5, kMessageParamInt);
MessageIdentifier kPlayerConnectedOtherScriptType("OnPlayerConnected", 1, kMessageParamInt, "NetworkView");
MessageIdentifier kNotNumberedDuplicate("OnDestroyedComponent", 2, 0);

std::vector<std::string> s_Log;
void Capture(const char* message, const char*, LogType) { s_Log.push_back(message); }

int Count(const std::string& text)
{
    int n = 0;
    for (const std::string& m : s_Log)
        n += m.find(text) != std::string::npos;
    return n;
}
}

TEST(MessageConflicts, FirstDefinitionStaysAndConflictsAreLogged)
{
    RegisterLogCallback(&Capture, true);
    MessageHandler handler;
    handler.InitializeMessageIdentifiers();
    RegisterLogCallback(nullptr, true);

    EXPECT_EQ(1, Count("There are conflicting definitions of the message: OnTransformChanged. The parameter of one "
                       "message has to be the same across all definitions of that message."));
    EXPECT_EQ(1, Count("There are conflicting definitions of the message: OnPlayerConnected."));
    EXPECT_EQ(1, Count("There are conflicting options of the message: OnLevelWasLoaded"));
    EXPECT_EQ(0, Count("OnDestroyedComponent"));
    EXPECT_EQ(3, (int)s_Log.size());

    EXPECT_EQ(50, handler.GetMessageCount());
    // Both definitions of a name get the same ID; the first definition's data is kept.
    EXPECT_EQ(43, kTransformChangedAsFloat.messageID);
    EXPECT_EQ(kTransformChanged.messageID, kTransformChangedAsFloat.messageID);
    // Which definition comes first depends on the order of static construction.
    const MessageIdentifier* first = nullptr;
    for (MessageIdentifier* identifier : MessageIdentifier::GetRegisteredMessages())
        if (identifier == &kTransformChanged || identifier == &kTransformChangedAsFloat)
        {
            first = identifier;
            break;
        }
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first->parameterClassId, handler.MessageIDToParameter(43));
    EXPECT_EQ(-1, kNotNumberedDuplicate.messageID);
}
