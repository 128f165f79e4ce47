# Writes the catalogues' template: every text of the sources marked tr() or tr_noop() (C++, and
# the web page's JavaScript), and the desktop entry's Comment (its Name stays "Nagiroo" in every
# language).
#   cmake -DSOURCE_DIR=<the repository> -DOUTPUT=<file> -DXGETTEXT=<xgettext> -DVERSION=<x.y.z>
#         -P TranslationTemplate.cmake
# nagiroo-pot writes po/nagiroo.pot with it; the catalogue tests write one elsewhere and compare.
cmake_minimum_required(VERSION 3.25)
foreach(variable SOURCE_DIR OUTPUT XGETTEXT VERSION)
  if(NOT ${variable})
    message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=... -DOUTPUT=... -DXGETTEXT=... -DVERSION=... "
                        "-P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
endforeach()

# The sources' texts by file, each file's in their order there, then the scripts', then the
# desktop entry's. Relative to the source tree, so that the template names no build path.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
list(SORT sources)
file(GLOB_RECURSE scripts RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.js)
list(SORT scripts)
set(common --from-code=UTF-8 --add-location=file --keyword --copyright-holder=Mopeton
           --package-name=Nagiroo --package-version=${VERSION} --msgid-bugs-address=nagiroo@example.com)

execute_process(
  COMMAND ${XGETTEXT} ${common} --sort-by-file --language=C++ --keyword=tr --keyword=tr_noop
          --add-comments=TRANSLATORS: -o ${OUTPUT} ${sources}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "xgettext could not read the sources")
endif()
execute_process(
  COMMAND ${XGETTEXT} ${common} --language=JavaScript --keyword=tr_noop
          --add-comments=TRANSLATORS: --join-existing -o ${OUTPUT} ${scripts}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "xgettext could not read the scripts")
endif()
execute_process(
  COMMAND ${XGETTEXT} ${common} --language=Desktop --keyword=Comment --join-existing
          -o ${OUTPUT} packaging/nagiroo.desktop.in
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "xgettext could not read packaging/nagiroo.desktop.in")
endif()
