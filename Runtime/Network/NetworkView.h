#pragma once
// NetworkView (class 148): the component that names its game object on every peer by a view ID and says
// how the observed component's state is synchronised (0 off, 1 reliable delta-compressed, 2
// unreliable). This is its stored form, so that scenes holding views load; views do not yet register
// with the network manager, send state or carry remote calls. Main thread only.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Network/NetworkViewID.h"

namespace Nerin { class Component; }

class NetworkView : public Behaviour
{
    NERIN_DECLARE_OBJECT(NetworkView, Behaviour)
    DECLARE_OBJECT_SERIALIZE(NetworkView)
public:
    NetworkView(MemLabelId label, ObjectCreationMode mode);
    ~NetworkView() override;

    // The network manager keeps no list of views yet: there is nothing to join or leave.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    int GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int mode) { m_StateSynchronization = mode; }
    PPtr<Nerin::Component> GetObserved() const { return m_Observed; }
    void SetObserved(PPtr<Nerin::Component> observed) { m_Observed = observed; }
    const NetworkViewID& GetViewID() const { return m_ViewID; }
    void SetViewID(const NetworkViewID& id) { m_ViewID = id; }

private:
    int32_t m_StateSynchronization = 1;
    PPtr<Nerin::Component> m_Observed;
    NetworkViewID m_ViewID;
};

template<class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID");
}

void RegisterClass_NetworkView();
