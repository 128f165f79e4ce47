# The Windows downloads of a release, from nagiroo.scr, in <build>/release/ (`make release`
# builds the target nagiroo_windows_release; it is not part of `all`):
#   nagiroo-VERSION-x64.msi          the installer, built by wixl (cmake/BuildMsi.cmake)
#   nagiroo-VERSION-windows-x64.zip  the .scr and README.txt (cmake/BuildZip.cmake)
set(windows_release_dir ${PROJECT_BINARY_DIR}/release)
set(windows_msi ${windows_release_dir}/nagiroo-${PROJECT_VERSION}-x64.msi)
set(windows_zip ${windows_release_dir}/nagiroo-${PROJECT_VERSION}-windows-x64.zip)
# Notepad of every Windows version reads CRLF line ends.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
               ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)

add_custom_command(
  OUTPUT ${windows_msi}
  COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION} -DSCR=$<TARGET_FILE:nagiroo_scr>
          -DOUTPUT=${windows_msi} -P ${PROJECT_SOURCE_DIR}/cmake/BuildMsi.cmake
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
