# cmake -DHELP2MAN=... -DPROGRAM=exe -DNAME=... -DDESCRIPTION=... -DOUT=page.1.gz
#       [-DCOMMANDS=ON] -P manpage.cmake
# A manual page made from the program's own --help and --version (help2man), so the two
# never disagree. With COMMANDS, every subcommand that --help lists gets a section of
# its own --help text. The page is gzipped as Debian ships manual pages.
get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
set(page "${dir}/${NAME}.1")
set(include_file "${dir}/${NAME}.h2m")
file(WRITE "${include_file}" "[SEE ALSO]\n${SEE_ALSO}\n")
if(COMMANDS)
  execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help: status ${status}")
  endif()
  # The lines below "Subcommands:", each "  name   what it does".
  string(REGEX REPLACE ".*\nSubcommands:\n" "" listed "${help}")
  string(REGEX MATCHALL "\n?  [a-z][a-z-]*" names "\n${listed}")
  set(text "")
  foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    execute_process(COMMAND "${PROGRAM}" ${name} --help OUTPUT_VARIABLE command_help RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${PROGRAM} ${name} --help: status ${status}")
    endif()
    # roff: a leading dot or quote starts a request; a backslash escapes.
    string(REPLACE "\\" "\\e" command_help "${command_help}")
    string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" command_help "${command_help}")
    string(APPEND text ".SS ${name}\n.nf\n${command_help}.fi\n")
  endforeach()
  file(APPEND "${include_file}" "[COMMANDS]\n${text}")
endif()
execute_process(COMMAND "${HELP2MAN}" --no-info --no-discard-stderr --section=1 "--name=${DESCRIPTION}"
                        "--include=${include_file}" "--output=${page}" "${PROGRAM}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man ${PROGRAM}: status ${status}")
endif()
execute_process(COMMAND gzip -9 -n -f "${page}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${page}: status ${status}")
endif()
