#include "Runtime/Mono/ScriptLiveness.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

#include <mono/metadata/profiler.h>

struct ScriptLivenessCalculation
{
    MonoClass* filter = nullptr;
    ScriptLivenessCallback callback = nullptr;
    void* userData = nullptr;
    size_t batchSize = 256;
    std::unordered_set<MonoObject*> visited;
    std::vector<MonoObject*> pending;
    std::vector<MonoObject*> batch;
    std::vector<MonoVTable*> vtables;
    std::vector<char> structBytes;
};

namespace
{
    // Whether a field of this type holds an object reference.
    bool IsReferenceType(MonoType* type)
    {
        return type != nullptr && mono_type_is_reference(type);
    }

    // The struct class of a field's type when it is one that may hold references (not an enum or a
    // primitive), else null.
    MonoClass* StructClassOf(MonoType* type)
    {
        const int kind = mono_type_get_type(type);
        if (kind != MONO_TYPE_VALUETYPE && kind != MONO_TYPE_GENERICINST)
            return nullptr;
        MonoClass* valueClass = mono_class_from_mono_type(type);
        if (valueClass == nullptr || !mono_class_is_valuetype(valueClass) || mono_class_is_enum(valueClass))
            return nullptr;
        return valueClass;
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
                else if (MonoClass* valueClass = StructClassOf(type))
                {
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

    // Every vtable the runtime makes is one class's statics in one domain, closed generic instances
    // (Registry<Material>) included, which no metadata table lists. Vtables are made on any thread
    // that loads a class; they live as long as their domain.
    struct VTableRecorder
    {
        std::mutex mutex;
        std::vector<MonoVTable*> vtables;
        MonoProfilerHandle handle = nullptr;
    };
    VTableRecorder s_Recorder;

    void RecordVTable(MonoProfiler*, MonoVTable* vtable)
    {
        std::lock_guard<std::mutex> lock(s_Recorder.mutex);
        s_Recorder.vtables.push_back(vtable);
    }

    // The runtime's own assemblies hold no engine objects in their statics. They are told by where
    // they were loaded from: the core library, and whatever lies in the runtime's installation (the
    // folder above the core library's profile folder, where its other libraries and their cache are).
    // A game assembly is walked whatever its name.
    class RuntimeImages
    {
    public:
        RuntimeImages()
        {
            m_Corlib = mono_get_corlib();
            const char* file = m_Corlib != nullptr ? mono_image_get_filename(m_Corlib) : nullptr;
            if (file == nullptr)
                return;
            std::string root = file;
            for (int up = 0; up < 2; ++up)
            {
                const size_t slash = root.find_last_of('/');
                if (slash == std::string::npos || slash == 0)
                {
                    root.clear();
                    break;
                }
                root.resize(slash);
            }
            if (!root.empty())
                m_Root = root + "/";
        }

        bool IsRuntimeImage(MonoImage* image)
        {
            if (image == m_Corlib)
                return true;
            auto found = m_Known.find(image);
            if (found != m_Known.end())
                return found->second;
            const char* file = mono_image_get_filename(image);
            const bool own = !m_Root.empty() && file != nullptr && std::strncmp(file, m_Root.c_str(), m_Root.size()) == 0;
            m_Known.emplace(image, own);
            return own;
        }

    private:
        MonoImage* m_Corlib = nullptr;
        std::string m_Root;
        std::unordered_map<MonoImage*, bool> m_Known;
    };

    void ReachStaticsOfVTable(ScriptLivenessCalculation& calculation, MonoVTable* vtable)
    {
        MonoClass* klass = mono_vtable_class(vtable);
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        {
            const uint32_t flags = mono_field_get_flags(field);
            if ((flags & MONO_FIELD_ATTR_STATIC) == 0 || (flags & MONO_FIELD_ATTR_LITERAL) != 0)
                continue;
            MonoType* type = mono_field_get_type(field);
            if (IsReferenceType(type))
            {
                MonoObject* value = nullptr;
                mono_field_static_get_value(vtable, field, &value);
                Reach(calculation, value);
            }
            else if (MonoClass* valueClass = StructClassOf(type))
            {
                // The struct's bytes are copied out and walked like an unboxed value.
                uint32_t align = 0;
                const int size = mono_class_value_size(valueClass, &align);
                if (size <= 0)
                    continue;
                calculation.structBytes.assign(size_t(size), 0);
                mono_field_static_get_value(vtable, field, calculation.structBytes.data());
                ReachFields(calculation, valueClass, calculation.structBytes.data(), sizeof(MonoObject), 1);
            }
        }
    }
}

void InstallScriptLivenessRecorder()
{
    std::lock_guard<std::mutex> lock(s_Recorder.mutex);
    if (s_Recorder.handle != nullptr)
        return;
    // The runtime keeps the profiler for the rest of the process; its own data is never read.
    static char s_ProfilerData;
    s_Recorder.handle = mono_profiler_create(reinterpret_cast<MonoProfiler*>(&s_ProfilerData));
    mono_profiler_set_vtable_loaded_callback(s_Recorder.handle, &RecordVTable);
}

void ForgetScriptLivenessVTables()
{
    std::lock_guard<std::mutex> lock(s_Recorder.mutex);
    s_Recorder.vtables.clear();
    s_Recorder.vtables.shrink_to_fit();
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
    // Copied first: reading a class's fields may take the runtime's loader lock, which a thread
    // recording a new vtable may hold while it waits for the recorder.
    std::vector<MonoVTable*>& vtables = calculation->vtables;
    {
        std::lock_guard<std::mutex> lock(s_Recorder.mutex);
        vtables = s_Recorder.vtables;
    }
    RuntimeImages runtime;
    for (MonoVTable* vtable : vtables)
    {
        if (mono_vtable_domain(vtable) != domain)
            continue;
        MonoClass* klass = mono_vtable_class(vtable);
        if (klass == nullptr || runtime.IsRuntimeImage(mono_class_get_image(klass)))
            continue;
        ReachStaticsOfVTable(*calculation, vtable);
    }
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
