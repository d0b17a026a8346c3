# cmake -DQB_VERSION=x.y.z -DQB_CHANGELOG=debian/changelog -P version_in_step.cmake
# Fails unless the changelog's newest entry ("quillbrook (x.y.z) ...", the
# first line) names the version of CMake's project(). The package is native:
# no Debian revision after the version.
if(NOT EXISTS "${QB_CHANGELOG}")
  message(FATAL_ERROR "no changelog at ${QB_CHANGELOG}")
endif()
file(STRINGS "${QB_CHANGELOG}" first LIMIT_COUNT 1)
if(NOT first MATCHES "^quillbrook \\(([^)]+)\\) ")
  message(FATAL_ERROR "first line of ${QB_CHANGELOG} is no entry of quillbrook: ${first}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL QB_VERSION)
  message(FATAL_ERROR "debian/changelog names ${CMAKE_MATCH_1}, CMakeLists.txt project() names ${QB_VERSION}")
endif()
message(STATUS "version ${QB_VERSION} in step")
