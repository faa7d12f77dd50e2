#include "Runtime/Containers/ConstantString.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/ConstantStringManager.h"
#include "Runtime/Threads/AtomicOps.h"

namespace
{
const int kHeaderSize = 4;
const int kBlockAlignment = 16;

static_assert(sizeof(AtomicInt32) == kHeaderSize, "the block header is one 32-bit atomic word");

inline AtomicInt32* HeaderOf(uintptr_t word)
{
    return reinterpret_cast<AtomicInt32*>((word & ~(uintptr_t)1) - kHeaderSize);
}
}

void ConstantString::Release()
{
    if (m_Buffer & 1u)
    {
        AtomicInt32* header = HeaderOf(m_Buffer);
        uint32_t after = (uint32_t)AtomicAdd(header, -1);
        if ((after & 0xFFFFu) == 0)
        {
            MemLabelId label = AllocatedStringHeader::GetLabel(after);
            header->~AtomicInt32();
            free_alloc_internal(header, label);
        }
    }
    m_Buffer = 0;
}

void ConstantString::create_empty()
{
    Release();
    m_Buffer = reinterpret_cast<uintptr_t>(GetConstantStringManager().GetEmptyString());
}

void ConstantString::assign(const char* text, MemLabelId label)
{
    if (text == nullptr)
        text = "";
    // Build the new value before releasing the old one: the text may be this string's own.
    uintptr_t newValue;
    if (const char* shared = GetConstantStringManager().GetConstantString(text))
        newValue = reinterpret_cast<uintptr_t>(shared);
    else
    {
        size_t length = std::strlen(text);
        char* block = static_cast<char*>(NERIN_MALLOC_ALIGNED(label, length + kHeaderSize + 1, kBlockAlignment));
        new (block) AtomicInt32((int32_t)(((uint32_t)label.label << 16) | 1u));
        std::memcpy(block + kHeaderSize, text, length + 1);
        newValue = reinterpret_cast<uintptr_t>(block + kHeaderSize) | 1u;
    }
    Release();
    m_Buffer = newValue;
}

void ConstantString::assign(const ConstantString& other)
{
    uintptr_t otherWord = other.m_Buffer;
    if (otherWord & 1u)
        AtomicAdd(HeaderOf(otherWord), 1);
    Release();
    m_Buffer = otherWord;
}

void ConstantString::cleanup() { Release(); }

uint32_t ConstantString::GetOwnedHeader() const
{
    return IsOwned() ? (uint32_t)AtomicLoad(HeaderOf(m_Buffer)) : 0u;
}

bool ConstantString::operator==(const char* text) const { return std::strcmp(c_str(), text ? text : "") == 0; }
bool ConstantString::operator==(const ConstantString& other) const
{
    return m_Buffer == other.m_Buffer || std::strcmp(c_str(), other.c_str()) == 0;
}
