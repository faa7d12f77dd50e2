#pragma once
// ConstantString: the immutable string of object names, one word. Either it points at an entry of the
// ConstantStringManager table (shared, never freed; lowest bit 0) or it owns a reference-counted heap
// block (lowest bit 1): a 32-bit header (reference count in the low 16 bits, memory label in the high 16)
// followed by the text and a NUL. Copies share the block with one atomic increment; the text never
// changes in place. At most 65,535 values may share one block. Copying and releasing are thread-safe.

#include <cstdint>

#include "Runtime/Allocator/AllocatorLabels.h"
#include "Runtime/Utilities/NerinString.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class ConstantString
{
public:
    // The header of an owned block.
    struct AllocatedStringHeader
    {
        static int GetRefCount(uint32_t header) { return (int)(header & 0xFFFFu); }
        static MemLabelId GetLabel(uint32_t header) { return MemLabelId((MemLabelIdentifier)(header >> 16)); }
        static uint32_t SetLabel(uint32_t header, MemLabelId label) { return (header & 0xFFFFu) | ((uint32_t)label.label << 16); }
    };

    // A fresh string is the shared empty entry.
    ConstantString() : m_Buffer(0) { create_empty(); }
    ConstantString(const char* text, MemLabelId label) : m_Buffer(0) { assign(text, label); }
    ConstantString(const ConstantString& other) : m_Buffer(0) { assign(other); }
    ~ConstantString() { cleanup(); }

    ConstantString& operator=(const ConstantString& other)
    {
        assign(other);
        return *this;
    }

    // Points at the table's empty string.
    void create_empty();
    // A table entry when one matches the text, else a new block under the label.
    void assign(const char* text, MemLabelId label);
    // Shares the other value.
    void assign(const ConstantString& other);
    // Releases the value; the word becomes 0.
    void cleanup();

    const char* c_str() const { return reinterpret_cast<const char*>(m_Buffer & ~(uintptr_t)1); }
    bool empty() const { return c_str() == nullptr || c_str()[0] == 0; }
    bool operator==(const char* text) const;
    bool operator==(const ConstantString& other) const;

    // Whether the value owns a heap block; the block's header (count and label) for tests and statistics.
    bool IsOwned() const { return (m_Buffer & 1u) != 0; }
    uint32_t GetOwnedHeader() const;
    uintptr_t GetRawWord() const { return m_Buffer; }

private:
    void Release();

    uintptr_t m_Buffer;
};

// The transfer of a ConstantString field: an ordinary "string" field. Writers transfer a temporary copy of
// the text; readers read into a temporary string and assign it under the label.
template<class TransferFunction, class StringType>
void TransferConstantStringAs(ConstantString& value, const char* name, TransferMetaFlags flags, MemLabelId label,
                              TransferFunction& transfer)
{
    StringType temp(value.c_str());
    transfer.Transfer(temp, name, flags);
    if (TransferFunction::IsReading())
        value.assign(temp.c_str(), label);
}

template<class TransferFunction>
void TransferConstantString(ConstantString& value, const char* name, TransferMetaFlags flags, MemLabelId label,
                            TransferFunction& transfer)
{
    TransferConstantStringAs<TransferFunction, NerinStr>(value, name, flags, label, transfer);
}
