#include "Runtime/GameCode/UserList.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"

void UserList::Append(const Entry& entry)
{
    if (m_Entries.size() == m_Entries.capacity() || !m_Entries.owns_data())
    {
        // Doubling growth; borrowed storage is copied into an owned block first.
        size_t capacity = m_Entries.capacity();
        m_Entries.reserve(capacity == 0 ? 1 : std::max(capacity * 2, m_Entries.size() + 1));
    }
    m_Entries.push_back(entry);
}

void UserList::SetIndexInOther(int index, int newIndex)
{
    Entry& entry = m_Entries[index];
    if (entry.indexInOther == -1)
        static_cast<UserListNode*>(entry.other)->m_Index = newIndex;
    else
        static_cast<UserList*>(entry.other)->m_Entries[entry.indexInOther].indexInOther = newIndex;
}

void UserList::AddUser(UserList& other)
{
    int a = (int)m_Entries.size();
    int b = (int)other.m_Entries.size();
    Append(Entry{&other, b});
    other.Append(Entry{this, a});
}

void UserList::AddUser(UserListNode& node)
{
    node.Clear();
    node.m_List = this;
    node.m_Index = (int)m_Entries.size();
    Append(Entry{&node, -1});
}

void UserList::RemoveIndex(int index)
{
    int last = (int)m_Entries.size() - 1;
    if (index != last)
    {
        m_Entries[index] = m_Entries[last];
        SetIndexInOther(index, index);
    }
    m_Entries.pop_back();
}

void UserListNode::Clear()
{
    if (m_List == nullptr)
        return;
    m_List->RemoveIndex(m_Index);
    m_List = nullptr;
    m_Index = -1;
}

void UserList::Clear()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        Entry& entry = m_Entries[i];
        if (entry.indexInOther == -1)
        {
            UserListNode* node = static_cast<UserListNode*>(entry.other);
            node->m_List = nullptr;
            node->m_Index = -1;
        }
        else
            static_cast<UserList*>(entry.other)->RemoveIndex(entry.indexInOther);
    }
    m_Entries.clear_dealloc();
}

void UserList::SendMessage(const MessageIdentifier& message)
{
    for (int i = (int)m_Entries.size() - 1; i >= 0; i = std::min((int)m_Entries.size(), i) - 1)
    {
        Object* target = m_Entries[i].other->GetTarget();
        if (target == nullptr)
            continue;
        MessageData data;
        Nerin::SendMessageDirect(*target, message, data);
    }
}
