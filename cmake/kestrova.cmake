# kestrova_test(NAME FOLDER LIBS...): one GoogleTest executable from every
# .cpp under tests/FOLDER, registered with CTest.
function(kestrova_test name folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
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
