#pragma once
// The player preferences as the settings managers use them: integers stored under string keys that
// survive restarts. The platform layer installs the store; while none is installed there is no stored
// value (reads give the default) and writes are dropped. Main thread.

#include <string>

#include "Runtime/Utilities/ServiceSlot.h"

class IPlayerPrefs
{
public:
    virtual ~IPlayerPrefs() {}
    // The integer stored under the key; `defaultValue` when there is none or it is not an integer.
    virtual int GetInt(const std::string& key, int defaultValue) = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    // Writes the preferences to their store now.
    virtual void Sync() {}
};

NERIN_SERVICE_ACCESSORS(IPlayerPrefs);
