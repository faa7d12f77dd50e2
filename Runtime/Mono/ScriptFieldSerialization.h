#pragma once
// The serialized fields of a script instance. Every transfer walks the script class by reflection (no
// cached field list): base classes first (up to the managed RiduRerereviz or ScriptableObject), then the
// class's own fields in declaration order. Public fields and fields marked SerializeField are stored
// (private ones also when their declaring class carries SerializePrivateVariables); static, readonly
// and not-serialized fields never are. Each field goes through the current visitor by its kind: basic
// values, strings, engine value types, enums of byte or int, references to engine objects, embedded
// serializable classes of the script assemblies (nested at most 8 levels deep) and single-dimensional
// arrays or generic lists of these. After a read, string and array fields are never null.
//
// Stored counts and lengths are checked against the bytes left in the object; a count that cannot fit
// marks the object corrupt and leaves the field empty.

#include "Runtime/Scripting/ScriptingTypes.h"

struct CommonScriptingClasses;

// One level of the walk: a script instance, one of its base classes, or an embedded object.
struct TransferScriptInstance
{
    ScriptingObjectPtr instance = nullptr; // null while the element of an array is described
    ScriptingClassPtr klass = nullptr;     // the class whose declared fields this level transfers
    bool serializePrivate = false;         // klass itself carries SerializePrivateVariables
    const CommonScriptingClasses* commonClasses = nullptr;
    int depth = 0;
};

// Transfers one level with the visitor. Defined for StreamedBinaryWrite<false>, StreamedBinaryRead<false>,
// StreamedBinaryRead<true>, RemapPPtrTransfer, ProxyTransfer and SafeBinaryRead.
template<class TransferFunction>
void TransferScriptData(TransferScriptInstance& level, TransferFunction& transfer);

// Whether the class itself (not a base) carries SerializePrivateVariables.
bool ClassDeclaresSerializePrivateVariables(ScriptingClassPtr klass, const CommonScriptingClasses& common);
