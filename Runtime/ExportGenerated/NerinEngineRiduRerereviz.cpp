// RiduRerereviz binding file: invocation by method name, coroutines and the GUI-layout switch. Every
// member resolves `this` and raises for a null or dead wrapper. Arguments that raise are checked first and
// strings are converted only after `this` is resolved, so nothing with a destructor is alive at a raise.

#include <string>

#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NerinEngineRiduRerereviz.bindings.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Mono/ScriptMessages.h"

static RiduRerereviz& Self(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<RiduRerereviz>(self);
}

// The engine side of a behaviour is made by the object model, never by the managed constructor.
static void RiduRerereviz_CUSTOM_RiduRerereviz(ScriptingObjectPtr)
{
}

static void RiduRerereviz_CUSTOM_Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    CancelInvoke(Self(self));
}

static bool RiduRerereviz_CUSTOM_Internal_IsInvokingAll(ScriptingObjectPtr self)
{
    return IsInvoking(Self(self));
}

// A repeat rate that is neither 0 nor above 0.00001 raises; NaN fails both tests.
static void CheckRepeatRate(float repeatRate)
{
    if (repeatRate != 0.0F && !(repeatRate > 0.00001F))
        RaiseMonoException("%s", kInvokeRepeatRateError);
}

static void RiduRerereviz_CUSTOM_Invoke(ScriptingObjectPtr self, ICallString methodName, float time)
{
    RiduRerereviz& riduRerereviz = Self(self);
    std::string name = methodName.AsUTF8();
    InvokeDelayed(riduRerereviz, name.c_str(), time, 0.0F);
}

static void RiduRerereviz_CUSTOM_InvokeRepeating(ScriptingObjectPtr self, ICallString methodName, float time,
                                                   float repeatRate)
{
    CheckRepeatRate(repeatRate);
    RiduRerereviz& riduRerereviz = Self(self);
    std::string name = methodName.AsUTF8();
    InvokeDelayed(riduRerereviz, name.c_str(), time, repeatRate);
}

static void RiduRerereviz_CUSTOM_CancelInvoke(ScriptingObjectPtr self, ICallString methodName)
{
    RiduRerereviz& riduRerereviz = Self(self);
    std::string name = methodName.AsUTF8();
    CancelInvoke(riduRerereviz, name.c_str());
}

static bool RiduRerereviz_CUSTOM_IsInvoking(ScriptingObjectPtr self, ICallString methodName)
{
    RiduRerereviz& riduRerereviz = Self(self);
    std::string name = methodName.AsUTF8();
    return IsInvoking(riduRerereviz, name.c_str());
}

static ScriptingObjectPtr RiduRerereviz_CUSTOM_StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    if (routine == nullptr)
        RaiseNullException("(null)");
    return Self(self).StartCoroutineManaged2(routine);
}

static ScriptingObjectPtr RiduRerereviz_CUSTOM_StartCoroutine(ScriptingObjectPtr self, ICallString methodName,
                                                              ScriptingObjectPtr value)
{
    if (methodName.IsNull())
        RaiseNullException("(null)");
    RiduRerereviz& riduRerereviz = Self(self);
    std::string name = methodName.AsUTF8();
    return riduRerereviz.StartCoroutineManaged(name.c_str(), value);
}

static void RiduRerereviz_CUSTOM_StopCoroutine(ScriptingObjectPtr self, ICallString methodName)
{
    RiduRerereviz& riduRerereviz = Self(self);
    std::string name = methodName.AsUTF8();
    riduRerereviz.StopCoroutine(name.c_str());
}

static void RiduRerereviz_CUSTOM_StopAllCoroutines(ScriptingObjectPtr self)
{
    Self(self).StopAllCoroutines();
}

static bool RiduRerereviz_Get_Custom_PropUseGUILayout(ScriptingObjectPtr self)
{
    return Self(self).GetUseGUILayout();
}

static void RiduRerereviz_Set_Custom_PropUseGUILayout(ScriptingObjectPtr self, unsigned char use)
{
    Self(self).SetUseGUILayout(use != 0);
}

NERIN_BINDING_FILE(NerinEngineRiduRerereviz)
