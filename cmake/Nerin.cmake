# Shared helpers for the subsystem libraries, tests and tools, and what keeps the build fast.

set(NERIN_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
# clang's -Wall also warns where a member function hides a base class's virtual overloads, which the
# code does on purpose (gcc's -Wall, which the code is written to, does not).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(APPEND NERIN_WARNINGS -Wno-overloaded-virtual)
endif()

if(NERIN_SANITIZE)
  add_compile_options(-fsanitize=${NERIN_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${NERIN_SANITIZE})
  # Sanitizer programs are linked position-dependent: every check site's record holds pointers, which a
  # position-independent program relocates one by one at each start (a third of a test program's size,
  # and half its start-up time); linked at a fixed address they need no relocation at all.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
  # clang++ links its ThreadSanitizer runtime statically, ahead of the program's objects, with an
  # operator new and delete of its own that would take the engine's place. Linked through the C driver,
  # with the C++ library named, the runtime comes without them: the engine's pair is the program's, as
  # with gcc's shared runtime.
  if(NERIN_SANITIZE MATCHES "thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    if(NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
      message(FATAL_ERROR "A ThreadSanitizer build with clang++ links through clang: set CMAKE_C_COMPILER to clang")
    endif()
    set(CMAKE_CXX_LINK_EXECUTABLE
      "${CMAKE_C_COMPILER} <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES> -lstdc++ -lm")
  endif()
  # gcc warns at every inlined std::atomic_thread_fence that ThreadSanitizer does not model fences; an
  # order that rests on a fence alone shows up as a reported race anyway, so the warning (once per file
  # that includes Runtime/Threads/AtomicOps.h) only buries the build's output.
  if(NERIN_SANITIZE MATCHES "thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-tsan)
  endif()
endif()

# The libFuzzer programs (clang only): built with every clang build unless NERIN_BUILD_FUZZERS=OFF, which
# the test script sets (they are run by hand, not by the tests).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  option(NERIN_BUILD_FUZZERS "Build the libFuzzer programs" ON)
else()
  set(NERIN_BUILD_FUZZERS OFF)
endif()

# Fuzz builds (clang only): every library carries libFuzzer's coverage instrumentation, so that the fuzz
# targets see the edges of the code they drive and not only their own. Configure such a build with
# -DNERIN_FUZZ_COVERAGE=ON -DNERIN_SANITIZE=address.
option(NERIN_FUZZ_COVERAGE "Instrument every target for libFuzzer's coverage (clang only)" OFF)
if(NERIN_FUZZ_COVERAGE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "NERIN_FUZZ_COVERAGE needs clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Build speed. Tools/build_timings.py shows where a build's and a test run's time went.
#
# Debug information: line tables (-g1) give sanitizer reports and crash stack traces their files and
# lines at a fraction of the compile and link time of full information; "full" is for a debugger.
set(NERIN_DEBUG_INFO lines CACHE STRING "Debug information of Debug builds: lines (-g1) or full (-g)")
set_property(CACHE NERIN_DEBUG_INFO PROPERTY STRINGS lines full)
if(NERIN_DEBUG_INFO STREQUAL "lines")
  add_compile_options($<$<CONFIG:Debug>:-g1>)
elseif(NOT NERIN_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "NERIN_DEBUG_INFO must be lines or full, not ${NERIN_DEBUG_INFO}")
endif()

# The linker: mold, else lld, else the compiler's own (bfd), which takes seconds per sanitizer program.
set(NERIN_LINKER auto CACHE STRING "Linker: auto (mold, else lld, else the compiler's own), mold, lld, gold or default")
set_property(CACHE NERIN_LINKER PROPERTY STRINGS auto mold lld gold default)
include(CheckLinkerFlag)
set(linkers ${NERIN_LINKER})
if(NERIN_LINKER STREQUAL "auto")
  set(linkers mold lld)
endif()
foreach(linker IN LISTS linkers)
  if(linker STREQUAL "default")
    break()
  endif()
  string(TOUPPER ${linker} upper)
  check_linker_flag(CXX -fuse-ld=${linker} NERIN_HAVE_LINKER_${upper})
  if(NERIN_HAVE_LINKER_${upper})
    add_link_options(-fuse-ld=${linker})
    break()
  elseif(NOT NERIN_LINKER STREQUAL "auto")
    message(FATAL_ERROR "NERIN_LINKER=${linker}, but the compiler cannot link with it")
  endif()
endforeach()

# Batched builds: each library and test program compiles its C++ sources in batches, one translation
# unit per batch that includes its files, so that the shared headers are read and their templates
# instantiated once per batch (nerin_batch_sources_everywhere, at the end of the configuration). A source
# that cannot share a batch (file-local names clashing with another file's) is listed under COMPILE_ALONE;
# generated sources and sources with flags of their own are compiled alone too. NERIN_BATCH_BUILD=OFF
# compiles every file alone, which also shows a file that misses an include another file of its batch
# provides.
option(NERIN_BATCH_BUILD "Compile the sources of each library and test program in batches" ON)
set(NERIN_BATCH_SIZE 8 CACHE STRING "Sources per batch")
if(NERIN_BATCH_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # In a batch every source is an included file, so a test class deriving from a fixture in an unnamed
  # namespace draws this warning; compiled alone the same file draws none.
  list(APPEND NERIN_WARNINGS -Wno-subobject-linkage)
endif()

# Precompiled headers: the standard library, and Google Test with it for the test programs, compiled
# once per kind of code and shared by every target of that kind (nerin_precompile_headers_everywhere, at
# the end of the configuration). A target's flags must match its host's for the compiler to take the
# header, which -Winvalid-pch reports; a header that does not match is read as text. No file relies on
# them: every file includes what it uses, and NERIN_PRECOMPILED_HEADERS=OFF builds without them.
option(NERIN_PRECOMPILED_HEADERS "Precompile the standard library and Google Test headers" ON)
set(NERIN_PCH_STANDARD_HEADERS
  <algorithm> <array> <atomic> <cassert> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <functional> <limits> <map> <memory> <mutex> <set> <string> <string_view> <thread> <type_traits>
  <unordered_map> <utility> <vector>)

# nerin_add_precompiled_header_host(<name> PIC|PIE <header>... [LINK <target>...])
function(nerin_add_precompiled_header_host name code)
  cmake_parse_arguments(A "" "" "LINK" ${ARGN})
  add_library(${name} OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  set_target_properties(${name} PROPERTIES NERIN_PCH_HOST ON)
  if(code STREQUAL "PIE")
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${name} PRIVATE -fPIE)
  else()
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  target_link_libraries(${name} PRIVATE ${A_LINK})
  target_precompile_headers(${name} PRIVATE ${A_UNPARSED_ARGUMENTS})
endfunction()

# The build's targets below <dir>, every folder down.
function(nerin_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    nerin_targets_below(${d} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# nerin_precompile_headers_everywhere(): every library, tool, benchmark and test program takes the
# precompiled headers of its kind: libraries are position-independent code (-fPIC), programs
# position-independent executables (-fPIE), and test programs also take Google Test. Targets that bring
# their own precompiled headers keep them. GCC falls back to the headers' text when a target's flags do
# not fit; clang refuses the compile instead, so targets with sanitizer flags of their own (the fuzzers)
# and fuzz-coverage builds go without.
function(nerin_precompile_headers_everywhere)
  if(NOT NERIN_PRECOMPILED_HEADERS OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$" OR NERIN_FUZZ_COVERAGE)
    return()
  endif()
  nerin_add_precompiled_header_host(nerin_pch_library PIC ${NERIN_PCH_STANDARD_HEADERS})
  nerin_add_precompiled_header_host(nerin_pch_program PIE ${NERIN_PCH_STANDARD_HEADERS})
  if(TARGET GTest::gtest)
    nerin_add_precompiled_header_host(nerin_pch_test PIE ${NERIN_PCH_STANDARD_HEADERS} <gtest/gtest.h>
      LINK GTest::gtest)
  endif()
  nerin_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(host ${t} NERIN_PCH_HOST)
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    get_target_property(reused ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(sources ${t} SOURCES)
    get_target_property(disabled ${t} DISABLE_PRECOMPILE_HEADERS)
    list(FILTER sources INCLUDE REGEX "\\.c$")
    get_target_property(options ${t} COMPILE_OPTIONS)
    list(FILTER options INCLUDE REGEX "fuzzer")
    if(host OR own OR reused OR sources OR disabled OR options)
      continue()
    endif()
    get_target_property(split ${t} NERIN_TEST_SPLIT)
    if(type STREQUAL "EXECUTABLE" AND split)
      target_precompile_headers(${t} REUSE_FROM nerin_pch_test)
    elseif(type STREQUAL "EXECUTABLE")
      target_precompile_headers(${t} REUSE_FROM nerin_pch_program)
    elseif(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
      target_precompile_headers(${t} REUSE_FROM nerin_pch_library)
    endif()
  endforeach()
endfunction()

# nerin_add_library(<name> DIRS <dir>... [MODULE <record>...] [MODULE_AFTER <library>...]
#                   [COMPILE_ALONE <file>...] [DEPS <target>...] [PUBLIC_DEPS <target>...]
#                   [NOT_ON <library>...])
# Collects the .cpp/.c files of the listed folders (relative to the source root, each folder's own files
# only) into one static library. A folder belongs to exactly one library; its subfolders are listed
# separately. Every library is entered, with its folders and dependencies, into the layer map that
# Tools/CheckLayers.py checks (see nerin_write_layer_map). MODULE names the engine module records the
# library defines (const EngineModule objects at namespace scope), in the order they answer engine
# events; the build puts them into the module table of every program that links the library
# (cmake/NerinModules.cmake). MODULE_AFTER names libraries whose modules must come before this library's
# in every table though it is not built on them (the order a dependency gives needs no statement).
# NOT_ON names libraries this one must not reach through its dependencies, direct or not (a piece it
# shares with them sits in a library below both); the layer check holds it to that.
# COMPILE_ALONE files (relative to the source root) are compiled alone,
# outside the library's batches.
function(nerin_add_library name)
  cmake_parse_arguments(A "" "" "DIRS;MODULE;MODULE_AFTER;COMPILE_ALONE;DEPS;PUBLIC_DEPS;NOT_ON" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "nerin_add_library(${name}): unknown arguments ${A_UNPARSED_ARGUMENTS}")
  endif()
  set(srcs)
  foreach(d IN LISTS A_DIRS)
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${d})
      message(FATAL_ERROR "nerin_add_library(${name}): folder ${d} does not exist")
    endif()
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.c)
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${NERIN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} PUBLIC ${A_PUBLIC_DEPS})
  set(alone)
  foreach(f IN LISTS A_COMPILE_ALONE)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${f})
      message(FATAL_ERROR "nerin_add_library(${name}): COMPILE_ALONE file ${f} does not exist")
    endif()
    list(APPEND alone ${CMAKE_SOURCE_DIR}/${f})
  endforeach()
  nerin_compile_alone(${name} ${alone})
  foreach(m IN LISTS A_MODULE)
    if(NOT m MATCHES "^k[A-Za-z0-9_]+$")
      message(FATAL_ERROR "nerin_add_library(${name}): MODULE ${m} is not the name of a module record (kFooModule)")
    endif()
  endforeach()
  if(A_MODULE_AFTER AND NOT A_MODULE)
    message(FATAL_ERROR "nerin_add_library(${name}): MODULE_AFTER without a MODULE")
  endif()
  if(A_MODULE)
    set_target_properties(${name} PROPERTIES NERIN_MODULES "${A_MODULE}" NERIN_MODULES_AFTER "${A_MODULE_AFTER}")
    set_property(GLOBAL APPEND PROPERTY NERIN_MODULE_LIBRARIES ${name})
  endif()
  nerin_layer_map_add(library ${name} DIRS ${A_DIRS} DEPS ${A_DEPS} ${A_PUBLIC_DEPS} MODULES ${A_MODULE}
                      MODULE_AFTER ${A_MODULE_AFTER} NOT_ON ${A_NOT_ON})
endfunction()

# nerin_compile_alone(<target> <file>...): these sources of <target> stay out of its batches.
function(nerin_compile_alone target)
  if(ARGN)
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES NERIN_COMPILE_ALONE ON)
  endif()
endfunction()

# nerin_batch_sources_everywhere(): groups the C++ sources of every library and program into batches of
# NERIN_BATCH_SIZE, in their listed order. Each batch is a file under <build>/Batches/<target> that
# includes its sources (rewritten only when its list changes); the sources themselves stay listed, so
# that editors and the dependency scan see them, but are not compiled on their own. A target whose
# NERIN_BATCHES property is OFF keeps every source alone.
function(nerin_batch_sources_everywhere)
  if(NOT NERIN_BATCH_BUILD)
    return()
  endif()
  nerin_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(enabled ${t} NERIN_BATCHES)
    get_target_property(host ${t} NERIN_PCH_HOST)
    if(host OR (NOT enabled STREQUAL "enabled-NOTFOUND" AND NOT enabled)
       OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(sources ${t} SOURCES)
    set(batchable)
    foreach(f IN LISTS sources)
      if(f MATCHES "^\\$<" OR NOT f MATCHES "\\.(cpp|cc|cxx)$")
        continue()
      endif()
      get_filename_component(path ${f} ABSOLUTE BASE_DIR ${dir})
      set(own)
      foreach(property NERIN_COMPILE_ALONE GENERATED COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS
                       INCLUDE_DIRECTORIES)
        get_source_file_property(value ${path} TARGET_DIRECTORY ${t} ${property})
        if(value)
          set(own ON)
        endif()
      endforeach()
      # A source that is not compiled at all, unless another program of the folder batched it already.
      get_source_file_property(header ${path} TARGET_DIRECTORY ${t} HEADER_FILE_ONLY)
      get_source_file_property(batched ${path} TARGET_DIRECTORY ${t} NERIN_BATCHED)
      if(header AND NOT batched)
        set(own ON)
      endif()
      if(NOT own)
        list(APPEND batchable ${path})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES batchable)
    list(LENGTH batchable count)
    if(count LESS 2)
      continue()
    endif()
    set(batch_files)
    set(index 0)
    while(batchable)
      list(LENGTH batchable left)
      if(left GREATER NERIN_BATCH_SIZE)
        list(SUBLIST batchable 0 ${NERIN_BATCH_SIZE} members)
        list(SUBLIST batchable ${NERIN_BATCH_SIZE} -1 batchable)
      else()
        set(members ${batchable})
        set(batchable)
      endif()
      set(content "// Generated by the build: one translation unit for these sources of ${t}.\n")
      foreach(m IN LISTS members)
        string(APPEND content "#include \"${m}\"\n")
      endforeach()
      set(batch ${CMAKE_BINARY_DIR}/Batches/${t}/batch_${index}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
      set_source_files_properties(${members} TARGET_DIRECTORY ${t} PROPERTIES HEADER_FILE_ONLY ON NERIN_BATCHED ON)
      list(APPEND batch_files ${batch})
      math(EXPR index "${index} + 1")
    endwhile()
    target_sources(${t} PRIVATE ${batch_files})
  endforeach()
endfunction()

# nerin_link_implementation(<library> <implementation>)
# <implementation> defines functions that <library> declares (the platform layer under the core): every
# program linking <library> links it too. This is a link edge only; <library> may not include its
# headers, and the layer check leaves the edge out of its dependency graph.
function(nerin_link_implementation name implementation)
  target_link_libraries(${name} PUBLIC ${implementation})
  set_property(GLOBAL APPEND PROPERTY NERIN_LAYER_IMPLEMENTATIONS "${name}>${implementation}")
endfunction()

# nerin_layer_map_add(<kind> <name> [APPEND] [DIRS <dir>...] [FILES <file>...] [DEPS <target>...]
#                     [LINKED <target>...] [MODULES <record>...] [MODULE_AFTER <library>...])
# Enters a library (its folders and engine modules) or a program (its own source files) into the layer
# map. With APPEND the files and dependencies are added to those of an entry already in the map. LINKED
# dependencies are dependencies taken by the link, not by the code (every module library, for the
# libraries that link them all): the library may include them but need not.
function(nerin_layer_map_add kind name)
  cmake_parse_arguments(A "APPEND" "" "DIRS;FILES;DEPS;LINKED;MODULES;MODULE_AFTER;NOT_ON" ${ARGN})
  set(files)
  foreach(f IN LISTS A_FILES)
    if(f MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(f ${f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH f ${CMAKE_SOURCE_DIR} ${f})
    list(APPEND files ${f})
  endforeach()
  if(A_APPEND)
    set_property(GLOBAL APPEND PROPERTY NERIN_LAYER_${name}_FILES ${files})
    set_property(GLOBAL APPEND PROPERTY NERIN_LAYER_${name}_DEPS ${A_DEPS})
    set_property(GLOBAL APPEND PROPERTY NERIN_LAYER_${name}_LINKED ${A_LINKED})
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY NERIN_LAYER_ENTRIES ${name})
  set_property(GLOBAL PROPERTY NERIN_LAYER_${name}_KIND ${kind})
  set_property(GLOBAL PROPERTY NERIN_LAYER_${name}_DIRS ${A_DIRS})
  set_property(GLOBAL PROPERTY NERIN_LAYER_${name}_FILES ${files})
  set_property(GLOBAL PROPERTY NERIN_LAYER_${name}_DEPS ${A_DEPS})
  set_property(GLOBAL PROPERTY NERIN_LAYER_${name}_LINKED ${A_LINKED})
  set_property(GLOBAL PROPERTY NERIN_LAYER_${name}_MODULES ${A_MODULES})
  set_property(GLOBAL PROPERTY NERIN_LAYER_${name}_MODULE_AFTER ${A_MODULE_AFTER})
  set_property(GLOBAL PROPERTY NERIN_LAYER_${name}_NOT_ON ${A_NOT_ON})
endfunction()

function(nerin_json_list out)
  set(items)
  foreach(v IN LISTS ARGN)
    list(APPEND items "\"${v}\"")
  endforeach()
  list(JOIN items ", " joined)
  set(${out} "[${joined}]" PARENT_SCOPE)
endfunction()

# The folders whose subfolders are areas of their own, besides the tree's top folders: a platform's
# folder holds that platform's halves of several subsystems, one library per folder; the data-folder
# writer's folder holds its rooms, one library each, and its program.
set(NERIN_LAYER_AREA_ROOTS PlatformDependent/Linux Tools/SerializedFileWriter)

# nerin_write_layer_map(<file>)
# Writes the layer map: every library with its folders and engine modules (and the libraries whose modules
# it follows, and those it must not reach), every program with its files,
# the declared dependencies of both, and of those the ones taken by the link only (targets that are not
# in the map, such as system libraries, are left out); and the area roots.
function(nerin_write_layer_map path)
  get_property(entries GLOBAL PROPERTY NERIN_LAYER_ENTRIES)
  get_property(implementations GLOBAL PROPERTY NERIN_LAYER_IMPLEMENTATIONS)
  set(body)
  foreach(e IN LISTS entries)
    get_property(kind GLOBAL PROPERTY NERIN_LAYER_${e}_KIND)
    get_property(dirs GLOBAL PROPERTY NERIN_LAYER_${e}_DIRS)
    get_property(files GLOBAL PROPERTY NERIN_LAYER_${e}_FILES)
    get_property(deps GLOBAL PROPERTY NERIN_LAYER_${e}_DEPS)
    get_property(linked GLOBAL PROPERTY NERIN_LAYER_${e}_LINKED)
    get_property(modules GLOBAL PROPERTY NERIN_LAYER_${e}_MODULES)
    get_property(after GLOBAL PROPERTY NERIN_LAYER_${e}_MODULE_AFTER)
    get_property(not_on GLOBAL PROPERTY NERIN_LAYER_${e}_NOT_ON)
    set(known)
    foreach(d IN LISTS deps linked)
      if(d IN_LIST entries)
        list(APPEND known ${d})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES known)
    # Taken by the link only: what the entry does not also declare itself.
    set(link_only)
    foreach(d IN LISTS linked)
      if(d IN_LIST entries AND NOT d IN_LIST deps)
        list(APPEND link_only ${d})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES link_only)
    nerin_json_list(jdirs ${dirs})
    nerin_json_list(jfiles ${files})
    nerin_json_list(jdeps ${known})
    nerin_json_list(jlinked ${link_only})
    nerin_json_list(jmodules ${modules})
    nerin_json_list(jafter ${after})
    nerin_json_list(jnoton ${not_on})
    list(APPEND body "    \"${e}\": {\"kind\": \"${kind}\", \"dirs\": ${jdirs}, \"files\": ${jfiles}, \"deps\": ${jdeps}, \"linked\": ${jlinked}, \"modules\": ${jmodules}, \"module_after\": ${jafter}, \"not_on\": ${jnoton}}")
  endforeach()
  list(JOIN body ",\n" jbody)
  set(jimpl)
  foreach(pair IN LISTS implementations)
    string(REPLACE ">" ";" pair "${pair}")
    list(GET pair 0 a)
    list(GET pair 1 b)
    list(APPEND jimpl "[\"${a}\", \"${b}\"]")
  endforeach()
  list(JOIN jimpl ", " jimpl)
  nerin_json_list(jroots ${NERIN_LAYER_AREA_ROOTS})
  file(CONFIGURE OUTPUT ${path} CONTENT "{\n  \"root\": \"${CMAKE_SOURCE_DIR}\",\n  \"area_roots\": ${jroots},\n  \"link_implementations\": [${jimpl}],\n  \"entries\": {\n${jbody}\n  }\n}\n" @ONLY)
endfunction()

# nerin_add_test(<name> SOURCES <file>... DEPS <target>... [COMPILE_ALONE <file>...] [ONE_PROCESS_PER_CASE]
#                [MODULE_TABLE])
# One test program per subsystem: the first call makes the program <name> (in the calling folder, which
# is its binary folder and its tests' working folder); a later call with the same name, from any test
# folder, adds that folder's sources and dependencies to it, so tests stay beside what they cover while
# they link once. A listed source that does not exist (a test still being written) is left out with a
# warning, so that one unfinished folder never stops the whole tree from configuring.
#
# ctest gets one entry per test suite, named after the suite, running the suite's cases in one process
# (--gtest_filter=Suite.*): a suite's fixture and whatever the program starts once (the script runtime,
# a GL device) are paid per suite, not per case, while suites still run in parallel. A failing entry's
# output names the failing cases ("[  FAILED  ] Suite.Case"). ONE_PROCESS_PER_CASE gives each case its
# own entry "Suite.Case" and process, for programs that can hold only one of something per process (a
# window device) or whose cases each run other programs. Sources that join one program share its global
# test environments, which therefore must agree. MODULE_TABLE gives the program the module table of what
# it links (GetProgramEngineModules, see cmake/NerinModules.cmake), for environments that install it.
function(nerin_existing_sources out)
  set(found)
  foreach(f IN LISTS ARGN)
    if(IS_ABSOLUTE ${f})
      set(p ${f})
    else()
      set(p ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endif()
    if(EXISTS ${p} OR f MATCHES "^\\$<")
      list(APPEND found ${f})
    else()
      message(WARNING "${CMAKE_CURRENT_SOURCE_DIR}: source ${f} does not exist, left out")
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The objects linked into every test program (the per-user folders in a temporary folder) and into every
# test and benchmark program (the leak checker's list), each compiled once for all of them.
function(nerin_add_program_support_objects)
  if(TARGET nerin_leak_suppressions)
    return()
  endif()
  add_library(nerin_test_user_folders OBJECT ${CMAKE_SOURCE_DIR}/Tests/Support/TestUserFolders/TestUserFolders.cpp)
  add_library(nerin_leak_suppressions OBJECT ${CMAKE_SOURCE_DIR}/Tests/Support/Sanitizer/LeakSuppressions.cpp)
  foreach(t nerin_test_user_folders nerin_leak_suppressions)
    target_compile_options(${t} PRIVATE ${NERIN_WARNINGS})
  endforeach()
endfunction()

function(nerin_add_test name)
  cmake_parse_arguments(A "ONE_PROCESS_PER_CASE;MODULE_TABLE" "" "SOURCES;DEPS;COMPILE_ALONE" ${ARGN})
  nerin_existing_sources(A_SOURCES ${A_SOURCES})
  if(NOT A_SOURCES)
    message(WARNING "test ${name} has no sources yet, left out")
    return()
  endif()
  if(A_MODULE_TABLE)
    nerin_program_module_table(${name})
  endif()
  set(srcs)
  foreach(f IN LISTS A_SOURCES)
    if(NOT f MATCHES "^\\$<")
      get_filename_component(f ${f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    list(APPEND srcs ${f})
  endforeach()
  if(A_ONE_PROCESS_PER_CASE)
    set(split CASE)
  else()
    set(split SUITE)
  endif()
  if(TARGET ${name})
    get_target_property(known_split ${name} NERIN_TEST_SPLIT)
    if(NOT known_split)
      message(FATAL_ERROR "nerin_add_test(${name}): ${name} is a target, but not a test program")
    elseif(NOT known_split STREQUAL split)
      message(FATAL_ERROR "nerin_add_test(${name}): every part of a test program runs one process per suite, "
                          "or every part one process per case")
    endif()
    target_sources(${name} PRIVATE ${srcs})
    target_link_libraries(${name} PRIVATE ${A_DEPS})
    nerin_layer_map_add(program ${name} APPEND FILES ${A_SOURCES} DEPS ${A_DEPS})
  else()
    # The per-user folders the engine writes (the player log, preferences) lie in a temporary folder of
    # the test program's own, never in the user's (Tests/Support/TestUserFolders); the leak checker
    # passes over the libraries that keep allocations until exit (Tests/Support/Sanitizer). Both are
    # compiled once and their objects linked into every program.
    nerin_add_program_support_objects()
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE nerin_test_user_folders nerin_leak_suppressions)
    set_target_properties(${name} PROPERTIES NERIN_TEST_SPLIT ${split})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${NERIN_WARNINGS})
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main)
    nerin_layer_map_add(program ${name} FILES ${A_SOURCES} DEPS ${A_DEPS})
    nerin_list_tests(${name} ${split})
  endif()
  nerin_existing_sources(A_COMPILE_ALONE ${A_COMPILE_ALONE})
  set(alone)
  foreach(f IN LISTS A_COMPILE_ALONE)
    get_filename_component(p ${f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND alone ${p})
  endforeach()
  nerin_compile_alone(${name} ${alone})
endfunction()

# nerin_list_tests(<target> SUITE|CASE): after <target> links, cmake/NerinListTests.cmake asks it for its
# test cases and lists its entries in <build>/TestLists; when ctest starts, cmake/NerinTestEntries.cmake
# makes them ctest entries (through the folder's TEST_INCLUDE_FILES). The per-user folders the engine
# writes (the player log, preferences) lie in the build folder while tests run, never in the user's own.
function(nerin_list_tests target split)
  set(list_file ${CMAKE_BINARY_DIR}/TestLists/${target}.tests)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_PROGRAM=$<TARGET_FILE:${target}> -D TEST_LIST_FILE=${list_file}
            -D TEST_SPLIT=${split} -D TEST_TIMEOUT=60 -P ${CMAKE_SOURCE_DIR}/cmake/NerinListTests.cmake
    BYPRODUCTS ${list_file}
    VERBATIM)
  set(user_folders ${CMAKE_BINARY_DIR}/TestUserFolders)
  file(GENERATE OUTPUT ${include_file} CONTENT
"include([==[${CMAKE_SOURCE_DIR}/cmake/NerinTestEntries.cmake]==])
nerin_add_listed_tests([==[${target}]==] [==[$<TARGET_FILE:${target}>]==] [==[${list_file}]==]
  [==[${CMAKE_CURRENT_BINARY_DIR}]==] 300
  [==[XDG_STATE_HOME=${user_folders}/state;XDG_CONFIG_HOME=${user_folders}/config]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  set_property(GLOBAL APPEND PROPERTY NERIN_TEST_PROGRAMS ${target})
endfunction()

# nerin_write_test_programs(): names the test programs of this configuration in <build>/TestLists, so
# that lists left by programs since merged or removed take no part when ctest starts.
function(nerin_write_test_programs)
  get_property(programs GLOBAL PROPERTY NERIN_TEST_PROGRAMS)
  list(JOIN programs "\n" text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/TestLists/programs.txt CONTENT "${text}\n" @ONLY)
endfunction()

# nerin_add_benchmark(<name> SOURCES <file>... DEPS <target>... [MODULE_TABLE]): built, never run by CI.
# MODULE_TABLE as for nerin_add_test. With NERIN_BENCHMARKS_SYNTAX_ONLY the benchmark is a set of
# objects compiled with -fsyntax-only, neither generated nor linked: what CI needs to know is that every
# benchmark still compiles against today's headers, at a quarter of the cost of building it.
option(NERIN_BENCHMARKS_SYNTAX_ONLY "Only check that the benchmarks compile (-fsyntax-only, no link)" OFF)
function(nerin_add_benchmark name)
  if(NOT NERIN_BUILD_BENCHMARKS)
    return()
  endif()
  find_package(benchmark REQUIRED)
  cmake_parse_arguments(A "MODULE_TABLE" "" "SOURCES;DEPS" ${ARGN})
  nerin_existing_sources(A_SOURCES ${A_SOURCES})
  if(NOT A_SOURCES)
    return()
  endif()
  nerin_add_program_support_objects()
  if(NERIN_BENCHMARKS_SYNTAX_ONLY)
    add_library(${name} OBJECT ${A_SOURCES})
    target_compile_options(${name} PRIVATE -fsyntax-only)
  else()
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE nerin_leak_suppressions)
    if(A_MODULE_TABLE)
      nerin_program_module_table(${name})
    endif()
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  nerin_layer_map_add(program ${name} FILES ${A_SOURCES} DEPS ${A_DEPS})
endfunction()

# Adds every direct or nested folder below <root> that holds a CMakeLists.txt.
function(nerin_add_subdirectories root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l IN LISTS lists)
    get_filename_component(d ${l} DIRECTORY)
    add_subdirectory(${d})
  endforeach()
endfunction()
