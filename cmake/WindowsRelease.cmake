# The Windows downloads of a release, from nagiroo.scr, in <build>/release/ (`make release`
# builds the target nagiroo_windows_release of the x64 and of the x86 build; it is not part of
# `all`). ARCH is x64 or x86, as the build's compiler targets 64-bit or 32-bit Windows:
#   nagiroo-VERSION-ARCH.msi          the installer, built by wixl (cmake/BuildMsi.cmake)
#   nagiroo-VERSION-windows-ARCH.zip  the .scr and README.txt (cmake/BuildZip.cmake)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(NAGIROO_WINDOWS_ARCH x64)
  set(NAGIROO_WINDOWS_BITS 64)
  set(NAGIROO_OTHER_WINDOWS_ARCH x86)
  set(NAGIROO_OTHER_WINDOWS_BITS 32)
else()
  set(NAGIROO_WINDOWS_ARCH x86)
  set(NAGIROO_WINDOWS_BITS 32)
  set(NAGIROO_OTHER_WINDOWS_ARCH x64)
  set(NAGIROO_OTHER_WINDOWS_BITS 64)
endif()
set(windows_release_dir ${PROJECT_BINARY_DIR}/release)
set(windows_msi ${windows_release_dir}/nagiroo-${PROJECT_VERSION}-${NAGIROO_WINDOWS_ARCH}.msi)
set(windows_zip
    ${windows_release_dir}/nagiroo-${PROJECT_VERSION}-windows-${NAGIROO_WINDOWS_ARCH}.zip)
# Notepad of every Windows version reads CRLF line ends.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
               ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)

add_custom_command(
  OUTPUT ${windows_msi}
  COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION} -DSCR=$<TARGET_FILE:nagiroo_scr>
          -DARCH=${NAGIROO_WINDOWS_ARCH} -DOUTPUT=${windows_msi}
          -P ${PROJECT_SOURCE_DIR}/cmake/BuildMsi.cmake
  DEPENDS nagiroo_scr ${PROJECT_SOURCE_DIR}/cmake/BuildMsi.cmake
          ${PROJECT_SOURCE_DIR}/cmake/SourceDateEpoch.cmake
          ${PROJECT_SOURCE_DIR}/packaging/windows/nagiroo.wxs ${PROJECT_SOURCE_DIR}/assets/nagiroo.ico
  VERBATIM)
add_custom_command(
  OUTPUT ${windows_zip}
  COMMAND ${CMAKE_COMMAND}
          -DFILES=$<TARGET_FILE:nagiroo_scr>$<SEMICOLON>${PROJECT_BINARY_DIR}/packaging/README.txt
          -DOUTPUT=${windows_zip} -P ${PROJECT_SOURCE_DIR}/cmake/BuildZip.cmake
  DEPENDS nagiroo_scr ${PROJECT_BINARY_DIR}/packaging/README.txt
          ${PROJECT_SOURCE_DIR}/cmake/BuildZip.cmake
          ${PROJECT_SOURCE_DIR}/cmake/SourceDateEpoch.cmake
  VERBATIM)
add_custom_target(nagiroo_windows_release DEPENDS ${windows_msi} ${windows_zip})
