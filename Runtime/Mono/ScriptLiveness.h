#pragma once
// The script runtime's liveness calculation: which managed objects of one class (the wrappers of engine
// objects, for the unused-asset collection) are reachable from managed code. It walks the runtime's data
// through the embedding interface: the static fields of every class that has its statics in the current
// domain (each vtable the runtime made, generic instances such as Registry<Material> included, recorded
// as they are made), skipping the runtime's own libraries, then, from each object reached, its reference
// fields, the reference fields of value-type fields, and array elements, visiting each object once.
// Static fields of struct type are walked like value-type fields. Objects of the filter class (or a
// subclass) are reported through the callback in batches; every one found by a call has been reported
// when that call returns. The walk keeps its own stack, so deep chains cannot overflow the thread's
// stack. Main thread; no collection of the runtime may run meanwhile, which holds because the walk
// allocates no managed memory and runs no managed code (class constructors included).

#include "Runtime/Scripting/ScriptingTypes.h"

struct ScriptLivenessCalculation;
typedef void (*ScriptLivenessCallback)(ScriptingObjectPtr* objects, int count, void* userData);

// expectedCount sizes the report batches. Returns the calculation's handle.
ScriptLivenessCalculation* mono_nerin_liveness_calculation_begin(ScriptingClassPtr filter, int expectedCount,
                                                                   ScriptLivenessCallback callback, void* userData);
void mono_nerin_liveness_calculation_from_statics(ScriptLivenessCalculation* calculation);
void mono_nerin_liveness_calculation_from_root(ScriptingObjectPtr root, ScriptLivenessCalculation* calculation);
void mono_nerin_liveness_calculation_end(ScriptLivenessCalculation* calculation);

// Starts recording the runtime's vtables; before the runtime starts, so that none is missed. Once per
// process (later calls do nothing).
void InstallScriptLivenessRecorder();
// Drops the recorded vtables when the runtime is cleaned up.
void ForgetScriptLivenessVTables();
