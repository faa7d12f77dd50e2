#include "Runtime/Mono/MonoUtility.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kMessageBufferSize = 5120;
const int kFastStringUnits = 256;

MonoString* EmptyIfNull(MonoString* string)
{
    return string ? string : mono_string_new(mono_domain_get(), "");
}
}

MonoString* MonoStringNew(const char* utf8)
{
    return EmptyIfNull(mono_string_new(mono_domain_get(), utf8 ? utf8 : ""));
}

MonoString* MonoStringNew(const std::string& utf8)
{
    return MonoStringNew(utf8.c_str());
}

MonoString* MonoStringNewLength(const char* utf8, int byteCount)
{
    return EmptyIfNull(mono_string_new_len(mono_domain_get(), utf8 ? utf8 : "", utf8 ? byteCount : 0));
}

MonoString* MonoStringNewUTF16(const uint16_t* utf16)
{
    static const uint16_t kEmpty[1] = { 0 };
    const uint16_t* text = utf16 ? utf16 : kEmpty;
    return EmptyIfNull(mono_string_from_utf16((mono_unichar2*)text));
}

MonoString* MonoStringFormat(const char* format, ...)
{
    char buffer[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return mono_string_new(mono_domain_get(), buffer);
}

ScriptingStringPtr CreateScriptingString(const char* utf8) { return MonoStringNew(utf8); }
ScriptingStringPtr CreateScriptingStringLength(const char* utf8, int byteCount) { return MonoStringNewLength(utf8, byteCount); }
ScriptingStringPtr CreateScriptingStringUTF16(const uint16_t* utf16) { return MonoStringNewUTF16(utf16); }

bool IsUtf16InAsciiRange(const uint16_t* units, int count)
{
    for (int i = 0; i < count; i++)
        if (units[i] >= 128)
            return false;
    return true;
}

bool FastTestAndConvertUtf16ToAscii(char* destination, const uint16_t* units, int count)
{
    for (int i = 0; i < count; i++)
    {
        if (units[i] >= 128)
            return false;
        destination[i] = (char)units[i];
    }
    return true;
}

void fastUtf16ToAscii(char* destination, const uint16_t* units, int count)
{
    for (int i = 0; i < count; i++)
        destination[i] = (char)(units[i] & 0xFF);
}

std::string MonoStringToCpp(MonoString* string)
{
    if (string == nullptr)
        return std::string();
    int length = mono_string_length(string);
    const uint16_t* units = (const uint16_t*)mono_string_chars(string);
    if (length <= kFastStringUnits)
    {
        char buffer[kFastStringUnits];
        if (FastTestAndConvertUtf16ToAscii(buffer, units, length))
            return std::string(buffer, length);
    }
    char* utf8 = mono_string_to_utf8(string);
    if (utf8 == nullptr)
        return std::string();
    std::string result(utf8);
    mono_free(utf8);
    return result;
}

std::string ScriptingStringToCpp(ScriptingStringPtr string)
{
    return MonoStringToCpp(string);
}

std::string MonoStringToCppChecked(MonoObject* object)
{
    if (object == nullptr)
        return std::string();
    MonoType* type = mono_class_get_type(mono_object_get_class(object));
    if (mono_type_get_type(type) != MONO_TYPE_STRING)
        return std::string();
    return MonoStringToCpp((MonoString*)object);
}

namespace
{
template<class Vector>
void StringArrayToVector(MonoArray* array, Vector& result)
{
    int length = mono_array_length_safe(array);
    result.resize(length);
    for (int i = 0; i < length; i++)
    {
        std::string text = MonoStringToCpp(mono_array_get(array, MonoString*, i));
        result[i].assign(text.data(), text.size());
    }
}
}

void StringMonoArrayToVector(MonoArray* array, std::vector<std::string>& result) { StringArrayToVector(array, result); }
void StringMonoArrayToVector(MonoArray* array, std::vector<NerinStr>& result) { StringArrayToVector(array, result); }

ScriptingArrayPtr CreateScriptingArray(ScriptingClassPtr elementClass, int count)
{
    return mono_array_new(mono_domain_get(), elementClass, count);
}

MonoArray* mono_array_new_2d(int length0, int length1, MonoClass* elementClass)
{
    uintptr_t lengths[2] = { (uintptr_t)length0, (uintptr_t)length1 };
    MonoClass* arrayClass = mono_array_class_get(elementClass, 2);
    return mono_array_new_full(mono_domain_get(), arrayClass, lengths, nullptr);
}

MonoArray* mono_array_new_3d(int length0, int length1, int length2, MonoClass* elementClass)
{
    uintptr_t lengths[3] = { (uintptr_t)length0, (uintptr_t)length1, (uintptr_t)length2 };
    MonoClass* arrayClass = mono_array_class_get(elementClass, 3);
    return mono_array_new_full(mono_domain_get(), arrayClass, lengths, nullptr);
}

int mono_array_length_safe(MonoArray* array)
{
    return array ? (int)mono_array_length(array) : 0;
}

namespace
{
int BoxedElementType(MonoObject* object)
{
    if (object == nullptr)
        return -1;
    return mono_type_get_type(mono_class_get_type(mono_object_get_class(object)));
}
}

int MonoObjectToInt(MonoObject* object)
{
    if (BoxedElementType(object) != MONO_TYPE_I4)
        return -1;
    return *(int32_t*)mono_object_unbox(object);
}

bool MonoObjectToBool(MonoObject* object)
{
    if (BoxedElementType(object) != MONO_TYPE_BOOLEAN)
        return false;
    return *(MonoBoolean*)mono_object_unbox(object) != 0;
}

bool MonoSetObjectField(MonoObject* object, const char* fieldName, MonoObject* value)
{
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), fieldName);
    if (field == nullptr)
        return false;
    mono_field_set_value(object, field, value);
    return true;
}

