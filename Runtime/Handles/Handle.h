#pragma once
// A typed handle of a kit object: the 32-bit id of its slot in the kit's SlotTable (slot index plus
// generation, Runtime/Handles/SlotTable.h). A value-initialised handle is null; the tag type, never
// defined, keeps handles of different kinds from mixing. Copying and comparing a handle is a word's work;
// whether it still names a live object only its kit can say. Standard library only, like SlotTable.h.

#include <cstdint>

namespace handles
{
template<class Tag>
struct Handle
{
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const Handle& other) const = default;
};
} // namespace handles
