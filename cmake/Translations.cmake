# The catalogues in po/: every word a user reads, one GNU gettext catalogue per language.
#   nagiroo-pot         regenerates po/nagiroo.pot from the sources (xgettext)
#   nagiroo_catalogues  compiles po/LANG.po into locale/LANG/LC_MESSAGES/nagiroo.mo in the
#                       build tree, where the Linux binaries find them when run from it
find_program(NAGIROO_MSGFMT msgfmt REQUIRED)
find_program(NAGIROO_XGETTEXT xgettext)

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

# The sources xgettext reads, relative to the source tree so the .pot names no build path.
function(nagiroo_translated_sources out)
  file(GLOB_RECURSE files RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h)
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

if(NAGIROO_XGETTEXT)
  nagiroo_translated_sources(NAGIROO_TRANSLATED_SOURCES)
  set(NAGIROO_XGETTEXT_ARGS
      --language=C++ --from-code=UTF-8 --keyword --keyword=tr --keyword=tr_noop
      --add-comments=TRANSLATORS: --add-location=file --sort-by-file
      --copyright-holder=Mopeton --package-name=Nagiroo
      --package-version=${PROJECT_VERSION} --msgid-bugs-address=nagiroo@example.com)
  add_custom_target(
    nagiroo-pot
    COMMAND ${NAGIROO_XGETTEXT} ${NAGIROO_XGETTEXT_ARGS} -o ${NAGIROO_PO_DIR}/nagiroo.pot
            ${NAGIROO_TRANSLATED_SOURCES}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Regenerating po/nagiroo.pot"
    VERBATIM)
endif()
