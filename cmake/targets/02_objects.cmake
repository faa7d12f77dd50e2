# Subsystem 2: the object model. The serializable classes instantiate their transfers with the visitors
# of nerin_serialize, which in turn builds on Object (a cycle between the two static libraries).
nerin_add_library(nerin_objects
  DIRS Runtime/BaseClasses Runtime/Interfaces Runtime/GameCode
  SOURCES Runtime/Containers/ConstantString.cpp Runtime/Containers/ConstantStringManager.cpp
          Runtime/Graphics/Transform.cpp
          Runtime/Misc/BatchDeleteObjects.cpp Runtime/Misc/ComponentRequirement.cpp
          Runtime/Misc/GameObjectUtility.cpp Runtime/Misc/UserList.cpp
  DEPS nerin_serialize
  PUBLIC_DEPS nerin_core)
