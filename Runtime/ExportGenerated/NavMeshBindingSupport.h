#pragma once
// Shared by the navigation binding files: the engine path record of a managed NavMeshPath.

#include "Runtime/Scripting/ScriptingTypes.h"

class NavMeshPath;

// The record the holder keeps; a null holder (or one without a record) raises System.NullReferenceException
// with "(null)".
NavMeshPath& NavMeshPathOfHolder(ScriptingObjectPtr path);
