# Writes the header that names the version and the commit a build of vardelm
# comes from. Run at every build (cmake -P) with VERSION, SOURCE_DIR and
# OUTPUT set; the header is rewritten only when its text changes, so an
# unchanged commit rebuilds nothing.
set(commit "unknown")
find_program(GIT_PROGRAM git)
if(GIT_PROGRAM)
  execute_process(COMMAND ${GIT_PROGRAM} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND head)
    set(commit "${head}")
    execute_process(COMMAND ${GIT_PROGRAM} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(changes)
      set(commit "${commit}, with uncommitted changes")
    endif()
  endif()
endif()
set(text "// Made by the build from the project version and the commit of the sources.
#pragma once

namespace vardelm {

inline constexpr const char* kProjectVersion = \"${VERSION}\";
inline constexpr const char* kBuildCommit = \"${commit}\";

}  // namespace vardelm
")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
