#pragma once
// Helpers of the camera, light, settings, shader, texture and mesh binding files: managed arrays of
// value records and of engine objects, and shader property names given as strings.

#include <cstring>
#include <string>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

// The runtime's table of common classes; null before the engine assembly is loaded.
inline CommonScriptingClasses* BindingCommonClasses()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

inline int BindingArrayLength(ScriptingArrayPtr array)
{
    return array != nullptr ? int(mono_array_length(array)) : 0;
}

// The elements of a managed array of value records, read and written in place.
template<class T>
inline T* BindingArrayData(ScriptingArrayPtr array)
{
    return array != nullptr ? reinterpret_cast<T*>(mono_array_addr_with_size(array, sizeof(T), 0)) : nullptr;
}

// A new managed array of count records of the element class, copied from data (left as the runtime
// cleared it when data is null); null when the class is not known.
template<class T>
inline ScriptingArrayPtr CreateBindingValueArray(ScriptingClassPtr elementClass, int count, const T* data)
{
    if (elementClass == nullptr)
        return nullptr;
    ScriptingArrayPtr array = CreateScriptingArray(elementClass, count);
    if (array != nullptr && data != nullptr && count > 0)
        std::memcpy(BindingArrayData<T>(array), data, size_t(count) * sizeof(T));
    return array;
}

// A managed array of the wrappers of the objects, of the managed class of the class ID; an object
// without a wrapper class is a null element.
template<class Container>
inline ScriptingArrayPtr CreateBindingObjectArray(int classID, const Container& objects)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingClassPtr klass = manager != nullptr ? manager->ClassIDToScriptingClass(classID) : nullptr;
    if (klass == nullptr)
        return nullptr;
    ScriptingArrayPtr array = CreateScriptingArray(klass, int(objects.size()));
    int index = 0;
    for (Object* object : objects)
        mono_array_setref(array, index++, ObjectToScriptingObjectImpl(object));
    return array;
}

// A shader property name given as a string: null is the invalid property, plain ASCII names of at most
// 255 code units are converted without the runtime's UTF-8 conversion.
inline Tintcraft::FastPropertyName ScriptingStringToProperty(ICallString name)
{
    Tintcraft::FastPropertyName property;
    if (name.IsNull())
        return property;
    const int length = name.Length();
    if (length <= 255)
    {
        char ascii[256];
        const uint16_t* units = reinterpret_cast<const uint16_t*>(mono_string_chars(name.str));
        if (FastTestAndConvertUtf16ToAscii(ascii, units, length))
        {
            ascii[length] = '\0';
            property.Init(ascii);
            return property;
        }
    }
    property.Init(name.AsUTF8().c_str());
    return property;
}