void mono_runtime_object_init_exception(MonoObject* object, MonoObject** exception)
{
    *exception = nullptr;
    MonoClass* klass = mono_object_get_class(object);
    MonoMethod* constructor = nullptr;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if (std::strcmp(mono_method_get_name(method), ".ctor") != 0)
            continue;
        MonoMethodSignature* signature = mono_method_signature(method);
        if (signature && mono_signature_get_param_count(signature) == 0)
        {
            constructor = method;
            break;
        }
    }
    if (constructor == nullptr)
        return;
    if (!IsCurrentThreadAttachedToScriptingRuntime())
    {
        LogThreadNotAttached();
        return;
    }
    mono_runtime_invoke(constructor, object, nullptr, exception);
}

void mono_runtime_object_init_log_exception(MonoObject* object)
{
    if (object == nullptr)
        return;
    MonoObject* exception = nullptr;
    mono_runtime_object_init_exception(object, &exception);
    if (exception != nullptr)
        LogException(exception);
}

MonoObject* mono_class_get_object(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    MonoType* type = mono_class_get_type(klass);
    if (type == nullptr)
        return nullptr;
    return (MonoObject*)mono_type_get_object(mono_domain_get(), type);
}

MonoMethod* mono_reflection_method_get_method(MonoObject* methodInfo)
{
    if (methodInfo == nullptr)
        return nullptr;
    // The runtime method is the first field after the object header.
    return *(MonoMethod**)((char*)methodInfo + sizeof(void*) * 2);
}

MonoClass* mono_type_get_class_or_element_class(MonoType* type)
{
    return mono_class_from_mono_type(type);
}

MonoClassField* GetMonoArrayFieldFromList(int elementType, MonoType* type, MonoClassField*)
{
    if (elementType != MONO_TYPE_GENERICINST)
        return nullptr;
    MonoClass* klass = mono_class_from_mono_type(type);
    if (klass == nullptr || mono_class_get_image(klass) != mono_get_corlib()
        || std::strcmp(mono_class_get_name(klass), "List`1") != 0)
        return nullptr;
    void* iterator = nullptr;
    mono_class_get_fields(klass, &iterator);
    return mono_class_get_fields(klass, &iterator);
}

