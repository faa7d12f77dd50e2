#include "Runtime/ExportGenerated/BindingStringArrays.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"

ScriptingArrayPtr StringVectorToMono(const std::vector<std::string>& strings)
{
    MonoArray* array = CreateScriptingArray(mono_get_string_class(), int(strings.size()));
    for (size_t i = 0; i < strings.size(); ++i)
        mono_array_setref(array, i, CreateScriptingString(strings[i].c_str()));
    return array;
}
