# SPDX-License-Identifier: MIT
# Lays the kit for plug-in makers out in STAGE as an install puts it, for
# the Extended plug-ins to be built against it like any out-of-tree plug-in:
# the kit's headers, the package files, and the game's libraries. The
# libraries are links to the build tree's, so the test kit finds the game's
# own plug-ins and pictures beside them, as it does in an install.
#
#   cmake -DSTAGE=… -DSOURCE=… -DHEADERS=a;b -DINCLUDE_DIR=… -DLIB_DIR=…
#         -DCONFIG_DIR=… -DCONFIG_FILES=a;b -DLIBRARIES=a;b -P StageKit.cmake
foreach(_v STAGE SOURCE HEADERS INCLUDE_DIR LIB_DIR CONFIG_DIR CONFIG_FILES LIBRARIES)
  if(NOT DEFINED ${_v})
    message(FATAL_ERROR "StageKit.cmake: ${_v} is not given")
  endif()
endforeach()

# Only what changed is copied, so the plug-ins are not rebuilt for nothing.
foreach(_header IN LISTS HEADERS)
  get_filename_component(_folder ${STAGE}/${INCLUDE_DIR}/${_header} DIRECTORY)
  file(MAKE_DIRECTORY ${_folder})
  file(COPY_FILE ${SOURCE}/${_header} ${STAGE}/${INCLUDE_DIR}/${_header} ONLY_IF_DIFFERENT)
endforeach()
file(MAKE_DIRECTORY ${STAGE}/${CONFIG_DIR})
foreach(_file IN LISTS CONFIG_FILES)
  get_filename_component(_name ${_file} NAME)
  file(COPY_FILE ${_file} ${STAGE}/${CONFIG_DIR}/${_name} ONLY_IF_DIFFERENT)
endforeach()
file(MAKE_DIRECTORY ${STAGE}/${LIB_DIR})
foreach(_library IN LISTS LIBRARIES)
  get_filename_component(_name ${_library} NAME)
  set(_link ${STAGE}/${LIB_DIR}/${_name})
  if(IS_SYMLINK ${_link})
    file(READ_SYMLINK ${_link} _target)
    if(_target STREQUAL _library)
      continue()
    endif()
  endif()
  file(REMOVE ${_link})
  file(CREATE_LINK ${_library} ${_link} SYMBOLIC)
endforeach()
