# Read by ctest when it starts (through each test folder's TEST_INCLUDE_FILES): turns the lists that
# cmake/NerinListTests.cmake wrote after each test program was linked into ctest entries.
#
# An entry is named after what it runs: a suite ("GLDeviceTest") or, for programs run one process per
# case, a case ("PlayerProgram.WindowedStartIsRefused"). A name that two programs list (two unrelated
# "Rect" suites) is given the program's name in front, "CoreTests:Rect", in both. COST, from the list,
# grows with the cases an entry runs, so that without timings of its own ctest starts the big ones first.

include_guard(GLOBAL)
cmake_policy(VERSION 3.25)

# The names listed by more than one program, from the lists in <folder> of the programs it names.
function(nerin_shared_test_names folder out)
  file(STRINGS "${folder}/programs.txt" programs)
  set(lists)
  foreach(p IN LISTS programs)
    if(EXISTS "${folder}/${p}.tests")
      list(APPEND lists "${folder}/${p}.tests")
    endif()
  endforeach()
  set(seen)
  set(shared)
  foreach(l IN LISTS lists)
    file(STRINGS "${l}" lines)
    set(own)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "\t.*" "" name "${line}")
      list(APPEND own "${name}")
    endforeach()
    list(REMOVE_DUPLICATES own)
    foreach(name IN LISTS own)
      if(name IN_LIST seen)
        list(APPEND shared "${name}")
      else()
        list(APPEND seen "${name}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${shared}" PARENT_SCOPE)
endfunction()

# nerin_add_listed_tests(<program name> <program> <list file> <working folder> <timeout> <environment>)
function(nerin_add_listed_tests name program list_file working_dir timeout environment)
  if(NOT EXISTS "${list_file}")
    add_test("${name}_NOT_BUILT" "${name}_NOT_BUILT")
    return()
  endif()
  get_filename_component(folder "${list_file}" DIRECTORY)
  get_property(known GLOBAL PROPERTY NERIN_SHARED_TEST_NAMES_KNOWN)
  if(NOT known)
    nerin_shared_test_names("${folder}" shared)
    set_property(GLOBAL PROPERTY NERIN_SHARED_TEST_NAMES "${shared}")
    set_property(GLOBAL PROPERTY NERIN_SHARED_TEST_NAMES_KNOWN TRUE)
  endif()
  get_property(shared GLOBAL PROPERTY NERIN_SHARED_TEST_NAMES)

  file(STRINGS "${list_file}" lines)
  foreach(line IN LISTS lines)
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 entry)
    list(GET fields 1 filter)
    list(GET fields 2 cost)
    if(entry IN_LIST shared)
      set(entry "${name}:${entry}")
    endif()
    add_test("${entry}" "${program}" "--gtest_filter=${filter}")
    # The label names the program, so that a build of a few programs runs just theirs (ctest -L).
    set_tests_properties("${entry}" PROPERTIES COST ${cost} TIMEOUT ${timeout}
      WORKING_DIRECTORY "${working_dir}" ENVIRONMENT "${environment}" LABELS "${name}")
    if(filter MATCHES "^DISABLED_|\\.DISABLED_")
      set_tests_properties("${entry}" PROPERTIES DISABLED TRUE)
    endif()
  endforeach()
endfunction()
