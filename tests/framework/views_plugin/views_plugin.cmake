# The view drawing tests' plug-in library: the plug-in object under a test id with a command that makes the dome
# project, run by kestrova-host in the host session of test_framework.
add_library(test_plugin_views MODULE ${CMAKE_CURRENT_LIST_DIR}/views_plugin.cc)
set_target_properties(test_plugin_views PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/plugins)
target_include_directories(test_plugin_views PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(test_plugin_views PRIVATE kestrova_plugin_static)
add_dependencies(test_framework test_plugin_views kestrova-host)
target_compile_definitions(test_framework PRIVATE KESTROVA_HOST_PROGRAM="$<TARGET_FILE:kestrova-host>"
  KESTROVA_VIEWS_PLUGIN="$<TARGET_FILE:test_plugin_views>")
