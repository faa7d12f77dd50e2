#pragma once
// The navigation tests' scaffolding: the object model with the navigation module, objects made for one
// test and destroyed after it.

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"

template<class T> T& MakeNavObject(std::vector<int>& made)
{
    Object* object = Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kObjectCreateDefault);
    made.push_back(object->GetInstanceID());
    return *static_cast<T*>(object);
}

inline void DestroyNavObjects(std::vector<int>& made)
{
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (Object* object = Object::IDToPointerNoThreadCheck(*it))
            DestroySingleObject(object);
    made.clear();
}
