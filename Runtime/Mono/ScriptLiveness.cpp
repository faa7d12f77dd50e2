#include "Runtime/Mono/ScriptLiveness.h"

#include <cstring>
#include <unordered_set>
#include <vector>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

#include <mono/metadata/tokentype.h>

struct ScriptLivenessCalculation
{
    MonoClass* filter = nullptr;
    ScriptLivenessCallback callback = nullptr;
    void* userData = nullptr;
    size_t batchSize = 256;
    std::unordered_set<MonoObject*> visited;
    std::vector<MonoObject*> pending;
    std::vector<MonoObject*> batch;
};

namespace
{
    // Whether a field of this type holds an object reference.
    bool IsReferenceType(MonoType* type)
    {
        return type != nullptr && mono_type_is_reference(type);
    }

    void Flush(ScriptLivenessCalculation& calculation)
    {
        if (calculation.batch.empty())
            return;
        calculation.callback(calculation.batch.data(), int(calculation.batch.size()), calculation.userData);
        calculation.batch.clear();
    }

    void Reach(ScriptLivenessCalculation& calculation, MonoObject* object)
    {
        if (object == nullptr || !calculation.visited.insert(object).second)
            return;
        calculation.pending.push_back(object);
    }

    // Queues the references held by a value of `klass` whose first field byte is at `data` (for an
    // object, data is the object itself; a value type's field offsets count the object header, which
    // its unboxed bytes lack, so `headerAdjust` is subtracted).
    void ReachFields(ScriptLivenessCalculation& calculation, MonoClass* klass, const char* data, size_t headerAdjust, int depth)
    {
        // Value types nested deeper than this are not followed (a guard against malformed metadata).
        if (depth > 32)
            return;
        for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
        {
            void* iterator = nullptr;
            while (MonoClassField* field = mono_class_get_fields(current, &iterator))
            {
                if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0)
                    continue;
                MonoType* type = mono_field_get_type(field);
                const char* at = data + mono_field_get_offset(field) - headerAdjust;
                if (IsReferenceType(type))
                {
                    MonoObject* value = nullptr;
                    std::memcpy(&value, at, sizeof(value));
                    Reach(calculation, value);
                }
                else if (mono_type_get_type(type) == MONO_TYPE_VALUETYPE || mono_type_get_type(type) == MONO_TYPE_GENERICINST)
                {
                    MonoClass* valueClass = mono_class_from_mono_type(type);
                    if (valueClass != nullptr && mono_class_is_valuetype(valueClass) && !mono_class_is_enum(valueClass))
                        ReachFields(calculation, valueClass, at, sizeof(MonoObject), depth + 1);
                }
            }
            // A value type's fields are its own; its parents (ValueType, Object) have none.
            if (mono_class_is_valuetype(current))
                break;
        }
    }

    void ReachArrayElements(ScriptLivenessCalculation& calculation, MonoArray* array, MonoClass* arrayClass)
    {
        MonoClass* element = mono_class_get_element_class(arrayClass);
        uintptr_t length = mono_array_length(array);
        if (element == nullptr || length == 0)
            return;
        if (!mono_class_is_valuetype(element))
        {
            for (uintptr_t i = 0; i < length; ++i)
                Reach(calculation, *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(array, sizeof(MonoObject*), i)));
            return;
        }
        if (mono_class_is_enum(element))
            return;
        int elementSize = mono_array_element_size(arrayClass);
        for (uintptr_t i = 0; i < length; ++i)
            ReachFields(calculation, element, mono_array_addr_with_size(array, elementSize, i), sizeof(MonoObject), 1);
    }

    void Drain(ScriptLivenessCalculation& calculation)
    {
        while (!calculation.pending.empty())
        {
            MonoObject* object = calculation.pending.back();
            calculation.pending.pop_back();
            MonoClass* klass = mono_object_get_class(object);
            if (klass == nullptr)
                continue;
            if (calculation.filter != nullptr && mono_class_is_subclass_of(klass, calculation.filter, false))
            {
                calculation.batch.push_back(object);
                if (calculation.batch.size() >= calculation.batchSize)
                    Flush(calculation);
            }
            if (mono_class_get_rank(klass) > 0)
                ReachArrayElements(calculation, reinterpret_cast<MonoArray*>(object), klass);
            else if (klass != mono_get_string_class())
                ReachFields(calculation, klass, reinterpret_cast<const char*>(object), 0, 0);
        }
        Flush(calculation);
    }

    // Assemblies of the base class library hold no engine objects in their own statics.
    bool IsSystemAssembly(const char* name)
    {
        return name == nullptr || std::strcmp(name, "mscorlib") == 0 || std::strncmp(name, "System", 6) == 0 ||
               std::strncmp(name, "Mono.", 5) == 0;
    }

    void ReachStaticsOfClass(ScriptLivenessCalculation& calculation, MonoDomain* domain, MonoClass* klass)
    {
        // Open generic definitions have no statics of their own.
        const char* name = mono_class_get_name(klass);
        if (name == nullptr || std::strchr(name, '`') != nullptr)
            return;
        bool hasStaticReference = false;
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
            if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0 && (mono_field_get_flags(field) & MONO_FIELD_ATTR_LITERAL) == 0 &&
                IsReferenceType(mono_field_get_type(field)))
                hasStaticReference = true;
        if (!hasStaticReference)
            return;
        MonoVTable* vtable = mono_class_vtable(domain, klass);
        if (vtable == nullptr)
            return;
        iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        {
            uint32_t flags = mono_field_get_flags(field);
            if ((flags & MONO_FIELD_ATTR_STATIC) == 0 || (flags & MONO_FIELD_ATTR_LITERAL) != 0 || !IsReferenceType(mono_field_get_type(field)))
                continue;
            MonoObject* value = nullptr;
            mono_field_static_get_value(vtable, field, &value);
            Reach(calculation, value);
        }
    }

    struct StaticsWalk
    {
        ScriptLivenessCalculation* calculation;
        MonoDomain* domain;
    };

    void ReachStaticsOfAssembly(void* assemblyPointer, void* userData)
    {
        StaticsWalk& walk = *static_cast<StaticsWalk*>(userData);
        MonoAssembly* assembly = static_cast<MonoAssembly*>(assemblyPointer);
        MonoImage* image = mono_assembly_get_image(assembly);
        if (image == nullptr || IsSystemAssembly(mono_image_get_name(image)))
            return;
        const MonoTableInfo* types = mono_image_get_table_info(image, MONO_TABLE_TYPEDEF);
        int rows = types != nullptr ? mono_table_info_get_rows(types) : 0;
        // Row 1 is the module's pseudo-class.
        for (int row = 1; row < rows; ++row)
        {
            MonoClass* klass = mono_class_get(image, uint32_t(MONO_TOKEN_TYPE_DEF) | uint32_t(row + 1));
            if (klass != nullptr)
                ReachStaticsOfClass(*walk.calculation, walk.domain, klass);
        }
    }
}

ScriptLivenessCalculation* mono_nerin_liveness_calculation_begin(ScriptingClassPtr filter, int expectedCount,
                                                                   ScriptLivenessCallback callback, void* userData)
{
    ScriptLivenessCalculation* calculation = new ScriptLivenessCalculation();
    calculation->filter = filter;
    calculation->callback = callback;
    calculation->userData = userData;
    if (expectedCount > 0)
        calculation->visited.reserve(size_t(expectedCount));
    return calculation;
}

void mono_nerin_liveness_calculation_from_statics(ScriptLivenessCalculation* calculation)
{
    if (calculation == nullptr)
        return;
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr)
        return;
    StaticsWalk walk = { calculation, domain };
    mono_assembly_foreach(&ReachStaticsOfAssembly, &walk);
    Drain(*calculation);
}

void mono_nerin_liveness_calculation_from_root(ScriptingObjectPtr root, ScriptLivenessCalculation* calculation)
{
    if (calculation == nullptr || root == nullptr)
        return;
    Reach(*calculation, root);
    Drain(*calculation);
}

void mono_nerin_liveness_calculation_end(ScriptLivenessCalculation* calculation)
{
    delete calculation;
}
