#pragma once
// One event of a clip: a script method called by name when a playing state passes its time, with at most
// one argument taken from the parameters below. Clips keep their events sorted by time.

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class AnimationState;

struct AnimationEvent
{
    float time = 0.0F;
    std::string functionName;
    std::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0F;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
    // The state firing the event while its method runs; null otherwise. Not stored.
    AnimationState* stateSender = nullptr;
    // The clip's count of added events when this one was added at run time; 0 for stored events. A sweep
    // leaves the events added while it runs to the next sweep. Not stored.
    uint64_t addedStamp = 0;

    bool operator<(const AnimationEvent& other) const { return time < other.time; }

    static const char* GetTypeString() { return "AnimationEvent"; }
    static bool MightContainPPtr() { return true; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter", kHideInEditorMask);
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};
