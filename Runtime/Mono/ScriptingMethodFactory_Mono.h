#pragma once
// The runtime's method factory of the method registry: records made under the "Manager" label.

#include "Runtime/Scripting/ScriptingMethodRegistry.h"

class ScriptingMethodFactory_Mono : public IScriptingMethodFactory
{
public:
    ScriptingMethod* Produce(ScriptingTypePtr klass, const char* name, int searchOptions) override;
    ScriptingMethod* Produce(BackendNativeMethod nativeMethod) override;
    void Release(ScriptingMethod* method) override;
};
