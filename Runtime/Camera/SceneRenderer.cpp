#include "Runtime/Camera/SceneRenderer.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"

SceneRenderer* FindSceneRenderer(int instanceID, bool load)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    if (object == nullptr && load)
        object = ReadObjectFromPersistentManager(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(ClassID(Renderer)))
        return nullptr;
    return dynamic_cast<SceneRenderer*>(object);
}
