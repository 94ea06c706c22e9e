# SPDX-License-Identifier: MIT
# The kit for plug-in makers, installed with the game: the headers a plug-in
# includes and everything they include in turn (found by following their
# #include "…" lines, so the set follows the headers as they change), and the
# CMake package Drekmor. Nothing of the windows belongs in it.
set(DREKMOR_SDK_ENTRY_HEADERS
  addons/CreatureAddon.h addons/ObjectAddon.h addons/AddonKinds.h addons/AddonStamp.h
  creatures/Creature.h creatures/Object.h dungeon/Dungeon.h core/GameMessage.h core/misc.h
  core/IdSet.h platform/storage/File.h testkit/TestKit.h)
set(DREKMOR_SDK_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/drekmor)

function(_drekmor_sdk_closure out)
  set(_pending ${DREKMOR_SDK_ENTRY_HEADERS})
  set(_seen)
  while(_pending)
    list(POP_FRONT _pending _header)
    if(_header IN_LIST _seen)
      continue()
    endif()
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${_header})
      message(FATAL_ERROR "The plug-in kit names ${_header}, which is not in the tree")
    endif()
    if(_header MATCHES "^(ui|game|platform/display|platform/app)/")
      message(FATAL_ERROR "The plug-in kit would take in ${_header}: plug-ins get no window code")
    endif()
    list(APPEND _seen ${_header})
    file(STRINGS ${CMAKE_SOURCE_DIR}/${_header} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(_line IN LISTS _lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" _included "${_line}")
      # Beside the including file first, as the compiler looks.
      get_filename_component(_here ${_header} DIRECTORY)
      if(_here AND EXISTS ${CMAKE_SOURCE_DIR}/${_here}/${_included})
        set(_included ${_here}/${_included})
      endif()
      list(APPEND _pending ${_included})
    endforeach()
  endwhile()
  list(SORT _seen)
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

_drekmor_sdk_closure(DREKMOR_SDK_HEADERS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DREKMOR_SDK_HEADERS})
foreach(_header IN LISTS DREKMOR_SDK_HEADERS)
  get_filename_component(_folder ${_header} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/${_header} DESTINATION ${DREKMOR_SDK_INCLUDE_DIR}/${_folder})
endforeach()

# The test kit's library sits beside the game's, which it links.
set_target_properties(drekmor_testkit PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS drekmor_testkit LIBRARY DESTINATION ${DREKMOR_INSTALL_DIR})

set(_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Drekmor)
file(RELATIVE_PATH DREKMOR_CONFIG_TO_PREFIX /prefix/${_config_dir} /prefix)
file(STRINGS ${CMAKE_SOURCE_DIR}/addons/AddonStamp.h _abi_line
  REGEX "DREKMOR_ADDON_ABI = [0-9]+")
string(REGEX MATCH "= [0-9]+" DREKMOR_ADDON_ABI "${_abi_line}")
string(SUBSTRING "${DREKMOR_ADDON_ABI}" 2 -1 DREKMOR_ADDON_ABI)
configure_file(${CMAKE_SOURCE_DIR}/cmake/DrekmorConfig.cmake.in
  ${CMAKE_BINARY_DIR}/sdk/DrekmorConfig.cmake @ONLY)
include(CMakePackageConfigHelpers)
# The package's version is the game's; a plug-in that asks for version 1
# finds any 1.x. Whether a built plug-in fits the installed game is the
# interface stamp's to say (DREKMOR_ADDON_ABI), when the game loads it.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/sdk/DrekmorConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/sdk/DrekmorConfig.cmake
  ${CMAKE_BINARY_DIR}/sdk/DrekmorConfigVersion.cmake
  ${CMAKE_SOURCE_DIR}/cmake/DrekmorPlugin.cmake
  DESTINATION ${_config_dir})
