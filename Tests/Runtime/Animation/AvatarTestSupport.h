#pragma once
// Shared by the avatar and controller asset tests: the fixtures of avatar_layout_bytes.py, objects
// destroyed at the end of a test, records of "OnDidModifyAvatar" / "OnDidModifyAnimatorController"
// (delivered to avatars that act as users), and one record written alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"

class RuntimeAnimatorController;

namespace avatartest
{
inline uint32_t Crc(const char* text) { return gaitrix::processCRC32(text); }

inline std::vector<uint8_t> Fixture(const std::string& name, bool big = false)
{
    return animationtest::RunCurveScript("avatar_layout_bytes.py", name + (big ? " big" : " little"), "");
}

template<class T>
struct Scoped
{
    T* object = CreateObjectFromCode<T>();
    ~Scoped()
    {
        if (object != nullptr)
            DestroySingleObject(object);
    }
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
};

// Receivers of each message, in order; the test environment installs the handlers on class Avatar.
struct Received
{
    std::vector<Object*> avatar;
    std::vector<Object*> controller;
    // When set, each controller message also records whether this controller still had its constant.
    RuntimeAnimatorController* probe = nullptr;
    std::vector<bool> probeHadConstant;
    void Clear()
    {
        avatar.clear();
        controller.clear();
        probe = nullptr;
        probeHadConstant.clear();
    }
};
Received& GetReceived();

// The record in native order; null links are written with default records from `allocator`.
template<class T>
std::vector<uint8_t> WriteRecord(T& record, void* allocator)
{
    SerializationByteArray bytes;
    MemoryCacheWriter writer(bytes);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    transfer.GetCachedWriter().InitWrite(writer);
    transfer.SetUserData(allocator);
    transfer.Transfer(record, "Base");
    transfer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The first position where two byte strings differ, or -1 when they are equal.
inline long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return long(i);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

inline const TypeTree* Child(const TypeTree& tree, const char* name)
{
    for (const TypeTree& child : tree.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}
inline TypeTree* Child(TypeTree& tree, const char* name) { return const_cast<TypeTree*>(Child(static_cast<const TypeTree&>(tree), name)); }

// Follows a path of child names ("m_Avatar/m_Human/data"); null when a step is missing.
inline const TypeTree* Path(const TypeTree& tree, const std::vector<const char*>& names)
{
    const TypeTree* node = &tree;
    for (const char* name : names)
    {
        node = Child(*node, name);
        if (node == nullptr)
            return nullptr;
    }
    return node;
}
}
