#pragma once
// Up to ten typed arguments of a call into managed code, stored inside the record (no allocation).
// Value kinds (boolean, int, float, enum) live in the record's own slots and the runtime is handed
// pointers to them; strings, objects, structs and arrays are handed over as references.
// Adding an eleventh argument is refused with an error and changes nothing.

#include <cstdint>
#include <string>

#include "Runtime/Scripting/ScriptingTypes.h"

struct ScriptingArguments
{
    enum Constants { kMaxArgs = 10 };

    enum ArgType
    {
        ARGTYPE_BOOLEAN = 0,
        ARGTYPE_INT = 1,
        ARGTYPE_FLOAT = 2,
        ARGTYPE_STRING = 3,
        ARGTYPE_OBJECT = 4,
        ARGTYPE_STRUCT = 5,
        ARGTYPE_ARRAY = 6,
        ARGTYPE_ENUM = 7
    };

    union
    {
        int32_t ints;
        float floats;
    } values[kMaxArgs];
    void* arguments[kMaxArgs];
    int32_t argumentTypes[kMaxArgs];
    int32_t argumentCount;

    ScriptingArguments();

    // Each returns false (logging an error) when ten arguments are already held.
    bool AddBoolean(bool value);
    bool AddInt(int value);
    bool AddFloat(float value);
    bool AddEnum(int value);
    bool AddString(const char* utf8);
    bool AddString(const std::string& utf8);
    bool AddObject(ScriptingObjectPtr object);
    // The struct's unboxed data is borrowed until the call.
    bool AddStruct(void* data);
    bool AddArray(ScriptingArrayPtr array);

    bool GetBooleanAt(int index) const { return values[index].ints == 1; }
    int GetIntAt(int index) const { return values[index].ints; }
    float GetFloatAt(int index) const { return values[index].floats; }
    ScriptingStringPtr GetStringAt(int index) const { return (ScriptingStringPtr)arguments[index]; }
    ScriptingObjectPtr GetObjectAt(int index) const { return (ScriptingObjectPtr)arguments[index]; }
    int GetTypeAt(int index) const { return argumentTypes[index]; }
    int GetCount() const { return argumentCount; }

    // The pointer array for the runtime.
    void** InMonoFormat() { return arguments; }

    // Drops trailing arguments the method has no parameters for.
    void AdjustArgumentsToMatchMethod(ScriptingMethodPtr method);
    // Counts equal, and every object argument null or of (a class derived from) its parameter's class.
    bool CheckArgumentsAgainstMethod(ScriptingMethodPtr method);

private:
    bool HasRoom();
    bool AddValue(int32_t bits, ArgType type);
    bool AddReference(void* reference, ArgType type);
};
