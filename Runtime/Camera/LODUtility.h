#pragma once
// LOD helpers the script interface calls: deriving a group's reference point and size from its
// renderers, and forcing a group to one level. Main thread only.

class LODGroup;

// Sets the group's local reference point and size from the bounds of its renderers, measured in the
// group's local space; a group without renderers that have bounds gets the origin and a world size of 1.
void CalculateLODGroupBoundingBox(LODGroup& group);
// Pins the group to `level`; a negative level gives selection back to the distance. A level outside the
// group's levels, or a group that is not registered, is refused with a warning.
void ForceLODLevel(LODGroup& group, int level);

// The local bounds of a game object from its renderer or mesh, as the mesh library computes them; none
// installed: no game object has local bounds.
class AABB;
namespace Nerin { class GameObject; }
typedef bool (*LocalBoundsFunction)(Nerin::GameObject& go, AABB& out);
void SetLocalBoundsFunction(LocalBoundsFunction function);
