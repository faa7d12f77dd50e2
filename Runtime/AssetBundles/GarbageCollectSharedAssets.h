#pragma once
// The unused-asset collection: a stop-the-world mark and sweep over every object of the object model
// that destroys the objects nothing live refers to, then closes the serialized files no longer needed.
//
// Roots: run-time components (a script object only while it has a game object), asset bundles, objects
// with hide flag 4 (the built-in resources among them) and the game managers of the manager context.
// Run-time game objects and transforms are never collected. Marking follows game objects to their
// components, transforms to their game object, parent and children, and every other class through its
// reference visitor; the no-trace classes (textures, meshes, script assets, bundles, the resources table,
// preload data, ...) are kept when reached but not followed. With script liveness on, script objects are
// followed through what managed code reaches instead (their instance and running coroutines, and every
// static field), so an engine object held only by managed code survives.
//
// Unreached script objects get their disable callbacks before anything is destroyed; then all garbage
// goes in one batch. Two console lines report the count and the phase times. Main thread only, while no
// other thread creates, loads or destroys objects (the callers hold the preloading lock or run at the
// preload queue's hand-over).

#include <cstddef>

void GarbageCollectSharedAssets(bool scriptLiveness);

// What the last run did, for tests and the benchmark.
struct GarbageCollectionReport
{
    size_t objectsAtStart = 0;
    size_t unloaded = 0;
    size_t candidates = 0;
    bool usedDirectIndex = false;
};
const GarbageCollectionReport& GetLastGarbageCollectionReport();

// The benchmark's floor: builds the object table from the ID map and frees it; returns its size.
size_t BuildGarbageCollectorObjectTableOnly();
