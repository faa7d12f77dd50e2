#pragma once
// What the object model asks of the persistent manager: loading objects by instance ID, reading an
// object's data again, forgetting file mappings and converting references between instance IDs and
// their (file, local ID) form. The
// persistent manager installs itself with SetIPersistentManager; while none is installed every object
// counts as not loaded, nothing can be loaded and conversions yield 0.

#include <cstdint>

#include "Runtime/Utilities/ServiceSlot.h"

class Object;

// A reference inside one serialized file: (local file index, local ID in that file).
struct LocalSerializedObjectIdentifier
{
    int32_t localSerializedFileIndex = 0;
    int32_t localIdentifierInFile = 0;
};

class IPersistentManager
{
public:
    virtual ~IPersistentManager() {}
    // Main-thread load of a persistent object; null when it cannot be loaded.
    virtual Object* ReadObject(int instanceID) = 0;
    // Load from a thread other than the main thread; null when it cannot be loaded.
    virtual Object* ReadObjectThreaded(int instanceID) = 0;
    // Whether the object could be loaded.
    virtual bool IsObjectAvailable(int instanceID) = 0;
    // mode 1: remove the object's entry from its file and forget the mapping; mode 0: forget the mapping only.
    virtual void MakeObjectUnpersistent(int instanceID, int destroyFromFileMode) = 0;
    virtual void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out) = 0;
    virtual void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int& outInstanceID) = 0;
    // Reads the object's data again from the file it was loaded from and awakes it (main thread); false,
    // with the reason logged, when it cannot. A manager that stores nothing answers false.
    virtual bool ReloadFromDisk(Object* object) { return false; }
};

// The installed persistent manager, or null.
NERIN_SERVICE_ACCESSORS(IPersistentManager);

// Forwarders that answer "not loaded" while no persistent manager is installed.
void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out);
void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int& outInstanceID);
