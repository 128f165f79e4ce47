# cmake -DSOURCE_DIR=<the repository> -P check_front_end_includes.cmake fails when a source
# under src/ includes a header of a front end from outside that front end (see FrontEnds.cmake).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/FrontEnds.cmake)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<the repository> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
nagiroo_check_front_end_includes(${SOURCE_DIR})
