#include "Runtime/Mono/ScriptingMethodFactory_Mono.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/MonoIncludes.h"

ScriptingMethod* ScriptingMethodFactory_Mono::Produce(ScriptingTypePtr klass, const char* name, int searchOptions)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if (std::strcmp(mono_method_get_name(method), name) != 0)
            continue;
        MonoMethodSignature* signature = mono_method_signature(method);
        if (signature == nullptr)
            continue;
        if (MethodDescriptionMatchesSearchFilter(searchOptions, mono_signature_is_instance(signature) != 0,
                                                 (int)mono_signature_get_param_count(signature)))
            return Produce(method);
    }
    return nullptr;
}

ScriptingMethod* ScriptingMethodFactory_Mono::Produce(BackendNativeMethod nativeMethod)
{
    ScriptingMethod* record = NERIN_NEW(ScriptingMethod, kMemManager)();
    record->monoMethod = nativeMethod;
    MonoMethodSignature* signature = mono_method_signature(nativeMethod);
    record->isInstance = signature && mono_signature_is_instance(signature) != 0;
    return record;
}

void ScriptingMethodFactory_Mono::Release(ScriptingMethod* method)
{
    NERIN_DELETE(method, kMemManager);
}
