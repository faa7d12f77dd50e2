#pragma once
// The smallest humanoid the avatar builder accepts, shared by the avatar builder's and the animator's
// tests: the fifteen required bones under "Root", each transform named as its bone, two fingers of the
// left hand and a prop, with the description that maps them.

#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"

namespace avatartest
{
struct Node
{
    const char* name;
    const char* parent;
    float x, y, z;
};

// The fifteen required bones under "Root", each transform named as its bone, with two fingers of the
// left hand.
inline std::vector<Node> MinimalHumanoid()
{
    return {
        {"Root", nullptr, 0, 0, 0},
        {"Hips", "Root", 0, 1, 0},
        {"LeftUpperLeg", "Hips", -0.1F, -0.05F, 0},
        {"LeftLowerLeg", "LeftUpperLeg", 0, -0.4F, 0},
        {"LeftFoot", "LeftLowerLeg", 0, -0.41F, 0},
        {"RightUpperLeg", "Hips", 0.1F, -0.05F, 0},
        {"RightLowerLeg", "RightUpperLeg", 0, -0.45F, 0},
        {"RightFoot", "RightLowerLeg", 0, -0.41F, 0},
        {"Spine", "Hips", 0, 0.1F, 0},
        {"Head", "Spine", 0, 0.5F, 0},
        {"LeftUpperArm", "Spine", -0.2F, 0.35F, 0},
        {"LeftLowerArm", "LeftUpperArm", -0.3F, 0, 0},
        {"LeftHand", "LeftLowerArm", -0.25F, 0, 0},
        {"LeftIndex1", "LeftHand", -0.08F, 0, 0},
        {"LeftIndex2", "LeftIndex1", -0.03F, 0, 0},
        {"RightUpperArm", "Spine", 0.2F, 0.35F, 0},
        {"RightLowerArm", "RightUpperArm", 0.3F, 0, 0},
        {"RightHand", "RightLowerArm", 0.25F, 0, 0},
        {"Prop", "RightHand", 0.1F, 0, 0},
    };
}

inline HumanDescription MinimalDescription()
{
    HumanDescription d;
    const char* bones[] = {"Hips", "LeftUpperLeg", "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot", "Spine",
                           "Head", "LeftUpperArm", "LeftLowerArm", "LeftHand", "RightUpperArm", "RightLowerArm", "RightHand"};
    for (const char* bone : bones)
    {
        HumanBone h;
        h.m_BoneName = bone;
        h.m_HumanName = bone;
        d.m_Human.push_back(h);
    }
    HumanBone index1;
    index1.m_BoneName = "LeftIndex1";
    index1.m_HumanName = "Left Index Proximal";
    d.m_Human.push_back(index1);
    HumanBone index2;
    index2.m_BoneName = "LeftIndex2";
    index2.m_HumanName = "Left Index Intermediate";
    d.m_Human.push_back(index2);
    for (const Node& node : MinimalHumanoid())
    {
        SkeletonBone s;
        s.m_Name = node.name;
        s.m_Position = Vector3f(node.x, node.y, node.z);
        d.m_Skeleton.push_back(s);
    }
    return d;
}


// The game objects of MinimalHumanoid placed as it lists them, by name; "Root" also has the component
// named (or none for null). The caller destroys "Root" with its children.
inline std::map<std::string, Nerin::GameObject*> MakeMinimalHumanoid(const char* rootComponent)
{
    std::map<std::string, Nerin::GameObject*> objects;
    for (const Node& node : MinimalHumanoid())
        objects[node.name] = CreateGameObject(node.name, "Transform", node.parent == nullptr ? rootComponent : nullptr, nullptr);
    for (const Node& node : MinimalHumanoid())
    {
        Transform& t = *objects[node.name]->QueryTransform();
        if (node.parent != nullptr)
            t.SetParent(objects[node.parent]->QueryTransform());
        t.SetLocalPosition(Vector3f(node.x, node.y, node.z));
    }
    return objects;
}
}  // namespace avatartest
