#pragma once
// The thin functions through which engine code touches classes, methods, objects and garbage-collector
// handles of the script runtime. Each is one direct use of the runtime; all run on attached threads.

#include <cstdint>
#include <vector>

#include "Runtime/Interfaces/IScriptingObjectBinding.h"
#include "Runtime/Scripting/ScriptingTypes.h"

bool scripting_method_is_instance(ScriptingMethodPtr method);
// Invokes with the arguments' pointer array (null arguments: none); a thrown exception goes to *exception.
ScriptingObjectPtr scripting_method_invoke(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                           ScriptingArguments* arguments, ScriptingExceptionPtr* exception);
const char* scripting_method_get_name(ScriptingMethodPtr method);
int scripting_method_get_argument_count(ScriptingMethodPtr method, ScriptingTypeRegistry& typeRegistry);
// Null for a method without a result.
ScriptingTypePtr scripting_method_get_returntype(ScriptingMethodPtr method, ScriptingTypeRegistry& typeRegistry);
// The class of the first parameter (the index is not consulted); null without parameters.
ScriptingTypePtr scripting_method_get_nth_argumenttype(ScriptingMethodPtr method, int index,
                                                       ScriptingTypeRegistry& typeRegistry);
bool scripting_method_has_attribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);

// A new object of the class in the current domain; no constructor runs.
ScriptingObjectPtr scripting_object_new(ScriptingTypePtr klass);
void scripting_object_invoke_default_constructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception);
ScriptingTypePtr scripting_object_get_class(ScriptingObjectPtr object, ScriptingTypeRegistry& typeRegistry);
// The record of the override that the object's class uses.
ScriptingMethodPtr scripting_object_get_virtual_method(ScriptingObjectPtr object, ScriptingMethodPtr method,
                                                       ScriptingMethodRegistry& methodRegistry);

const char* scripting_class_get_name(ScriptingClassPtr klass);
const char* scripting_class_get_namespace(ScriptingClassPtr klass);
ScriptingTypePtr scripting_class_get_parent(ScriptingClassPtr klass, ScriptingTypeRegistry& typeRegistry);
// True when klass is base, derives from it, or implements it (base an interface).
bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr base);
bool scripting_class_is_enum(ScriptingClassPtr klass);
void scripting_class_get_methods(ScriptingClassPtr klass, ScriptingMethodRegistry& methodRegistry,
                                 std::vector<ScriptingMethod*>& result);
ScriptingTypePtr scripting_class_from_systemtypeinstance(ScriptingSystemTypeObjectPtr systemType,
                                                         ScriptingTypeRegistry& typeRegistry);

// The garbage-collector handles (scripting_gchandle_new and the others) are declared with the object
// model's binding interface; the runtime's binding is installed by InitializeMonoFromMain.
void scripting_gc_collect(int generation);

// The runtime's implementation of the object model's binding interface (strong handles are pinned, weak
// handles track resurrection).
IScriptingObjectBinding& GetMonoScriptingObjectBinding();
int scripting_gc_maxgeneration();
