# Shared settings and the three helpers every folder uses: project_library, project_program and
# project_test.

add_library(project_options INTERFACE)
target_compile_options(project_options INTERFACE
  -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Werror
  # Positions in failure diagnostics and stack traces read "roster/main.cpp:7:16", whatever
  # folder the tree was built in.
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
  # A stack trace lists every routine from the failing operation out to the main routine. A
  # call that ends its routine must not become a jump, or the optimiser takes the caller's
  # frame off the stack ("main" calling "plan_workout" last).
  -fno-optimize-sibling-calls
  # The statement frontiers of optimised code leave empty address ranges among the inlined
  # routines of the debug information, and the toolchain's libbacktrace then loses the inlined
  # routines around them: a trace would show a routine without the program's routines inlined
  # into it.
  -gno-statement-frontiers)
if(PROJECT_SANITIZE)
  target_compile_options(project_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()

# The list of deliverables, so that the whole-program tests and the benchmarks can find them.
set_property(GLOBAL PROPERTY PROJECT_DELIVERABLES "")

function(project_library name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${arg_SOURCES})
  add_library(${name}::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC project_options ${arg_LIBS})
endfunction()

# A deliverable: an executable on the program frame, installed into the prefix's bin/.
function(project_program name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE frame::frame ${arg_LIBS})
  if(PROJECT_STATIC_DELIVERABLES)
    target_link_options(${name} PRIVATE -static)
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION bin)
  set_property(GLOBAL APPEND PROPERTY PROJECT_DELIVERABLES ${name})
endfunction()

# A GoogleTest binary whose cases ctest discovers one by one. NO_PRETTY_VALUES keeps parameter
# values out of the case names; TEST_PREFIX tells two builds of the same tests apart.
function(project_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(arg "NO_PRETTY_VALUES" "TEST_PREFIX" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE project_options ${arg_LIBS} GTest::gtest GTest::gtest_main)
  set(discovery DISCOVERY_TIMEOUT 30)
  if(arg_NO_PRETTY_VALUES)
    list(APPEND discovery NO_PRETTY_VALUES)
  endif()
  if(arg_TEST_PREFIX)
    list(APPEND discovery TEST_PREFIX ${arg_TEST_PREFIX})
  endif()
  gtest_discover_tests(${name} ${discovery} PROPERTIES ${arg_PROPERTIES})
endfunction()
