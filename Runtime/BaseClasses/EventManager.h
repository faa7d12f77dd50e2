#pragma once
// Per-object event subscriptions. Each object keeps the head of a singly linked list of EventEntry
// records; the records come from one pool so that subscribing never touches the general heap. The list
// operations take the current head and return the new one. Main thread only.

#include <cstddef>

class MemoryPool;

typedef void (*EventCallback)(void* userData, void* sender, int eventKind);

struct EventEntry
{
    void* userData;
    EventEntry* next;
    EventCallback callback;
};

class EventManager
{
public:
    // Prepends a new entry.
    EventEntry* AddEvent(EventEntry* head, EventCallback callback, void* userData);
    // Removes the first entry matching both callback and user data; the list is unchanged when none does.
    EventEntry* RemoveEvent(EventEntry* head, EventCallback callback, void* userData);
    // Returns every entry of the list to the pool; the result is null.
    EventEntry* RemoveEvent(EventEntry* head);
    bool HasEvent(const EventEntry* head, EventCallback callback, void* userData) const;
    // Calls each callback with (user data, sender, kind) from the head to the tail.
    void InvokeEvent(EventEntry* head, void* sender, int eventKind);

    // Entries currently handed out; for tests and statistics.
    size_t GetAllocatedEntryCount() const;

    static void StaticInitialize();
    static void StaticDestroy();

    EventManager();
    ~EventManager();

private:
    MemoryPool* m_EventPool;
};

// The singleton; created by EventManager::StaticInitialize.
EventManager& GetEventManager();
