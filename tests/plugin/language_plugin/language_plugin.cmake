# The language library's test plug-in: the plug-in object under a test id whose load hook loads the language
# library, with a command that prints the look-ups, run by kestrova-host in test_plugin.
add_library(test_plugin_language MODULE ${CMAKE_CURRENT_LIST_DIR}/language_plugin.cc)
set_target_properties(test_plugin_language PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/plugins)
target_link_libraries(test_plugin_language PRIVATE kestrova_plugin_static)
add_dependencies(test_plugin test_plugin_language kestrova-host)
target_compile_definitions(test_plugin PRIVATE KESTROVA_HOST_PROGRAM="$<TARGET_FILE:kestrova-host>"
  KESTROVA_LANGUAGE_PLUGIN="$<TARGET_FILE:test_plugin_language>")
