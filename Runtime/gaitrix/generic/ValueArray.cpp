#include "Runtime/gaitrix/generic/ValueArray.h"

#include "Runtime/gaitrix/generic/Memory.h"

namespace gaitrix
{
namespace
{
    bool HasStorage(uint32_t type) { return type == kVectorType || type == kFloatType || type == kInt32Type || type == kBoolType; }

    // One element of the array of `type`; indices outside the array (data from a file that breaks the
    // invariant) copy nothing.
    void CopyValue(uint32_t type, const ValueArray& source, uint32_t sourceIndex, ValueArray& destination, uint32_t destinationIndex)
    {
        switch (type)
        {
            case kVectorType:
                if (sourceIndex < source.m_VectorCount && destinationIndex < destination.m_VectorCount)
                    destination.m_VectorValues[destinationIndex] = source.m_VectorValues[sourceIndex];
                break;
            case kFloatType:
                if (sourceIndex < source.m_FloatCount && destinationIndex < destination.m_FloatCount)
                    destination.m_FloatValues[destinationIndex] = source.m_FloatValues[sourceIndex];
                break;
            case kInt32Type:
                if (sourceIndex < source.m_IntCount && destinationIndex < destination.m_IntCount)
                    destination.m_IntValues[destinationIndex] = source.m_IntValues[sourceIndex];
                break;
            case kBoolType:
                if (sourceIndex < source.m_BoolCount && destinationIndex < destination.m_BoolCount)
                    destination.m_BoolValues[destinationIndex] = source.m_BoolValues[sourceIndex];
                break;
            default:
                break;
        }
    }

    float* FloatAt(const ValueArray& values, uint32_t index) { return index < values.m_FloatCount ? values.m_FloatValues.Get() + index : nullptr; }
}

bool SetupValueArrayConstant(ValueArrayConstant* constant, ValueType type, uint32_t count, memory::Allocator& allocator)
{
    constant->m_Count = count;
    if (!memory::AllocateArray(allocator, constant->m_ValueArray, count, 4))
    {
        constant->m_Count = 0;
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        constant->m_ValueArray[i].m_Type = type;
        constant->m_ValueArray[i].m_Index = i;
    }
    return true;
}

ValueArrayConstant* CreateValueArrayConstant(ValueType type, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = allocator.Construct<ValueArrayConstant>(8);
    if (constant == nullptr)
        return nullptr;
    if (!SetupValueArrayConstant(constant, type, count, allocator))
    {
        allocator.Deallocate(constant);
        return nullptr;
    }
    return constant;
}

ValueArrayConstant* CreateValueArrayConstant(const uint32_t* types, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = allocator.Construct<ValueArrayConstant>(8);
    if (constant == nullptr)
        return nullptr;
    constant->m_Count = count;
    if (!memory::AllocateArray(allocator, constant->m_ValueArray, count, 4))
    {
        allocator.Deallocate(constant);
        return nullptr;
    }
    uint32_t perType[kLastType] = {};
    for (uint32_t i = 0; i < count; ++i)
    {
        ValueConstant& entry = constant->m_ValueArray[i];
        entry.m_Type = types[i];
        if (HasStorage(types[i]))
            entry.m_Index = perType[types[i]]++;
    }
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    memory::DeallocateArray(allocator, constant->m_ValueArray);
    allocator.Deallocate(constant);
}

ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& allocator)
{
    uint32_t counts[kLastType] = {};
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (HasStorage(constant->m_ValueArray[i].m_Type))
            ++counts[constant->m_ValueArray[i].m_Type];
    ValueArray* values = allocator.Construct<ValueArray>(8);
    if (values == nullptr)
        return nullptr;
    values->m_BoolCount = counts[kBoolType];
    values->m_IntCount = counts[kInt32Type];
    values->m_FloatCount = counts[kFloatType];
    values->m_VectorCount = counts[kVectorType];
    bool ok = memory::AllocateArray(allocator, values->m_BoolValues, values->m_BoolCount, 1);
    ok = ok && memory::AllocateArray(allocator, values->m_IntValues, values->m_IntCount, 4);
    ok = ok && memory::AllocateArray(allocator, values->m_FloatValues, values->m_FloatCount, 4);
    ok = ok && memory::AllocateArray(allocator, values->m_VectorValues, values->m_VectorCount, 16);
    if (!ok)
    {
        DestroyValueArray(values, allocator);
        return nullptr;
    }
    return values;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    if (values == nullptr)
        return;
    memory::DeallocateArray(allocator, values->m_VectorValues);
    memory::DeallocateArray(allocator, values->m_FloatValues);
    memory::DeallocateArray(allocator, values->m_IntValues);
    memory::DeallocateArray(allocator, values->m_BoolValues);
    allocator.Deallocate(values);
}

