# Run at every build (cmake -P): the program's version is the project's VERSION, followed by what
# `git describe` says of the checkout when the sources are one (a commit later than the last release, or
# changes not yet committed). Writes the version's source file and a text file with the version alone (read
# by CPack); each is rewritten only when the version changed, so an unchanged version rebuilds nothing.
#
#   cmake -DBASE_VERSION=0.1 -DSOURCE_DIR=... -DTEMPLATE=ProgramVersion.cpp.in -DOUTPUT_DIR=... -P ProgramVersion.cmake
cmake_minimum_required(VERSION 3.25)
set(version ${BASE_VERSION})
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} describe --tags --always --dirty
                  OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND described)
    # A Debian version without a revision takes letters, digits, '.', '+' and '~' after its first digit.
    string(REGEX REPLACE "[^A-Za-z0-9.+~]" "." described ${described})
    set(version "${version}+git.${described}")
  endif()
endif()
set(QUELMORA_VERSION ${version})
configure_file(${TEMPLATE} ${OUTPUT_DIR}/ProgramVersion.cpp @ONLY)
file(CONFIGURE OUTPUT ${OUTPUT_DIR}/version.txt CONTENT "${QUELMORA_VERSION}")
