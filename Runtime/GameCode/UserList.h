#pragma once
// User lists link an object to the objects that use it, in both directions, so that the used object can
// tell all its users about a change with one message, and either side can go away without leaving a
// dangling link. Each link is stored on both sides together with the position of its partner link;
// removing a link moves the last link into the freed place and tells that link's partner its new
// position, so every removal is constant time. Main thread only.

#include "Runtime/Utilities/dynamic_array.h"

class Object;
struct MessageIdentifier;
class UserList;

class UserListBase
{
public:
    explicit UserListBase(Object* target) : m_Target(target) {}
    Object* GetTarget() const { return m_Target; }

    struct Entry
    {
        UserListBase* other;
        // Index of the matching link in the partner list; -1 when the partner is a node.
        int indexInOther;
    };

protected:
    Object* m_Target;
};

class UserListNode : public UserListBase
{
public:
    explicit UserListNode(Object* target) : UserListBase(target), m_List(nullptr), m_Index(-1) {}
    ~UserListNode() { Clear(); }
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

    void Clear();
    bool IsConnected() const { return m_List != nullptr; }
    UserList* GetList() const { return m_List; }
    int GetIndex() const { return m_Index; }

private:
    friend class UserList;
    UserList* m_List;
    int m_Index;
};

class UserList : public UserListBase
{
public:
    explicit UserList(Object* target) : UserListBase(target), m_Entries(MemLabelId(kMemDynamicArrayId)) {}
    ~UserList() { Clear(); }
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    void AddUser(UserList& other);
    void AddUser(UserListNode& node);
    void RemoveIndex(int index);
    void SendMessage(const MessageIdentifier& message);
    void Clear();
    void Reserve(size_t size) { m_Entries.reserve(size); }
    size_t GetSize() const { return m_Entries.size(); }
    const Entry& GetEntry(int index) const { return m_Entries[index]; }

private:
    friend class UserListNode;
    typedef dynamic_array<Entry, 8> Entries;
    // The place in the partner that points back at entry `index`.
    void SetIndexInOther(int index, int newIndex);
    void Append(const Entry& entry);

    Entries m_Entries;
};
