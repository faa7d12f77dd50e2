#include "Runtime/Scripting/ScriptingArguments.h"

#include <cstring>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Utilities/LogAssert.h"

ScriptingArguments::ScriptingArguments() : argumentCount(0)
{
    std::memset(values, 0, sizeof(values));
    std::memset(arguments, 0, sizeof(arguments));
    std::memset(argumentTypes, 0, sizeof(argumentTypes));
}

bool ScriptingArguments::HasRoom()
{
    if (argumentCount < kMaxArgs)
        return true;
    ErrorString("A managed call can take at most 10 arguments; the argument was not added");
    return false;
}

bool ScriptingArguments::AddValue(int32_t bits, ArgType type)
{
    if (!HasRoom())
        return false;
    values[argumentCount].ints = bits;
    arguments[argumentCount] = &values[argumentCount];
    argumentTypes[argumentCount] = type;
    argumentCount++;
    return true;
}

bool ScriptingArguments::AddReference(void* reference, ArgType type)
{
    if (!HasRoom())
        return false;
    arguments[argumentCount] = reference;
    argumentTypes[argumentCount] = type;
    argumentCount++;
    return true;
}

bool ScriptingArguments::AddBoolean(bool value) { return AddValue(value ? 1 : 0, ARGTYPE_BOOLEAN); }
bool ScriptingArguments::AddInt(int value) { return AddValue(value, ARGTYPE_INT); }
bool ScriptingArguments::AddEnum(int value) { return AddValue(value, ARGTYPE_ENUM); }

bool ScriptingArguments::AddFloat(float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return AddValue(bits, ARGTYPE_FLOAT);
}

bool ScriptingArguments::AddString(const char* utf8)
{
    if (!HasRoom())
        return false;
    return AddReference(MonoStringNew(utf8), ARGTYPE_STRING);
}

bool ScriptingArguments::AddString(const std::string& utf8) { return AddString(utf8.c_str()); }
bool ScriptingArguments::AddObject(ScriptingObjectPtr object) { return AddReference(object, ARGTYPE_OBJECT); }
bool ScriptingArguments::AddStruct(void* data) { return AddReference(data, ARGTYPE_STRUCT); }
bool ScriptingArguments::AddArray(ScriptingArrayPtr array) { return AddReference(array, ARGTYPE_ARRAY); }

void ScriptingArguments::AdjustArgumentsToMatchMethod(ScriptingMethodPtr method)
{
    if (method == nullptr)
        return;
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    int parameterCount = signature ? (int)mono_signature_get_param_count(signature) : 0;
    if (parameterCount < argumentCount)
        argumentCount = parameterCount;
}

bool ScriptingArguments::CheckArgumentsAgainstMethod(ScriptingMethodPtr method)
{
    if (method == nullptr)
        return false;
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    int parameterCount = signature ? (int)mono_signature_get_param_count(signature) : 0;
    if (parameterCount != argumentCount)
        return false;

    void* iterator = nullptr;
    for (int i = 0; i < argumentCount; i++)
    {
        MonoType* parameterType = mono_signature_get_params(signature, &iterator);
        if (argumentTypes[i] != ARGTYPE_OBJECT || arguments[i] == nullptr || parameterType == nullptr)
            continue;
        MonoClass* parameterClass = mono_class_from_mono_type(parameterType);
        MonoClass* argumentClass = mono_object_get_class((MonoObject*)arguments[i]);
        // Class derivation only: interfaces are not considered.
        if (!mono_class_is_subclass_of(argumentClass, parameterClass, false))
            return false;
    }
    return true;
}
