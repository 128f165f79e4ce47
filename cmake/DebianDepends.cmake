# Read by cpack (CPACK_PROJECT_CONFIG_FILE): the Debian package's Depends, from what
# dpkg-shlibdeps finds for the two programs, with both names of every library that Debian 13
# renamed in its 64-bit time transition, so that one package installs on Debian 12, 13 and
# later without leaning on the Provides of the new names (which Debian may drop):
#   libfltk1.3 (>= 1.3.4)  ->  libfltk1.3t64 (>= 1.3.4) | libfltk1.3 (>= 1.3.4)
# The new name comes first, so apt takes it wherever it exists. The output depends only on the
# symbols files installed, as dpkg-shlibdeps' own does.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# Old name, new name.
set(renamed_libraries
    "libfltk1.3 libfltk1.3t64"
    "libpng16-16 libpng16-16t64")

include(${CPACK_NAGIROO_PROGRAMS_FILE})  # nagiroo_programs: the two programs' paths
find_program(shlibdeps dpkg-shlibdeps)
if(NOT shlibdeps)
  message(FATAL_ERROR "dpkg-shlibdeps is not installed (package dpkg-dev): it finds the "
                      "package's Depends")
endif()
# dpkg-shlibdeps wants a debian/control in the folder it runs in; the programs' libraries
# all come from installed packages, so a missing symbols file is an error.
set(shlibdeps_dir ${CPACK_NAGIROO_SHLIBDEPS_DIR})
file(MAKE_DIRECTORY ${shlibdeps_dir}/debian)
file(WRITE ${shlibdeps_dir}/debian/control "")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${shlibdeps} -O ${nagiroo_programs}
  WORKING_DIRECTORY ${shlibdeps_dir}
  OUTPUT_VARIABLE shlibdeps_output
  ERROR_VARIABLE shlibdeps_error
  RESULT_VARIABLE shlibdeps_status)
if(NOT shlibdeps_status EQUAL 0 OR NOT shlibdeps_output MATCHES "shlibs:Depends=([^\n]*)")
  message(FATAL_ERROR "dpkg-shlibdeps -O ${nagiroo_programs} failed:\n${shlibdeps_error}")
endif()
set(found_depends "${CMAKE_MATCH_1}")

set(depends)
string(REPLACE ", " ";" clauses "${found_depends}")
foreach(clause IN LISTS clauses)
  string(REPLACE " | " ";" alternatives "${clause}")
  set(written)
  foreach(alternative IN LISTS alternatives)
    string(REGEX MATCH "^[^ ]+" name "${alternative}")
    string(LENGTH "${name}" name_length)
    string(SUBSTRING "${alternative}" ${name_length} -1 version)
    set(names ${name})
    foreach(pair IN LISTS renamed_libraries)
      string(REPLACE " " ";" pair "${pair}")
      list(GET pair 0 old_name)
      list(GET pair 1 new_name)
      if(name STREQUAL old_name OR name STREQUAL new_name)
        set(names ${new_name} ${old_name})
      endif()
    endforeach()
    foreach(each IN LISTS names)
      list(APPEND written "${each}${version}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES written)
  list(JOIN written " | " clause)
  list(APPEND depends "${clause}")
endforeach()
list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
