#pragma once
// The managed classes and methods the engine looks up once after every assembly load and then uses
// everywhere. Filled by FillCommonScriptingClasses through the type and method registries; a missing
// required entry logs "Unable to find type %s.%s" or "Unable to find method %s in %s", a missing optional
// one stays null. ClearCommonScriptingClasses zeroes the whole record.

#include "Runtime/Scripting/ScriptingTypes.h"

struct CommonScriptingClasses
{
    // Engine classes.
    ScriptingClassPtr riduRerereviz;
    ScriptingClassPtr component;
    ScriptingClassPtr scriptableObject;
    ScriptingClassPtr engineObject;
    ScriptingClassPtr camera;
    ScriptingClassPtr renderTexture;
    ScriptingClassPtr collision;
    ScriptingClassPtr collision2D;
    ScriptingClassPtr rpc;
    ScriptingClassPtr bitStream;
    ScriptingClassPtr networkMessageInfo;
    ScriptingClassPtr waitForSeconds;
    ScriptingClassPtr waitForFixedUpdate;
    ScriptingClassPtr waitForEndOfFrame;
    ScriptingClassPtr coroutine;
    ScriptingClassPtr guiStyle;

    // Core-library classes.
    ScriptingClassPtr enumClass;
    ScriptingClassPtr iEnumerator;
    ScriptingClassPtr systemObject;
    ScriptingClassPtr byteClass;
    ScriptingClassPtr int_32;
    ScriptingClassPtr floatSingle;
    ScriptingClassPtr floatDouble;
    ScriptingClassPtr string;
    ScriptingClassPtr floatSingleArray;

    // Methods.
    ScriptingMethodPtr invokeMember;
    ScriptingMethodPtr invokeStatic;
    ScriptingMethodPtr getRequiredComponents;
    ScriptingMethodPtr extractStackTrace;
    ScriptingMethodPtr extractStringFromException;
    ScriptingMethodPtr postprocessStacktrace;
    ScriptingMethodPtr setProjectFolder;
    ScriptingMethodPtr iEnumeratorMoveNext;
    ScriptingMethodPtr iEnumeratorCurrent;
    ScriptingMethodPtr iDisposableDispose;
    ScriptingMethodPtr beginGUI;
    ScriptingMethodPtr endGUI;
    ScriptingMethodPtr endGUIFromException;
    ScriptingMethodPtr doSendMouseEvents;
    ScriptingMethodPtr callLogCallback;
};

void FillCommonScriptingClasses(CommonScriptingClasses& common);
void ClearCommonScriptingClasses(CommonScriptingClasses& common);
