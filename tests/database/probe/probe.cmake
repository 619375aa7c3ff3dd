# The model database probe: a test plug-in on the object layer's static
# library, loaded by kestrova-host in the database tests. It gets a registry
# of its own there, never shared with Kestrova.rhp, which holds the same
# classes.
add_library(database_probe MODULE ${CMAKE_CURRENT_LIST_DIR}/probe_plugin.cc)
set_target_properties(database_probe PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/plugins)
target_include_directories(database_probe PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(database_probe PRIVATE kestrova_plugin_static)
add_dependencies(test_database database_probe)
target_compile_definitions(test_database PRIVATE
  KESTROVA_DATABASE_PROBE="$<TARGET_FILE:database_probe>")
if(TARGET kestrova-host)
  add_dependencies(test_database kestrova-host)
  target_compile_definitions(test_database PRIVATE KESTROVA_HOST_PROGRAM="$<TARGET_FILE:kestrova-host>")
endif()