int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (constant->m_ValueArray[i].m_ID == id)
            return int32_t(i);
    return -1;
}

void ValueArrayCopy(const ValueArray* source, ValueArray* destination)
{
    for (uint32_t i = 0; i < source->m_BoolCount && i < destination->m_BoolCount; ++i)
        destination->m_BoolValues[i] = source->m_BoolValues[i];
    for (uint32_t i = 0; i < source->m_IntCount && i < destination->m_IntCount; ++i)
        destination->m_IntValues[i] = source->m_IntValues[i];
    for (uint32_t i = 0; i < source->m_FloatCount && i < destination->m_FloatCount; ++i)
        destination->m_FloatValues[i] = source->m_FloatValues[i];
    for (uint32_t i = 0; i < source->m_VectorCount && i < destination->m_VectorCount; ++i)
        destination->m_VectorValues[i] = source->m_VectorValues[i];
}

void ValueArrayCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source, const ValueArrayConstant* destinationConstant, ValueArray* destination)
{
    if (sourceConstant == nullptr || destinationConstant == nullptr)
        return;
    for (uint32_t j = 0; j < destinationConstant->m_Count; ++j)
    {
        const ValueConstant& to = destinationConstant->m_ValueArray[j];
        int32_t i = FindValueIndex(sourceConstant, to.m_ID);
        if (i < 0)
            continue;
        const ValueConstant& from = sourceConstant->m_ValueArray[i];
        if (from.m_Type == to.m_Type)
            CopyValue(to.m_Type, *source, from.m_Index, *destination, to.m_Index);
    }
}

void ValueArrayCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source, const int32_t* sourceEntries, int32_t entryCount,
    const ValueArrayConstant* destinationConstant, ValueArray* destination, float* destinationMask)
{
    if (destinationMask != nullptr && destinationConstant != nullptr)
        for (uint32_t j = 0; j < destinationConstant->m_Count; ++j)
            destinationMask[j] = 0.0F;
    if (destinationConstant == nullptr || sourceConstant == nullptr)
        return;
    for (int32_t k = 0; k < entryCount; ++k)
    {
        int32_t s = sourceEntries != nullptr ? sourceEntries[k] : k;
        if (s < 0 || uint32_t(s) >= sourceConstant->m_Count)
            continue;
        const ValueConstant& from = sourceConstant->m_ValueArray[s];
        int32_t j = FindValueIndex(destinationConstant, from.m_ID);
        if (j < 0)
            continue;
        const ValueConstant& to = destinationConstant->m_ValueArray[j];
        if (from.m_Type != to.m_Type)
            continue;
        CopyValue(to.m_Type, *source, from.m_Index, *destination, to.m_Index);
        if (destinationMask != nullptr)
            destinationMask[j] = 1.0F;
    }
}

namespace
{
    // Calls op(out value, in value, w_i) for every float entry the mask selects.
    template<class Op>
    void ForEachSelectedFloat(const ValueArrayConstant* constant, ValueArray* out, const ValueArray* in, const float* weights, const bool* mask, Op op)
    {
        for (uint32_t i = 0; i < constant->m_Count; ++i)
        {
            const ValueConstant& entry = constant->m_ValueArray[i];
            if (entry.m_Type != kFloatType || (mask != nullptr && !mask[i]))
                continue;
            float* o = FloatAt(*out, entry.m_Index);
            const float* v = FloatAt(*in, entry.m_Index);
            if (o != nullptr && v != nullptr)
                op(*o, *v, weights != nullptr ? weights[i] : 1.0F);
        }
    }
}

