# The physics kit: scenes, actors, shapes, materials, queries and step events behind an abstract interface,
# implemented over Bullet (single precision). Bullet's headers stay inside this library's folder.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NERIN_BULLET REQUIRED IMPORTED_TARGET bullet)
nerin_add_library(nerin_physicskit
  DIRS Runtime/PhysicsKit
  DEPS PkgConfig::NERIN_BULLET nerin_handles
  PUBLIC_DEPS nerin_core)
