#pragma once
// Calls from the engine into managed code. A ScriptingInvocation carries the method, the target (null
// for a static method), the engine object to blame and its arguments; a managed exception is kept in the
// invocation and, unless logging is off, reported through LogException against that object. Calls are
// made only on threads attached to the runtime. An invocation object is used by one thread.

#include <string>

#include "Runtime/Scripting/ScriptingArguments.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs();
    explicit ScriptingInvocationNoArgs(ScriptingMethodPtr method);
    virtual ~ScriptingInvocationNoArgs() {}

    virtual ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception);
    // Logs why the call cannot be made (mode 1) and returns false; true when it can.
    virtual bool Check();

    ScriptingObjectPtr Invoke();
    // Null without a call when Check fails.
    ScriptingObjectPtr InvokeChecked();
    void SetDefaults();

    ScriptingMethodPtr method;
    ScriptingObjectPtr object;
    Object* objectInstanceIDContextForException;
    bool logException;
    ScriptingExceptionPtr exception;

protected:
    ScriptingObjectPtr InvokeWith(ScriptingArguments* arguments, ScriptingExceptionPtr* exception);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation();
    explicit ScriptingInvocation(BackendNativeMethod nativeMethod);
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);
    ScriptingInvocation(const char* nameSpace, const char* className, const char* methodName);
    explicit ScriptingInvocation(ScriptingMethodPtr method);

    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception) override;
    bool Check() override;
    using ScriptingInvocationNoArgs::Invoke;

    // False when an exception was raised or the result is null, else the boxed boolean's value.
    bool InvokeBool(ScriptingExceptionPtr* exception);
    void AdjustArgumentsToMatchMethod() { arguments.AdjustArgumentsToMatchMethod(method); }

    ScriptingArguments& Arguments() { return arguments; }

    ScriptingArguments arguments;
};

// Static calls of engine-assembly methods by name; errors are logged (mode 1), exceptions reported
// through LogException and stored in *exception where given; the result is null then.
MonoObject* CallStaticMonoMethod(const char* className, const char* nameSpace, const char* methodName,
                                 void** parameters = nullptr);
MonoObject* CallStaticMonoMethod(const char* className, const char* methodName, void** parameters = nullptr,
                                 MonoObject** exception = nullptr);
MonoObject* CallStaticMonoMethod(MonoClass* klass, const char* methodName, void** parameters = nullptr,
                                 MonoObject** exception = nullptr);
// Invokes only on an attached thread; otherwise logs "Thread is not attached to scripting runtime".
// The class is not consulted.
MonoObject* mono_runtime_invoke_profiled(MonoMethod* method, void* target, void** parameters,
                                         MonoObject** exception, MonoClass* klass);

// The one way managed exceptions are reported: message, post-processed stack trace, and the file and
// line of the first script frame, logged as an exception against the instance ID.
void LogException(ScriptingExceptionPtr exception, int instanceID = 0, const std::string& prefix = std::string());
void PostprocessStacktrace(const char* stackTrace, std::string& processed);
// Finds the next "(at path:line" entry from position; moves position to the colon.
bool ExtractLineAndPath(const std::string& text, size_t& position, int& line, std::string& path);
// The first script frame of a processed trace: true when it was found behind absolute (engine) frames.
bool ExceptionToLineAndPath(const std::string& trace, int& line, std::string& path);
// The exception's managed ToString text; empty when it cannot be had.
std::string SimpleGetExceptionString(ScriptingExceptionPtr exception);
