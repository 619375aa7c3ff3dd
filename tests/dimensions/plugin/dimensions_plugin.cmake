# The dimension pictures' plug-in library: dimension objects in the model database, drawn into the host's views,
# run by kestrova-host in the host session of test_dimensions.
add_library(test_plugin_dimensions MODULE ${CMAKE_CURRENT_LIST_DIR}/dimensions_plugin.cc)
set_target_properties(test_plugin_dimensions PROPERTIES PREFIX ""
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/plugins)
target_include_directories(test_plugin_dimensions PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(test_plugin_dimensions PRIVATE kestrova_plugin_static)
add_dependencies(test_dimensions test_plugin_dimensions kestrova-host)
target_compile_definitions(test_dimensions PRIVATE KESTROVA_HOST_PROGRAM="$<TARGET_FILE:kestrova-host>"
  KESTROVA_DIMENSIONS_PLUGIN="$<TARGET_FILE:test_plugin_dimensions>")
