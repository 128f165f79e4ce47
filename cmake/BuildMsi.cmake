# Script mode: the Windows Installer package of nagiroo.scr, from packaging/windows/nagiroo.wxs,
# for x64 (the default) or x86 Windows.
#   cmake -DVERSION=1.1.0 -DSCR=nagiroo.scr -DOUTPUT=nagiroo-1.1.0-x64.msi [-DARCH=x86] \
#         -P BuildMsi.cmake
# The same inputs give the same bytes. The ProductCode and the PackageCode are name-based UUIDs
# of the version (and of x86, for that package) under the UpgradeCode of the WiX source; wixl
# picks a random package code and stamps the clock into the summary, so msibuild writes the
# package code afterwards, and both run with the clock stopped at SOURCE_DATE_EPOCH
# (faketime). The cabinet takes the files' times, set to the same moment.
cmake_minimum_required(VERSION 3.25)
get_filename_component(source_dir ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
include(${CMAKE_CURRENT_LIST_DIR}/SourceDateEpoch.cmake)
foreach(input VERSION SCR OUTPUT)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "BuildMsi.cmake needs -D${input}=...")
  endif()
endforeach()
if(NOT DEFINED ARCH)
  set(ARCH x64)
elseif(NOT ARCH MATCHES "^(x64|x86)$")
  message(FATAL_ERROR "BuildMsi.cmake: ARCH is x64 or x86, not '${ARCH}'")
endif()
if(NOT DEFINED ICON)
  set(ICON ${source_dir}/assets/nagiroo.ico)
endif()
set(wxs ${source_dir}/packaging/windows/nagiroo.wxs)
nagiroo_source_date_epoch(${source_dir} epoch)

file(STRINGS ${wxs} upgrade_line REGEX "UpgradeCode=\"[-0-9A-F]+\"")
string(REGEX MATCH "[-0-9A-F]+\"" upgrade_code "${upgrade_line}")
string(REPLACE "\"" "" upgrade_code "${upgrade_code}")
# The x64 codes are named as before there was an x86 package.
set(code_name_suffix "")
if(ARCH STREQUAL "x86")
  set(code_name_suffix " x86")
endif()
string(UUID product_code NAMESPACE ${upgrade_code} NAME "ProductCode ${VERSION}${code_name_suffix}"
       TYPE SHA1 UPPER)
string(UUID package_code NAMESPACE ${upgrade_code} NAME "PackageCode ${VERSION}${code_name_suffix}"
       TYPE SHA1 UPPER)

# The files as the cabinet and the icon table take them (wixl finds them by name, in the
# folder it runs in).
set(stage ${OUTPUT}.files)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage})
file(COPY_FILE ${SCR} ${stage}/nagiroo.scr)
file(COPY_FILE ${ICON} ${stage}/nagiroo.ico)
execute_process(COMMAND touch -d @${epoch} ${stage}/nagiroo.scr ${stage}/nagiroo.ico
                COMMAND_ERROR_IS_FATAL ANY)

# faketime's fixed moment, in UTC; the files' own times are left alone (NO_FAKE_STAT).
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP moment "%Y-%m-%d %H:%M:%S" UTC)
set(stopped_clock ${CMAKE_COMMAND} -E env TZ=UTC NO_FAKE_STAT=1 faketime -f "${moment}")

set(partial ${OUTPUT}.tmp)
file(REMOVE ${partial})
execute_process(
  COMMAND ${stopped_clock} wixl --arch ${ARCH} -D Arch=${ARCH} -D Version=${VERSION}
          -D ProductCode=${product_code} -D ScrFile=nagiroo.scr -D IconFile=nagiroo.ico
          -o ${partial} ${wxs}
  WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)

# msibuild -s writes the subject, author, template and package code together: the first three
# as wixl wrote them.
execute_process(COMMAND msiinfo suminfo ${partial} OUTPUT_VARIABLE summary
                COMMAND_ERROR_IS_FATAL ANY)
foreach(field Subject Author Template)
  string(REGEX MATCH "\n${field}: [^\n]*" line "\n${summary}")
  string(REGEX REPLACE "^\n${field}: " "" ${field} "${line}")
endforeach()
execute_process(
  COMMAND ${stopped_clock} msibuild ${partial} -s "${Subject}" "${Author}" "${Template}"
          "{${package_code}}"
  COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${partial} ${OUTPUT})
file(REMOVE_RECURSE ${stage})
