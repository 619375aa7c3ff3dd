# In the sanitized tree every program keeps the libraries it closes mapped until it ends
# (tests/leak_check/leak_check_runtime.cc): the leak checker then still scans what the OpenGL driver keeps in its globals
# after the display's probe closes it, and reports only blocks nothing points at, with whole stacks.
add_library(kestrova_leak_check_runtime OBJECT ${CMAKE_SOURCE_DIR}/tests/leak_check/leak_check_runtime.cc)

# Every executable target of a folder and the folders below it.
function(kestrova_executables dir result)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    kestrova_executables(${folder} below)
    list(APPEND found ${below})
  endforeach()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

kestrova_executables(${CMAKE_SOURCE_DIR} programs)
foreach(program IN LISTS programs)
  target_sources(${program} PRIVATE $<TARGET_OBJECTS:kestrova_leak_check_runtime>)
  # The program's definition must be the one the libraries it loads call, whether or not a library it links asks.
  target_link_options(${program} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
endforeach()