void ValueArrayAdd(const ValueArrayConstant* constant, ValueArray* out, const ValueArray* in, float weight, const float* weights, const bool* mask)
{
    ForEachSelectedFloat(constant, out, in, weights, mask, [weight](float& o, float v, float w) { o = v * weight * w + o; });
}

void ValueArraySet(const ValueArrayConstant* constant, ValueArray* out, const ValueArray* in, float weight, const float* weights, const bool* mask)
{
    ForEachSelectedFloat(constant, out, in, weights, mask, [weight](float& o, float v, float w) {
        const float e = w * weight;
        o = (1.0F - e) * o + v * e;
    });
}

void ValueArrayBlend(const ValueArrayConstant* const* constants, const ValueArray* const* values, const float* weights, uint32_t count,
    const ValueArrayConstant* outConstant, const ValueArray* defaults, ValueArray* out, float* weightSums)
{
    for (uint32_t i = 0; i < outConstant->m_Count; ++i)
    {
        weightSums[i] = 0.0F;
        if (outConstant->m_ValueArray[i].m_Type == kFloatType)
            if (float* o = FloatAt(*out, outConstant->m_ValueArray[i].m_Index))
                *o = 0.0F;
    }
    for (uint32_t j = 0; j < outConstant->m_Count; ++j)
    {
        const ValueConstant& entry = outConstant->m_ValueArray[j];
        float* o = entry.m_Type == kFloatType ? FloatAt(*out, entry.m_Index) : nullptr;
        if (o == nullptr)
            continue;
        float sum = *o;
        if (count > 0)
        {
            const float* d = defaults != nullptr ? FloatAt(*defaults, entry.m_Index) : nullptr;
            const float fallback = d != nullptr ? *d : 0.0F;
            for (uint32_t k = 0; k < count; ++k)
            {
                float v = fallback;
                int32_t found = FindValueIndex(constants[k], entry.m_ID);
                if (found >= 0)
                    if (const float* source = FloatAt(*values[k], constants[k]->m_ValueArray[found].m_Index))
                        v = *source;
                weightSums[j] += weights[k];
                sum += v * weights[k];
            }
        }
        *o = sum;
    }
}

void ValueArrayBlend(const ValueArrayConstant* constant, ValueArray* out, const ValueArray* const* values, const float* weights, uint32_t count)
{
    for (uint32_t i = 0; i < constant->m_Count; ++i)
    {
        const ValueConstant& entry = constant->m_ValueArray[i];
        float* o = entry.m_Type == kFloatType ? FloatAt(*out, entry.m_Index) : nullptr;
        if (o == nullptr)
            continue;
        float sum = 0.0F;
        for (uint32_t k = 0; k < count; ++k)
            if (const float* v = FloatAt(*values[k], entry.m_Index))
                sum += weights[k] * *v;
        *o = sum;
    }
}

void SetValue(const ValueArray*, uint32_t, ValueArray*, uint32_t) {}

uint32_t InitializeValueBinder4(uint32_t capacity, binder4* binders, const ValuesList& list)
{
    uint32_t n = 0;
    for (uint32_t s = 0; s < list.m_SourceCount; ++s)
        for (uint32_t d = 0; d < list.m_DestinationCount; ++d)
        {
            const ValueArrayConstant* from = list.m_SourceConstants[s];
            const ValueArrayConstant* to = list.m_DestinationConstants[d];
            for (uint32_t l = 0; from != nullptr && l < from->m_Count; ++l)
                for (uint32_t m = 0; to != nullptr && m < to->m_Count; ++m)
                {
                    if (from->m_ValueArray[l].m_ID != to->m_ValueArray[m].m_ID)
                        continue;
                    if (n >= capacity)
                        return n;
                    binders[n++] = binder4{ &SetValue, list.m_SourceValues[s], l, list.m_DestinationValues[d], m };
                }
        }
    return n;
}
}
