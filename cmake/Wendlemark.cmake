# Helpers shared by the folders: one static library per subsystem folder and one test program per tested folder.

# wm_add_library(<name> LINKS <libs...>): a static library from every .cpp in the calling folder.
function(wm_add_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# wm_add_tests(<name> LINKS <libs...>): one GoogleTest program from the .cpp files of the calling folder.
# Files whose name ends in "Concurrency.cpp" go into a second program labelled "concurrency", which the
# ThreadSanitizer build runs.
function(wm_add_tests name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(plain "")
  set(concurrent "")
  foreach(file IN LISTS all)
    if(file MATCHES "Concurrency\\.cpp$")
      list(APPEND concurrent ${file})
    else()
      list(APPEND plain ${file})
    endif()
  endforeach()
  if(plain)
    add_executable(${name}_tests ${plain})
    target_link_libraries(${name}_tests PRIVATE ${ARG_LINKS} GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "unit")
  endif()
  if(concurrent)
    add_executable(${name}_concurrency_tests ${concurrent})
    target_link_libraries(${name}_concurrency_tests PRIVATE ${ARG_LINKS} GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${name}_concurrency_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "concurrency")
  endif()
endfunction()
