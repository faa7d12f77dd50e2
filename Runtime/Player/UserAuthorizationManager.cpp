#include "Runtime/Player/UserAuthorizationManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Player/AsyncOperation.h"
#include "Runtime/Utilities/LogAssert.h"

// The operation of one request: done once that request has ended, whatever requests follow it.
class UserAuthorizationOperation : public AsyncOperation
{
public:
    explicit UserAuthorizationOperation(bool done) : m_Done(done) {}
    bool IsDone() override { return m_Done; }
    float GetProgress() override { return 0.0f; }
    void MarkDone() { m_Done = true; }

private:
    bool m_Done;
};

AsyncOperation* UserAuthorizationManager::RequestUserAuthorization(int modes)
{
    if (m_PendingOperation != nullptr)
    {
        ErrorString("A RequestUserAuthorization is already pending.");
        return new UserAuthorizationOperation(true);
    }
    if (HasUserAuthorization(modes))
        return new UserAuthorizationOperation(true);
    m_RequestedModes = modes;
    m_PendingOperation = new UserAuthorizationOperation(false);
    m_PendingOperation->Retain();
    return m_PendingOperation;
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool granted, bool)
{
    if (granted)
        m_AuthorizedModes |= m_RequestedModes;
    m_RequestedModes = 0;
    if (UserAuthorizationOperation* operation = m_PendingOperation)
    {
        m_PendingOperation = nullptr;
        operation->MarkDone();
        operation->InvokeCoroutine();
        operation->Release();
    }
}

void UserAuthorizationManager::Reset()
{
    ReplyToUserAuthorizationRequest(false);
    m_AuthorizedModes = kAllModes;
}

Nerin::Component* UserAuthorizationManager::GetAuthorizationDialog()
{
    Nerin::GameObject* dialog = dynamic_cast<Nerin::GameObject*>(Object::IDToPointerNoThreadCheck(m_AuthorizationDialog));
    if (m_PendingOperation == nullptr)
    {
        if (dialog != nullptr)
            DestroyObjectHighLevel(dialog);
        m_AuthorizationDialog = 0;
        return nullptr;
    }
    if (dialog == nullptr)
    {
        dialog = CreateGameObject("", "Transform", "UserAuthorizationDialog", nullptr);
        if (dialog == nullptr)
            return nullptr;
        m_AuthorizationDialog = dialog->GetInstanceID();
        dialog->SetHideFlags(1);
    }
    return dialog->QueryComponentExactTypeImplementation(ClassID(RiduRerereviz));
}

UserAuthorizationManager& GetUserAuthorizationManager()
{
    static UserAuthorizationManager s_Manager;
    return s_Manager;
}
