#pragma once
// Generational slots: the one handle scheme of the kits. An object lives in a slot and is named by a
// 32-bit id, the slot's index plus one in the low IndexBits bits and the slot's generation above them;
// 0 is null. Removing an object bumps its slot's generation, so every id handed out for it goes stale:
// Get answers null and Remove does nothing. Freed slots are reused, the last freed first. Generations
// run from 1 and wrap back to 1 before they would overflow their bits, so an id is never 0.
//
// Ids are cheap to copy and to check (an index and a compare); the table owns its objects and hands out
// borrowed pointers that stay valid until that object is removed or the table grows (Add may move the
// values: a table of std::unique_ptr<T> keeps objects in place). Nothing here locks: the owner guards it.
// This header depends on the standard library only, so a kit that uses no engine library can hold one.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace handles
{
template<uint32_t IndexBits>
struct SlotIdLayout
{
    static_assert(IndexBits > 0 && IndexBits < 32, "an id needs index and generation bits");
    static constexpr uint32_t kIndexMask = (1U << IndexBits) - 1;
    static constexpr uint32_t kMaxGeneration = 0xFFFFFFFFU >> IndexBits;
    // The largest number of slots a table can hold: index + 1 must fit the index bits.
    static constexpr uint32_t kMaxSlots = kIndexMask;

    static constexpr uint32_t Make(uint32_t slot, uint32_t generation) { return (generation << IndexBits) | (slot + 1); }
    // The slot an id names; meaningless for 0.
    static constexpr uint32_t SlotOf(uint32_t id) { return (id & kIndexMask) - 1; }
    static constexpr uint32_t GenerationOf(uint32_t id) { return id >> IndexBits; }
    static constexpr uint32_t NextGeneration(uint32_t generation) { return generation >= kMaxGeneration ? 1 : generation + 1; }
};

template<class T, uint32_t IndexBits = 20>
class SlotTable
{
public:
    typedef SlotIdLayout<IndexBits> Layout;

    // Stores value in a free slot and returns its id, or 0 when every slot of the id's range is taken.
    uint32_t Add(T value)
    {
        uint32_t slot;
        if (!m_Free.empty())
        {
            slot = m_Free.back();
            m_Free.pop_back();
        }
        else
        {
            if (m_Slots.size() >= Layout::kMaxSlots)
                return 0;
            slot = uint32_t(m_Slots.size());
            m_Slots.emplace_back();
        }
        Slot& s = m_Slots[slot];
        s.value = std::move(value);
        s.live = true;
        ++m_Live;
        return Layout::Make(slot, s.generation);
    }

    // The live object an id names, or null for 0, a stale id or an id of another range.
    T* Get(uint32_t id)
    {
        const uint32_t slot = Layout::SlotOf(id);
        if (id == 0 || slot >= m_Slots.size() || !m_Slots[slot].live || m_Slots[slot].generation != Layout::GenerationOf(id))
            return nullptr;
        return &m_Slots[slot].value;
    }
    const T* Get(uint32_t id) const { return const_cast<SlotTable*>(this)->Get(id); }

    // The live object in a slot by index (for tables that link slots by index), or null.
    T* AtSlot(uint32_t slot) { return slot < m_Slots.size() && m_Slots[slot].live ? &m_Slots[slot].value : nullptr; }
    const T* AtSlot(uint32_t slot) const { return const_cast<SlotTable*>(this)->AtSlot(slot); }
    // The id of the live object in a slot, or 0.
    uint32_t IdOfSlot(uint32_t slot) const { return slot < m_Slots.size() && m_Slots[slot].live ? Layout::Make(slot, m_Slots[slot].generation) : 0; }

    // Removes the object an id names and returns it (moved out), leaving every id of it stale; false for a
    // null or stale id.
    bool Remove(uint32_t id, T* removed = nullptr)
    {
        T* value = Get(id);
        if (value == nullptr)
            return false;
        const uint32_t slot = Layout::SlotOf(id);
        Slot& s = m_Slots[slot];
        if (removed != nullptr)
            *removed = std::move(s.value);
        s.value = T();
        s.live = false;
        s.generation = Layout::NextGeneration(s.generation);
        m_Free.push_back(slot);
        --m_Live;
        return true;
    }

    // Live objects.
    size_t Count() const { return m_Live; }
    // Slots ever used, live or free: the bound of a loop over AtSlot.
    size_t SlotCount() const { return m_Slots.size(); }

    // Calls visit(id, value) for every live object, in slot order.
    template<class F>
    void ForEach(F&& visit)
    {
        for (uint32_t slot = 0; slot < uint32_t(m_Slots.size()); ++slot)
            if (m_Slots[slot].live)
                visit(Layout::Make(slot, m_Slots[slot].generation), m_Slots[slot].value);
    }
    template<class F>
    void ForEach(F&& visit) const
    {
        for (uint32_t slot = 0; slot < uint32_t(m_Slots.size()); ++slot)
            if (m_Slots[slot].live)
                visit(Layout::Make(slot, m_Slots[slot].generation), m_Slots[slot].value);
    }

    // Removes every object; every id handed out goes stale.
    void Clear()
    {
        m_Free.clear();
        for (uint32_t slot = uint32_t(m_Slots.size()); slot-- > 0;)
        {
            Slot& s = m_Slots[slot];
            if (s.live)
            {
                s.value = T();
                s.live = false;
                s.generation = Layout::NextGeneration(s.generation);
            }
            m_Free.push_back(slot);
        }
        m_Live = 0;
    }

private:
    struct Slot
    {
        T value{};
        uint32_t generation = 1;
        bool live = false;
    };
    std::vector<Slot> m_Slots;
    std::vector<uint32_t> m_Free;
    size_t m_Live = 0;
};
} // namespace handles
