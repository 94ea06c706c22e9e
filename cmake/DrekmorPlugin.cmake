# SPDX-License-Identifier: MIT
# drekmor_add_plugin(NAME SOURCES file… [PICTURES file…])
#
# Builds the plug-in NAME as a module the game loads, stamped with the
# interface version of the game it is built against, into add-ons/ of the
# current build folder, and copies its pictures into add-ons/gfx/ beside it,
# where the game finds them. Each picture keeps its path below the last "gfx/"
# of its own path (pictures/gfx/torch/torch becomes add-ons/gfx/torch/torch).
# Installing puts both under add-ons/ of the install prefix: a prefix of
# $XDG_DATA_HOME/drekmor (the default the package sets) installs it for the
# user. Built optimised (-O2) when no build type is set. (The game's own tree sets DREKMOR_PLUGIN_NO_INSTALL: its examples do
# not install with it.)
#
# Needs the target Drekmor::plugin (find_package(Drekmor)).
function(drekmor_add_plugin name)
  cmake_parse_arguments(PARSE_ARGV 1 _plugin "" "" "SOURCES;PICTURES")
  if(NOT _plugin_SOURCES)
    message(FATAL_ERROR "drekmor_add_plugin(${name}): no SOURCES")
  endif()
  if(_plugin_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "drekmor_add_plugin(${name}): unknown arguments ${_plugin_UNPARSED_ARGUMENTS}")
  endif()
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/add-ons)
  set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_stamp.cpp)
  file(CONFIGURE OUTPUT ${_stamp} CONTENT
    "// Written by drekmor_add_plugin: the interface this plug-in is built for.\n#include \"addons/AddonStamp.h\"\n\nDREKMOR_ADDON_STAMP();\n")
  add_library(${name} MODULE ${_plugin_SOURCES} ${_stamp})
  target_link_libraries(${name} PRIVATE Drekmor::plugin)
  target_compile_features(${name} PRIVATE cxx_std_20)
  # With no build type CMake passes no optimisation at all: a plug-in runs in
  # every turn of the game, so it is built as a release is.
  target_compile_options(${name} PRIVATE $<$<CONFIG:>:-O2>)
  target_compile_definitions(${name} PRIVATE $<$<CONFIG:>:NDEBUG>)
  set_target_properties(${name} PROPERTIES PREFIX "lib" LIBRARY_OUTPUT_DIRECTORY ${_out})
  if(NOT DREKMOR_PLUGIN_NO_INSTALL)
    install(TARGETS ${name} LIBRARY DESTINATION add-ons)
  endif()

  set(_copies)
  foreach(_picture IN LISTS _plugin_PICTURES)
    get_filename_component(_source ${_picture} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    string(FIND "${_source}" "/gfx/" _at REVERSE)
    if(_at LESS 0)
      message(FATAL_ERROR "drekmor_add_plugin(${name}): ${_picture} lies in no gfx/ folder")
    endif()
    math(EXPR _at "${_at} + 5")
    string(SUBSTRING "${_source}" ${_at} -1 _name)
    get_filename_component(_folder ${_name} DIRECTORY)
    add_custom_command(OUTPUT ${_out}/gfx/${_name}
      COMMAND ${CMAKE_COMMAND} -E copy ${_source} ${_out}/gfx/${_name}
      DEPENDS ${_source} VERBATIM)
    list(APPEND _copies ${_out}/gfx/${_name})
    if(NOT DREKMOR_PLUGIN_NO_INSTALL)
      install(FILES ${_source} DESTINATION add-ons/gfx/${_folder})
    endif()
  endforeach()
  if(_copies)
    add_custom_target(${name}_pictures ALL DEPENDS ${_copies})
    add_dependencies(${name} ${name}_pictures)
  endif()
endfunction()
