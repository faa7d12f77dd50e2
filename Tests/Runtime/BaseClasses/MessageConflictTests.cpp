// A second definition of a message that disagrees with the first: its own program, because identifiers
// register themselves for the whole process.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
MessageIdentifier kTransformChangedAsFloat("OnTransformChanged", 0, kMessageParamFloat);
MessageIdentifier kLevelWasLoadedOtherOptions("OnLevelWasLoaded", 5, kMessageParamInt);
MessageIdentifier kPlayerConnectedOtherScriptType("OnPlayerConnected", 1, kMessageParamInt, "NetworkView");
MessageIdentifier kNotNumberedDuplicate("OnDestroyedComponent", 2, 0);

}

TEST(MessageConflicts, FirstDefinitionStaysAndConflictsAreLogged)
{
    LogCapture log;
    MessageHandler handler;
    handler.InitializeMessageIdentifiers();

    EXPECT_EQ(1, log.Count("There are conflicting definitions of the message: OnTransformChanged. The parameter of one "
                       "message has to be the same across all definitions of that message."));
    EXPECT_EQ(1, log.Count("There are conflicting definitions of the message: OnPlayerConnected."));
    EXPECT_EQ(1, log.Count("There are conflicting options of the message: OnLevelWasLoaded"));
    EXPECT_EQ(0, log.Count("OnDestroyedComponent"));
    EXPECT_EQ(3, (int)log.Messages().size());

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
