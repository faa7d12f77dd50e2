#include "Runtime/Scripting/ScriptingBackendApi.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingArguments.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/ScriptingTypeRegistry.h"

bool scripting_method_is_instance(ScriptingMethodPtr method)
{
    return method->isInstance;
}

ScriptingObjectPtr scripting_method_invoke(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                           ScriptingArguments* arguments, ScriptingExceptionPtr* exception)
{
    void** params = arguments ? arguments->InMonoFormat() : nullptr;
    return mono_runtime_invoke(method->monoMethod, target, params, exception);
}

const char* scripting_method_get_name(ScriptingMethodPtr method)
{
    return mono_method_get_name(method->monoMethod);
}

int scripting_method_get_argument_count(ScriptingMethodPtr method, ScriptingTypeRegistry&)
{
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    return signature ? (int)mono_signature_get_param_count(signature) : 0;
}

ScriptingTypePtr scripting_method_get_returntype(ScriptingMethodPtr method, ScriptingTypeRegistry& typeRegistry)
{
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    MonoType* type = signature ? mono_signature_get_return_type(signature) : nullptr;
    if (type == nullptr || mono_type_get_type(type) == MONO_TYPE_VOID)
        return nullptr;
    return typeRegistry.GetType(mono_class_from_mono_type(type));
}

ScriptingTypePtr scripting_method_get_nth_argumenttype(ScriptingMethodPtr method, int, ScriptingTypeRegistry& typeRegistry)
{
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    if (signature == nullptr || mono_signature_get_param_count(signature) == 0)
        return nullptr;
    void* iterator = nullptr;
    MonoType* type = mono_signature_get_params(signature, &iterator);
    return type ? typeRegistry.GetType(mono_class_from_mono_type(type)) : nullptr;
}

bool scripting_method_has_attribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    if (attributeClass == nullptr)
        return false;
    MonoCustomAttrInfo* info = mono_custom_attrs_from_method(method->monoMethod);
    if (info == nullptr)
        return false;
    bool has = mono_custom_attrs_has_attr(info, attributeClass) != 0;
    mono_custom_attrs_free(info);
    return has;
}

ScriptingObjectPtr scripting_object_new(ScriptingTypePtr klass)
{
    return mono_object_new(mono_domain_get(), klass);
}

void scripting_object_invoke_default_constructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception)
{
    mono_runtime_object_init_exception(object, exception);
}

ScriptingTypePtr scripting_object_get_class(ScriptingObjectPtr object, ScriptingTypeRegistry& typeRegistry)
{
    return typeRegistry.GetType(mono_object_get_class(object));
}

ScriptingMethodPtr scripting_object_get_virtual_method(ScriptingObjectPtr object, ScriptingMethodPtr method,
                                                       ScriptingMethodRegistry& methodRegistry)
{
    return methodRegistry.GetMethod(mono_object_get_virtual_method(object, method->monoMethod));
}

const char* scripting_class_get_name(ScriptingClassPtr klass)
{
    return mono_class_get_name(klass);
}

const char* scripting_class_get_namespace(ScriptingClassPtr klass)
{
    return mono_class_get_namespace(klass);
}

ScriptingTypePtr scripting_class_get_parent(ScriptingClassPtr klass, ScriptingTypeRegistry& typeRegistry)
{
    MonoClass* parent = mono_class_get_parent(klass);
    return parent ? typeRegistry.GetType(parent) : nullptr;
}

bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && mono_class_is_subclass_of(klass, base, true) != 0;
}

bool scripting_class_is_enum(ScriptingClassPtr klass)
{
    return mono_class_is_enum(klass) != 0;
}

void scripting_class_get_methods(ScriptingClassPtr klass, ScriptingMethodRegistry& methodRegistry,
                                 std::vector<ScriptingMethod*>& result)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        result.push_back(methodRegistry.GetMethod(method));
}

ScriptingTypePtr scripting_class_from_systemtypeinstance(ScriptingSystemTypeObjectPtr systemType,
                                                         ScriptingTypeRegistry& typeRegistry)
{
    return typeRegistry.GetType(systemType);
}

ScriptingTypePtr ScriptingTypeRegistry::GetType(ScriptingSystemTypeObjectPtr systemType)
{
    if (systemType == nullptr)
        return nullptr;
    MonoType* type = mono_reflection_type_get_type(systemType);
    return type ? GetType(mono_class_from_mono_type(type)) : nullptr;
}

namespace
{
class MonoScriptingObjectBinding : public IScriptingObjectBinding
{
public:
    uint32_t GCHandleNew(MonoObject* object) override { return mono_gchandle_new(object, true); }
    uint32_t GCHandleWeakNew(MonoObject* object) override { return mono_gchandle_new_weakref(object, true); }
    MonoObject* GCHandleGetTarget(uint32_t handle) override { return handle ? mono_gchandle_get_target(handle) : nullptr; }
    void GCHandleFree(uint32_t handle) override
    {
        if (handle)
            mono_gchandle_free(handle);
    }
    // The managed Object holds the instance ID and then the cached native pointer after its header.
    void SetCachedPtrOnScriptingWrapper(MonoObject* wrapper, void* nativePointer) override
    {
        if (wrapper == nullptr)
            return;
        NerinEngineObjectMemoryLayout* layout = (NerinEngineObjectMemoryLayout*)((char*)wrapper + sizeof(void*) * 2);
        layout->cachedPtr = nativePointer;
    }
};
}

IScriptingObjectBinding& GetMonoScriptingObjectBinding()
{
    static MonoScriptingObjectBinding s_Binding;
    return s_Binding;
}

void scripting_gc_collect(int generation)
{
    mono_gc_collect(generation);
}

int scripting_gc_maxgeneration()
{
    return mono_gc_max_generation();
}
