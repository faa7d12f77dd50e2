#pragma once
// A growable store of 32-bit values kept in a chain of cells, each twice the size of the one before;
// nothing already stored ever moves. Collapse copies everything into one block the array keeps.

#include <cstddef>
#include <cstdint>

class CustomArray
{
public:
    struct CustomCell
    {
        CustomCell* next;
        uint8_t* data;
        size_t used;
        size_t capacity;
    };

    explicit CustomArray(size_t firstCellBytes = 4096);
    ~CustomArray();
    CustomArray(const CustomArray&) = delete;
    CustomArray& operator=(const CustomArray&) = delete;

    CustomArray& StoreU32(uint32_t value);
    // All stored bytes in one block: copied into destination when given, else into the array's own
    // collapsed copy (replacing the previous one), which is returned; null when nothing was stored.
    void* Collapse(void* destination = nullptr);
    size_t GetOffset() const;

private:
    CustomCell* NewCell(size_t capacity);

    CustomCell* m_Current;
    CustomCell* m_First;
    void* m_Collapsed;
};
