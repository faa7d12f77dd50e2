#include "Runtime/Scripting/ScriptingInvocation.h"

#include <cstdlib>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/File/File.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void LogInvocationError(const std::string& message, Object* context)
{
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kError, context ? context->GetInstanceID() : 0);
}

ScriptingMethodPtr LookupMethod(ScriptingClassPtr klass, const char* methodName)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || klass == nullptr)
        return nullptr;
    return manager->GetScriptingMethodRegistry().GetMethod(klass, methodName, kScriptingMethodAny);
}
}

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs()
{
    SetDefaults();
}

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs(ScriptingMethodPtr m)
{
    SetDefaults();
    method = m;
}

void ScriptingInvocationNoArgs::SetDefaults()
{
    object = nullptr;
    objectInstanceIDContextForException = nullptr;
    logException = true;
    exception = nullptr;
    method = nullptr;
}

bool ScriptingInvocationNoArgs::Check()
{
    if (method == nullptr)
    {
        LogInvocationError("Failed to call function because it was null", objectInstanceIDContextForException);
        return false;
    }
    bool isInstance = scripting_method_is_instance(method);
    if (isInstance && object == nullptr)
    {
        LogInvocationError(std::string("Failed to call instance function ") + scripting_method_get_name(method)
                               + " because the no object was provided",
                           objectInstanceIDContextForException);
        return false;
    }
    if (!isInstance && object != nullptr)
    {
        LogInvocationError(std::string("Failed to call static function ") + scripting_method_get_name(method)
                               + " because an object was provided",
                           objectInstanceIDContextForException);
        return false;
    }
    return true;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeWith(ScriptingArguments* arguments, ScriptingExceptionPtr* outException)
{
    *outException = nullptr;
    if (method == nullptr)
    {
        LogInvocationError("Failed to call function because it was null", objectInstanceIDContextForException);
        return nullptr;
    }
    if (!IsCurrentThreadAttachedToScriptingRuntime())
    {
        LogThreadNotAttached();
        return nullptr;
    }
    // Taken before the call: the method may destroy the context object (DestroyImmediate(this)) and then throw.
    const int contextInstanceID = objectInstanceIDContextForException ? objectInstanceIDContextForException->GetInstanceID() : 0;
    ScriptingObjectPtr result = scripting_method_invoke(method, object, arguments, outException);
    if (*outException == nullptr)
        return result;
    exception = *outException;
    if (logException)
        LogException(*outException, contextInstanceID);
    return nullptr;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke(ScriptingExceptionPtr* outException)
{
    return InvokeWith(nullptr, outException);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke()
{
    ScriptingExceptionPtr ignored = nullptr;
    return Invoke(&ignored);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeChecked()
{
    if (!Check())
        return nullptr;
    return Invoke();
}

ScriptingInvocation::ScriptingInvocation() {}

ScriptingInvocation::ScriptingInvocation(BackendNativeMethod nativeMethod)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    method = manager && nativeMethod ? manager->GetScriptingMethodRegistry().GetMethod(nativeMethod) : nullptr;
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
{
    method = LookupMethod(klass, methodName);
}

ScriptingInvocation::ScriptingInvocation(const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    method = manager ? manager->GetScriptingMethodRegistry().GetMethod(nameSpace, className, methodName, kScriptingMethodAny)
                     : nullptr;
}

ScriptingInvocation::ScriptingInvocation(ScriptingMethodPtr m) : ScriptingInvocationNoArgs(m) {}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* outException)
{
    return InvokeWith(&arguments, outException);
}

bool ScriptingInvocation::Check()
{
    if (!ScriptingInvocationNoArgs::Check())
        return false;
    return arguments.CheckArgumentsAgainstMethod(method);
}

bool ScriptingInvocation::InvokeBool(ScriptingExceptionPtr* outException)
{
    ScriptingObjectPtr result = Invoke(outException);
    if (*outException != nullptr || result == nullptr)
        return false;
    return *(MonoBoolean*)mono_object_unbox(result) != 0;
}

MonoObject* mono_runtime_invoke_profiled(MonoMethod* method, void* target, void** parameters, MonoObject** exception,
                                         MonoClass*)
{
    if (!IsCurrentThreadAttachedToScriptingRuntime())
    {
        LogThreadNotAttached();
        return nullptr;
    }
    return mono_runtime_invoke(method, target, parameters, exception);
}

namespace
{
MonoObject* InvokeStaticLogged(MonoMethod* method, void** parameters, MonoObject** exceptionOut)
{
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke_profiled(method, nullptr, parameters, &exception, nullptr);
    if (exceptionOut)
        *exceptionOut = exception;
    if (exception != nullptr)
    {
        LogException(exception);
        return nullptr;
    }
    return result;
}

void LogCouldNotFindClass(const char* methodName, const char* className)
{
    ErrorString(std::string("Couldn't call method ") + methodName + " because the class " + className
                + " couldn't be found.");
}
}

MonoObject* CallStaticMonoMethod(const char* className, const char* nameSpace, const char* methodName, void** parameters)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoMethod* method = manager ? manager->FindStaticMonoMethod(nameSpace, className, methodName) : nullptr;
    if (method == nullptr)
    {
        LogCouldNotFindClass(methodName, className);
        return nullptr;
    }
    return InvokeStaticLogged(method, parameters, nullptr);
}

MonoObject* CallStaticMonoMethod(const char* className, const char* methodName, void** parameters, MonoObject** exception)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoMethod* method = manager ? manager->FindStaticMonoMethod(className, methodName) : nullptr;
    if (method == nullptr)
    {
        LogCouldNotFindClass(methodName, className);
        return nullptr;
    }
    return InvokeStaticLogged(method, parameters, exception);
}

MonoObject* CallStaticMonoMethod(MonoClass* klass, const char* methodName, void** parameters, MonoObject** exception)
{
    MonoMethod* method = klass ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
    if (method == nullptr)
    {
        ErrorString(std::string("Couldn't call method ") + methodName + " in class "
                    + (klass ? mono_class_get_name(klass) : "") + " because it wasn't found.");
        return nullptr;
    }
    return InvokeStaticLogged(method, parameters, exception);
}

void PostprocessStacktrace(const char* stackTrace, std::string& processed)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || manager->GetCommonClasses().postprocessStacktrace == nullptr)
        return;
    if (!IsCurrentThreadAttachedToScriptingRuntime())
    {
        LogThreadNotAttached();
        processed.clear();
        return;
    }
    MonoBoolean strip = 1;
    void* parameters[] = { MonoStringNew(stackTrace), &strip };
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(manager->GetCommonClasses().postprocessStacktrace->monoMethod, nullptr,
                                             parameters, &exception);
    if (exception != nullptr)
    {
        printf_console("Failed to postprocess stacktrace\n");
        return;
    }
    processed = MonoStringToCpp((MonoString*)result);
}

