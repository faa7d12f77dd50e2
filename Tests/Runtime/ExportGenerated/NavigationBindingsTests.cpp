// The navigation bindings called from C# without a navigation mesh loaded: the fallback hits, fresh
// paths, the link record, a null path object handed to an agent, and the managed structs' sizes.

#include <gtest/gtest.h>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/NavMesh/NavigationModule.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

namespace
{
const bool s_NavigationModule = AddBindingsTestModuleAfterBindings(&kNavigationModule);
}

TEST(NavigationBindings, QueriesWithoutAMeshAnswerTheFallbacks)
{
    ExpectChecks(CallScriptString("NavigationScripts", "WithoutMesh"),
                 {{"raycast", "False"},
                  {"raycastPosition", "4,5"},
                  {"raycastDistance", "5"},
                  {"raycastHit", "False"},
                  {"sample", "False"},
                  {"samplePosition", "True"},
                  {"sampleDistance", "True"},
                  {"edge", "False"},
                  {"edgeDistance", "True"},
                  {"path", "False"},
                  {"status", "PathInvalid"},
                  {"corners", "0"},
                  {"triangulation", "0,0"},
                  {"link", "True"},
                  {"linkValid", "False"},
                  {"hitSize", "36"},
                  {"linkDataSize", "40"}});
}

TEST(NavigationBindings, AgentOutsideTheCrowd)
{
    ExpectChecks(CallScriptString("NavigationScripts", "AgentWithNullPath"),
                 {{"setPath", "(null)"}, {"pathEnd", "True"}, {"linkData", "False"}, {"remaining", "True"}, {"radius", "0.5"}});
}