bool IsNonRiduRererevizNerinEngineType(MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || klass == nullptr || mono_class_get_image(klass) != manager->GetEngineImage())
        return false;
    MonoClass* behaviour = manager->GetCommonClasses().riduRerereviz;
    return behaviour == nullptr || !mono_class_is_subclass_of(klass, behaviour, false);
}

void SetReferenceDataOnScriptingWrapper(ScriptingObjectPtr wrapper, const NerinEngineObjectMemoryLayout& layout)
{
    // Mirrors the managed Object: the instance ID, then the pointer-aligned cached pointer.
    char* fields = (char*)wrapper + sizeof(void*) * 2;
    std::memcpy(fields, &layout.instanceID, sizeof(layout.instanceID));
    std::memcpy(fields + offsetof(NerinEngineObjectMemoryLayout, cachedPtr), &layout.cachedPtr, sizeof(void*));
}

ScriptingClassPtr GetBuiltinScriptingClass(const char* name, bool optional)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager ? manager->GetBuiltinMonoClass(name, optional) : nullptr;
}

ScriptingObjectPtr CreateEditorScriptableObjectIncomplete(ScriptingClassPtr klass)
{
    ErrorString(std::string("Instance of ") + (klass ? mono_class_get_name(klass) : "")
                + " couldn't be created because there is no script with that name.");
    return nullptr;
}

namespace
{
int s_CurrentDomainId = 0;
}

int MonoDomainGetUniqueId() { return s_CurrentDomainId; }
void MonoDomainIncrementUniqueId() { s_CurrentDomainId++; }

// The runtime unwinds through the raising frames by copying them; they carry no sanitizer red zones.
#if defined(__clang__) || defined(__GNUC__)
#define NERIN_RAISE_FRAME __attribute__((no_sanitize_address))
#else
#define NERIN_RAISE_FRAME
#endif

namespace
{
[[noreturn]] NERIN_RAISE_FRAME void RaiseDotNetExceptionImpl(const char* nameSpace, const char* className, const char* format, va_list args)
{
    char buffer[kMessageBufferSize];
    vsnprintf(buffer, sizeof(buffer), format ? format : "", args);
    MonoException* exception = mono_exception_from_name_msg(mono_get_corlib(), nameSpace, className, buffer);
    mono_raise_exception(exception);
    abort();
}

[[noreturn]] NERIN_RAISE_FRAME void RaiseSystemExceptionImpl(const char* className, const char* format, va_list args)
{
    RaiseDotNetExceptionImpl("System", className, format, args);
}
}

NERIN_RAISE_FRAME void RaiseNullExceptionObject(MonoObject*)
{
    mono_raise_exception(mono_exception_from_name_msg(mono_get_corlib(), "System", "NullReferenceException", ""));
    abort();
}

#define NERIN_RAISE_SYSTEM(functionName, className)                                                             \
    NERIN_RAISE_FRAME void functionName(const char* format, ...)                                                                 \
    {                                                                                                          \
        va_list args;                                                                                          \
        va_start(args, format);                                                                                \
        RaiseSystemExceptionImpl(className, format, args);                                                     \
    }

NERIN_RAISE_SYSTEM(RaiseNullException, "NullReferenceException")
NERIN_RAISE_SYSTEM(RaiseArgumentException, "ArgumentException")
NERIN_RAISE_SYSTEM(RaiseOutOfRangeException, "IndexOutOfRangeException")
NERIN_RAISE_SYSTEM(RaiseInvalidOperationException, "InvalidOperationException")
#undef NERIN_RAISE_SYSTEM

NERIN_RAISE_FRAME void RaiseSecurityException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseDotNetExceptionImpl("System.Security", "SecurityException", format, args);
}

NERIN_RAISE_FRAME void RaiseManagedException(const char* nameSpace, const char* className, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseDotNetExceptionImpl(nameSpace, className, format, args);
}

