# SPDX-License-Identifier: MIT
# The Extended dungeon's plug-ins, built as a plug-in maker builds them:
# against the kit laid out in a staging folder (StageKit.cmake), in a build
# folder of their own (build/extended), installed into add-ons/extended/
# beside the game's add-ons/. Their tests join the game's (ctest -L extended).
# Included by the top-level CMakeLists.txt after the install rules.
include(ExternalProject)

set(DREKMOR_EXTENDED_STAGE ${CMAKE_BINARY_DIR}/kit-stage)
set(DREKMOR_EXTENDED_BUILD ${CMAKE_BINARY_DIR}/extended)
set(DREKMOR_EXTENDED_ADDONS ${CMAKE_BINARY_DIR}/add-ons/extended)

set(_libraries $<TARGET_FILE:drekmor> $<TARGET_FILE:drekmor_platform>
  $<TARGET_FILE:drekmor_testkit>)
add_custom_target(extended_kit_stage
  COMMAND ${CMAKE_COMMAND} -DSTAGE=${DREKMOR_EXTENDED_STAGE} -DSOURCE=${CMAKE_SOURCE_DIR}
    "-DHEADERS=${DREKMOR_SDK_HEADERS}" -DINCLUDE_DIR=${DREKMOR_SDK_INCLUDE_DIR}
    -DLIB_DIR=${DREKMOR_INSTALL_DIR} -DCONFIG_DIR=${CMAKE_INSTALL_LIBDIR}/cmake/Drekmor
    "-DCONFIG_FILES=${CMAKE_BINARY_DIR}/sdk/DrekmorConfig.cmake;${CMAKE_BINARY_DIR}/sdk/DrekmorConfigVersion.cmake;${CMAKE_SOURCE_DIR}/cmake/DrekmorPlugin.cmake"
    "-DLIBRARIES=${_libraries}"
    -P ${CMAKE_CURRENT_LIST_DIR}/StageKit.cmake
  DEPENDS drekmor drekmor_platform drekmor_testkit
  COMMENT "Staging the kit for the Extended plug-ins"
  VERBATIM)

# A sanitizer build instruments the plug-ins and their tests the same way.
set(_extended_flags)
if(DREKMOR_SANITIZE STREQUAL "address")
  set(_sanitize -fsanitize=address,undefined)
elseif(DREKMOR_SANITIZE STREQUAL "thread")
  set(_sanitize -fsanitize=thread)
endif()
if(DREKMOR_SANITIZE)
  list(APPEND _extended_flags "-DCMAKE_CXX_FLAGS=${_sanitize} -fno-omit-frame-pointer"
    "-DCMAKE_EXE_LINKER_FLAGS=${_sanitize}" "-DCMAKE_SHARED_LINKER_FLAGS=${_sanitize}"
    "-DCMAKE_MODULE_LINKER_FLAGS=${_sanitize}")
endif()
if(DREKMOR_TESTS AND GTest_FOUND)
  set(_extended_tests ON)
else()
  set(_extended_tests OFF)
endif()

ExternalProject_Add(extended_plugins
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/extended
  BINARY_DIR ${DREKMOR_EXTENDED_BUILD}
  CMAKE_ARGS
    -DCMAKE_PREFIX_PATH=${DREKMOR_EXTENDED_STAGE}
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
    -DCMAKE_INSTALL_PREFIX=${DREKMOR_EXTENDED_ADDONS}
    -DEXTENDED_TESTS=${_extended_tests}
    ${_extended_flags}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ${CMAKE_COMMAND} --install ${DREKMOR_EXTENDED_BUILD}
  USES_TERMINAL_BUILD OFF
  DEPENDS extended_kit_stage)
# The plug-ins' tests play whole games with the game's own plug-ins and pictures.
foreach(_target stock_beasts stock_goods picture_set)
  if(TARGET ${_target})
    add_dependencies(extended_plugins ${_target})
  endif()
endforeach()

# Their tests are listed by their own build; ctest here reads that list once
# it exists.
file(WRITE ${CMAKE_BINARY_DIR}/extended_tests.cmake
  "if(EXISTS \"${DREKMOR_EXTENDED_BUILD}/CTestTestfile.cmake\")\n"
  "  include(\"${DREKMOR_EXTENDED_BUILD}/CTestTestfile.cmake\")\n"
  "endif()\n")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
  ${CMAKE_BINARY_DIR}/extended_tests.cmake)

# The package holds them as the build tree does: add-ons/extended/ beside add-ons/.
install(DIRECTORY ${DREKMOR_EXTENDED_ADDONS} DESTINATION ${DREKMOR_INSTALL_DIR}/add-ons
  USE_SOURCE_PERMISSIONS)

# The plug-in ships its pictures as files, drawn by the game's picture
# library: "cmake --build build --target draw_extended_pictures" redraws them
# in extended/gfx/.
if(TARGET picture_kit AND DREKMOR_BUILD_TOOLS)
  add_executable(draw_extended_kinds ${CMAKE_SOURCE_DIR}/tools/pictures/kinds/draw_kinds.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../pictures/ExtendedPictures.cpp)
  target_link_libraries(draw_extended_kinds PRIVATE picture_kit)
  add_custom_target(draw_extended_pictures
    COMMAND draw_extended_kinds ${CMAKE_SOURCE_DIR}
    COMMENT "Drawing the Extended plug-in's pictures into extended/gfx"
    VERBATIM)
endif()
