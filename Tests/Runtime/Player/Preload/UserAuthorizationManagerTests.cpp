// User authorization: both modes granted from the start, one pending request at a time, and operations
// that report the end of their own request.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Player/AsyncOperation.h"
#include "Runtime/Player/UserAuthorizationManager.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
    int s_Continued = 0;
    void Continue(void*) { ++s_Continued; }

    const int kOtherMode = 4;
}

TEST(UserAuthorizationManager, BothModesStartGrantedAndTheirRequestsAreDoneAtOnce)
{
    UserAuthorizationManager manager;
    EXPECT_EQ(3, manager.GetAuthorizedModes());
    EXPECT_TRUE(manager.HasUserAuthorization(0));
    for (int modes : { int(UserAuthorizationManager::kWebCam), int(UserAuthorizationManager::kMicrophone), 3 })
    {
        EXPECT_TRUE(manager.HasUserAuthorization(modes)) << modes;
        AsyncOperation* operation = manager.RequestUserAuthorization(modes);
        ASSERT_NE(nullptr, operation) << modes;
        EXPECT_TRUE(operation->IsDone()) << modes;
        EXPECT_EQ(1, operation->GetRetainCount()) << modes;
        EXPECT_EQ(0, manager.GetRequestedModes()) << modes;
        operation->Release();
    }
}

TEST(UserAuthorizationManager, ARequestPendsUntilItsReply)
{
    UserAuthorizationManager manager;
    LogCapture log;

    AsyncOperation* first = manager.RequestUserAuthorization(kOtherMode | 1);
    EXPECT_FALSE(first->IsDone());
    EXPECT_EQ(2, first->GetRetainCount()) << "the caller's reference and the manager's";
    EXPECT_EQ(kOtherMode | 1, manager.GetRequestedModes());
    first->SetCoroutineCallback([](Object*, void*) {}, nullptr, nullptr, &Continue);

    // A second request is refused while the first pends; the first stays pending.
    AsyncOperation* second = manager.RequestUserAuthorization(1);
    EXPECT_TRUE(second->IsDone());
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_EQ("A RequestUserAuthorization is already pending.", log.Messages()[0]);
    EXPECT_EQ(LogType_Error, log.Types()[0]);
    EXPECT_FALSE(first->IsDone());
    second->Release();

    // Refused: nothing is granted, and the request ends with its waiter continued.
    s_Continued = 0;
    manager.ReplyToUserAuthorizationRequest(false);
    EXPECT_TRUE(first->IsDone());
    EXPECT_EQ(1, s_Continued);
    EXPECT_EQ(1, first->GetRetainCount());
    EXPECT_EQ(3, manager.GetAuthorizedModes());
    EXPECT_EQ(0, manager.GetRequestedModes());

    // A later pending request leaves the ended one done; granted, its modes join the granted ones.
    AsyncOperation* third = manager.RequestUserAuthorization(kOtherMode);
    EXPECT_TRUE(first->IsDone());
    EXPECT_FALSE(third->IsDone());
    manager.ReplyToUserAuthorizationRequest(true);
    EXPECT_TRUE(third->IsDone());
    EXPECT_TRUE(manager.HasUserAuthorization(3 | kOtherMode));
    // A reply without a request changes nothing.
    manager.ReplyToUserAuthorizationRequest(true);
    EXPECT_EQ(3 | kOtherMode, manager.GetAuthorizedModes());

    // Reset ends a pending request and grants the two modes again.
    AsyncOperation* fourth = manager.RequestUserAuthorization(8);
    manager.Reset();
    EXPECT_TRUE(fourth->IsDone());
    EXPECT_EQ(1, fourth->GetRetainCount());
    EXPECT_EQ(3, manager.GetAuthorizedModes());
    EXPECT_EQ(0, manager.GetRequestedModes());

    for (AsyncOperation* operation : { first, third, fourth })
        operation->Release();
}

TEST(UserAuthorizationManager, TheDialogObjectLivesWhileARequestPends)
{
    UserAuthorizationManager manager;
    LogCapture log;
    EXPECT_EQ(nullptr, manager.GetAuthorizationDialog());
    EXPECT_EQ(0, manager.GetAuthorizationDialogID()) << "no request, no dialog";

    AsyncOperation* request = manager.RequestUserAuthorization(kOtherMode);
    // Without a script runtime the dialog script cannot be added, so there is no component to hand out,
    // but the hidden dialog object is there, and only one of it.
    EXPECT_EQ(nullptr, manager.GetAuthorizationDialog());
    const int dialogID = manager.GetAuthorizationDialogID();
    Nerin::GameObject* dialog = dynamic_cast<Nerin::GameObject*>(Object::IDToPointerNoThreadCheck(dialogID));
    ASSERT_NE(nullptr, dialog);
    EXPECT_STREQ("", dialog->GetName());
    EXPECT_EQ(1, dialog->GetHideFlags());
    ASSERT_GE(dialog->GetComponentCount(), 1);
    EXPECT_EQ(ClassID(Transform), dialog->GetComponentClassIDAtIndex(0));
    manager.GetAuthorizationDialog();
    EXPECT_EQ(dialogID, manager.GetAuthorizationDialogID());

    // The first GUI event after the reply removes it.
    manager.ReplyToUserAuthorizationRequest(false);
    EXPECT_NE(nullptr, Object::IDToPointerNoThreadCheck(dialogID));
    EXPECT_EQ(nullptr, manager.GetAuthorizationDialog());
    EXPECT_EQ(0, manager.GetAuthorizationDialogID());
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(dialogID));
    request->Release();
}
