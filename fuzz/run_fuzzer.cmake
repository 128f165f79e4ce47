# Runs one fuzzer for SECONDS over the seeds in SEEDS, keeping what it finds under WORK.
# cmake -DFUZZER=<exe> -DWORK=<dir> -DSEEDS=<dir> -DSECONDS=<n> [-DJOBS=<n>] -P run_fuzzer.cmake
foreach(var FUZZER WORK SEEDS SECONDS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_fuzzer.cmake needs -D${var}=...")
  endif()
endforeach()
# NAGIROO_FUZZ_SECONDS in the environment overrides the time (make fuzz).
if(DEFINED ENV{NAGIROO_FUZZ_SECONDS})
  set(SECONDS $ENV{NAGIROO_FUZZ_SECONDS})
endif()
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/crashes)
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=4096
          -print_final_stats=1 -artifact_prefix=${WORK}/crashes/ ${WORK}/corpus ${SEEDS}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
file(WRITE ${WORK}/last_run.log "${output}")
string(REGEX MATCH "stat::number_of_executed_units: *[0-9]+" executed "${output}")
message(STATUS "${FUZZER}: ${executed}")
if(NOT result EQUAL 0)
  message(STATUS "${output}")
  message(FATAL_ERROR "${FUZZER} found a fault (exit ${result}); the input is in ${WORK}/crashes")
endif()
