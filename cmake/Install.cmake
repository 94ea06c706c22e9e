# SPDX-License-Identifier: MIT
# Installs the game like a desktop program, in the folders GNUInstallDirs
# names: the program, its libraries and its plug-ins in LIBDIR/drekmor/, laid
# out as in the build tree (the program finds add-ons/ and its pictures beside
# itself); the pictures in DATADIR/drekmor/, reached from LIBDIR/drekmor/
# through relative links; a launcher in BINDIR, a desktop entry, icons,
# AppStream metadata, the manual page, the save file's type, and the kit for
# plug-in makers (headers in INCLUDEDIR/drekmor, the package Drekmor in
# LIBDIR/cmake/Drekmor).
#
# Debian puts games in /usr/games: -DCMAKE_INSTALL_BINDIR=games moves the
# launcher alone. The files are named by the application id
# (io.github.drekmor.Drekmor), as Flathub and the software centres ask.
#
# The documentation folder is the package's name in lower case, as
# distributions name it (GNUInstallDirs would take the project's).
include(GNUInstallDirs)
if(CMAKE_INSTALL_DOCDIR STREQUAL "${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME}")
  set_property(CACHE CMAKE_INSTALL_DOCDIR PROPERTY VALUE "${CMAKE_INSTALL_DATAROOTDIR}/doc/drekmor")
  set(CMAKE_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/drekmor")
  set(CMAKE_INSTALL_FULL_DOCDIR "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}")
endif()
set(DREKMOR_APP_ID io.github.drekmor.Drekmor)
set(DREKMOR_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/drekmor)
set(DREKMOR_DATA_DIR ${CMAKE_INSTALL_DATADIR}/drekmor)
set(DREKMOR_ICON_SIZES 16 24 32 48 64 128 256)

if(TARGET picture_set)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tools/icon ${CMAKE_BINARY_DIR}/tools/icon)
  # A build of only the program and its pictures has no icons yet: draw them
  # (and the pictures, if they are missing too) rather than install a game
  # without them.
  install(CODE "
    if(NOT EXISTS \"${DREKMOR_ICON_DIR}/drekmor-256.png\"
       OR NOT EXISTS \"${CMAKE_BINARY_DIR}/gfx/blackness\")
      execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\" --target icons
        RESULT_VARIABLE _icons_result)
      if(NOT _icons_result EQUAL 0)
        message(FATAL_ERROR \"The pictures and icons could not be drawn; build the target 'icons' first.\")
      endif()
    endif()
  ")
  set(_pictures_optional)
else()
  # Built without the picture set: install whatever pictures the tree holds.
  set(_pictures_optional OPTIONAL)
endif()

if(TARGET Drekmor)
  # Beside the program the game libraries; the plug-ins one folder down.
  set_target_properties(Drekmor drekmor drekmor_platform PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS Drekmor RUNTIME DESTINATION ${DREKMOR_INSTALL_DIR})
  install(TARGETS drekmor drekmor_platform LIBRARY DESTINATION ${DREKMOR_INSTALL_DIR})
  foreach(_addon stock_beasts stock_goods)
    if(TARGET ${_addon})
      set_target_properties(${_addon} PROPERTIES INSTALL_RPATH "$ORIGIN/..")
      install(TARGETS ${_addon} LIBRARY DESTINATION ${DREKMOR_INSTALL_DIR}/add-ons)
    endif()
  endforeach()

  # The picture set the build drew into the build tree.
  install(DIRECTORY ${CMAKE_BINARY_DIR}/gfx DESTINATION ${DREKMOR_DATA_DIR}
    ${_pictures_optional})
  install(DIRECTORY ${CMAKE_BINARY_DIR}/add-ons/gfx DESTINATION ${DREKMOR_DATA_DIR}/add-ons
    ${_pictures_optional})

  # Links are relative where both ends lie under the prefix, so the installed
  # tree can be moved whole; the program resolves the launcher to find its own
  # folder, and reads its pictures through gfx/ and add-ons/gfx/ beside itself.
  install(CODE "
    function(_drekmor_link dir target name)
      foreach(_v dir target)
        if(NOT IS_ABSOLUTE \"\${\${_v}}\")
          set(\${_v} \"\${CMAKE_INSTALL_PREFIX}/\${\${_v}}\")
        endif()
      endforeach()
      file(RELATIVE_PATH _relative \"\${dir}\" \"\${target}\")
      set(_link \"\$ENV{DESTDIR}\${dir}/\${name}\")
      file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${dir}\")
      message(STATUS \"Installing: \${_link} -> \${_relative}\")
      file(REMOVE \"\${_link}\")
      file(CREATE_LINK \"\${_relative}\" \"\${_link}\" SYMBOLIC)
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${dir}/\${name}\")
      set(CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_MANIFEST_FILES}\" PARENT_SCOPE)
    endfunction()
    _drekmor_link(\"${CMAKE_INSTALL_BINDIR}\" \"${DREKMOR_INSTALL_DIR}/Drekmor\" drekmor)
    _drekmor_link(\"${DREKMOR_INSTALL_DIR}\" \"${DREKMOR_DATA_DIR}/gfx\" gfx)
    _drekmor_link(\"${DREKMOR_INSTALL_DIR}/add-ons\" \"${DREKMOR_DATA_DIR}/add-ons/gfx\" gfx)
  ")

  include(${CMAKE_SOURCE_DIR}/cmake/Sdk.cmake)

  # The manual page and the save file's type, written from the program's own
  # tables.
  add_subdirectory(${CMAKE_SOURCE_DIR}/tools/packaging ${CMAKE_BINARY_DIR}/tools/packaging)

  install(FILES ${CMAKE_SOURCE_DIR}/packaging/${DREKMOR_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # Same file name as the one the program writes for itself on first start,
  # so an install into ~/.local is seen as already there.
  install(FILES ${DREKMOR_MIME_XML} ${DREKMOR_REPLAY_MIME_XML}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  # Recordings open in the watch mode; the entry is no launcher of its own.
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/${DREKMOR_APP_ID}.Replay.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # Where software centres fetch the screenshot the build draws: it is
  # installed too, for whoever publishes it there. The other addresses are
  # the project's; a fork or a distribution sets its own.
  set(DREKMOR_SCREENSHOT_URL "https://drekmor.github.io/screenshot.png" CACHE STRING
    "Web address of the published screenshot, for the AppStream metadata")
  set(DREKMOR_HOMEPAGE_URL "https://drekmor.github.io/" CACHE STRING
    "The project's home page, for the AppStream metadata")
  set(DREKMOR_BUGTRACKER_URL "https://github.com/drekmor/drekmor/issues" CACHE STRING
    "Where bugs are reported, for the AppStream metadata")
  set(DREKMOR_DEVELOPER_ID "io.github.drekmor" CACHE STRING
    "The developer's id (reverse domain), for the AppStream metadata")
  set(DREKMOR_DEVELOPER_NAME "The Drekmor developers" CACHE STRING
    "The developer's name, for the AppStream metadata")
  set(DREKMOR_METAINFO ${CMAKE_BINARY_DIR}/${DREKMOR_APP_ID}.metainfo.xml)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/${DREKMOR_APP_ID}.metainfo.xml.in ${DREKMOR_METAINFO}
    @ONLY)
  install(FILES ${DREKMOR_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${DREKMOR_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  # Debian states the licence in its own copyright file and wants no other.
  option(DREKMOR_INSTALL_LICENSE "Install LICENSE in the documentation folder" ON)
  if(DREKMOR_INSTALL_LICENSE)
    install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
  if(TARGET screenshot)
    install(FILES ${DREKMOR_SCREENSHOT} DESTINATION ${DREKMOR_DATA_DIR} OPTIONAL)
  endif()
endif()

if(TARGET picture_set)
  foreach(_size ${DREKMOR_ICON_SIZES})
    install(FILES ${DREKMOR_ICON_DIR}/drekmor-${_size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
      RENAME ${DREKMOR_APP_ID}.png)
    install(FILES ${DREKMOR_ICON_DIR}/drekmor-save-${_size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/mimetypes
      RENAME ${DREKMOR_APP_ID}-save.png)
    install(FILES ${DREKMOR_ICON_DIR}/drekmor-replay-${_size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/mimetypes
      RENAME ${DREKMOR_APP_ID}-replay.png)
  endforeach()
endif()

# Desktops find the save file type and the program that opens it through
# caches; refresh them for a direct install (a staged one leaves that to the
# package manager).
install(CODE "
  set(_data \"${CMAKE_INSTALL_DATADIR}\")
  if(NOT IS_ABSOLUTE \"\${_data}\")
    set(_data \"\${CMAKE_INSTALL_PREFIX}/\${_data}\")
  endif()
  include(\"${CMAKE_SOURCE_DIR}/cmake/RefreshCaches.cmake\")
  drekmor_refresh_caches(\"\${_data}\")
")

# Removes what the last install wrote, by its manifest, one name a line.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${CMAKE_SOURCE_DIR}/cmake/Uninstall.cmake
  COMMENT "Removing the installed files listed in install_manifest.txt"
  VERBATIM)
