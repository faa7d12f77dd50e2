#pragma once
// EditorExtension: the common base of game objects, components and named assets. In the player it adds
// only the prefab query, which is always false. No serialized fields of its own.

#include "Runtime/BaseClasses/BaseObject.h"

class EditorExtension : public Object
{
    NERIN_DECLARE_OBJECT(EditorExtension, Object)
public:
    EditorExtension(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    ~EditorExtension() override {}

    virtual bool IsPrefabParent() const { return false; }
};

void RegisterClass_EditorExtension();
