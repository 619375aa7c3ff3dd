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
  include(GoogleTest)
  # The leak checker's record of dynamic thread-local blocks goes wrong once the OpenGL driver is loaded with its
  # own thread-local data: its tracer then reads a bogus range at exit and crashes a test that passed. Static
  # thread-local data and every stack are still scanned.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0")
endfunction()
