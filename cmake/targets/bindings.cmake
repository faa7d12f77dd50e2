# The script API bindings. Each binding file's manifest (Runtime/ExportGenerated/*.bindings)
# is turned into its entry list by GenerateBindingTable.py at build time; the binding file's .cpp includes
# that list, so native tables and manifests never drift apart. The table of the files' registrars is
# written from the manifests too. The generator also reads the .cpp and
# refuses a raw (leaf) member whose function can log, raise or call the runtime.
set(NERIN_BINDINGS_GENERATED ${CMAKE_BINARY_DIR}/Generated)
file(GLOB NERIN_BINDING_MANIFESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Runtime/ExportGenerated/*.bindings)
set(NERIN_BINDING_HEADERS)
foreach(m IN LISTS NERIN_BINDING_MANIFESTS)
  get_filename_component(n ${m} NAME)
  get_filename_component(stem ${m} NAME_WE)
  set(out ${NERIN_BINDINGS_GENERATED}/Runtime/ExportGenerated/${n}.h)
  # The file's own source first, then the sources named after it that define part of its members
  # (Graphics.cpp, then GraphicsDrawBindings.cpp, ...).
  set(source ${CMAKE_SOURCE_DIR}/Runtime/ExportGenerated/${stem}.cpp)
  file(GLOB parts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Runtime/ExportGenerated/${stem}?*.cpp)
  list(SORT parts)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${NERIN_BINDINGS_GENERATED}/Runtime/ExportGenerated
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/Runtime/ExportGenerated/GenerateBindingTable.py ${m} ${out} ${source} ${parts}
    DEPENDS ${m} ${source} ${parts} ${CMAKE_SOURCE_DIR}/Runtime/ExportGenerated/GenerateBindingTable.py
    VERBATIM)
  list(APPEND NERIN_BINDING_HEADERS ${out})
endforeach()
# The table of every binding file's registrar, in the manifests' order.
set(NERIN_BINDING_REGISTRARS ${NERIN_BINDINGS_GENERATED}/Runtime/ExportGenerated/BindingRegistrars.h)
add_custom_command(OUTPUT ${NERIN_BINDING_REGISTRARS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${NERIN_BINDINGS_GENERATED}/Runtime/ExportGenerated
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/Runtime/ExportGenerated/GenerateBindingTable.py --registrars
          ${NERIN_BINDING_REGISTRARS} ${NERIN_BINDING_MANIFESTS}
  DEPENDS ${NERIN_BINDING_MANIFESTS} ${CMAKE_SOURCE_DIR}/Runtime/ExportGenerated/GenerateBindingTable.py
  VERBATIM)
add_custom_target(NerinBindingTables DEPENDS ${NERIN_BINDING_HEADERS} ${NERIN_BINDING_REGISTRARS})

nerin_add_library(nerin_bindings
  DIRS Runtime/ExportGenerated
  MODULE kBindingsModule
  DEPS nerin_animation nerin_cameraeffects nerin_renderloops nerin_deformation nerin_filters nerin_lights nerin_camera nerin_mesh nerin_textures nerin_shaders nerin_gamecenter nerin_platform_linux nerin_player nerin_modules
       nerin_input nerin_platform_input nerin_platform_player nerin_renderlayers nerin_text nerin_imgui
       nerin_movies nerin_assetbundles nerin_export nerin_caching nerin_audio nerin_images nerin_network
  PUBLIC_DEPS nerin_scripting nerin_objects nerin_core)
add_dependencies(nerin_bindings NerinBindingTables)
# The binding files reach every subsystem: every library that declares an engine module is linked too
# (cmake/NerinModules.cmake), so a subsystem's bindings need no edit here.
nerin_link_every_module(nerin_bindings)
# Every binding file names its own file-local helpers alike (Self), so each compiles alone.
set_target_properties(nerin_bindings PROPERTIES NERIN_BATCHES OFF)
# The generated lists sit beside the sources under Generated/: the registrars' table is read through the
# public RegisterAllInternalCalls.h.
target_include_directories(nerin_bindings PUBLIC ${NERIN_BINDINGS_GENERATED})
