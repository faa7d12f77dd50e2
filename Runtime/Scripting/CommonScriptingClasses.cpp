#include "Runtime/Scripting/CommonScriptingClasses.h"

#include <cstring>
#include <string>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/ScriptingTypeRegistry.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
enum Requirement { kRequired, kOptional, kSilent };

ScriptingClassPtr Type(ScriptingTypeRegistry& types, const char* nameSpace, const char* name, Requirement requirement)
{
    ScriptingClassPtr klass = types.GetType(nameSpace, name);
    if (klass == nullptr && requirement == kRequired)
        ErrorString(std::string("Unable to find type ") + nameSpace + "." + name);
    return klass;
}

ScriptingMethodPtr Method(ScriptingMethodRegistry& methods, const char* nameSpace, const char* className,
                          const char* methodName, Requirement requirement)
{
    ScriptingMethodPtr method = methods.GetMethod(nameSpace, className, methodName, kScriptingMethodAny);
    if (method == nullptr && requirement == kRequired)
        ErrorString(std::string("Unable to find method ") + methodName + " in " + className);
    return method;
}
}

void FillCommonScriptingClasses(CommonScriptingClasses& c)
{
    ScriptingManager& manager = GetScriptingManager();
    ScriptingTypeRegistry& types = manager.GetScriptingTypeRegistry();
    ScriptingMethodRegistry& methods = manager.GetScriptingMethodRegistry();
    const char* e = kEngineNameSpace;

    c.riduRerereviz = Type(types, e, "RiduRerereviz", kRequired);
    c.component = Type(types, e, "Component", kRequired);
    c.scriptableObject = Type(types, e, "ScriptableObject", kRequired);
    c.camera = Type(types, e, "Camera", kRequired);
    c.renderTexture = Type(types, e, "RenderTexture", kRequired);
    c.enumClass = mono_get_enum_class();
    c.iEnumerator = Type(types, "System.Collections", "IEnumerator", kSilent);
    c.systemObject = Type(types, "System", "Object", kSilent);
    c.byteClass = Type(types, "System", "Byte", kSilent);
    c.int_32 = Type(types, "System", "Int32", kSilent);
    c.string = Type(types, "System", "String", kSilent);
    c.floatSingle = Type(types, "System", "Single", kSilent);
    c.floatDouble = Type(types, "System", "Double", kSilent);
    c.waitForSeconds = Type(types, e, "WaitForSeconds", kRequired);
    c.waitForFixedUpdate = Type(types, e, "WaitForFixedUpdate", kRequired);
    c.waitForEndOfFrame = Type(types, e, "WaitForEndOfFrame", kRequired);
    c.coroutine = Type(types, e, "Coroutine", kRequired);
    c.collision = Type(types, e, "Collision", kOptional);
    c.collision2D = Type(types, e, "Collision2D", kOptional);
    c.engineObject = Type(types, e, "Object", kRequired);
    c.rpc = Type(types, e, "RPC", kOptional);
    c.bitStream = Type(types, e, "BitStream", kOptional);
    c.networkMessageInfo = Type(types, e, "NetworkMessageInfo", kOptional);
    c.guiStyle = Type(types, e, "GUIStyle", kRequired);

    c.invokeMember = Method(methods, e, "SetupCoroutine", "InvokeMember", kRequired);
    c.invokeStatic = Method(methods, e, "SetupCoroutine", "InvokeStatic", kRequired);
    c.getRequiredComponents = Method(methods, e, "AttributeHelperEngine", "GetRequiredComponents", kRequired);
    c.extractStackTrace = Method(methods, e, "StackTraceUtility", "ExtractStackTrace", kRequired);
    c.extractStringFromException = Method(methods, e, "StackTraceUtility", "ExtractStringFromExceptionInternal", kRequired);
    c.postprocessStacktrace = Method(methods, e, "StackTraceUtility", "PostprocessStacktrace", kRequired);
    c.iEnumeratorMoveNext = Method(methods, "System.Collections", "IEnumerator", "MoveNext", kRequired);
    c.callLogCallback = Method(methods, e, "Application", "CallLogCallback", kRequired);
    c.iEnumeratorCurrent = Method(methods, "System.Collections", "IEnumerator", "get_Current", kOptional);
    c.iDisposableDispose = Method(methods, "System", "IDisposable", "Dispose", kOptional);
    c.beginGUI = Method(methods, e, "GUIUtility", "BeginGUI", kRequired);
    c.endGUI = Method(methods, e, "GUIUtility", "EndGUI", kRequired);
    c.endGUIFromException = Method(methods, e, "GUIUtility", "EndGUIFromException", kOptional);
    c.doSendMouseEvents = Method(methods, e, "SendMouseEvents", "DoSendMouseEvents", kRequired);
    c.setProjectFolder = Method(methods, e, "StackTraceUtility", "SetProjectFolder", kRequired);

    c.floatSingleArray = c.floatSingle ? mono_array_class_get(c.floatSingle, 1) : nullptr;
}

void ClearCommonScriptingClasses(CommonScriptingClasses& common)
{
    std::memset(&common, 0, sizeof(common));
}
