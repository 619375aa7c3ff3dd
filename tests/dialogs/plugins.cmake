# The plug-in library of the pick sheet's and the image windows' tests: the plug-in object with a test command
# and script verbs, run by the host program.
add_library(test_plugin_sheet MODULE ${CMAKE_CURRENT_LIST_DIR}/plugin/sheet_plugin.cc
  ${CMAKE_CURRENT_LIST_DIR}/plugin/setup_commands.cc ${CMAKE_CURRENT_LIST_DIR}/plugin/relief_commands.cc
  ${CMAKE_CURRENT_LIST_DIR}/plugin/vector_commands.cc)
set_target_properties(test_plugin_sheet PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/plugins)
target_link_libraries(test_plugin_sheet PRIVATE kestrova_plugin_static)
foreach(runner test_dialogs test_display)
  if(TARGET ${runner} AND TARGET kestrova-host)
    add_dependencies(${runner} test_plugin_sheet kestrova-host)
    target_compile_definitions(${runner} PRIVATE KESTROVA_HOST_PROGRAM="$<TARGET_FILE:kestrova-host>"
      KESTROVA_SHEET_PLUGIN="$<TARGET_FILE:test_plugin_sheet>")
  endif()
endforeach()
# The commands and verbs of the preferences dialog, the cut sheets, the region selector and the select-by-diameter
# page.
target_sources(test_plugin_sheet PRIVATE ${CMAKE_CURRENT_LIST_DIR}/plugin/options_commands.cc
  ${CMAKE_CURRENT_LIST_DIR}/plugin/cut_sheet_commands.cc ${CMAKE_CURRENT_LIST_DIR}/plugin/region_commands.cc
  ${CMAKE_CURRENT_LIST_DIR}/plugin/geom_commands.cc)
# The commands and verbs of the sweep and puff sheets.
target_sources(test_plugin_sheet PRIVATE ${CMAKE_CURRENT_LIST_DIR}/plugin/sweep_puff_commands.cc)
# The command handler's operation commands and their probes.
target_sources(test_plugin_sheet PRIVATE ${CMAKE_CURRENT_LIST_DIR}/plugin/operation_commands.cc)
# The browser made as the load makes it, with probes of its layout.
target_sources(test_plugin_sheet PRIVATE ${CMAKE_CURRENT_LIST_DIR}/plugin/browser_commands.cc)
# The interactive puff and sweep commands, made by test commands, and probes of the meshes they add.
target_sources(test_plugin_sheet PRIVATE ${CMAKE_CURRENT_LIST_DIR}/plugin/volume_commands.cc)
