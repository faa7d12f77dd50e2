#pragma once
// What a receiver knows of a state update or a remote call: the sender's timestamp in seconds, the
// sender's player index and the view ID. Scripts see a struct of the same layout. A peer packing its own
// state passes timestamp -1, sender -1 and its view's ID.

#include <cstdint>

#include "Runtime/Network/NetworkViewID.h"

struct NetworkMessageInfo
{
    double timestamp = -1.0;
    int32_t sender = -1;
    NetworkViewID viewID;
};
