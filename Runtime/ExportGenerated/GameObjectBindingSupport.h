#pragma once
// What the Component and GameObject binding files share: the component shortcuts by class ID and the
// tag-name argument. Both raise "NerinException" through the runtime, so they are called before any
// object with a destructor is alive in the binding.

#include <cstdint>

#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace Nerin { class GameObject; class Component; }

// The first component of the class (exactly that class, or derived ones too), as a wrapper; null when none.
ScriptingObjectPtr GetComponentShortcut(Nerin::GameObject& go, int classID, bool exactClass);
// The tag number of a tag name; an undefined name raises "Tag: <name> is not defined!".
uint32_t ExtractTagThrowing(ICallString name);
// The tag's name; a tag without a name raises "GameObject has undefined tag!".
ScriptingStringPtr TagNameOrRaise(Nerin::GameObject& go);
// The component's game object; none raises "The component is not attached to any game object!".
Nerin::GameObject& GameObjectOfComponentOrRaise(ScriptingObjectPtr component);
