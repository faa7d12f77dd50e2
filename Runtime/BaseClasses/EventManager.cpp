#include "Runtime/BaseClasses/EventManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/MemoryPool.h"

namespace
{
// Subscriptions come from one pool of 4096-byte blocks so that they never touch the general heap.
const int kEventPoolBlockBytes = 4096;
EventManager* s_EventManager = nullptr;

RegisterRuntimeInitializeAndCleanup s_EventManagerCallbacks(&EventManager::StaticInitialize, &EventManager::StaticDestroy);
}

EventManager::EventManager()
{
    m_EventPool = NERIN_NEW(MemoryPool, kMemPoolAlloc)(false, "EventManager", (int)sizeof(EventEntry), kEventPoolBlockBytes, kMemPoolAlloc);
}

EventManager::~EventManager() { NERIN_DELETE(m_EventPool, kMemPoolAlloc); }

size_t EventManager::GetAllocatedEntryCount() const { return (size_t)m_EventPool->GetAllocatedObjectsCount(); }

EventEntry* EventManager::AddEvent(EventEntry* head, EventCallback callback, void* userData)
{
    EventEntry* entry = static_cast<EventEntry*>(m_EventPool->Allocate());
    if (entry == nullptr)
        return head;
    entry->callback = callback;
    entry->userData = userData;
    entry->next = head;
    return entry;
}

EventEntry* EventManager::RemoveEvent(EventEntry* head, EventCallback callback, void* userData)
{
    EventEntry** link = &head;
    while (*link)
    {
        EventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            m_EventPool->Deallocate(entry);
            break;
        }
        link = &entry->next;
    }
    return head;
}

EventEntry* EventManager::RemoveEvent(EventEntry* head)
{
    while (head)
    {
        EventEntry* next = head->next;
        m_EventPool->Deallocate(head);
        head = next;
    }
    return nullptr;
}

bool EventManager::HasEvent(const EventEntry* head, EventCallback callback, void* userData) const
{
    for (const EventEntry* entry = head; entry; entry = entry->next)
        if (entry->callback == callback && entry->userData == userData)
            return true;
    return false;
}

void EventManager::InvokeEvent(EventEntry* head, void* sender, int eventKind)
{
    for (EventEntry* entry = head; entry;)
    {
        // Read the successor first: a callback may unsubscribe itself.
        EventEntry* next = entry->next;
        entry->callback(entry->userData, sender, eventKind);
        entry = next;
    }
}

void EventManager::StaticInitialize()
{
    if (s_EventManager == nullptr)
        s_EventManager = NERIN_NEW(EventManager, kMemManager)();
}

void EventManager::StaticDestroy()
{
    NERIN_DELETE(s_EventManager, kMemManager);
}

EventManager& GetEventManager()
{
    if (s_EventManager == nullptr)
        EventManager::StaticInitialize();
    return *s_EventManager;
}
