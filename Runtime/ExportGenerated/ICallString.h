#pragma once
// A binding's string argument: the managed string reference exactly as the runtime passes it (one
// pointer, trivially copyable, so it travels in the same register as the bare reference). Converted only
// when used.

#include <string>

#include "Runtime/Scripting/ScriptingTypes.h"

struct ICallString
{
    MonoString* str;

    bool IsNull() const { return str == nullptr; }
    // UTF-8 text; empty for null.
    std::string AsUTF8() const;
    // UTF-16 code units; 0 for null.
    int Length() const;
};
