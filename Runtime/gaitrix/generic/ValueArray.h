#pragma once
// Value arrays: loose named values in two halves. A ValueArrayConstant describes each value (its ID, the
// CRC-32 of its name; its type; its index in the array of that type); a ValueArray holds the values in
// four typed arrays (bools, integers, floats, vectors) sized from a constant. Arrays with different
// constants are matched by ID with linear searches. Types 0 (vector), 1 (float), 3 (int) and 4 (bool)
// have storage; entries of any other type (6 is a fresh entry's) have none and are never copied. Both
// halves are blob records (count + OffsetPtr arrays), made by the creators below through an allocator
// and released by the matching destroyer with the same allocator; a creator returns null when the
// allocator runs out and leaves nothing allocated. All functions are pure over caller-owned records.

#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/gaitrix/generic/float4.h"

namespace gaitrix
{
namespace memory { class Allocator; }

enum ValueType : uint32_t
{
    kVectorType = 0,
    kFloatType = 1,
    kInt32Type = 3,
    kBoolType = 4,
    kLastType = 6
};

struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = kLastType;
    uint32_t m_Index = 0;

    static const char* GetTypeString() { return "ValueConstant"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return true; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_TypeID, "m_TypeID");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Index, "m_Index");
    }
};

struct ValueArrayConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    static bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Blobs keep the count as a field of its own; streams hold it with the array.
        if constexpr (TransferFunction::IsBlobWrite())
            transfer.Transfer(m_Count, "m_Count");
        OffsetPtrArrayTransfer<ValueConstant> values(m_ValueArray, m_Count);
        transfer.Transfer(values, "m_ValueArray");
    }
};

struct ValueArray
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<int32_t> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    uint32_t m_VectorCount = 0;
    OffsetPtr<math::float4> m_VectorValues;

    static const char* GetTypeString() { return "ValueArray"; }
    static bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        constexpr bool kBlob = TransferFunction::IsBlobWrite();
        if constexpr (kBlob)
            transfer.Transfer(m_BoolCount, "m_BoolCount");
        OffsetPtrArrayTransfer<bool> bools(m_BoolValues, m_BoolCount);
        transfer.Transfer(bools, "m_BoolValues");
        transfer.Align();
        if constexpr (kBlob)
            transfer.Transfer(m_IntCount, "m_IntCount");
        OffsetPtrArrayTransfer<int32_t> ints(m_IntValues, m_IntCount);
        transfer.Transfer(ints, "m_IntValues");
        if constexpr (kBlob)
            transfer.Transfer(m_FloatCount, "m_FloatCount");
        OffsetPtrArrayTransfer<float> floats(m_FloatValues, m_FloatCount);
        transfer.Transfer(floats, "m_FloatValues");
        if constexpr (kBlob)
            transfer.Transfer(m_VectorCount, "m_VectorCount");
        OffsetPtrArrayTransfer<math::float4> vectors(m_VectorValues, m_VectorCount);
        transfer.Transfer(vectors, "m_VectorValues");
    }
};

// count entries of one type, entry i at index i.
ValueArrayConstant* CreateValueArrayConstant(ValueType type, uint32_t count, memory::Allocator& allocator);
// The same on an existing record (its previous entries are not released); false when out of memory,
// leaving the record empty.
bool SetupValueArrayConstant(ValueArrayConstant* constant, ValueType type, uint32_t count, memory::Allocator& allocator);
// Entry i of type types[i], numbered within its type; IDs stay 0 for the caller to fill.
ValueArrayConstant* CreateValueArrayConstant(const uint32_t* types, uint32_t count, memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);

// Zeroed values for every entry of the constant with storage.
ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);

// The position of the first entry with the ID, or -1 (also for a null constant).
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

// Element-wise copy of the common prefix of each typed array.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination);
// For every destination entry, the value of the first source entry with its ID and type.
void ValueArrayCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source, const ValueArrayConstant* destinationConstant, ValueArray* destination);
// Driven from the source side: the source entries sourceEntries[k] (k itself when null) are copied to
// the first destination entry with the same ID and type; destinationMask (one float per destination
// entry, optional) is 1 where a value was written and 0 elsewhere.
void ValueArrayCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source, const int32_t* sourceEntries, int32_t entryCount,
    const ValueArrayConstant* destinationConstant, ValueArray* destination, float* destinationMask);

// Over the float entries of a constant shared by out and in; weights (per entry, null = 1) and mask (per
// entry, null = all) are optional. Add: out = in × weight × w_i + out. Set: out = (1 − e) × out + in × e
// with e = w_i × weight.
void ValueArrayAdd(const ValueArrayConstant* constant, ValueArray* out, const ValueArray* in, float weight, const float* weights, const bool* mask);
void ValueArraySet(const ValueArrayConstant* constant, ValueArray* out, const ValueArray* in, float weight, const float* weights, const bool* mask);
// The weighted sum of count arrays of their own constants into out (described by outConstant): an input
// without a value contributes the default's value with its full weight; weightSums (one per entry of
// outConstant) receives the total weight of each entry.
void ValueArrayBlend(const ValueArrayConstant* const* constants, const ValueArray* const* values, const float* weights, uint32_t count,
    const ValueArrayConstant* outConstant, const ValueArray* defaults, ValueArray* out, float* weightSums);
// The weighted sum of count arrays sharing constant; every float of out is 0 for count 0.
void ValueArrayBlend(const ValueArrayConstant* constant, ValueArray* out, const ValueArray* const* values, const float* weights, uint32_t count);

// Value binding records of the library's interface; a binding's function transfers nothing.
template<class Signature>
using function_ptr = Signature*;

struct ValuesList
{
    const ValueArrayConstant* const* m_SourceConstants = nullptr;
    const ValueArray* const* m_SourceValues = nullptr;
    const ValueArrayConstant* const* m_DestinationConstants = nullptr;
    ValueArray* const* m_DestinationValues = nullptr;
    uint32_t m_SourceCount = 0;
    uint32_t m_DestinationCount = 0;
};

void SetValue(const ValueArray* source, uint32_t sourceIndex, ValueArray* destination, uint32_t destinationIndex);

struct binder4
{
    function_ptr<void(const ValueArray*, uint32_t, ValueArray*, uint32_t)> m_Function = nullptr;
    const ValueArray* m_Source = nullptr;
    uint32_t m_SourceIndex = 0;
    ValueArray* m_Destination = nullptr;
    uint32_t m_DestinationIndex = 0;
};

// Fills up to capacity bindings, one per pair of equal IDs across the listed constants; returns how many.
uint32_t InitializeValueBinder4(uint32_t capacity, binder4* binders, const ValuesList& list);
}
