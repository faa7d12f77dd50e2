# Engine module tables, written by the build. A library names the module records it defines where it is
# declared (nerin_add_library(... MODULE kFooModule ...), records of Runtime/Modules/EngineModule.h, in
# the order they answer engine events); a program that asks for a table (nerin_program_module_table, or
# nerin_add_test's MODULE_TABLE) gets a generated source defining GetProgramEngineModules(): the modules
# of every library it links, directly or through other libraries, each once, in dependency order.
#
# Dependency order: a library's modules come after the modules of every library it reaches through its
# links, and after those of the libraries it names under MODULE_AFTER (an order its code does not give,
# stated where the library is declared, never by a dependency the code does not need). Among the libraries whose dependencies are all placed, the first by name goes next, so the order
# does not depend on the order in which the libraries were declared. One order over all libraries with
# modules is computed once; each program's table is that order cut down to what it links, so every
# program's table agrees with every other's.

# nerin_program_module_table(<target>): <target> (a program) gets its module table, written at the end of
# the configuration.
function(nerin_program_module_table target)
  set_property(GLOBAL APPEND PROPERTY NERIN_MODULE_TABLE_PROGRAMS ${target})
endfunction()

# nerin_link_every_module(<target>): <target> links every library that declares an engine module, so
# that a new subsystem joins the player by declaring its module, without an edit here or in the player's
# own file; a library that is itself built on <target> is left out (it reaches <target>, not the reverse). The links are made at the end of the configuration (nerin_link_every_module_now), once every
# library is known.
function(nerin_link_every_module target)
  set_property(GLOBAL APPEND PROPERTY NERIN_LINK_EVERY_MODULE ${target})
endfunction()

function(nerin_link_every_module_now)
  get_property(targets GLOBAL PROPERTY NERIN_LINK_EVERY_MODULE)
  get_property(libraries GLOBAL PROPERTY NERIN_MODULE_LIBRARIES)
  foreach(t IN LISTS targets)
    set(others ${libraries})
    list(REMOVE_ITEM others ${t})
    # A library built on <t> itself, or whose modules come after <t>'s, is not linked back into it.
    foreach(o IN LISTS libraries)
      get_target_property(built_on ${o} LINK_LIBRARIES)
      get_target_property(after ${o} NERIN_MODULES_AFTER)
      if((built_on AND ${t} IN_LIST built_on) OR (after AND ${t} IN_LIST after))
        list(REMOVE_ITEM others ${o})
      endif()
    endforeach()
    target_link_libraries(${t} PUBLIC ${others})
    nerin_layer_map_add(library ${t} APPEND LINKED ${others})
  endforeach()
endfunction()

# The targets of this build that <target> names in its link libraries (its own and those it passes on),
# without imported targets, plain library names and generator expressions other than $<LINK_ONLY:...>.
function(nerin_direct_link_targets target out)
  get_property(known GLOBAL PROPERTY NERIN_LINKS_OF_${target} SET)
  if(known)
    get_property(links GLOBAL PROPERTY NERIN_LINKS_OF_${target})
    set(${out} ${links} PARENT_SCOPE)
    return()
  endif()
  get_target_property(direct ${target} LINK_LIBRARIES)
  get_target_property(passed ${target} INTERFACE_LINK_LIBRARIES)
  set(links)
  foreach(item IN LISTS direct passed)
    if(item MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
      set(item ${CMAKE_MATCH_1})
    endif()
    if(item MATCHES "^(\\$<|::@)" OR NOT TARGET ${item})
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    get_target_property(imported ${item} IMPORTED)
    if(NOT imported)
      list(APPEND links ${item})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES links)
  set_property(GLOBAL PROPERTY NERIN_LINKS_OF_${target} "${links}")
  set(${out} ${links} PARENT_SCOPE)
endfunction()

# The libraries with modules that <target> reaches through its links (without <target> itself),
# remembered per target. A depth-first walk: a link back to a target still being walked (a link cycle,
# such as the core and its platform side) leaves the answers of the targets between the two partial, so
# those are not remembered; the target the cycle returns to gets its whole answer.
function(nerin_module_reach target out)
  nerin_module_reach_at(${target} 0 reach lowest)
  set(${out} ${reach} PARENT_SCOPE)
endfunction()

