# The document tests' plug-in library: the plug-in itself (object, command, exports, load) with probe commands,
# registered under the plug-in's own id and run by kestrova-host in test_plugin.
add_library(test_plugin_projects_document MODULE ${CMAKE_CURRENT_LIST_DIR}/document_probe.cc
  ${CMAKE_SOURCE_DIR}/plugin/KestrovaLibrary.cpp)
set_target_properties(test_plugin_projects_document PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/plugins)
target_link_libraries(test_plugin_projects_document PRIVATE kestrova_plugin_static)
target_include_directories(test_plugin_projects_document PRIVATE ${CMAKE_SOURCE_DIR}/tests)
add_dependencies(test_plugin test_plugin_projects_document kestrova-host)
target_compile_definitions(test_plugin PRIVATE KESTROVA_DOCUMENT_PROBE="$<TARGET_FILE:test_plugin_projects_document>")
