# The object layer above the kernel is one library, the plug-in: its classes
# call each other across these folders. Tests link the static form; the host
# loads the shared form, a file named Kestrova.rhp. A project that builds the
# layer from elsewhere (the fuzz targets) names the source root in
# KESTROVA_ROOT and may ask for the static form alone.
if(NOT DEFINED KESTROVA_ROOT)
  set(KESTROVA_ROOT ${CMAKE_SOURCE_DIR})
endif()
set(KESTROVA_OBJECT_LAYER project database plugin dialogs display framework MFCExtensions dimensions)
set(KESTROVA_PLUGIN_SOURCES "")
foreach(dir IN LISTS KESTROVA_OBJECT_LAYER)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${KESTROVA_ROOT}/${dir}/*.cpp)
  list(APPEND KESTROVA_PLUGIN_SOURCES ${srcs})
endforeach()
# display/ also holds the kernel's own drawing target, which stays apart.
list(FILTER KESTROVA_PLUGIN_SOURCES EXCLUDE REGEX "/display/(dbgdraw|gldraw|viewdraw|viewhooks)\\.cpp$")
# The Unload menu item removes the host's registration by the registration tool's own rule.
list(APPEND KESTROVA_PLUGIN_SOURCES ${KESTROVA_ROOT}/register/HostRegistration.cpp)

if(KESTROVA_PLUGIN_SOURCES)
  set(KESTROVA_PLUGIN_DEPS kernel)
  foreach(dep IN ITEMS kestrova_win32 kestrova_mfc kestrova_opennurbs kestrova_rhino kestrova_nlib kestrova_cximage
                       kestrova_resources kestrova_kdraw decimation)
    if(TARGET ${dep})
      list(APPEND KESTROVA_PLUGIN_DEPS ${dep})
    endif()
  endforeach()
  # The OpenGL window camera projects and unprojects through GLU.
  find_package(OpenGL REQUIRED COMPONENTS OpenGL)
  if(TARGET OpenGL::GLU)
    list(APPEND KESTROVA_PLUGIN_DEPS OpenGL::GLU)
  endif()
  # The sweep page's profile plot labels its axes with GLUT's stroke font.
  find_package(GLUT REQUIRED)
  if(TARGET GLUT::GLUT)
    list(APPEND KESTROVA_PLUGIN_DEPS GLUT::GLUT)
  endif()

  # Compiled once, position-independent, for both forms: the layer is a fifth of the product's sources and among
  # its slowest to compile.
  add_library(kestrova_plugin_objects OBJECT ${KESTROVA_PLUGIN_SOURCES})
  set_target_properties(kestrova_plugin_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(kestrova_plugin_objects PUBLIC ${KESTROVA_ROOT})
  target_link_libraries(kestrova_plugin_objects PUBLIC ${KESTROVA_PLUGIN_DEPS})

  add_library(kestrova_plugin_static STATIC $<TARGET_OBJECTS:kestrova_plugin_objects>)
  target_include_directories(kestrova_plugin_static PUBLIC ${KESTROVA_ROOT})
  target_link_libraries(kestrova_plugin_static PUBLIC ${KESTROVA_PLUGIN_DEPS})

  if(NOT KESTROVA_PLUGIN_STATIC_ONLY)
    add_library(Kestrova SHARED $<TARGET_OBJECTS:kestrova_plugin_objects>)
    target_include_directories(Kestrova PUBLIC ${KESTROVA_ROOT})
    target_link_libraries(Kestrova PUBLIC ${KESTROVA_PLUGIN_DEPS})
    set_target_properties(Kestrova PROPERTIES PREFIX "" SUFFIX ".rhp" OUTPUT_NAME Kestrova
                                              LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  endif()
endif()
