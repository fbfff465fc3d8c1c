# Writes the part of vardelm's manual page that help2man cannot find on its
# own: the help of every subcommand, as a section of its own. Run at build time
# (cmake -P) with PROGRAM (the built vardelm) and OUTPUT (the file that
# help2man --include reads).
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed with ${status}")
endif()
# The subcommands are the lines below "Subcommands:", each its name first.
string(REGEX REPLACE ".*\nSubcommands:\n" "" listing "${help}")
string(REPLACE "\n" ";" lines "${listing}")
set(text "[SUBCOMMANDS]\n")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^  ([a-z]+) ")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  execute_process(COMMAND "${PROGRAM}" ${name} --help OUTPUT_VARIABLE usage RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${name} --help failed with ${status}")
  endif()
  # Shown as written: backslashes escaped, minus signs that stay minus signs
  # (so that options copied from the page work), no line taken for a request.
  string(REPLACE "\\" "\\e" usage "${usage}")
  string(REPLACE "-" "\\-" usage "${usage}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" usage "${usage}")
  string(APPEND text ".SS \"vardelm ${name}\"\n.nf\n${usage}.fi\n")
endforeach()
file(WRITE "${OUTPUT}" "${text}")
