#pragma once
// Which components need which others on the same game object, which classes may appear more than once,
// and which may be replaced by a sibling class. The tables are built from class names on the first query
// (after every class is registered) and never change afterwards. Sets are ordered by class ID.
// Main thread only.

#include <set>

typedef std::set<int> ComponentClassIDSet;

void InitComponentRequirements();
// The classes the class requires (empty when none).
const ComponentClassIDSet& FindRequiredComponentsForComponent(int classID);
// Adds the class and, transitively, everything it requires.
void FindAllRequiredComponentsRecursive(int classID, ComponentClassIDSet& result);
const ComponentClassIDSet& FindConflictingComponents(int classID);
bool DoesComponentAllowMultipleInclusion(int classID);
// The nearest class (the class itself or a base) that allows replacement; -1 when none.
int GetAllowComponentReplacementClass(int classID);
// Records that `component` and every class derived from it require `required`.
void AddRequiredClassIMPL(const char* component, const char* required);

struct ComponentRequirements
{
    static void StaticInitialize();
    static void StaticDestroy();
};
