#pragma once
// TransformChangeList: the subtrees of a few transforms, recorded in the order SendTransformChanged visits
// them, so that telling a whole animated hierarchy of a change each frame walks one array instead of every
// transform's children list. Send has exactly the effect of SendTransformChanged on each root in order:
// every transform of the subtrees marked, the listening game objects told, depth first, with the same
// masks; whether a game object listens is read at each Send. The record follows the hierarchy: it is
// taken again when the hierarchy version moved (Transform::GetHierarchyVersion) once the hierarchy has
// stood still for one Send, and until then Send walks the children lists as SendTransformChanged does. A
// handler that edits the hierarchy during Send makes the rest of that Send walk the live children lists
// from where it was. Main thread only; the roots are borrowed and must outlive the list's use (the caller
// drops the list when they go).

#include <cstdint>
#include <span>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"

class Transform;

class TransformChangeList
{
public:
    // The roots to tell, in order; the record is taken on a later Send.
    void SetRoots(std::span<Transform* const> roots);
    void Clear();
    // SendTransformChanged (mask) on every root, in order. Masks with the parent bit walk the lists.
    void Send(int mask);
    // The transforms recorded, depth first; empty while no record is held.
    size_t GetRecordedCount() const { return m_IsRecorded ? m_Entries.size() : 0; }

private:
    struct Entry
    {
        Transform* transform;
        // The entry of the parent, or -1 for a root; childIndex is the position in the parent's children
        // list (or in the roots for a root).
        int32_t parent;
        int32_t childIndex;
    };

    void Record();
    // After a handler of entry `entry` edited the hierarchy: the rest of the walk over the live lists.
    void ContinueWalk(size_t entry, int mask);

    std::vector<Transform*, stl_allocator<Transform*, kMemTransformId>> m_Roots;
    std::vector<Entry, stl_allocator<Entry, kMemTransformId>> m_Entries;
    uint32_t m_RecordedVersion = 0;
    uint32_t m_SeenVersion = 0;
    // m_IsRecorded: m_Entries holds the walk of m_RecordedVersion; a record too deep to hold leaves it
    // false until the version moves.
    bool m_IsRecorded = false;
    bool m_HasRecordedVersion = false;
    bool m_HasSeenVersion = false;
};
