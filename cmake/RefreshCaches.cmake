# SPDX-License-Identifier: MIT
# drekmor_refresh_caches(DATADIR): rebuilds the MIME database and the desktop
# entries' cache under DATADIR, for installs and uninstalls straight into a
# prefix; a staged one (DESTDIR) leaves that to the package manager.
function(drekmor_refresh_caches data)
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()
  endif()
  find_program(_update_mime update-mime-database)
  find_program(_update_desktop update-desktop-database)
  if(_update_mime AND IS_DIRECTORY "${data}/mime/packages")
    execute_process(COMMAND ${_update_mime} "${data}/mime" OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(_update_desktop AND IS_DIRECTORY "${data}/applications")
    execute_process(COMMAND ${_update_desktop} "${data}/applications" OUTPUT_QUIET ERROR_QUIET)
  endif()
endfunction()
