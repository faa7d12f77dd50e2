// The requirement tables built from class names.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GameCode/ComponentRequirement.h"

namespace
{
int ID(const char* name) { return Object::StringToClassID(name); }
ComponentClassIDSet IDs(std::initializer_list<const char*> names)
{
    ComponentClassIDSet set;
    for (const char* n : names)
        set.insert(ID(n));
    return set;
}
}

TEST(ComponentRequirement, RequiredClassesIncludeThoseOfBaseClasses)
{
    EXPECT_EQ(IDs({"Transform"}), FindRequiredComponentsForComponent(ID("MeshRenderer")));
    EXPECT_EQ(IDs({"Transform", "MeshRenderer"}), FindRequiredComponentsForComponent(ID("TextMesh")));
    EXPECT_EQ(IDs({"Rigidbody"}), FindRequiredComponentsForComponent(ID("SpringJoint")));
    EXPECT_EQ(IDs({"AudioBehaviour"}), FindRequiredComponentsForComponent(ID("AudioEchoFilter")));
    EXPECT_TRUE(FindRequiredComponentsForComponent(ID("Transform")).empty());
    EXPECT_TRUE(FindConflictingComponents(ID("Camera")).empty());
}

TEST(ComponentRequirement, RecursiveRequirementsEndAtCycles)
{
    ComponentClassIDSet all;
    FindAllRequiredComponentsRecursive(ID("FlareLayer"), all);
    EXPECT_EQ(IDs({"FlareLayer", "Camera", "Transform"}), all);
    // Already present: nothing is added again.
    FindAllRequiredComponentsRecursive(ID("Camera"), all);
    EXPECT_EQ(3u, all.size());
}

TEST(ComponentRequirement, MultipleInclusionIsExactAndReplacementWalksBases)
{
    struct Case { const char* name; bool multiple; const char* replacement; };
    const Case cases[] = {{"AudioSource", true, nullptr}, {"HingeJoint", true, nullptr}, {"BoxCollider", false, "Collider"},
                          {"Rigidbody", false, nullptr}, {"SpringJoint", false, nullptr}, {"Collider", false, "Collider"}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.multiple, DoesComponentAllowMultipleInclusion(ID(c.name))) << c.name;
        EXPECT_EQ(c.replacement ? ID(c.replacement) : -1, GetAllowComponentReplacementClass(ID(c.name))) << c.name;
    }
}
