# Each test program's own sources compile in batches, one translation unit a batch, so that GoogleTest's and the
# standard headers are parsed once a batch rather than once a file (OFF: one translation unit a file, as quick to
# rebuild after a change to one test file). In a batch, a file sees the file-local names, macros and using-directives
# of the files before it: file-local names therefore differ between the files of one program.
option(KESTROVA_TEST_UNITY "Compile each test program's own sources in batches (unity build)" ON)
# At -O0 under the sanitizers most of a test batch's compile is the code of the templates it uses (GoogleTest's
# assertions and printers, the standard containers and strings), emitted again in every batch that uses them: one
# batch for the whole program (0) compiles the test sources in two thirds of the time batches of 8 took. A smaller
# size rebuilds less after a change to one file of a large program.
set(KESTROVA_TEST_UNITY_BATCH 0 CACHE STRING "Sources in a test program's batch (0: the whole program in one)")
# Test sources that compile on their own, outside their program's batch: a file-local name of theirs is defined by
# another file of the program too, or a using-directive of a file before them makes one of their names ambiguous. A new
# clash shows as a redefinition or an ambiguity in a batch; give the helper a name that says what it does, or list the
# later file here.
set(KESTROVA_TEST_UNITY_APART plugin/projects_page_test.cpp plugin/unregistration_test.cpp plugin/view_updates_test.cpp)

# kestrova_test(NAME FOLDER LIBS...): one GoogleTest executable from every
# .cpp under tests/FOLDER, registered with CTest.
function(kestrova_test name folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  # Sources a caller adds afterwards (product code compiled again, a fixture shared with another program) stay out of
  # the batches: SKIP_UNITY_BUILD_INCLUSION.
  if(KESTROVA_TEST_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KESTROVA_TEST_UNITY_BATCH})
    set(apart ${KESTROVA_TEST_UNITY_APART})
    list(TRANSFORM apart PREPEND ${CMAKE_SOURCE_DIR}/tests/)
    set_source_files_properties(${apart} TARGET_DIRECTORY ${name} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    # g++ reports a test class derived from a fixture in the anonymous namespace unless the fixture is written in the
    # file it compiles; in a batch it is written in an included file, though both classes still share one
    # translation unit, as they do when the file compiles on its own.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    KESTROVA_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    KESTROVA_TEST_TOOLS="${CMAKE_SOURCE_DIR}/tests/tools")
  # The leak checker's record of dynamic thread-local blocks goes wrong once the OpenGL driver is loaded with its
  # own thread-local data: its tracer then reads a bogus range at exit and crashes a test that passed. Static
  # thread-local data and every stack are still scanned.
  set(asan "ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0")
  if(NOT KESTROVA_TEST_SHARDS)
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${asan}")
    return()
  endif()
  # A shard for every two sources, so that a program of slow tests still spreads over the cores; GoogleTest deals
  # the program's tests out among the shards one by one.
  list(LENGTH srcs count)
  math(EXPR shards "(${count} + 1) / 2")
  foreach(k RANGE 1 ${shards})
    math(EXPR index "${k} - 1")
    add_test(NAME ${name}/${k}of${shards} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}/${k}of${shards} PROPERTIES
      ENVIRONMENT "${asan};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
