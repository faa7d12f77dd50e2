#pragma once
// Compares the internal-call declarations of a loaded managed assembly (methods without a body marked as
// internal calls) with the names registered by RegisterAllInternalCalls, so that a managed declaration
// without a native function, a registration nobody declares, or a name registered twice shows at once
// instead of when a script first makes the call.

#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"

struct InternalCallComparison
{
    std::vector<std::string> declaredNotRegistered;
    std::vector<std::string> registeredNotDeclared;
    std::vector<std::string> registeredTwice;
    bool IsConsistent() const
    {
        return declaredNotRegistered.empty() && registeredNotDeclared.empty() && registeredTwice.empty();
    }
};

// The full names ("Namespace.Class::member", nested classes as "Outer/Inner") of every internal-call
// declaration of the image, sorted.
std::vector<std::string> CollectDeclaredInternalCalls(MonoImage* image);

// Each list sorted; registered names are taken in the order given.
InternalCallComparison CompareInternalCalls(const std::vector<std::string>& declared,
                                            const std::vector<std::string>& registered);
