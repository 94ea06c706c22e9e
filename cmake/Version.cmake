# SPDX-License-Identifier: MIT
# The version is project()'s alone. Its release entry in the AppStream
# metadata gives the day it was released, which the manual page and the
# program carry too: a version without its entry there does not configure.
set(_releases ${CMAKE_SOURCE_DIR}/packaging/io.github.drekmor.Drekmor.metainfo.xml.in)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_releases})
file(READ ${_releases} _metainfo)
string(REGEX MATCH "<release version=\"([^\"]+)\" date=\"([0-9-]+)\"" _newest "${_metainfo}")
# Kept before the tests below overwrite the matches.
set(_newest_version "${CMAKE_MATCH_1}")
set(DREKMOR_RELEASE_DATE "${CMAKE_MATCH_2}")
if(NOT _newest_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The newest release in ${_releases} is '${_newest_version}', not this "
    "version ${PROJECT_VERSION}: give it its entry, with the day it is released, first.")
endif()
if(NOT DREKMOR_RELEASE_DATE MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
  message(FATAL_ERROR "The release ${PROJECT_VERSION} in ${_releases} has no date YYYY-MM-DD")
endif()
unset(_metainfo)
unset(_newest)
unset(_newest_version)
unset(_releases)
