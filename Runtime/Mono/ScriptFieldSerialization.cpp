#include "Runtime/Mono/ScriptFieldSerialization.h"

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptGUIHost.h"
#include "Runtime/Mono/StoredGUIStyle.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const TransferMetaFlags kFieldMeta = TransferMetaFlags(0x800);
const TransferMetaFlags kBoolFieldMeta = TransferMetaFlags(0x900);
// Vector, quaternion and colour nodes are marked for the compact (flow) layout of text views.
const TransferMetaFlags kVectorFieldMeta = TransferMetaFlags(0x800 | 0x200000);
const int kMaxEmbeddingDepth = 7;
const TransferInstructionFlags kLoadingThreadFlag = TransferInstructionFlags(0x800000);

// A reference to an engine object as the visitors see it: the instance ID (0 for none).
struct MonoPPtr
{
    int32_t m_InstanceID = 0;
    static const char* GetTypeString() { return "PPtr<$>"; }
    static bool MightContainPPtr() { return true; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(m_InstanceID, transfer); }
};

// The layer mask's stored form.
struct LayerMaskBits
{
    uint32_t m_Bits = 0;
    static const char* GetTypeString() { return "BitField"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return true; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", TransferMetaFlags(0x400001));
        // Version 1 masks had one bit for all layers from 5 up.
        if constexpr (TransferFunction::IsSafeBinaryRead())
            if (transfer.IsOldVersion(1) && (m_Bits & (1u << 5)))
                m_Bits |= 0xFFFF0000u;
    }
};

std::string PPtrTypeString(MonoClass* klass)
{
    std::string s("PPtr<$");
    if (klass)
        s += mono_class_get_name(klass);
    s += ">";
    return s;
}

MonoClass* ClassOf(MonoType* type) { return mono_class_from_mono_type(type); }

bool HasAttribute(MonoCustomAttrInfo* attrs, MonoClass* attribute)
{
    if (attrs == nullptr || attribute == nullptr)
        return false;
    bool has = mono_custom_attrs_has_attr(attrs, attribute);
    return has;
}

bool FieldHasAttribute(MonoClass* klass, MonoClassField* field, MonoClass* attribute)
{
    MonoCustomAttrInfo* attrs = mono_custom_attrs_from_field(klass, field);
    bool has = HasAttribute(attrs, attribute);
    if (attrs)
        mono_custom_attrs_free(attrs);
    return has;
}

MonoObject* GetObjectField(MonoObject* container, MonoClassField* field)
{
    MonoObject* value = nullptr;
    if (container)
        mono_field_get_value(container, field, &value);
    return value;
}

// A new object of the class with its default constructor run (a thrown exception is logged).
MonoObject* NewConstructed(MonoClass* klass)
{
    MonoObject* object = mono_object_new(mono_domain_get(), klass);
    if (object)
        mono_runtime_object_init_log_exception(object);
    return object;
}

// The script object of an instance ID, or null unless it is an instance of the field's class.
MonoObject* ScriptObjectFor(int instanceID, MonoClass* fieldClass, bool threaded)
{
    MonoObject* object = TransferPPtrToMonoObjectUnChecked(instanceID, threaded);
    if (object == nullptr || fieldClass == nullptr || !mono_class_is_subclass_of(mono_object_get_class(object), fieldClass, false))
        return nullptr;
    return object;
}

template<class TF> bool IsThreaded(TF& transfer) { return (transfer.GetFlags() & kLoadingThreadFlag) != 0; }

template<class TF> bool StoresBack(TF& transfer)
{
    if constexpr (TF::IsRemapPPtrTransfer())
        return transfer.IsWritingBack();
    else
        return TF::IsReading();
}

