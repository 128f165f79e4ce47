# po/nagiroo.pot holds exactly what xgettext finds in the sources and the desktop entry today:
# it is written afresh into WORK and compared with the one in po/, all but the header's date.
#   cmake -DSOURCE_DIR=<the repository> -DWORK=<a scratch folder> -DXGETTEXT=<xgettext>
#         -DVERSION=<x.y.z> -P template_in_step_test.cmake
cmake_minimum_required(VERSION 3.25)
foreach(variable SOURCE_DIR WORK XGETTEXT VERSION)
  if(NOT ${variable})
    message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=... -DWORK=... -DXGETTEXT=... -DVERSION=... "
                        "-P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DOUTPUT=${WORK}/nagiroo.pot
          -DXGETTEXT=${XGETTEXT} -DVERSION=${VERSION}
          -P ${SOURCE_DIR}/cmake/TranslationTemplate.cmake
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the template could not be written")
endif()

# The text of a template without the line that says when it was made.
function(undated_text file out)
  file(READ ${file} text)
  string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"\n" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
undated_text(${SOURCE_DIR}/po/nagiroo.pot kept)
undated_text(${WORK}/nagiroo.pot fresh)
if(NOT kept STREQUAL fresh)
  execute_process(COMMAND diff -u ${SOURCE_DIR}/po/nagiroo.pot ${WORK}/nagiroo.pot)
  message(FATAL_ERROR "po/nagiroo.pot is not in step with the sources: run "
                      "`cmake --build --preset default --target nagiroo-pot`, translate what is "
                      "new in every po/LANG.po and commit them")
endif()
