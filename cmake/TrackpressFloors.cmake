# Floors: a folder whose sub-folders are concerns writes the order they stand
# in as a CMake list, bottom floor first, with the concerns that share a floor
# joined by commas ("base;prefs,system,drawing;session"). The build reads its
# concern folders from that list, and a test reads every include against it,
# so the order written down is the order the code keeps.

# trackpress_floor_folders(OUT FLOOR...): the concern folders of the floors
# given (of one chain or several), each once, in the order first named.
function(trackpress_floor_folders out)
  set(folders)
  foreach(floor ${ARGN})
    string(REPLACE "," ";" concerns "${floor}")
    list(APPEND folders ${concerns})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# trackpress_floor_test(NAME ROOT FLOORS floor... [WINDOW_FLOORS floor...]):
# a test (label floors) that fails on every include in ROOT's sources, in
# any form, that climbs to a higher floor or crosses to another concern of
# its own floor, and on a checked source that includes what only tests use
# (a tests/, bench/ or testsupport/ folder), naming the file and line
# (scripts/check_floors.py says the rules). With
# WINDOW_FLOORS, each concern's ui/ folder holds its windows, which stand in
# that chain of their own.
function(trackpress_floor_test name root)
  cmake_parse_arguments(ARG "" "" "FLOORS;WINDOW_FLOORS" ${ARGN})
  if(NOT TRACKPRESS_BUILD_TESTS)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(command ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/check_floors.py --root ${root}
      --floors ${ARG_FLOORS})
  if(ARG_WINDOW_FLOORS)
    list(APPEND command --window-floors ${ARG_WINDOW_FLOORS})
  endif()
  add_test(NAME ${name} COMMAND ${command})
  set_tests_properties(${name} PROPERTIES LABELS floors)
endfunction()

# trackpress_floor_checker_test(): the floor check itself over a small tree
# of its own (scripts/tests/check_floors_test.py), so a check that no longer
# sees an include fails here rather than letting every floor test pass.
function(trackpress_floor_checker_test)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME check_floors_test COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/tests/check_floors_test.py)
  set_tests_properties(check_floors_test PROPERTIES LABELS floors)
endfunction()

# trackpress_include_form_test(): a test (label floors) that fails on every
# include of a file of the repository, in any folder, that is not written
# #include "path/from/the/root" (or a bare name beside the including file):
# angle brackets, no blank after "include", a path from another folder. The
# compiler takes them all, since every target has the root on its include
# path, but folder-circles reads that one form only, so a circle between
# folders could close unseen.
function(trackpress_include_form_test)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME include_forms COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/check_floors.py
           --root ${PROJECT_SOURCE_DIR} --forms-only)
  set_tests_properties(include_forms PROPERTIES LABELS floors)
endfunction()
