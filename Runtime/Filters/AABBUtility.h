#pragma once
// The bounds of a game object, whichever component gives them: its first renderer when that renderer
// can be shown (game object active, visible switch on; the enabled switch does not matter), else the
// mesh of its first MeshFilter. Colliders, agents and LOD groups size themselves from these, and a
// renderer's script-facing bounds are its game object's. Main thread only.

namespace Nerin { class GameObject; }
class AABB;
class LODGroup;
class Vector3f;

// World-space bounds; false and a zero box when the game object has neither.
bool CalculateWorldAABB(Nerin::GameObject& go, AABB* out);
AABB CalculateWorldAABB(Nerin::GameObject& go);
// Bounds in the space of the game object's own Transform (also for renderers placed by a static batch
// root or drawing a scaled mesh copy); false and a zero box when there are none.
bool CalculateLocalAABB(Nerin::GameObject& go, AABB* out);
// The eight world-space corners into `corners`; false, leaving them untouched, when there are none.
bool CalculateAABBCornerVertices(Nerin::GameObject& go, Vector3f* corners);

// Sets the group's local reference point and size from the local bounds of the game objects of its
// renderers, measured in the group's local space; a group without renderers that have bounds gets the
// origin and a world size of 1.
void CalculateLODGroupBoundingBox(LODGroup& group);
