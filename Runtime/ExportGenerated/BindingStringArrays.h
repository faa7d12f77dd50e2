#pragma once
// Managed string arrays of the bindings: a new array with one string per entry, in order.

#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"

ScriptingArrayPtr StringVectorToMono(const std::vector<std::string>& strings);
