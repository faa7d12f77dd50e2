#pragma once
// What the core runtime asks of the player about the game it runs: the company and product names of
// its player settings, the data folder start-up chose, and whether the game wants the player log. The
// player life cycle installs it; while none is installed there are no names, no data folder and no
// decision on the log (output goes to standard output and the next message asks again). Callable from
// any thread once installed; the player installs it before other threads start.

#include <string>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ServiceSlot.h"

class IPlayerInfo
{
public:
    virtual ~IPlayerInfo() {}
    // False while there are no player settings.
    virtual bool GetPlayerNames(std::string& companyName, std::string& productName) = 0;
    // Empty when none was chosen.
    virtual std::string GetDataFolder() = 0;
    virtual PlayerLogSetting GetPlayerLogSetting() = 0;
};

NERIN_SERVICE_ACCESSORS(IPlayerInfo);
