#pragma once
// Intrusive doubly linked circular lists. A ListNode lives inside the object it links (a game object's
// active-list node, a behaviour's update-list node) and knows that object; a List is a sentinel node.
// Linking and unlinking are constant time and allocate nothing. A node is in at most one list; its links
// are null while it is in none. Neither type may be copied or moved while linked.

template<class T>
class ListNode
{
public:
    explicit ListNode(T* data = nullptr) : m_Prev(nullptr), m_Next(nullptr), m_Data(data) {}
    ~ListNode() { RemoveFromList(); }
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }
    // Unlinks the node and clears both links; nothing when it is in no list.
    void RemoveFromList()
    {
        if (m_Prev == nullptr)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = nullptr;
    }
    // Links the (unlinked) node in front of `position`.
    void InsertBefore(ListNode* position)
    {
        m_Prev = position->m_Prev;
        m_Next = position;
        m_Prev->m_Next = this;
        position->m_Prev = this;
    }

    T* GetData() const { return m_Data; }
    void SetData(T* data) { m_Data = data; }
    ListNode* GetPrev() const { return m_Prev; }
    ListNode* GetNext() const { return m_Next; }

private:
    template<class> friend class List;
    ListNode* m_Prev;
    ListNode* m_Next;
    T* m_Data;
};

template<class T>
class List
{
public:
    typedef ListNode<T> Node;

    List() { MakeEmpty(); }
    ~List() { clear(); m_Root.m_Prev = m_Root.m_Next = nullptr; }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool empty() const { return m_Root.m_Next == &m_Root; }
    // First node, or end() when empty.
    Node* begin() { return m_Root.m_Next; }
    Node* end() { return &m_Root; }
    const Node* begin() const { return m_Root.m_Next; }
    const Node* end() const { return &m_Root; }
    Node* front() { return empty() ? nullptr : m_Root.m_Next; }

    // Appends the node, unlinking it first from whatever list holds it.
    void push_back(Node& node)
    {
        node.RemoveFromList();
        node.InsertBefore(&m_Root);
    }
    // Moves every node of `other`, in order, to the end of this list; `other` is left empty.
    void append(List& other)
    {
        if (other.empty() || &other == this)
            return;
        Node* first = other.m_Root.m_Next;
        Node* last = other.m_Root.m_Prev;
        first->m_Prev = m_Root.m_Prev;
        m_Root.m_Prev->m_Next = first;
        last->m_Next = &m_Root;
        m_Root.m_Prev = last;
        other.MakeEmpty();
    }
    // Unlinks every node, clearing its links.
    void clear()
    {
        Node* node = m_Root.m_Next;
        while (node != nullptr && node != &m_Root)
        {
            Node* next = node->m_Next;
            node->m_Prev = node->m_Next = nullptr;
            node = next;
        }
        MakeEmpty();
    }
private:
    void MakeEmpty() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
    Node m_Root;
};