void ApplyScriptDataModified(TransferScriptInstance& level)
{
    if (level.instance == nullptr || level.klass == nullptr || level.klass != level.commonClasses->guiStyle)
        return;
    MonoMethod* apply = mono_class_get_method_from_name(level.klass, "Apply", 0);
    if (apply)
    {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(apply, level.instance, nullptr, &exception);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Single fields

template<class T, class TF>
void TransferValue(MonoObject* container, MonoClassField* field, const char* name, TransferMetaFlags meta, TF& transfer, bool isBool = false)
{
    if constexpr (TF::IsRemapPPtrTransfer())
        return;
    else if constexpr (TF::IsProxyTransfer())
    {
        // The type tree sees a field of a boxed instance at its place inside the instance (the curve
        // binder writes there); without an instance, at a local.
        T local{};
        T* value = container != nullptr && mono_class_is_valuetype(mono_object_get_class(container)) == 0
                       ? reinterpret_cast<T*>(reinterpret_cast<char*>(container) + mono_field_get_offset(field))
                       : &local;
        transfer.Transfer(*value, name, meta);
        if constexpr (sizeof(T) == 1)
            transfer.Align();
    }
    else
    {
        T value{};
        if (container)
            mono_field_get_value(container, field, &value);
        transfer.Transfer(value, name, meta);
        if constexpr (sizeof(T) == 1)
            transfer.Align();
        if constexpr (TF::IsReading())
        {
            if (container)
            {
                if constexpr (sizeof(T) == 1)
                    if (isBool)
                        value = value != 0 ? 1 : 0;
                mono_field_set_value(container, field, &value);
            }
        }
    }
}

template<class TF>
void TransferString(MonoObject* container, MonoClassField* field, const char* name, TF& transfer)
{
    if constexpr (TF::IsRemapPPtrTransfer())
        return;
    else
    {
        std::string value = MonoStringToCpp((MonoString*)GetObjectField(container, field));
        if constexpr (!TF::IsReading())
            value.resize(std::strlen(value.c_str()));
        transfer.Transfer(value, name, kFieldMeta);
        if constexpr (TF::IsReading())
            if (container)
                mono_field_set_value(container, field, MonoStringNewLength(value.data(), (int)value.size()));
    }
}

template<class TF>
void TransferReference(MonoObject* container, MonoClassField* field, MonoClass* fieldClass, const char* name, TF& transfer)
{
    MonoPPtr pptr;
    pptr.m_InstanceID = GetInstanceIDFromScriptingWrapper(GetObjectField(container, field));
    std::string typeName = PPtrTypeString(fieldClass);
    transfer.TransferWithTypeString(pptr, name, typeName.c_str(), kFieldMeta);
    if (container && StoresBack(transfer))
        mono_field_set_value(container, field, ScriptObjectFor(pptr.m_InstanceID, fieldClass, IsThreaded(transfer)));
}

// ---------------------------------------------------------------------------------------------------------
// GUIStyle and RectOffset: the native record each managed object holds in its first field, stored as
// the record's own layout through the GUI's copies.

void* NativeRecordOf(MonoObject* object)
{
    if (object == nullptr)
        return nullptr;
    MonoClassField* pointer = mono_class_get_field_from_name(mono_object_get_class(object), "m_Ptr");
    void* record = nullptr;
    if (pointer)
        mono_field_get_value(object, pointer, &record);
    return record;
}

void StoreNativeValue(MonoObject* object, StoredGUIStyle& stored)
{
    IScriptGUIHost* host = GetIScriptGUIHost();
    if (void* record = NativeRecordOf(object); record && host)
        host->StoreStyle(record, stored);
}

void StoreNativeValue(MonoObject* object, StoredRectOffset& stored)
{
    IScriptGUIHost* host = GetIScriptGUIHost();
    if (void* record = NativeRecordOf(object); record && host)
        host->StoreRectOffset(record, stored);
}

void LoadNativeValue(const StoredGUIStyle& stored, MonoObject* object)
{
    IScriptGUIHost* host = GetIScriptGUIHost();
    if (void* record = NativeRecordOf(object); record && host)
        host->LoadStyle(stored, record);
}

void LoadNativeValue(const StoredRectOffset& stored, MonoObject* object)
{
    IScriptGUIHost* host = GetIScriptGUIHost();
    if (void* record = NativeRecordOf(object); record && host)
        host->LoadRectOffset(stored, record);
}

// A null field gets a new default object first (except while only the layout is described).
template<class Stored, class TF>
void TransferNativeValue(TransferScriptInstance& level, MonoClassField* field, MonoClass* klass, const char* name, TF& transfer)
{
    MonoObject* object = GetObjectField(level.instance, field);
    if (object == nullptr && level.instance)
    {
        object = NewConstructed(klass);
        mono_field_set_value(level.instance, field, object);
    }
    if constexpr (TF::IsRemapPPtrTransfer())
        if (!Stored::MightContainPPtr())
            return;
    Stored stored;
    StoreNativeValue(object, stored);
    transfer.Transfer(stored, name, kFieldMeta);
    if (object && StoresBack(transfer))
        LoadNativeValue(stored, object);
}

// Whether a class may be stored as an embedded object: serializable, not the core library's, from a
// loaded script assembly.
bool IsEmbeddableClass(MonoClass* klass)
{
    if (klass == nullptr || (mono_class_get_flags(klass) & 0x2000) == 0)
        return false;
    MonoImage* image = mono_class_get_image(klass);
    if (image == mono_get_corlib())
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr && manager->GetAssemblyIndexFromImage(image) != -1;
}

template<class TF>
void TransferEmbeddedLevel(TransferScriptInstance& inner, const char* name, const char* typeName, TransferMetaFlags meta, TF& transfer)
{
    if constexpr (TF::IsProxyTransfer())
    {
        transfer.BeginTransfer(name, typeName, nullptr, meta);
        TransferScriptData(inner, transfer);
        transfer.EndTransfer();
    }
    else if constexpr (TF::IsSafeBinaryRead())
    {
        SafeBinaryRead::ConversionFunction converter = nullptr;
        int found = transfer.BeginTransfer(name, typeName, &converter);
        if (found == 0)
            return;
        if (found > 0)
            TransferScriptData(inner, transfer);
        else if (converter != nullptr)
            converter(inner.instance, transfer);
        transfer.EndTransfer();
    }
    else if constexpr (TF::IsRemapPPtrTransfer())
    {
        transfer.PushMetaFlag(meta);
        TransferScriptData(inner, transfer);
        transfer.PopMetaFlag();
    }
    else
        TransferScriptData(inner, transfer);
}

enum FieldOutcome { kFieldDone, kLevelCutOff };

template<class TF>
FieldOutcome TransferEmbeddedClass(TransferScriptInstance& level, MonoClassField* field, MonoClass* fieldClass, const char* name, TF& transfer)
{
    if (fieldClass == level.klass)
        return kFieldDone;
    if (level.depth > kMaxEmbeddingDepth)
        return kLevelCutOff;
    if (!IsEmbeddableClass(fieldClass))
        return kFieldDone;
    MonoObject* object = GetObjectField(level.instance, field);
    if (object == nullptr)
    {
        if (level.instance)
        {
            object = NewConstructed(fieldClass);
            mono_field_set_value(level.instance, field, object);
        }
        else
            object = mono_object_new(mono_domain_get(), fieldClass);
    }
    TransferScriptInstance inner;
    inner.instance = object;
    inner.klass = fieldClass;
    inner.serializePrivate = ClassDeclaresSerializePrivateVariables(fieldClass, *level.commonClasses);
    inner.commonClasses = level.commonClasses;
    inner.depth = level.depth + 1;
    TransferEmbeddedLevel(inner, name, mono_class_get_name(fieldClass), kFieldMeta, transfer);
    return kFieldDone;
}

// ---------------------------------------------------------------------------------------------------------
// Arrays and lists

struct ArrayTarget
{
    MonoObject* container = nullptr; // the object holding the array field (the list for a list)
    MonoClassField* field = nullptr;  // the array field (the list's item array)
    int32_t* listSize = nullptr;      // the list's count; null for a plain array
};

MonoArray* CurrentArray(const ArrayTarget& target) { return (MonoArray*)GetObjectField(target.container, target.field); }

uint32_t CurrentCount(const ArrayTarget& target)
{
    MonoArray* array = CurrentArray(target);
    uint32_t length = array ? (uint32_t)mono_array_length(array) : 0;
    if (target.listSize == nullptr)
        return length;
    uint32_t count = *target.listSize < 0 ? 0 : (uint32_t)*target.listSize;
    return count < length ? count : length;
}

void StoreArray(const ArrayTarget& target, MonoArray* array, uint32_t count)
{
    if (target.container == nullptr)
        return;
    mono_field_set_value(target.container, target.field, array);
    if (target.listSize)
        *target.listSize = (int32_t)count;
}

// The array to fill with `count` elements: the current one when the visitor keeps it, else a new one.
MonoArray* ArrayForCount(const ArrayTarget& target, MonoClass* elementClass, uint32_t count, bool keepWhenCountEqual)
{
    MonoArray* current = CurrentArray(target);
    if (keepWhenCountEqual && current && CurrentCount(target) == count && (uint32_t)mono_array_length(current) == count)
        return current;
    return mono_array_new(mono_domain_get(), elementClass, count);
}

template<class T, class TF>
void TransferValueArray(const ArrayTarget& target, MonoClass* elementClass, const char* name, TransferMetaFlags meta, TF& transfer, bool isBool = false)
{
    if constexpr (TF::IsRemapPPtrTransfer())
        return;
    else
    {
        std::vector<T> values(CurrentCount(target));
        if (!values.empty())
            std::memcpy(values.data(), mono_array_addr_with_size(CurrentArray(target), sizeof(T), 0), values.size() * sizeof(T));
        transfer.Transfer(values, name, meta);
        if constexpr (sizeof(T) == 1)
            transfer.Align();
        if constexpr (TF::IsReading())
        {
            if (target.container == nullptr)
                return;
            uint32_t count = (uint32_t)values.size();
            MonoArray* array = ArrayForCount(target, elementClass, count, TF::IsSafeBinaryRead());
            if (count)
            {
                if constexpr (sizeof(T) == 1)
                    if (isBool)
                        for (T& v : values)
                            v = v != 0 ? 1 : 0;
                std::memcpy(mono_array_addr_with_size(array, sizeof(T), 0), values.data(), count * sizeof(T));
            }
            StoreArray(target, array, count);
        }
    }
}

template<class TF>
void TransferStringArray(const ArrayTarget& target, const char* name, TF& transfer)
{
    if constexpr (TF::IsRemapPPtrTransfer())
        return;
    else
    {
        MonoArray* current = CurrentArray(target);
        std::vector<std::string> values(CurrentCount(target));
        for (size_t i = 0; i < values.size(); ++i)
        {
            values[i] = MonoStringToCpp(mono_array_get(current, MonoString*, i));
            if constexpr (!TF::IsReading())
                values[i].resize(std::strlen(values[i].c_str()));
        }
        transfer.Transfer(values, name, kFieldMeta);
        if constexpr (TF::IsReading())
        {
            if (target.container == nullptr)
                return;
            uint32_t count = (uint32_t)values.size();
            MonoArray* array = ArrayForCount(target, mono_get_string_class(), count, TF::IsSafeBinaryRead());
            for (uint32_t i = 0; i < count; ++i)
                mono_array_setref(array, i, MonoStringNewLength(values[i].data(), (int)values[i].size()));
            StoreArray(target, array, count);
        }
    }
}

template<class TF>
void TransferReferenceArray(const ArrayTarget& target, MonoClass* elementClass, const char* name, TransferMetaFlags meta, TF& transfer)
{
    MonoArray* current = CurrentArray(target);
    std::vector<MonoPPtr> values(CurrentCount(target));
    for (size_t i = 0; i < values.size(); ++i)
        values[i].m_InstanceID = GetInstanceIDFromScriptingWrapper(mono_array_get(current, MonoObject*, i));
    if constexpr (TF::IsProxyTransfer())
    {
        // The element node names the element class.
        std::string typeName = PPtrTypeString(elementClass);
        int32_t size = 0;
        MonoPPtr element;
        transfer.BeginTransfer(name, "vector", nullptr, meta);
        transfer.BeginArrayTransfer("Array", "Array", size, kNoTransferFlags);
        transfer.TransferWithTypeString(element, "data", typeName.c_str());
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
        return;
    }
    else
    {
        transfer.Transfer(values, name, meta);
        if (target.container == nullptr || !StoresBack(transfer))
            return;
        uint32_t count = (uint32_t)values.size();
        MonoArray* array = ArrayForCount(target, elementClass, count, !TF::IsReading() || TF::IsSafeBinaryRead());
        for (uint32_t i = 0; i < count; ++i)
            mono_array_setref(array, i, ScriptObjectFor(values[i].m_InstanceID, elementClass, IsThreaded(transfer)));
        StoreArray(target, array, count);
    }
}

// Arrays of styles and offsets: the values go through a native vector; readers fill a new array of
// new objects, the remapper writes back into the elements it has (new ones for null elements).
template<class Stored, class TF>
void TransferNativeValueArray(const ArrayTarget& target, MonoClass* elementClass, const char* name, TransferMetaFlags meta, TF& transfer)
{
    if constexpr (TF::IsRemapPPtrTransfer())
        if (!Stored::MightContainPPtr())
            return;
    MonoArray* current = CurrentArray(target);
    std::vector<Stored> values(CurrentCount(target));
    for (size_t i = 0; i < values.size(); ++i)
        StoreNativeValue(mono_array_get(current, MonoObject*, i), values[i]);
    transfer.Transfer(values, name, meta);
    if (target.container == nullptr || !StoresBack(transfer))
        return;
    uint32_t count = (uint32_t)values.size();
    MonoArray* array = ArrayForCount(target, elementClass, count, TF::IsRemapPPtrTransfer());
    for (uint32_t i = 0; i < count; ++i)
    {
        MonoObject* element = array == current ? mono_array_get(array, MonoObject*, i) : nullptr;
        if (element == nullptr)
        {
            element = NewConstructed(elementClass);
            mono_array_setref(array, i, element);
        }
        LoadNativeValue(values[i], element);
    }
    StoreArray(target, array, count);
}

// Gives an embedded-class array its new length: a plain array stays at exactly that length, a list's
// item array while it can hold the elements and the count does not shrink.
MonoArray* ResizeEmbeddedArray(const ArrayTarget& target, MonoClass* elementClass, uint32_t count)
{
    MonoArray* current = CurrentArray(target);
    bool keep;
    if (target.listSize == nullptr)
        keep = current && (uint32_t)mono_array_length(current) == count;
    else
        keep = current && (uint32_t)mono_array_length(current) >= count && (int64_t)count >= (int64_t)*target.listSize;
    MonoArray* array = keep ? current : mono_array_new(mono_domain_get(), elementClass, count);
    StoreArray(target, array, count);
    return array;
}

MonoObject* ElementOrNew(MonoArray* array, uint32_t index, MonoClass* elementClass)
{
    MonoObject* element = mono_array_get(array, MonoObject*, index);
    if (element == nullptr)
    {
        element = NewConstructed(elementClass);
        mono_array_setref(array, index, element);
    }
    return element;
}

template<class TF>
void TransferEmbeddedArray(TransferScriptInstance& level, const ArrayTarget& target, MonoClass* elementClass, const char* name, TransferMetaFlags meta, TF& transfer)
{
    TransferScriptInstance element;
    element.klass = elementClass;
    element.serializePrivate = ClassDeclaresSerializePrivateVariables(elementClass, *level.commonClasses);
    element.commonClasses = level.commonClasses;
    element.depth = level.depth + 1;
    const char* className = mono_class_get_name(elementClass);

    if constexpr (TF::IsProxyTransfer())
    {
        int32_t size = 0;
        transfer.BeginTransfer(name, className, nullptr, meta);
        transfer.BeginArrayTransfer("Array", "Array", size, kNoTransferFlags);
        transfer.BeginTransfer("data", "Generic Mono", nullptr, kNoTransferFlags);
        element.instance = nullptr;
        TransferScriptData(element, transfer);
        transfer.EndTransfer();
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (TF::IsSafeBinaryRead())
    {
        if (target.container == nullptr)
            return;
        SafeBinaryRead::ConversionFunction converter = nullptr;
        int found = transfer.BeginTransfer(name, className, &converter);
        if (found == 0)
            return;
        if (found > 0)
        {
            int32_t size = (int32_t)CurrentCount(target);
            if (transfer.BeginArrayTransfer("Array", "Array", size))
            {
                if (size >= 0 && transfer.GetCachedReader().CheckStoredCount(size, 0))
                {
                    MonoArray* array = ResizeEmbeddedArray(target, elementClass, (uint32_t)size);
                    for (uint32_t i = 0; i < (uint32_t)size && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
                    {
                        element.instance = ElementOrNew(array, i, elementClass);
                        int elementFound = transfer.BeginTransfer("data", "Generic Mono", nullptr);
                        if (elementFound > 0)
                            TransferScriptData(element, transfer);
                        if (elementFound != 0)
                            transfer.EndTransfer();
                    }
                }
                transfer.EndArrayTransfer();
            }
        }
        else if (converter != nullptr)
            converter(CurrentArray(target), transfer);
        transfer.EndTransfer();
    }
    else if constexpr (TF::IsReading())
    {
        int32_t count = 0;
        transfer.Transfer(count, "size");
        // Bounded as if every element took at least one byte.
        if (!transfer.GetCachedReader().CheckStoredCount(count, 0) || target.container == nullptr)
            return;
        MonoArray* array = ResizeEmbeddedArray(target, elementClass, (uint32_t)count);
        for (uint32_t i = 0; i < (uint32_t)count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
        {
            element.instance = ElementOrNew(array, i, elementClass);
            TransferScriptData(element, transfer);
        }
    }
    else
    {
        // Writer and remapper: null elements become default-constructed objects first.
        int32_t count = (int32_t)CurrentCount(target);
        MonoArray* array = CurrentArray(target);
        if constexpr (TF::IsWriting())
            transfer.Transfer(count, "size");
        if constexpr (TF::IsRemapPPtrTransfer())
            transfer.PushMetaFlag(meta);
        for (int32_t i = 0; i < count; ++i)
        {
            element.instance = ElementOrNew(array, (uint32_t)i, elementClass);
            TransferScriptData(element, transfer);
        }
        if constexpr (TF::IsRemapPPtrTransfer())
            transfer.PopMetaFlag();
    }
}

void UnsupportedEnum(const char* name)
{
    ErrorString(std::string("Unsupported enum type: ") + name);
}

// Resolves the field to the array it stores (a list's item array), then transfers it by element kind.
template<class TF>
void TransferFieldOfTypeArray(TransferScriptInstance& level, MonoClassField* field, MonoType* type, const char* name, TF& transfer)
{
    const CommonScriptingClasses& common = *level.commonClasses;
    int elementType = mono_type_get_type(type);
    ArrayTarget target;
    target.container = level.instance;
    target.field = field;
    MonoObject* list = nullptr;
    MonoClass* arrayClass = nullptr;
    if (elementType == MONO_TYPE_GENERICINST)
    {
        MonoClassField* items = GetMonoArrayFieldFromList(elementType, type, field);
        if (items == nullptr)
            return;
        MonoClass* listClass = ClassOf(type);
        list = GetObjectField(level.instance, field);
        if (list == nullptr && level.instance)
            list = NewConstructed(listClass);
        // The count is the field declared right after the item array.
        void* iterator = nullptr;
        MonoClassField* sizeField = nullptr;
        for (MonoClassField* f; (f = mono_class_get_fields(listClass, &iterator)) != nullptr;)
            if (f == items)
            {
                sizeField = mono_class_get_fields(listClass, &iterator);
                break;
            }
        target.container = list;
        target.field = items;
        target.listSize = list && sizeField ? (int32_t*)((char*)list + mono_field_get_offset(sizeField)) : nullptr;
        arrayClass = ClassOf(mono_field_get_type(items));
    }
    else
        arrayClass = ClassOf(type);

    MonoClass* elementClass = mono_class_get_element_class(arrayClass);
    int elementKind = mono_type_get_type(mono_class_get_type(elementClass));
    const TransferMetaFlags meta = kFieldMeta;
    bool handled = true;
    switch (elementKind)
    {
        case MONO_TYPE_U1: TransferValueArray<uint8_t>(target, elementClass, name, meta, transfer); break;
        case MONO_TYPE_BOOLEAN: TransferValueArray<uint8_t>(target, elementClass, name, kBoolFieldMeta, transfer, true); break;
        case MONO_TYPE_I4: TransferValueArray<int32_t>(target, elementClass, name, meta, transfer); break;
        case MONO_TYPE_R4: TransferValueArray<float>(target, elementClass, name, meta, transfer); break;
        case MONO_TYPE_STRING: TransferStringArray(target, name, transfer); break;
        case MONO_TYPE_VALUETYPE:
            if (elementClass == common.vector3) TransferValueArray<Vector3f>(target, elementClass, name, meta, transfer);
            else if (elementClass == common.vector2) TransferValueArray<Vector2f>(target, elementClass, name, meta, transfer);
            else if (elementClass == common.vector4) TransferValueArray<Vector4f>(target, elementClass, name, meta, transfer);
            else if (elementClass == common.quaternion) TransferValueArray<Quaternionf>(target, elementClass, name, meta, transfer);
            else if (elementClass == common.matrix4x4) TransferValueArray<Matrix4x4f>(target, elementClass, name, meta, transfer);
            else if (elementClass == common.color) TransferValueArray<ColorRGBAf>(target, elementClass, name, meta, transfer);
            else if (elementClass == common.color32) TransferValueArray<ColorRGBA32>(target, elementClass, name, meta, transfer);
            else if (elementClass == common.rect) TransferValueArray<Rectf>(target, elementClass, name, meta, transfer);
            else if (elementClass == common.layerMask) TransferValueArray<LayerMaskBits>(target, elementClass, name, meta, transfer);
            else if (mono_class_is_enum(elementClass))
            {
                int baseKind = mono_type_get_type(mono_class_enum_basetype(elementClass));
                if (baseKind == MONO_TYPE_U1) TransferValueArray<uint8_t>(target, elementClass, name, meta, transfer);
                else if (baseKind == MONO_TYPE_I4) TransferValueArray<int32_t>(target, elementClass, name, meta, transfer);
                else { UnsupportedEnum(name); handled = false; }
            }
            else
                handled = false;
            break;
        case MONO_TYPE_CLASS:
            if (GetClassIDFromScriptingClass(elementClass) != -1)
                TransferReferenceArray(target, elementClass, name, meta, transfer);
            else if (elementClass == common.guiStyle)
                TransferNativeValueArray<StoredGUIStyle>(target, elementClass, name, meta, transfer);
            else if (elementClass == common.rectOffset)
                TransferNativeValueArray<StoredRectOffset>(target, elementClass, name, meta, transfer);
            else if (level.depth <= kMaxEmbeddingDepth && IsEmbeddableClass(elementClass)
                     && (mono_class_get_flags(elementClass) & (MONO_TYPE_ATTR_ABSTRACT | MONO_TYPE_ATTR_INTERFACE)) == 0)
                TransferEmbeddedArray(level, target, elementClass, name, meta, transfer);
            else
                handled = false;
            break;
        default: handled = false; break;
    }
    // The list object goes back into the field it came from.
    if (handled && list != nullptr && level.instance)
        mono_field_set_value(level.instance, field, list);
}

template<class TF>
FieldOutcome TransferField(TransferScriptInstance& level, MonoClassField* field, TF& transfer)
{
    const CommonScriptingClasses& common = *level.commonClasses;
    MonoObject* container = level.instance;
    MonoType* type = mono_field_get_type(field);
    const char* name = mono_field_get_name(field);
    switch (mono_type_get_type(type))
    {
        case MONO_TYPE_BOOLEAN: TransferValue<uint8_t>(container, field, name, kBoolFieldMeta, transfer, true); return kFieldDone;
        case MONO_TYPE_U1: TransferValue<uint8_t>(container, field, name, kFieldMeta, transfer); return kFieldDone;
        case MONO_TYPE_I4: TransferValue<int32_t>(container, field, name, kFieldMeta, transfer); return kFieldDone;
        case MONO_TYPE_R4: TransferValue<float>(container, field, name, kFieldMeta, transfer); return kFieldDone;
        case MONO_TYPE_R8: TransferValue<double>(container, field, name, kFieldMeta, transfer); return kFieldDone;
        case MONO_TYPE_STRING: TransferString(container, field, name, transfer); return kFieldDone;
        case MONO_TYPE_VALUETYPE:
        {
            MonoClass* klass = ClassOf(type);
            if (klass == common.vector3) TransferValue<Vector3f>(container, field, name, kVectorFieldMeta, transfer);
            else if (klass == common.vector2) TransferValue<Vector2f>(container, field, name, kVectorFieldMeta, transfer);
            else if (klass == common.vector4) TransferValue<Vector4f>(container, field, name, kVectorFieldMeta, transfer);
            else if (klass == common.rect) TransferValue<Rectf>(container, field, name, kFieldMeta, transfer);
            else if (klass == common.quaternion) TransferValue<Quaternionf>(container, field, name, kVectorFieldMeta, transfer);
            else if (klass == common.matrix4x4) TransferValue<Matrix4x4f>(container, field, name, kFieldMeta, transfer);
            else if (klass == common.bounds) TransferValue<AABB>(container, field, name, kFieldMeta, transfer);
            else if (klass == common.color) TransferValue<ColorRGBAf>(container, field, name, kVectorFieldMeta, transfer);
            else if (klass == common.color32) TransferValue<ColorRGBA32>(container, field, name, kFieldMeta, transfer);
            else if (klass == common.layerMask) TransferValue<LayerMaskBits>(container, field, name, kFieldMeta, transfer);
            else if (mono_class_is_enum(klass))
            {
                int baseKind = mono_type_get_type(mono_class_enum_basetype(klass));
                if (baseKind == MONO_TYPE_U1) TransferValue<uint8_t>(container, field, name, kFieldMeta, transfer);
                else if (baseKind == MONO_TYPE_I4) TransferValue<int32_t>(container, field, name, kFieldMeta, transfer);
                else UnsupportedEnum(name);
            }
            return kFieldDone;
        }
        case MONO_TYPE_CLASS:
        {
            MonoClass* klass = ClassOf(type);
            if (common.multicastDelegate && mono_class_is_subclass_of(klass, common.multicastDelegate, false))
                return kFieldDone;
            if (GetClassIDFromScriptingClass(klass) != -1)
            {
                TransferReference(container, field, klass, name, transfer);
                return kFieldDone;
            }
            if (klass == common.guiStyle)
            {
                TransferNativeValue<StoredGUIStyle>(level, field, klass, name, transfer);
                return kFieldDone;
            }
            if (klass == common.rectOffset)
            {
                TransferNativeValue<StoredRectOffset>(level, field, klass, name, transfer);
                return kFieldDone;
            }
            // The curve and gradient classes wrap native objects that this build does not serialize yet.
            if (klass == common.animationCurve || klass == common.gradient)
                return kFieldDone;
            return TransferEmbeddedClass(level, field, klass, name, transfer);
        }
        case MONO_TYPE_SZARRAY:
        case MONO_TYPE_GENERICINST:
            TransferFieldOfTypeArray(level, field, type, name, transfer);
            return kFieldDone;
        default: return kFieldDone;
    }
}

bool IsSerializedField(TransferScriptInstance& level, MonoClassField* field)
{
    uint32_t flags = mono_field_get_flags(field);
    if (flags & (MONO_FIELD_ATTR_STATIC | MONO_FIELD_ATTR_INIT_ONLY | MONO_FIELD_ATTR_NOT_SERIALIZED))
        return false;
    switch (flags & MONO_FIELD_ATTR_FIELD_ACCESS_MASK)
    {
        case MONO_FIELD_ATTR_PRIVATE:
        case MONO_FIELD_ATTR_ASSEMBLY:
        case MONO_FIELD_ATTR_FAMILY:
        case MONO_FIELD_ATTR_FAM_OR_ASSEM:
            return level.serializePrivate || FieldHasAttribute(level.klass, field, level.commonClasses->serializeField);
        default: return true;
    }
}
}

bool ClassDeclaresSerializePrivateVariables(ScriptingClassPtr klass, const CommonScriptingClasses& common)
{
    if (klass == nullptr || common.serializePrivateVariables == nullptr)
        return false;
    MonoCustomAttrInfo* attrs = mono_custom_attrs_from_class(klass);
    bool has = HasAttribute(attrs, common.serializePrivateVariables);
    if (attrs)
        mono_custom_attrs_free(attrs);
    return has;
}

template<class TransferFunction>
void TransferScriptData(TransferScriptInstance& level, TransferFunction& transfer)
{
    const CommonScriptingClasses& common = *level.commonClasses;
    MonoClass* parent = mono_class_get_parent(level.klass);
    if (parent != nullptr && parent != common.riduRerereviz && parent != common.scriptableObject)
    {
        TransferScriptInstance base = level;
        base.klass = parent;
        base.serializePrivate = ClassDeclaresSerializePrivateVariables(parent, common);
        TransferScriptData(base, transfer);
    }
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(level.klass, &iterator))
    {
        if (!IsSerializedField(level, field))
            continue;
        if (TransferField(level, field, transfer) == kLevelCutOff)
            break;
    }
    if (StoresBack(transfer))
        ApplyScriptDataModified(level);
}

template void TransferScriptData(TransferScriptInstance&, StreamedBinaryWrite<false>&);
template void TransferScriptData(TransferScriptInstance&, StreamedBinaryRead<false>&);
template void TransferScriptData(TransferScriptInstance&, StreamedBinaryRead<true>&);
template void TransferScriptData(TransferScriptInstance&, RemapPPtrTransfer&);
template void TransferScriptData(TransferScriptInstance&, ProxyTransfer&);
template void TransferScriptData(TransferScriptInstance&, SafeBinaryRead&);
