# Installs the game like a desktop program: everything it needs in one folder,
# lib/drekmor/, laid out as in the build tree (the program finds add-ons/ and
# its pictures beside itself), a launcher in bin/, a desktop entry, icons and
# the save file's type.
set(DREKMOR_INSTALL_DIR lib/drekmor)

if(TARGET picture_set)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tools/icon ${CMAKE_BINARY_DIR}/tools/icon)
  # A build of only the program and its pictures has no icons yet: draw them
  # (and the pictures, if they are missing too) rather than install a game
  # without them.
  install(CODE "
    if(NOT EXISTS \"${DREKMOR_ICON_DIR}/drekmor-128.png\"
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
  install(DIRECTORY ${CMAKE_BINARY_DIR}/gfx DESTINATION ${DREKMOR_INSTALL_DIR}
    ${_pictures_optional})
  install(DIRECTORY ${CMAKE_BINARY_DIR}/add-ons/gfx DESTINATION ${DREKMOR_INSTALL_DIR}/add-ons
    ${_pictures_optional})

  # The launcher is a relative link, so the installed tree can be moved whole;
  # the program resolves the link to find its own folder.
  install(CODE [[
    set(_bin "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
    file(MAKE_DIRECTORY "${_bin}")
    message(STATUS "Installing: ${_bin}/drekmor -> ../lib/drekmor/Drekmor")
    file(REMOVE "${_bin}/drekmor")
    file(CREATE_LINK ../lib/drekmor/Drekmor "${_bin}/drekmor" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/bin/drekmor")
  ]])

  install(FILES ${CMAKE_SOURCE_DIR}/packaging/drekmor.desktop DESTINATION share/applications)
  # Same file name as the one the program writes for itself on first start,
  # so an install into ~/.local is seen as already there.
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/application-x-vnd.q_varlo.Drekmor.save.xml
    DESTINATION share/mime/packages)
endif()

if(TARGET picture_set)
  foreach(_size 32 64 128)
    install(FILES ${DREKMOR_ICON_DIR}/drekmor-${_size}.png
      DESTINATION share/icons/hicolor/${_size}x${_size}/apps RENAME drekmor.png)
  endforeach()
endif()

# Desktops find the save file type and the program that opens it through
# caches; refresh them for a direct install (a staged one leaves that to the
# package manager).
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    find_program(_update_mime update-mime-database)
    find_program(_update_desktop update-desktop-database)
    if(_update_mime)
      execute_process(COMMAND ${_update_mime} "${CMAKE_INSTALL_PREFIX}/share/mime"
        OUTPUT_QUIET ERROR_QUIET)
    endif()
    if(_update_desktop)
      execute_process(COMMAND ${_update_desktop} "${CMAKE_INSTALL_PREFIX}/share/applications"
        OUTPUT_QUIET ERROR_QUIET)
    endif()
  endif()
]])