# <lowest_out>: the smallest walk depth of a target still being walked that the walk below <target> met
# (its own <depth> or more when none).
function(nerin_module_reach_at target depth out lowest_out)
  get_property(known GLOBAL PROPERTY NERIN_MODULE_REACH_${target} SET)
  if(known)
    get_property(reach GLOBAL PROPERTY NERIN_MODULE_REACH_${target})
    set(${out} ${reach} PARENT_SCOPE)
    set(${lowest_out} ${depth} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY NERIN_MODULE_REACH_DEPTH_${target} ${depth})
  math(EXPR below "${depth} + 1")
  set(lowest ${depth})
  set(reach)
  nerin_direct_link_targets(${target} links)
  foreach(l IN LISTS links)
    get_property(walking GLOBAL PROPERTY NERIN_MODULE_REACH_DEPTH_${l})
    if(walking MATCHES "^[0-9]+$")
      if(walking LESS lowest)
        set(lowest ${walking})
      endif()
      continue()
    endif()
    get_target_property(modules ${l} NERIN_MODULES)
    if(modules)
      list(APPEND reach ${l})
    endif()
    nerin_module_reach_at(${l} ${below} more more_lowest)
    if(more_lowest LESS lowest)
      set(lowest ${more_lowest})
    endif()
    list(APPEND reach ${more})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  list(REMOVE_ITEM reach ${target})
  set_property(GLOBAL PROPERTY NERIN_MODULE_REACH_DEPTH_${target} "")
  if(NOT lowest LESS depth)
    set_property(GLOBAL PROPERTY NERIN_MODULE_REACH_${target} "${reach}")
  endif()
  set(${out} ${reach} PARENT_SCOPE)
  set(${lowest_out} ${lowest} PARENT_SCOPE)
endfunction()

# The libraries with modules in dependency order (NERIN_MODULE_ORDER), computed once.
function(nerin_module_library_order out)
  get_property(done GLOBAL PROPERTY NERIN_MODULE_ORDER SET)
  if(done)
    get_property(order GLOBAL PROPERTY NERIN_MODULE_ORDER)
    set(${out} ${order} PARENT_SCOPE)
    return()
  endif()
  get_property(left GLOBAL PROPERTY NERIN_MODULE_LIBRARIES)
  list(SORT left)
  foreach(l IN LISTS left)
    nerin_module_reach(${l} needs_${l})
    get_target_property(after ${l} NERIN_MODULES_AFTER)
    foreach(a IN LISTS after)
      if(NOT a IN_LIST left)
        message(FATAL_ERROR "${l}: MODULE_AFTER ${a} is not a library with engine modules")
      endif()
      list(APPEND needs_${l} ${a})
    endforeach()
  endforeach()
  set(order)
  while(left)
    set(next)
    foreach(l IN LISTS left)
      set(ready ON)
      foreach(r IN LISTS needs_${l})
        if(NOT placed_${r})
          set(ready OFF)
          break()
        endif()
      endforeach()
      if(ready)
        set(next ${l})
        break()
      endif()
    endforeach()
    if(NOT next)
      message(FATAL_ERROR "The libraries with engine modules ${left} depend on each other in a cycle")
    endif()
    list(APPEND order ${next})
    set(placed_${next} ON)
    list(REMOVE_ITEM left ${next})
  endwhile()
  set_property(GLOBAL PROPERTY NERIN_MODULE_ORDER "${order}")
  set(${out} ${order} PARENT_SCOPE)
endfunction()

# nerin_write_module_tables(): writes <build>/ModuleTables/<program>.cpp for every program that asked for
# one and adds it to the program (rewritten only when its text changes).
function(nerin_write_module_tables)
  get_property(programs GLOBAL PROPERTY NERIN_MODULE_TABLE_PROGRAMS)
  list(REMOVE_DUPLICATES programs)
  if(NOT programs)
    return()
  endif()
  nerin_module_library_order(order)
  foreach(program IN LISTS programs)
    if(NOT TARGET ${program})
      continue()
    endif()
    nerin_module_reach(${program} linked)
    foreach(library IN LISTS linked)
      set(linked_${library} ON)
    endforeach()
    set(declarations)
    set(rows)
    foreach(library IN LISTS order)
      if(NOT linked_${library})
        continue()
      endif()
      get_target_property(modules ${library} NERIN_MODULES)
      foreach(m IN LISTS modules)
        string(APPEND declarations "extern const EngineModule ${m}; // ${library}\n")
        string(APPEND rows "    &${m},\n")
      endforeach()
    endforeach()
    if(rows)
      set(body "namespace
{
const EngineModule* const kProgramModules[] = {
${rows}};
}

std::span<const EngineModule* const> GetProgramEngineModules()
{
    return kProgramModules;
}
")
    else()
      set(body "std::span<const EngineModule* const> GetProgramEngineModules()
{
    return {};
}
")
    endif()
    set(path ${CMAKE_BINARY_DIR}/ModuleTables/${program}.cpp)
    file(CONFIGURE OUTPUT ${path} CONTENT "// Written by the build: the engine modules of the libraries ${program} links, in dependency order.
#include \"Runtime/Modules/EngineModule.h\"

${declarations}
${body}" @ONLY)
    foreach(library IN LISTS linked)
      unset(linked_${library})
    endforeach()
    target_sources(${program} PRIVATE ${path})
    target_include_directories(${program} PRIVATE ${CMAKE_SOURCE_DIR})
    set_source_files_properties(${path} TARGET_DIRECTORY ${program} PROPERTIES NERIN_COMPILE_ALONE ON)
  endforeach()
endfunction()
