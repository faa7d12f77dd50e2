#pragma once
// The synthetic humanoid rig of the animation tests and benchmarks, built as the avatar builder builds a
// human: the node table of humanoid_rig.py (a root, 24 body bones and both hands in a T-pose) becomes a
// skeleton with axes on every bone, a global T-pose, and a Human with both hands set up on it. A rig can
// drop bones (all optional ones, or named ones): a dropped node's children hang from its nearest kept
// ancestor. The table is read once per program from the script, with Debian's Python.
//
// NERIN_GAITRIX_TEST_SCRIPTS names the folder of the animation tests' scripts (Tests/Runtime/gaitrix);
// programs set it to the full path in the source tree.

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

#ifndef NERIN_GAITRIX_TEST_SCRIPTS
// Relative to the source folder, for programs that do not name it.
#define NERIN_GAITRIX_TEST_SCRIPTS "Tests/Runtime/gaitrix"
#endif

namespace humanoidrig
{
struct RigNode
{
    std::string name;
    std::string parent;
    float x = 0.0F, y = 0.0F, z = 0.0F;
    int bone = -1;
    int leftHandBone = -1;
    int rightHandBone = -1;
    bool optional = false;
};

inline std::string ScriptPath(const std::string& name) { return std::string(NERIN_GAITRIX_TEST_SCRIPTS) + "/" + name; }

// The rows of "humanoid_rig.py table"; empty when the script fails.
inline const std::vector<RigNode>& RigTable()
{
    static const std::vector<RigNode> table = [] {
        std::vector<RigNode> rows;
        const ChildResult result =
            RunChildProgram({ .arguments = { "/usr/bin/python3", ScriptPath("human/humanoid_rig.py"), "table" }, .separateErrors = true });
        if (!result.Succeeded())
            return rows;
        std::istringstream in(result.output);
        RigNode node;
        int optional;
        while (in >> node.name >> node.parent >> node.x >> node.y >> node.z >> node.bone >> node.leftHandBone >> node.rightHandBone >> optional)
        {
            node.optional = optional != 0;
            rows.push_back(node);
        }
        return rows;
    }();
    return table;
}

struct HumanoidRig
{
    gaitrix::memory::ChainedAllocator allocator{ 16384 };
    std::vector<RigNode> nodes;
    gaitrix::skeleton::Skeleton* skeleton = nullptr;
    // The T-pose, global, every rotation identity.
    gaitrix::skeleton::SkeletonPose* globalPose = nullptr;
    gaitrix::human::Human* human = nullptr;
    bool ok = false;

    // dropOptional drops every optional bone; dropped names further nodes to leave out.
    explicit HumanoidRig(bool dropOptional = false, const std::set<std::string>& dropped = {})
    {
        using namespace gaitrix;
        const std::vector<RigNode>& table = RigTable();
        if (table.empty())
            return;
        std::set<std::string> gone = dropped;
        std::vector<std::pair<std::string, std::string>> parentOf;
        for (const RigNode& row : table)
        {
            parentOf.emplace_back(row.name, row.parent);
            if (dropOptional && row.optional)
                gone.insert(row.name);
        }
        auto parentName = [&](const std::string& name) {
            for (auto& [child, parent] : parentOf)
                if (child == name)
                    return parent;
            return std::string("-");
        };
        for (const RigNode& row : table)
        {
            if (gone.count(row.name) != 0)
                continue;
            RigNode kept = row;
            while (gone.count(kept.parent) != 0)
                kept.parent = parentName(kept.parent);
            nodes.push_back(kept);
        }

        int32_t axesCount = 0;
        for (const RigNode& node : nodes)
            axesCount += node.bone >= 0 || node.leftHandBone >= 0 || node.rightHandBone >= 0 ? 1 : 0;
        skeleton = skeleton::CreateSkeleton(int32_t(nodes.size()), axesCount, allocator);
        globalPose = skeleton::CreateSkeletonPose(skeleton, allocator);
        skeleton::SkeletonPose* reference = skeleton::CreateSkeletonPose(skeleton, allocator);
        human = human::CreateHuman(skeleton, reference, 0, uint32_t(axesCount), allocator);
        hand::Hand* leftHand = hand::CreateHand(allocator);
        hand::Hand* rightHand = hand::CreateHand(allocator);
        int32_t axes = 0;
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            const RigNode& node = nodes[i];
            skeleton->m_ID[i] = processCRC32(node.name.c_str());
            skeleton->m_Node[i].m_ParentId = NodeIndex(node.parent);
            if (node.bone >= 0 || node.leftHandBone >= 0 || node.rightHandBone >= 0)
                skeleton->m_Node[i].m_AxesId = axes++;
            globalPose->m_X[i] = math::xform(math::float4(node.x, node.y, node.z, 0.0F), math::quatIdentity(), math::float4(1.0F, 1.0F, 1.0F, 1.0F));
            if (node.bone >= 0)
                human->m_HumanBoneIndex[node.bone] = int32_t(i);
            if (node.leftHandBone >= 0)
                leftHand->m_HandBoneIndex[node.leftHandBone] = int32_t(i);
            if (node.rightHandBone >= 0)
                rightHand->m_HandBoneIndex[node.rightHandBone] = int32_t(i);
        }
        human->m_LeftHand = leftHand;
        human->m_RightHand = rightHand;
        human->m_HasLeftHand = human->m_HasRightHand = true;
        human::HumanAdjustMass(human);
        human::HumanSetupAxes(human, globalPose);
        human::HumanSetupCollider(human, globalPose);
        hand::HandSetupAxes(leftHand, globalPose, skeleton, true);
        hand::HandSetupAxes(rightHand, globalPose, skeleton, false);
        ok = true;
    }

    int32_t NodeIndex(const std::string& name) const
    {
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].name == name)
                return int32_t(i);
        return -1;
    }
    int32_t BoneNode(int32_t bone) const { return human->m_HumanBoneIndex[bone]; }
    gaitrix::skeleton::SkeletonPose* NewPose() { return gaitrix::skeleton::CreateSkeletonPose(skeleton, allocator); }
    const math::Axes& NodeAxes(int32_t node) const { return skeleton->m_AxesArray[skeleton->m_Node[node].m_AxesId]; }
};
}
