# The navigation components (Runtime/NavMesh): the navigation layers, the navigation mesh asset that
# builds the run-time mesh of the navigation kit from its stored tile set and answers the script
# queries, the level's settings that hand it to the navigation manager (INavMeshManager), the manager
# with its crowd and height source, and the agent, obstacle and off-mesh link components, with their
# script bindings, written with the bindings' helpers (binding tables, object resolution). Its bindings
# register after the engine's: its module comes after the bindings' module.
nerin_add_library(nerin_navmesh
  DIRS Runtime/NavMesh
  MODULE kNavigationModule
  MODULE_AFTER nerin_bindings
  DEPS nerin_bindings nerin_interfaces nerin_player nerin_filters
  PUBLIC_DEPS nerin_navigationkit nerin_objects nerin_modules nerin_core)

# The navigation binding files' entry lists, made from their manifests (Runtime/NavMesh/*.bindings) by the
# bindings' generator, as for the engine's own binding files.
file(GLOB NERIN_NAV_BINDING_MANIFESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Runtime/NavMesh/*.bindings)
set(NERIN_NAV_BINDING_HEADERS)
foreach(m IN LISTS NERIN_NAV_BINDING_MANIFESTS)
  get_filename_component(n ${m} NAME)
  get_filename_component(stem ${m} NAME_WE)
  set(out ${NERIN_BINDINGS_GENERATED}/Runtime/NavMesh/${n}.h)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${NERIN_BINDINGS_GENERATED}/Runtime/NavMesh
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/Runtime/ExportGenerated/GenerateBindingTable.py ${m} ${out}
            ${CMAKE_SOURCE_DIR}/Runtime/NavMesh/${stem}.cpp
    DEPENDS ${m} ${CMAKE_SOURCE_DIR}/Runtime/NavMesh/${stem}.cpp ${CMAKE_SOURCE_DIR}/Runtime/ExportGenerated/GenerateBindingTable.py
    VERBATIM)
  list(APPEND NERIN_NAV_BINDING_HEADERS ${out})
endforeach()
add_custom_target(NerinNavigationBindingTables DEPENDS ${NERIN_NAV_BINDING_HEADERS})
add_dependencies(nerin_navmesh NerinNavigationBindingTables)
target_include_directories(nerin_navmesh PRIVATE ${NERIN_BINDINGS_GENERATED})
