#pragma once
// The handle types through which engine code refers to things of the script runtime. They are the
// runtime's own structs, only forward-declared here so that engine headers never include the runtime.
// A null handle means "none" everywhere.

struct MonoObject;
struct MonoClass;
struct MonoMethod;
struct MonoImage;
struct MonoAssembly;
struct MonoDomain;
struct MonoString;
struct MonoArray;
struct MonoException;
struct MonoType;
struct MonoClassField;
struct MonoThread;
struct MonoReflectionType;
struct MonoVTable;

struct ScriptingMethod;
class ScriptingMethodRegistry;
class ScriptingTypeRegistry;
struct ScriptingArguments;

typedef MonoObject* ScriptingObjectPtr;
typedef MonoClass* ScriptingClassPtr;
typedef MonoClass* ScriptingTypePtr;
typedef MonoMethod* BackendNativeMethod;
typedef MonoClass* BackendNativeType;
typedef ScriptingMethod* ScriptingMethodPtr;
typedef MonoString* ScriptingStringPtr;
typedef MonoArray* ScriptingArrayPtr;
typedef MonoObject* ScriptingExceptionPtr;
typedef MonoReflectionType* ScriptingSystemTypeObjectPtr;
typedef MonoClassField* ScriptingFieldPtr;
typedef MonoImage* ScriptingImagePtr;
typedef MonoDomain* ScriptingDomainPtr;

extern const char* const kEngineNameSpace;         // "NerinEngine"
extern const char* const kEditorNameSpace;         // "NerinEditor"
extern const char* const kEditorInternalNameSpace; // "NerinEditorInternal"
