# The catalogues of po/ as Windows string tables (cmake/make_string_tables.py). Every message of
# po/nagiroo.pot is string NAGIROO_FIRST_MESSAGE_ID + its place in the template.
#   nagiroo_catalogue_string_ids(<header>)    the table from English text to string id (C++)
#   nagiroo_catalogue_string_tables(<rc>)     one STRINGTABLE per language of po/LINGUAS,
#                                             from the .po files compiled by msgfmt
# Both need Translations.cmake (the catalogues' folder, languages and msgfmt).
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Clear of string 1 (the name in the screen saver list) and of the rest of its block of 16.
set(NAGIROO_FIRST_MESSAGE_ID 256)
set(NAGIROO_STRING_TABLE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/make_string_tables.py)

function(nagiroo_catalogue_string_ids header)
  get_filename_component(folder ${header} DIRECTORY)
  add_custom_command(
    OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND Python3::Interpreter ${NAGIROO_STRING_TABLE_SCRIPT} --pot ${NAGIROO_PO_DIR}/nagiroo.pot
            --first-id ${NAGIROO_FIRST_MESSAGE_ID} --header ${header}
    DEPENDS ${NAGIROO_PO_DIR}/nagiroo.pot ${NAGIROO_STRING_TABLE_SCRIPT}
    COMMENT "Numbering the catalogue's messages for the Windows string tables"
    VERBATIM)
endfunction()

function(nagiroo_catalogue_string_tables rc)
  add_custom_command(
    OUTPUT ${rc}
    COMMAND Python3::Interpreter ${NAGIROO_STRING_TABLE_SCRIPT} --pot ${NAGIROO_PO_DIR}/nagiroo.pot
            --first-id ${NAGIROO_FIRST_MESSAGE_ID} --rc ${rc} ${NAGIROO_CATALOGUE_ARGS}
    DEPENDS ${NAGIROO_PO_DIR}/nagiroo.pot ${NAGIROO_MO_FILES} ${NAGIROO_STRING_TABLE_SCRIPT}
    COMMENT "Making the Windows string tables of the catalogues"
    VERBATIM)
endfunction()
