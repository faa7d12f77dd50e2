#pragma once
// The LOD helper the script interface calls to force a group to one level (the group's bounds from its
// renderers are CalculateLODGroupBoundingBox, Runtime/Filters/AABBUtility.h). Main thread only.

class LODGroup;

// Pins the group to `level`; a negative level gives selection back to the distance. A level outside the
// group's levels, or a group that is not registered, is refused with a warning.
void ForceLODLevel(LODGroup& group, int level);
