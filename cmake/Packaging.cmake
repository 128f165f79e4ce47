# What `make install` puts where, and the Debian package built from the same rules:
#   bin/nagiroo, bin/nagiroo-render
#   libexec/xscreensaver/nagiroo                  the hack where XScreenSaver looks (a link)
#   share/xscreensaver/config/nagiroo.xml         its options in XScreenSaver's settings
#   share/applications/screensavers/nagiroo.desktop   the list MATE and others read, its
#                                                 Comment in every language of po/, naming
#                                                 the hack under the install's prefix
#   share/locale/LANG/LC_MESSAGES/nagiroo.mo      the catalogues
#   share/man/man6/nagiroo.6.gz, share/man/man1/nagiroo-render.1.gz
#   share/doc/nagiroo/copyright, changelog.gz, README.md
include(GNUInstallDirs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)

# Manual pages and the changelog, compressed as Debian wants them: gzip -9, no name or time.
set(compressed_files)
foreach(source man/nagiroo.6 man/nagiroo-render.1 changelog)
  get_filename_component(name ${source} NAME)
  configure_file(${packaging_dir}/${source} ${packaging_out}/${name} @ONLY)
  add_custom_command(
    OUTPUT ${packaging_out}/${name}.gz
    COMMAND sh -c "gzip -9nc ${name} > ${name}.gz"
    DEPENDS ${packaging_out}/${name}
    WORKING_DIRECTORY ${packaging_out}
    VERBATIM)
  list(APPEND compressed_files ${packaging_out}/${name}.gz)
endforeach()
# The desktop entry: packaging/nagiroo.desktop.in with Comment[LANG] from every catalogue, as
# msgfmt writes them. Comment is its only keyword, so Name stays "Nagiroo" in every language.
set(NAGIROO_PO_FILES)
foreach(language IN LISTS NAGIROO_LANGUAGES)
  list(APPEND NAGIROO_PO_FILES ${NAGIROO_PO_DIR}/${language}.po)
endforeach()
add_custom_command(
  OUTPUT ${packaging_out}/nagiroo.desktop
  COMMAND ${NAGIROO_MSGFMT} --desktop --keyword=Comment
          --template=${packaging_dir}/nagiroo.desktop.in -d ${NAGIROO_PO_DIR}
          -o ${packaging_out}/nagiroo.desktop
  DEPENDS ${packaging_dir}/nagiroo.desktop.in ${NAGIROO_PO_DIR}/LINGUAS ${NAGIROO_PO_FILES}
  COMMENT "Translating the desktop entry"
  VERBATIM)
add_custom_target(nagiroo_packaging_files ALL DEPENDS ${compressed_files}
                                                      ${packaging_out}/nagiroo.desktop)

