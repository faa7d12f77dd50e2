#pragma once
// UserAuthorizationManager: which of the web camera (mode bit 1) and the microphone (bit 2) scripts may
// use, and the one request that waits for the user's answer. The stand-alone player grants both from
// the start, so a request for them completes at once; a request for anything else stays pending until
// ReplyToUserAuthorizationRequest. Each request gives an AsyncOperation that is done when the request
// has ended. While a request pends, a hidden game object carries the "UserAuthorizationDialog" script
// that asks the user; the GUI manager fetches it for every GUI event (GetAuthorizationDialog), and the
// first GUI event after the request has ended destroys it. Main thread only.

class AsyncOperation;
namespace Nerin
{
class Component;
}

class UserAuthorizationManager
{
public:
    enum
    {
        kWebCam = 1,
        kMicrophone = 2,
        kAllModes = kWebCam | kMicrophone
    };

    UserAuthorizationManager() = default;

    // A new operation; its one reference is the caller's. A request while another is pending is refused
    // with an error, and one for modes that are all granted already ends at once: both give an
    // operation that is already done.
    AsyncOperation* RequestUserAuthorization(int modes);
    // Ends the pending request: when granted its modes join the granted ones. The operation is done and
    // the coroutine waiting for it, if any, continues. Nothing happens without a pending request.
    void ReplyToUserAuthorizationRequest(bool granted, bool remember = false);
    // Ends a pending request unanswered and grants both modes again.
    void Reset();

    // The dialog's script component while a request pends (the dialog object is made on the first call);
    // null once none pends, the dialog object then being destroyed, and null while the script cannot be
    // added (no script runtime).
    Nerin::Component* GetAuthorizationDialog();
    // The dialog game object's instance ID; 0 when there is none.
    int GetAuthorizationDialogID() const { return m_AuthorizationDialog; }

    // True when every bit of modes is granted (so for 0).
    bool HasUserAuthorization(int modes) const { return (m_AuthorizedModes & modes) == modes; }
    int GetAuthorizedModes() const { return m_AuthorizedModes; }
    // The modes of the pending request; 0 when none is pending.
    int GetRequestedModes() const { return m_RequestedModes; }

private:
    int m_AuthorizedModes = kAllModes;
    int m_RequestedModes = 0;
    // The pending request's operation, with the manager's own reference.
    class UserAuthorizationOperation* m_PendingOperation = nullptr;
    int m_AuthorizationDialog = 0;
};

UserAuthorizationManager& GetUserAuthorizationManager();
