# nagiroo_source_date_epoch(<source dir> <out var>): the moment a release's files carry, in
# seconds since 1970: $SOURCE_DATE_EPOCH when set, else the time of the source's last commit.
function(nagiroo_source_date_epoch source_dir out)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
  else()
    execute_process(COMMAND git -C ${source_dir} log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed
                    ERROR_QUIET)
    if(failed)
      set(epoch "")
    endif()
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no time for the release's files: set SOURCE_DATE_EPOCH (seconds since "
                        "1970) or build from a git checkout")
  endif()
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()
