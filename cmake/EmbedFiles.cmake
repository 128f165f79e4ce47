# nagiroo_embed_files(<target> <namespace-free symbol prefix> FILES f1 f2 ...)
# Generates a C++ source that holds each file's bytes, so a binary needs no files beside it.
# The generated source defines nagiroo::embedded_files(), a table of {name, bytes}.
function(nagiroo_embed_files target)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_data.cpp")
  set(script "${PROJECT_SOURCE_DIR}/cmake/EmbedFilesScript.cmake")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${out}" "-DFILES=${ARG_FILES}" -P "${script}"
    DEPENDS ${ARG_FILES} "${script}"
    COMMENT "Embedding ${target} files"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
