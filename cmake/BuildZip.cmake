# Script mode: a zip of FILES (in that order, by their names alone) for a download of the
# release (the Windows zip, the web page's).
#   cmake "-DFILES=nagiroo.scr;README.txt" -DOUTPUT=nagiroo-1.1.0-windows-x64.zip -P ...
# The same files give the same bytes: each carries SOURCE_DATE_EPOCH's time (in UTC, as zip
# stores local time), mode 644, and no owner or extra time fields (zip -X).
cmake_minimum_required(VERSION 3.25)
get_filename_component(source_dir ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
include(${CMAKE_CURRENT_LIST_DIR}/SourceDateEpoch.cmake)
nagiroo_source_date_epoch(${source_dir} epoch)

set(stage ${OUTPUT}.files)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage})
set(names)
foreach(file IN LISTS FILES)
  get_filename_component(name ${file} NAME)
  file(COPY_FILE ${file} ${stage}/${name})
  file(CHMOD ${stage}/${name} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND names ${name})
endforeach()
execute_process(COMMAND touch -d @${epoch} ${names} WORKING_DIRECTORY ${stage}
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${OUTPUT}.tmp)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC zip -q -X -D ${OUTPUT}.tmp ${names}
                WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
file(REMOVE_RECURSE ${stage})
