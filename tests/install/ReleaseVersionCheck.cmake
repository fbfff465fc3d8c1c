# The version stands in CMakeLists.txt alone; the files that a release carries
# beside it must name the same one: CITATION.cff as its version, CHANGELOG.md
# as a heading. Run with SOURCE_DIR and VERSION (the project version).
file(READ "${SOURCE_DIR}/CITATION.cff" citation)
if(NOT citation MATCHES "\nversion: \"?([^\"\n]+)\"?\n")
  message(FATAL_ERROR "CITATION.cff names no version")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "CITATION.cff names version ${CMAKE_MATCH_1}, the project is ${VERSION}")
endif()
file(READ "${SOURCE_DIR}/CHANGELOG.md" changes)
string(REPLACE "." "\\." pattern "${VERSION}")
if(NOT changes MATCHES "\n## ${pattern}[ \n]")
  message(FATAL_ERROR "CHANGELOG.md has no heading for version ${VERSION}")
endif()