# Where the rules below put their files, below the prefix; an install records which of these
# folders (and their parents) it made, so that uninstalling takes away exactly those.
set(hack_folder ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
set(desktop_entry_folder ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
set(install_folders
    ${CMAKE_INSTALL_BINDIR} ${hack_folder} ${CMAKE_INSTALL_DATADIR}/xscreensaver/config
    ${desktop_entry_folder} ${CMAKE_INSTALL_MANDIR}/man6 ${CMAKE_INSTALL_MANDIR}/man1
    ${CMAKE_INSTALL_DOCDIR})
foreach(language IN LISTS NAGIROO_LANGUAGES)
  list(APPEND install_folders ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
install(CODE "
  set(nagiroo_made_folders)
  foreach(folder ${install_folders})
    set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${folder}\")
    while(NOT IS_DIRECTORY \"\${path}\")
      list(APPEND nagiroo_made_folders \"\${path}\")
      get_filename_component(path \"\${path}\" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES nagiroo_made_folders)
")

install(TARGETS nagiroo nagiroo-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# XScreenSaver runs hacks from its own folder first; the hack there is the same program.
file(RELATIVE_PATH hack_to_binary /${hack_folder} /${CMAKE_INSTALL_BINDIR}/nagiroo)
install(CODE "
  set(hack_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${hack_folder}\")
  file(MAKE_DIRECTORY \"\${hack_dir}\")
  file(REMOVE \"\${hack_dir}/nagiroo\")
  file(CREATE_LINK \"${hack_to_binary}\" \"\${hack_dir}/nagiroo\" SYMBOLIC)
  message(STATUS \"Installing: \${hack_dir}/nagiroo -> ${hack_to_binary}\")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/${hack_folder}/nagiroo\")
")
install(FILES ${packaging_dir}/nagiroo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
# The desktop entry names the hack where this install puts it (/usr for the package,
# /usr/local for `make install`), so the prefix is filled in when installing, not building.
install(CODE "
  file(READ \"${packaging_out}/nagiroo.desktop\" entry)
  string(REPLACE \"@NAGIROO_HACK@\" \"\${CMAKE_INSTALL_PREFIX}/${hack_folder}/nagiroo\" entry
         \"\${entry}\")
  string(RANDOM LENGTH 8 suffix)
  set(staged \"${packaging_out}/desktop-entry-\${suffix}/nagiroo.desktop\")
  file(WRITE \"\${staged}\" \"\${entry}\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${desktop_entry_folder}\" TYPE FILE
       FILES \"\${staged}\")
  get_filename_component(staged_folder \"\${staged}\" DIRECTORY)
  file(REMOVE_RECURSE \"\${staged_folder}\")
")
foreach(language IN LISTS NAGIROO_LANGUAGES)
  install(FILES ${NAGIROO_LOCALE_BUILD_DIR}/${language}/LC_MESSAGES/nagiroo.mo
          DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
install(FILES ${packaging_out}/nagiroo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${packaging_out}/nagiroo-render.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_dir}/copyright ${packaging_out}/changelog.gz
              ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# With NAGIROO_INSTALL_RECORD set (`make install` sets it), what this install put there is added
# to that file for `make uninstall` (cmake/Uninstall.cmake): every file and link, then the
# folders it made with a trailing "/", each with DESTDIR in front. Unlike install_manifest.txt,
# which cpack and every other install rewrite, only `make install` writes it, and a second
# install keeps what the first made. This stays the last rule, after those of every folder.
install(CODE "
  if(DEFINED ENV{NAGIROO_INSTALL_RECORD})
    set(record)
    foreach(path IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      string(APPEND record \"\$ENV{DESTDIR}\${path}\\n\")
    endforeach()
    foreach(path IN LISTS nagiroo_made_folders)
      string(APPEND record \"\${path}/\\n\")
    endforeach()
    file(APPEND \"\$ENV{NAGIROO_INSTALL_RECORD}\" \"\${record}\")
    message(STATUS \"Recorded what was installed in \$ENV{NAGIROO_INSTALL_RECORD}\")
  endif()
")

# The Debian package: cpack -G DEB in the build folder (`make deb`).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nagiroo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Nagiroo maintainers <maintainers@users.noreply.c-seed-d10d911e.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cartoon bear with a surfboard as a screen saver")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A cartoon bear with a surfboard walks in along the bottom of the screen,
paddles up, rides down with a wandering drift, bounces off the edges and
now and then wipes out, over black, the desktop, or the desktop wiped out
by its silhouette.
.
The package holds the XScreenSaver hack with its settings for
xscreensaver-settings, the same saver with the switches of a Windows screen
saver, and nagiroo-render, which draws the animation into GIF and PNG files
without a display.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: what dpkg-shlibdeps finds, with both names of the libraries Debian renamed
# (cmake/DebianDepends.cmake, which cpack reads).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
file(GENERATE OUTPUT ${packaging_out}/programs.cmake
     CONTENT "set(nagiroo_programs \"$<TARGET_FILE:nagiroo>;$<TARGET_FILE:nagiroo-render>\")\n")
set(CPACK_NAGIROO_PROGRAMS_FILE ${packaging_out}/programs.cmake)
set(CPACK_NAGIROO_SHLIBDEPS_DIR ${packaging_out}/shlibdeps)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/DebianDepends.cmake)
# The dialog's faces: the stand-in for its Japanese face, a sans-serif face for the Latin
# languages and a small one for Chinese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, fonts-dejavu-core, fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver, xscreensaver-data, grim, swayidle")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
