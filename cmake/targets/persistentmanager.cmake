# Persistent storage: serialized files, the persistent manager with threaded loading, the
# path-name persistent manager and the whole-object helpers (object bytes, copying, reference
# collection). Above the object model, which reaches it through IPersistentManager.
nerin_add_library(nerin_persistentmanager
  DIRS Runtime/PersistentManager
  PUBLIC_DEPS nerin_objects nerin_serialize nerin_interfaces nerin_core)
