#pragma once
// What level loading asks of the procedural materials' system: the loading thread counts every level load
// (a procedural material made during one belongs to it) and, once the level's objects are read, waits
// until the procedural work of that load is linked, generated and uploaded, adding it to the load's
// progress. The procedural module installs the system while it exists; while nothing is installed
// there is no procedural work: nothing is counted and nothing waited for.

#include "Runtime/Utilities/ServiceSlot.h"

struct LoadProgress;

class IProceduralLevelLoading
{
public:
    virtual ~IProceduralLevelLoading() {}
    // Loading thread, at the start of a level load.
    virtual void IncrementLevelLoadCount() = 0;
    // Loading thread (the main thread uploads meanwhile): returns when no work of the current load is
    // queued anywhere. progress may be null; its items grow by the materials waiting to be linked.
    virtual bool WaitFinished(LoadProgress* progress) = 0;
};

NERIN_SERVICE_ACCESSORS(IProceduralLevelLoading);
