#include "Runtime/GfxDevice/MaterialPropertyBlock.h"

#include <cstring>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

MaterialPropertyBlock::MaterialPropertyBlock(Property* properties, size_t propertyCount, float* values, size_t valueCount)
{
    m_Properties.assign_external(properties, properties + propertyCount);
    m_Values.assign_external(values, values + valueCount);
}

MaterialPropertyBlock::MaterialPropertyBlock(const MaterialPropertyBlock& other)
{
    *this = other;
}

MaterialPropertyBlock& MaterialPropertyBlock::operator=(const MaterialPropertyBlock& other)
{
    if (this == &other)
        return *this;
    // Copying into a view would overwrite the memory it views.
    if (!m_Properties.owns_data())
        m_Properties.clear_dealloc();
    if (!m_Values.owns_data())
        m_Values.clear_dealloc();
    m_Properties.assign(other.m_Properties.begin(), other.m_Properties.end());
    m_Values.assign(other.m_Values.begin(), other.m_Values.end());
    return *this;
}

void MaterialPropertyBlock::Clear()
{
    if (m_Properties.owns_data())
        m_Properties.clear();
    else
        m_Properties.clear_dealloc();
    if (m_Values.owns_data())
        m_Values.clear();
    else
        m_Values.clear_dealloc();
}

void MaterialPropertyBlock::AddProperty(int32_t nameIndex, const float* values, uint8_t rows, uint8_t cols, uint64_t arraySize)
{
    const size_t offset = m_Values.size();
    const size_t count = size_t(rows) * cols * arraySize;
    Property& property = m_Properties.push_back();
    property.nameIndex = nameIndex;
    property.rows = rows;
    property.cols = cols;
    property.arraySize = arraySize;
    property.offset = offset;
    // A view is at capacity, so growing here always moves the values into owned storage first.
    m_Values.resize_uninitialized(offset + count);
    if (m_Values.size() == offset + count && count != 0)
        std::memcpy(m_Values.data() + offset, values, count * sizeof(float));
}

void MaterialPropertyBlock::AddPropertyFloat(int32_t nameIndex, float value)
{
    AddProperty(nameIndex, &value, 1, 1, 1);
}

void MaterialPropertyBlock::AddPropertyVector(int32_t nameIndex, const Vector4f& value)
{
    AddProperty(nameIndex, value.GetPtr(), 1, 4, 1);
}

void MaterialPropertyBlock::AddPropertyMatrix(int32_t nameIndex, const Matrix4x4f& value)
{
    AddProperty(nameIndex, value.GetPtr(), 4, 4, 1);
}
