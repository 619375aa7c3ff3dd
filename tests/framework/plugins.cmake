# The command framework's plug-in library: input commands and the add-delete command driven through the host.
add_library(test_plugin_commands MODULE ${CMAKE_CURRENT_LIST_DIR}/plugin/command_plugin.cc)
set_target_properties(test_plugin_commands PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/plugins)
target_link_libraries(test_plugin_commands PRIVATE kestrova_plugin_static)
add_dependencies(test_framework test_plugin_commands kestrova-host)
target_compile_definitions(test_framework PRIVATE KESTROVA_HOST_PROGRAM="$<TARGET_FILE:kestrova-host>"
  KESTROVA_COMMAND_PLUGIN="$<TARGET_FILE:test_plugin_commands>")
