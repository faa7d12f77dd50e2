#include "Runtime/BaseClasses/TransformChangeList.h"

#include "Runtime/BaseClasses/Transform.h"

void TransformChangeList::SetRoots(std::span<Transform* const> roots)
{
    m_Roots.assign(roots.begin(), roots.end());
    m_Entries.clear();
    m_IsRecorded = false;
    m_HasRecordedVersion = false;
    m_HasSeenVersion = false;
}

void TransformChangeList::Clear() { SetRoots({}); }

void TransformChangeList::Record()
{
    const uint32_t version = Transform::GetHierarchyVersion();
    m_RecordedVersion = version;
    m_HasRecordedVersion = true;
    m_IsRecorded = false;
    m_Entries.clear();
    for (size_t r = 0; r < m_Roots.size(); ++r)
    {
        m_Entries.push_back(Entry{m_Roots[r], -1, int32_t(r)});
        // Each transform is followed by its subtree: walk the entries as they are appended, children of
        // the entry last appended first, by keeping the walk's open entries on a path.
        struct Open
        {
            size_t entry;
            size_t nextChild;
        };
        Open path[64];
        size_t depth = 0;
        path[depth++] = Open{m_Entries.size() - 1, 0};
        while (depth > 0)
        {
            Open& open = path[depth - 1];
            Transform& transform = *m_Entries[open.entry].transform;
            if (open.nextChild >= transform.m_Children.size())
            {
                --depth;
                continue;
            }
            const size_t index = open.nextChild++;
            Transform* child = transform.m_Children[index];
            if (child == nullptr)
                continue;
            m_Entries.push_back(Entry{child, int32_t(open.entry), int32_t(index)});
            if (depth == sizeof(path) / sizeof(path[0]))
            {
                // Deeper than any rig: such a hierarchy is walked through its lists.
                m_Entries.clear();
                return;
            }
            path[depth++] = Open{m_Entries.size() - 1, 0};
        }
    }
    // Resolving a child reference may have loaded objects that edited the hierarchy.
    m_IsRecorded = Transform::GetHierarchyVersion() == version;
}

void TransformChangeList::Send(int mask)
{
    const uint32_t version = Transform::GetHierarchyVersion();
    const bool walksLists = (mask & Transform::kParentingChanged) != 0;
    const bool isCurrent = m_HasRecordedVersion && m_RecordedVersion == version;
    if (!walksLists && !isCurrent && m_HasSeenVersion && m_SeenVersion == version)
        Record();
    if (walksLists || !m_IsRecorded || m_RecordedVersion != version)
    {
        m_IsRecorded = false;
        // By index: a handler may change the roots' hierarchy, never this list.
        for (size_t r = 0; r < m_Roots.size(); ++r)
            m_Roots[r]->SendTransformChanged(mask);
        m_SeenVersion = Transform::GetHierarchyVersion();
        m_HasSeenVersion = true;
        return;
    }
    const int belowMask = mask | Transform::kPositionChanged;
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry& entry = m_Entries[i];
        Transform& transform = *entry.transform;
        transform.m_WorldMatrixCacheValid = 0;
        transform.m_ChangedFlag = 1;
        if (transform.m_WantsTransformChanged == 0)
            continue;
        transform.SendChangeMessage(entry.parent < 0 ? mask : belowMask);
        if (Transform::GetHierarchyVersion() != m_RecordedVersion)
        {
            m_IsRecorded = false;
            ContinueWalk(i, mask);
            m_SeenVersion = Transform::GetHierarchyVersion();
            m_HasSeenVersion = true;
            return;
        }
    }
}

void TransformChangeList::ContinueWalk(size_t entry, int mask)
{
    // Where SendTransformChanged would be after the handler of this entry returned: its children, then
    // the later children of each ancestor, then the later roots, all read from the live lists.
    const int belowMask = mask | Transform::kPositionChanged;
    Transform* transform = m_Entries[entry].transform;
    for (size_t c = 0; c < transform->m_Children.size(); ++c)
        if (Transform* child = transform->m_Children[c])
            child->SendTransformChanged(belowMask);
    for (;;)
    {
        const Entry& at = m_Entries[entry];
        if (at.parent < 0)
        {
            for (size_t r = size_t(at.childIndex) + 1; r < m_Roots.size(); ++r)
                m_Roots[r]->SendTransformChanged(mask);
            return;
        }
        Transform* parent = m_Entries[size_t(at.parent)].transform;
        for (size_t c = size_t(at.childIndex) + 1; c < parent->m_Children.size(); ++c)
            if (Transform* child = parent->m_Children[c])
                child->SendTransformChanged(belowMask);
        entry = size_t(at.parent);
    }
}
