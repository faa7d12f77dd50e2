#pragma once
// What a receiver knows of a state update or a remote call: the sender's timestamp in seconds, the
// sender's player index and the view ID. Scripts see a struct of the same layout. A peer packing its own
// state passes timestamp -1, sender -1 and its view's ID. The layout is the managed struct's: scripts get
// a pointer to this record.

#include <cstddef>
#include <cstdint>

#include "Runtime/Network/NetworkViewID.h"

struct NetworkMessageInfo
{
    double timestamp = -1.0;
    int32_t sender = -1;
    NetworkViewID viewID;
};

static_assert(sizeof(NetworkMessageInfo) == 24 && offsetof(NetworkMessageInfo, sender) == 8 &&
              offsetof(NetworkMessageInfo, viewID) == 12, "the managed NetworkMessageInfo's layout");