NERIN_RAISE_FRAME void RaiseMonoException(const char* format, ...)
{
    char buffer[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format ? format : "", args);
    va_end(args);
    MonoManager* manager = GetMonoManagerPtr();
    MonoImage* engineImage = manager ? manager->GetEngineImage() : nullptr;
    MonoException* exception = nullptr;
    if (engineImage != nullptr && mono_class_from_name(engineImage, kEngineNameSpace, "NerinException") != nullptr)
        exception = mono_exception_from_name_msg(engineImage, kEngineNameSpace, "NerinException", buffer);
    else
        exception = mono_exception_from_name_msg(mono_get_corlib(), "System", "Exception", buffer);
    mono_raise_exception(exception);
    abort();
}

MonoAssembly* mono_load_assembly_from_any_monopath(const char* fileName)
{
    if (MonoPathContainer::g_MonoPaths == nullptr)
        return nullptr;
    for (const std::string& folder : *MonoPathContainer::g_MonoPaths)
    {
        std::string path = folder + "/" + fileName;
        if (MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), path.c_str()))
            return assembly;
    }
    return nullptr;
}

MonoMethod* mono_nerin_find_method(const char* assemblyFileName, const char* nameSpace, const char* className,
                                   const char* methodName)
{
    MonoAssembly* assembly = mono_load_assembly_from_any_monopath(assemblyFileName);
    if (assembly == nullptr)
        return nullptr;
    return MonoManager::FindStaticMonoMethod(mono_assembly_get_image(assembly), className, nameSpace, methodName);
}

namespace
{
struct AttachedThread
{
    Thread::ThreadID threadID;
    bool used;
    MonoThread* monoThread;
    int attachCount;
};

const int kMaxAttachedThreads = 4;
AttachedThread s_AttachedThreads[kMaxAttachedThreads] = {};

Mutex& AttachedThreadsMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}
}

MonoThread* AttachMonoThread(MonoDomain* domain)
{
    Mutex::AutoLock lock(AttachedThreadsMutex());
    Thread::ThreadID self = Thread::GetCurrentThreadID();
    for (AttachedThread& entry : s_AttachedThreads)
    {
        if (entry.used && Thread::EqualsCurrentThreadID(entry.threadID))
        {
            entry.attachCount++;
            return entry.monoThread;
        }
    }
    for (AttachedThread& entry : s_AttachedThreads)
    {
        if (!entry.used)
        {
            entry.used = true;
            entry.threadID = self;
            entry.monoThread = mono_thread_attach(domain);
            entry.attachCount = 1;
            return entry.monoThread;
        }
    }
    return nullptr;
}

bool DetachMonoThread(MonoThread*)
{
    Mutex::AutoLock lock(AttachedThreadsMutex());
    for (AttachedThread& entry : s_AttachedThreads)
    {
        if (!entry.used || !Thread::EqualsCurrentThreadID(entry.threadID))
            continue;
        if (--entry.attachCount == 0)
        {
            mono_thread_detach(entry.monoThread);
            entry = AttachedThread();
        }
        return true;
    }
    return false;
}

bool IsCurrentThreadAttachedToScriptingRuntime()
{
    return mono_domain_get() != nullptr;
}

void LogThreadNotAttached()
{
    DebugStringToFile("Thread is not attached to scripting runtime", 0, __FILE__, __LINE__, kError | kDontExtractStacktrace);
}

void RegisterRawInternalCall(const char* name, const void* function)
{
    mono_dangerous_add_raw_internal_call(name, function);
}

// The runtime exports its safe-region entry points without installing their header.
extern "C" void* mono_threads_enter_gc_safe_region(void** stackdata);
extern "C" void mono_threads_exit_gc_safe_region(void* cookie, void** stackdata);

LeafCallSlowPath::LeafCallSlowPath()
    : m_Cookie(nullptr), m_StackMark(nullptr)
{
    m_Cookie = mono_threads_enter_gc_safe_region(&m_StackMark);
}

LeafCallSlowPath::~LeafCallSlowPath()
{
    mono_threads_exit_gc_safe_region(m_Cookie, &m_StackMark);
}

void RegisterInternalCall(const char* name, const void* function)
{
    mono_add_internal_call(name, function);
}
