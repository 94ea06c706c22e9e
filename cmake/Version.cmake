# SPDX-License-Identifier: MIT
# The version is project()'s alone. Its release entry in the AppStream
# metadata gives the day it was released, which the manual page and the
# program carry too: a version without its entry there does not configure.
set(_releases ${CMAKE_SOURCE_DIR}/packaging/io.github.drekmor.Drekmor.metainfo.xml.in)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_releases})
file(READ ${_releases} _metainfo)
string(REGEX MATCH "<release version=\"([^\"]+)\" date=\"([0-9-]+)\"" _newest "${_metainfo}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The newest release in ${_releases} is '${CMAKE_MATCH_1}', not this "
    "version ${PROJECT_VERSION}: give it its entry, with the day it is released, first.")
endif()
if(NOT CMAKE_MATCH_2 MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
  message(FATAL_ERROR "The release ${PROJECT_VERSION} in ${_releases} has no date YYYY-MM-DD")
endif()
set(DREKMOR_RELEASE_DATE ${CMAKE_MATCH_2})
unset(_metainfo)
unset(_newest)
unset(_releases)
