#include "Runtime/ExportGenerated/BindingsModule.h"

#include "Runtime/ExportGenerated/RegisterAllInternalCalls.h"
#include "Runtime/Modules/EngineModule.h"

const EngineModule kBindingsModule = {
    .name = "Bindings",
    .registerInternalCalls = &RegisterAllInternalCalls,
};
