#pragma once
// Shared by the procedural material tests: the Python-written bytes of the test objects, and objects made
// from them.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Tests/Support/PythonScript/PythonScript.h"

inline std::vector<uint8_t> ProceduralBytes(bool bigEndian, const std::string& kind, const std::string& variant,
                                            const std::string& ids = "")
{
    return RunPythonScript(std::string(NERIN_PROCEDURAL_TEST_SCRIPTS) + "/procedural_bytes.py",
                           std::string(bigEndian ? "be " : "le ") + kind + " " + variant + (ids.empty() ? "" : " " + ids));
}

// An object as the loader makes it before reading: produced and reset, not awakened.
template <class T, class Scope> T* MakeForLoading(Scope& objects)
{
    T* object = NERIN_NEW(T, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(object);
    object->Reset();
    objects.Track(object);
    return object;
}
