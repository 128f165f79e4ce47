# The catalogues in po/: every word a user reads, one GNU gettext catalogue per language.
#   nagiroo-pot         regenerates po/nagiroo.pot from the sources and the desktop entry
#                       (cmake/TranslationTemplate.cmake) and merges it into every po/LANG.po
#   nagiroo_catalogues  compiles po/LANG.po into locale/LANG/LC_MESSAGES/nagiroo.mo in the
#                       build tree, where the Linux binaries find them when run from it
find_program(NAGIROO_MSGFMT msgfmt REQUIRED)
find_program(NAGIROO_XGETTEXT xgettext)
find_program(NAGIROO_MSGMERGE msgmerge)

set(NAGIROO_PO_DIR ${PROJECT_SOURCE_DIR}/po)
file(STRINGS ${NAGIROO_PO_DIR}/LINGUAS NAGIROO_LANGUAGES REGEX "^[^#]")
string(REGEX REPLACE "[ \t]+" ";" NAGIROO_LANGUAGES "${NAGIROO_LANGUAGES}")
set(NAGIROO_LOCALE_BUILD_DIR ${PROJECT_BINARY_DIR}/locale)

set(NAGIROO_MO_FILES "")
foreach(language IN LISTS NAGIROO_LANGUAGES)
  set(mo ${NAGIROO_LOCALE_BUILD_DIR}/${language}/LC_MESSAGES/nagiroo.mo)
  add_custom_command(
    OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${NAGIROO_LOCALE_BUILD_DIR}/${language}/LC_MESSAGES
    COMMAND ${NAGIROO_MSGFMT} --check -o ${mo} ${NAGIROO_PO_DIR}/${language}.po
    DEPENDS ${NAGIROO_PO_DIR}/${language}.po
    COMMENT "Compiling the ${language} catalogue"
    VERBATIM)
  list(APPEND NAGIROO_MO_FILES ${mo})
endforeach()
add_custom_target(nagiroo_catalogues ALL DEPENDS ${NAGIROO_MO_FILES})

# `--catalogue LANG=FILE` for every compiled catalogue, for the scripts that turn them into the
# Windows string tables and the page's table; their commands depend on NAGIROO_MO_FILES.
set(NAGIROO_CATALOGUE_ARGS "")
foreach(language IN LISTS NAGIROO_LANGUAGES)
  list(APPEND NAGIROO_CATALOGUE_ARGS
       --catalogue ${language}=${NAGIROO_LOCALE_BUILD_DIR}/${language}/LC_MESSAGES/nagiroo.mo)
endforeach()

# The sources the template is read from, relative to the source tree (for what depends on them).
file(GLOB_RECURSE NAGIROO_TRANSLATED_SOURCES RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.js)
list(SORT NAGIROO_TRANSLATED_SOURCES)
list(APPEND NAGIROO_TRANSLATED_SOURCES packaging/nagiroo.desktop.in)

# The command that writes the template, as po/nagiroo.pot holds it, into `file`.
function(nagiroo_template_command out file)
  set(${out}
      ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${file}
      -DXGETTEXT=${NAGIROO_XGETTEXT} -DVERSION=${PROJECT_VERSION}
      -P ${PROJECT_SOURCE_DIR}/cmake/TranslationTemplate.cmake
      PARENT_SCOPE)
endfunction()

if(NAGIROO_XGETTEXT AND NAGIROO_MSGMERGE)
  set(merges)
  foreach(language IN LISTS NAGIROO_LANGUAGES)
    list(APPEND merges COMMAND ${NAGIROO_MSGMERGE} --quiet --update --no-fuzzy-matching
         --backup=none ${NAGIROO_PO_DIR}/${language}.po ${NAGIROO_PO_DIR}/nagiroo.pot)
  endforeach()
  nagiroo_template_command(write_template ${NAGIROO_PO_DIR}/nagiroo.pot)
  add_custom_target(
    nagiroo-pot
    COMMAND ${write_template}
    ${merges}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Regenerating po/nagiroo.pot and merging it into the catalogues"
    VERBATIM)
endif()
