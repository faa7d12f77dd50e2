#pragma once
// Shared set-up of the object-model tests: the registry is built once per process (as at engine start),
// and each test may capture log output (LogCapture) and install a recording persistent manager.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Tests/Support/Engine/LogCapture.h"

// Records every call; ReadObject produces an EditorExtension under the requested ID when the ID is in
// m_Loadable.
class RecordingPersistentManager : public IPersistentManager
{
public:
    RecordingPersistentManager() { SetIPersistentManager(this); }
    ~RecordingPersistentManager() override { SetIPersistentManager(nullptr); }

    Object* ReadObject(int instanceID) override;
    Object* ReadObjectThreaded(int instanceID) override { return ReadObject(instanceID); }
    bool IsObjectAvailable(int instanceID) override;
    void MakeObjectUnpersistent(int instanceID, int mode) override { m_Unpersistent.push_back({instanceID, mode}); }
    void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out) override
    {
        out.localSerializedFileIndex = 1;
        out.localIdentifierInFile = instanceID / 2;
    }
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& id, int& out) override
    {
        out = id.localIdentifierInFile * 2;
    }

    std::vector<int> m_Loadable;
    std::vector<int> m_ReadRequests;
    std::vector<std::pair<int, int>> m_Unpersistent;
};

// Destroys every object created through it at the end of the test.
class ObjectScope
{
public:
    ~ObjectScope();
    template<class T>
    T* Track(T* object)
    {
        m_IDs.push_back(object->GetInstanceID());
        return object;
    }

private:
    std::vector<int> m_IDs;
};
