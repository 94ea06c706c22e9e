# SPDX-License-Identifier: MIT
# cmake -DMANIFEST=install_manifest.txt -P Uninstall.cmake
#
# Removes every file the manifest lists, one name a line and taken whole, so a
# name with spaces ("murkel layout") is one file and never two. A line that is
# not an absolute path is left alone. Folders of the game's own (named
# drekmor) go too once they are empty; then the MIME and desktop caches of
# every data folder that held a removed type or desktop entry are rebuilt.
if(NOT DEFINED MANIFEST)
  set(MANIFEST install_manifest.txt)
endif()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} does not exist (install first).")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/RefreshCaches.cmake)

file(STRINGS "${MANIFEST}" _names ENCODING UTF-8)
set(_refresh)
set(_failed 0)
foreach(_name IN LISTS _names)
  if(NOT IS_ABSOLUTE "${_name}")
    message(STATUS "Skipping (not an absolute path): ${_name}")
    continue()
  endif()
  set(_file "$ENV{DESTDIR}${_name}")
  if(IS_SYMLINK "${_file}" OR (EXISTS "${_file}" AND NOT IS_DIRECTORY "${_file}"))
    message(STATUS "Uninstalling: ${_file}")
    file(REMOVE "${_file}")
    if(IS_SYMLINK "${_file}" OR EXISTS "${_file}")
      message(WARNING "Could not remove ${_file}")
      set(_failed 1)
      continue()
    endif()
  elseif(NOT EXISTS "${_file}")
    message(STATUS "Already gone: ${_file}")
  else()
    message(STATUS "Skipping (a folder): ${_file}")
    continue()
  endif()

  # Empty folders of the game's own go with their last file.
  get_filename_component(_dir "${_file}" DIRECTORY)
  while(_dir MATCHES "/[Dd]rekmor(/|$)")
    file(GLOB _left LIST_DIRECTORIES true "${_dir}/*" "${_dir}/.*")
    if(_left OR IS_SYMLINK "${_dir}" OR NOT IS_DIRECTORY "${_dir}")
      break()
    endif()
    file(REMOVE_RECURSE "${_dir}")
    get_filename_component(_dir "${_dir}" DIRECTORY)
  endwhile()

  if(_name MATCHES "^(.*)/mime/packages/[^/]+$" OR _name MATCHES "^(.*)/applications/[^/]+$")
    list(APPEND _refresh "${CMAKE_MATCH_1}")
  endif()
endforeach()

list(REMOVE_DUPLICATES _refresh)
foreach(_data IN LISTS _refresh)
  drekmor_refresh_caches("${_data}")
endforeach()
if(_failed)
  message(FATAL_ERROR "Some files could not be removed.")
endif()
