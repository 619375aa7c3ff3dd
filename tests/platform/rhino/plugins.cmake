# The test plug-in in its variants: shared libraries the host's plug-in loader opens in the tests.
set(TEST_PLUGIN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/plugin/test_plugin.cc)
function(kestrova_test_plugin name)
  add_library(${name} MODULE ${TEST_PLUGIN_SOURCE})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/plugins)
  target_link_libraries(${name} PRIVATE kestrova_rhino)
  if(ARGN)
    target_compile_definitions(${name} PRIVATE ${ARGN})
  endif()
  add_dependencies(test_platform_rhino ${name})
endfunction()
kestrova_test_plugin(test_plugin_good)
kestrova_test_plugin(test_plugin_second TEST_PLUGIN_ID="4D8B6F32-AC5E-4071-9F2B-3E4D5C6B7A81"
  TEST_COMMAND_NAME=L"SecondPlugInCommand")
kestrova_test_plugin(test_plugin_document TEST_PLUGIN_ID="BEF2D0A9-1DCF-47E8-8692-A5BECDD2E1F8"
  TEST_COMMAND_NAME=L"DocumentPlugInCommand")
kestrova_test_plugin(test_plugin_noexports TEST_PLUGIN_ID="5E9C7A43-BD6F-4182-A03C-4F5E6D7C8B92"
  TEST_COMMAND_NAME=L"NoExportsCommand" TEST_NO_EXPORTS)
kestrova_test_plugin(test_plugin_oldsdk TEST_PLUGIN_ID="6FAD8B54-CE7A-4293-B14D-506F7E8D9CA3"
  TEST_COMMAND_NAME=L"OldSdkCommand" TEST_SDK_VERSION=200612059)
kestrova_test_plugin(test_plugin_otherid TEST_PLUGIN_ID="7ABE9C65-DF8B-43A4-825E-617A8F9EADB4"
  TEST_COMMAND_NAME=L"OtherIdCommand")
kestrova_test_plugin(test_plugin_twoobjects TEST_PLUGIN_ID="8BCFAD76-EA9C-44B5-936F-728B9AAFBEC5"
  TEST_COMMAND_NAME=L"TwoObjectsCommand" TEST_TWO_PLUGINS)
kestrova_test_plugin(test_plugin_takenname TEST_PLUGIN_ID="9CD0BE87-FBAD-45C6-A470-839CABB0CFD6")
kestrova_test_plugin(test_plugin_loadfails TEST_PLUGIN_ID="ADE1CF98-0CBE-46D7-B581-94ADBCC1D0E7"
  TEST_COMMAND_NAME=L"LoadFailsCommand" TEST_LOAD_FAILS)
kestrova_test_plugin(test_plugin_profile TEST_PLUGIN_ID="C0F4F2BB-3FE0-490A-A8B4-C7D0EFF4A41A"
  TEST_COMMAND_NAME=L"ProfilePlugInCommand")
kestrova_test_plugin(test_plugin_menu TEST_PLUGIN_ID="BEF3E1AA-2EDF-48F9-97A3-B6CFDEE3F309"
  TEST_COMMAND_NAME=L"MenuPlugInCommand" TEST_MENU)
kestrova_test_plugin(test_plugin_drawing TEST_PLUGIN_ID="D1A5C3CC-4AF1-4B1B-B9C5-D8E1F0A5B52B"
  TEST_COMMAND_NAME=L"DrawingPlugInCommand" TEST_DRAWING)
target_compile_definitions(test_platform_rhino PRIVATE KESTROVA_TEST_PLUGINS="${CMAKE_BINARY_DIR}/tests/plugins")