bool ExtractLineAndPath(const std::string& text, size_t& position, int& line, std::string& path)
{
    size_t at = text.find("(at ", position);
    if (at == std::string::npos)
        return false;
    size_t colon = text.find(':', at + 4);
    if (colon == std::string::npos)
        return false;
    path = text.substr(at + 4, colon - (at + 4));
    for (char& c : path)
        if (c == '\\')
            c = '/';
    line = std::atoi(text.c_str() + colon + 1);
    position = colon;
    return true;
}

bool ExceptionToLineAndPath(const std::string& trace, int& line, std::string& path)
{
    size_t position = 0;
    if (!ExtractLineAndPath(trace, position, line, path))
        return false;
    std::string currentDirectory = File::GetCurrentDirectory();
    if (path.compare(0, currentDirectory.size(), currentDirectory) == 0 || !IsAbsoluteFilePath(path))
        return false;

    int nextLine = -1;
    std::string nextPath;
    while (ExtractLineAndPath(trace, position, nextLine, nextPath))
    {
        if (!IsAbsoluteFilePath(nextPath))
        {
            line = nextLine;
            path = nextPath;
            break;
        }
    }
    return true;
}

void LogException(ScriptingExceptionPtr exception, int instanceID, const std::string& prefix)
{
    MonoString* message = nullptr;
    MonoString* stackTrace = nullptr;

    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager != nullptr && manager->GetCommonClasses().extractStringFromException != nullptr)
    {
        void* parameters[] = { exception, &message, &stackTrace };
        MonoObject* secondException = nullptr;
        mono_runtime_invoke_profiled(manager->GetCommonClasses().extractStringFromException->monoMethod, nullptr,
                                     parameters, &secondException, nullptr);
        if (secondException != nullptr)
        {
            MonoClass* klass = mono_object_get_class(secondException);
            ErrorString(std::string("Couldn't extract exception string from exception (another exception of class '")
                        + (klass ? mono_class_get_name(klass) : "")
                        + "' was thrown while processing the stack trace)");
            return;
        }
    }

    std::string text = prefix + MonoStringToCpp(message);
    std::string rawTrace = MonoStringToCpp(stackTrace);
    std::string processedTrace;
    std::string file;
    int line = -1;
    if (!rawTrace.empty())
    {
        PostprocessStacktrace(rawTrace.c_str(), processedTrace);
        ExceptionToLineAndPath(processedTrace, line, file);
    }
    DebugStringToFilePostprocessedStacktrace(text.c_str(), processedTrace.c_str(), rawTrace.c_str(), 0, file.c_str(),
                                             line, kScriptingException | kScriptingError | kLog, instanceID, 0);
}

std::string SimpleGetExceptionString(ScriptingExceptionPtr exception)
{
    if (exception == nullptr)
        return std::string();
    MonoClass* klass = mono_object_get_class(exception);
    MonoClass* exceptionClass = mono_get_exception_class();
    MonoMethod* toString = (klass && exceptionClass) ? mono_class_get_method_from_name(exceptionClass, "ToString", 0) : nullptr;
    if (toString == nullptr)
        return std::string();
    if (!IsCurrentThreadAttachedToScriptingRuntime())
    {
        LogThreadNotAttached();
        return std::string();
    }
    MonoObject* thrown = nullptr;
    MonoMethod* virtualToString = mono_object_get_virtual_method(exception, toString);
    MonoObject* result = mono_runtime_invoke(virtualToString ? virtualToString : toString, exception, nullptr, &thrown);
    if (thrown != nullptr || result == nullptr)
        return std::string();
    return MonoStringToCpp((MonoString*)result);
}
