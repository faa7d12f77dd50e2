#pragma once
// Moving data across the boundary to managed code: strings both ways, arrays, boxed values, object
// construction, the exceptions internal calls raise into scripts, assembly lookup along the assembly
// folders, and the attachment of engine threads. Everything is created in the current domain and runs on
// an attached thread; only the attached-thread table is shared between threads (under its mutex).

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/NerinString.h"

// Strings to the runtime; the empty managed string when the runtime cannot make one.
MonoString* MonoStringNew(const char* utf8);
MonoString* MonoStringNew(const std::string& utf8);
MonoString* MonoStringNewLength(const char* utf8, int byteCount);
MonoString* MonoStringNewUTF16(const uint16_t* utf16);
// Formatted into at most 5120 bytes; null when the runtime cannot make the string.
MonoString* MonoStringFormat(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
ScriptingStringPtr CreateScriptingString(const char* utf8);
ScriptingStringPtr CreateScriptingStringLength(const char* utf8, int byteCount);
ScriptingStringPtr CreateScriptingStringUTF16(const uint16_t* utf16);

// Strings from the runtime; the empty string for null. Short ASCII strings skip the runtime's conversion.
std::string MonoStringToCpp(MonoString* string);
std::string ScriptingStringToCpp(ScriptingStringPtr string);
// The text when the object is a managed string, else empty.
std::string MonoStringToCppChecked(MonoObject* object);
void StringMonoArrayToVector(MonoArray* array, std::vector<std::string>& result);
void StringMonoArrayToVector(MonoArray* array, std::vector<NerinStr>& result);
bool IsUtf16InAsciiRange(const uint16_t* units, int count);
// Copies units below 128 as bytes; false at the first other unit (destination holds the bytes so far).
bool FastTestAndConvertUtf16ToAscii(char* destination, const uint16_t* units, int count);
void fastUtf16ToAscii(char* destination, const uint16_t* units, int count);

// Arrays.
ScriptingArrayPtr CreateScriptingArray(ScriptingClassPtr elementClass, int count);
MonoArray* mono_array_new_2d(int length0, int length1, MonoClass* elementClass);
MonoArray* mono_array_new_3d(int length0, int length1, int length2, MonoClass* elementClass);
int mono_array_length_safe(MonoArray* array);

// Objects and classes.
// The value of a boxed Int32, else -1.
int MonoObjectToInt(MonoObject* object);
// The value of a boxed Boolean, else false.
bool MonoObjectToBool(MonoObject* object);
bool MonoSetObjectField(MonoObject* object, const char* fieldName, MonoObject* value);
// Runs the parameterless constructor the object's class itself declares; *exception is the thrown one.
void mono_runtime_object_init_exception(MonoObject* object, MonoObject** exception);
void mono_runtime_object_init_log_exception(MonoObject* object);
MonoObject* mono_class_get_object(MonoClass* klass);
MonoMethod* mono_reflection_method_get_method(MonoObject* methodInfo);
MonoClass* mono_type_get_class_or_element_class(MonoType* type);
// The element-array field of a List<T> field's class; null for anything else.
MonoClassField* GetMonoArrayFieldFromList(int elementType, MonoType* type, MonoClassField* field);
bool IsNonRiduRererevizNerinEngineType(MonoClass* klass);

// The two words that follow the object header in every managed engine-object wrapper.
struct NerinEngineObjectMemoryLayout
{
    int32_t instanceID;
    void* cachedPtr;
};
void SetReferenceDataOnScriptingWrapper(ScriptingObjectPtr wrapper, const NerinEngineObjectMemoryLayout& layout);

ScriptingClassPtr GetBuiltinScriptingClass(const char* name, bool optional = false);
ScriptingObjectPtr CreateEditorScriptableObjectIncomplete(ScriptingClassPtr klass);

int MonoDomainGetUniqueId();
void MonoDomainIncrementUniqueId();

// Exceptions raised into the managed caller of an internal call; they do not return. Messages are
// formatted into 5120 bytes (longer ones are cut).
[[noreturn]] void RaiseNullExceptionObject(MonoObject* object);
[[noreturn]] void RaiseNullException(const char* format, ...);
[[noreturn]] void RaiseArgumentException(const char* format, ...);
[[noreturn]] void RaiseOutOfRangeException(const char* format, ...);
[[noreturn]] void RaiseInvalidOperationException(const char* format, ...);
[[noreturn]] void RaiseSecurityException(const char* format, ...);
[[noreturn]] void RaiseManagedException(const char* nameSpace, const char* className, const char* format, ...);
[[noreturn]] void RaiseMonoException(const char* format, ...);

// Assemblies along the assembly folders.
MonoAssembly* mono_load_assembly_from_any_monopath(const char* fileName);
MonoMethod* mono_nerin_find_method(const char* assemblyFileName, const char* nameSpace, const char* className,
                                   const char* methodName);

// Thread attachment: at most four engine threads besides the main thread, each with a nesting count.
// Returns the calling thread's runtime thread, or null when the table is full.
MonoThread* AttachMonoThread(MonoDomain* domain);
// True when the calling thread had an entry; the runtime thread is detached when its count reaches 0.
bool DetachMonoThread(MonoThread* thread);
// True on the runtime's main thread or on a thread the runtime has attached.
bool IsCurrentThreadAttachedToScriptingRuntime();
// Logs "Thread is not attached to scripting runtime" (mode 0x40001).
void LogThreadNotAttached();

// Leaf internal calls that neither block nor create managed objects; cheaper than the ordinary kind.
void RegisterRawInternalCall(const char* name, const void* function);
// A leaf call runs in the runtime's managed state, where it must not log, block or run managed code. On a
// rare path that may (a transform change that other components answer), it leaves that state for the
// lifetime of one of these, as an ordinary call's wrapper does around the whole call. Raising a managed
// exception stays forbidden. Only on the thread of the script that made the call.
class LeafCallSlowPath
{
public:
    LeafCallSlowPath();
    ~LeafCallSlowPath();
    LeafCallSlowPath(const LeafCallSlowPath&) = delete;
    LeafCallSlowPath& operator=(const LeafCallSlowPath&) = delete;

private:
    void* m_Cookie;
    void* m_StackMark;
};
void RegisterInternalCall(const char* name, const void* function);
