#pragma once
// A short list of property values that override a material's for one draw: floats, four-float vectors
// and 4x4 matrices by property-name ID, in the order they were added. A name may occur more than once;
// later entries are applied after earlier ones. There is no lookup structure: appends are amortized
// constant time and applying a block walks it once, because blocks hold a handful of entries.
//
// A block either owns its two arrays or views caller memory (the render thread reads a block straight
// from the command stream). A view never writes the memory it views: the first append, a Clear or an
// assignment gives the block storage of its own. Blocks are built and used on one thread at a time.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class Matrix4x4f;
class Vector4f;

class MaterialPropertyBlock
{
public:
    struct Property
    {
        int32_t nameIndex;   // Tintcraft::FastPropertyName ID
        uint8_t rows;        // 1 for floats and vectors, 4 for matrices
        uint8_t cols;        // 1 for floats, 4 for vectors and matrices
        uint64_t arraySize;  // elements; 1 for every entry the engine adds
        uint64_t offset;     // index of the first float in the values
    };

    MaterialPropertyBlock() = default;
    // A view of caller arrays, which must outlive the block or its first growth.
    MaterialPropertyBlock(Property* properties, size_t propertyCount, float* values, size_t valueCount);
    MaterialPropertyBlock(const MaterialPropertyBlock& other);
    MaterialPropertyBlock& operator=(const MaterialPropertyBlock& other);

    // Empties both arrays; owned capacity is kept, a view is dropped.
    void Clear();
    // Appends rows x cols x arraySize floats read from values.
    void AddProperty(int32_t nameIndex, const float* values, uint8_t rows, uint8_t cols, uint64_t arraySize);
    void AddPropertyFloat(int32_t nameIndex, float value);
    void AddPropertyVector(int32_t nameIndex, const Vector4f& value);
    // The matrix's 16 floats in its storage order.
    void AddPropertyMatrix(int32_t nameIndex, const Matrix4x4f& value);

    bool IsEmpty() const { return m_Properties.empty(); }
    const dynamic_array<Property>& GetProperties() const { return m_Properties; }
    const dynamic_array<float>& GetValues() const { return m_Values; }
    // The floats of one entry.
    const float* GetValues(const Property& property) const { return m_Values.data() + property.offset; }

private:
    dynamic_array<Property> m_Properties;
    dynamic_array<float> m_Values;
};
