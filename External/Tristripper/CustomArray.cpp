#include "External/Tristripper/CustomArray.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

CustomArray::CustomArray(size_t firstCellBytes) : m_Current(nullptr), m_First(nullptr), m_Collapsed(nullptr)
{
    m_First = m_Current = NewCell(firstCellBytes);
}

CustomArray::~CustomArray()
{
    for (CustomCell* cell = m_First; cell != nullptr;)
    {
        CustomCell* next = cell->next;
        NERIN_FREE(kMemGeometryTemp, cell->data);
        NERIN_FREE(kMemGeometryTemp, cell);
        cell = next;
    }
    if (m_Collapsed != nullptr)
        NERIN_FREE(kMemGeometryTemp, m_Collapsed);
}

CustomArray::CustomCell* CustomArray::NewCell(size_t capacity)
{
    CustomCell* cell = static_cast<CustomCell*>(NERIN_MALLOC(kMemGeometryTemp, sizeof(CustomCell)));
    cell->next = nullptr;
    cell->data = static_cast<uint8_t*>(NERIN_MALLOC(kMemGeometryTemp, capacity));
    cell->used = 0;
    cell->capacity = capacity;
    return cell;
}

CustomArray& CustomArray::StoreU32(uint32_t value)
{
    if (m_Current->capacity < m_Current->used + 4)
    {
        CustomCell* cell = NewCell(m_Current->capacity * 2);
        m_Current->next = cell;
        m_Current = cell;
    }
    std::memcpy(m_Current->data + m_Current->used, &value, 4);
    m_Current->used += 4;
    return *this;
}

size_t CustomArray::GetOffset() const
{
    size_t total = 0;
    for (const CustomCell* cell = m_First; cell != nullptr; cell = cell->next)
        total += cell->used;
    return total;
}

void* CustomArray::Collapse(void* destination)
{
    const size_t total = GetOffset();
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (out == nullptr)
    {
        if (m_Collapsed != nullptr)
            NERIN_FREE(kMemGeometryTemp, m_Collapsed);
        m_Collapsed = total != 0 ? NERIN_MALLOC(kMemGeometryTemp, total) : nullptr;
        out = static_cast<uint8_t*>(m_Collapsed);
    }
    if (out == nullptr)
        return nullptr;
    size_t position = 0;
    for (const CustomCell* cell = m_First; cell != nullptr; cell = cell->next)
    {
        std::memcpy(out + position, cell->data, cell->used);
        position += cell->used;
    }
    return out;
}
