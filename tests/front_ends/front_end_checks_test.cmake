# The checks of cmake/FrontEnds.cmake on small projects of the same layout: each case is a set of
# links or includes, and what the check must say about it.
#   cmake -DNAGIROO_SOURCE_DIR=<the repository> -DWORK=<a scratch folder> -P front_end_checks_test.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT NAGIROO_SOURCE_DIR OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DNAGIROO_SOURCE_DIR=... -DWORK=... -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
file(REMOVE_RECURSE ${WORK})

# The folders of the project and the libraries (and programs) each defines: the layers below,
# the Linux entry point, and the front ends.
set(folders
  "engine:engine"
  "picture_files:picture_files"
  "platform/posix:posix"
  "platform/linux_services:linux"
  "platform/xscreensaver_list:xscreensaver_list"
  "platform/linux_entry:entry(program)"
  "platform/x11:x11"
  "platform/wayland:wayland,wayland_platform"
  "platform/headless:headless,render(program)"
  "platform/win32:win32(program)"
  "platform/web:web")

# The link cases, three entries each: the case, its links as FROM:VISIBILITY:TO, and ACCEPTED or
# the lines the refusal must name (the links and the lines separated by |).
set(link_cases
  "the Linux layout as built"
  "x11:PUBLIC:linux|wayland:PUBLIC:linux|wayland:PUBLIC:wayland_platform|wayland_platform:PRIVATE:picture_files|wayland_platform:PRIVATE:posix|headless:PUBLIC:picture_files|render:PRIVATE:headless|entry:PRIVATE:x11|entry:PRIVATE:wayland|entry:PRIVATE:xscreensaver_list|xscreensaver_list:PRIVATE:linux|linux:PUBLIC:engine|picture_files:PUBLIC:engine"
  "ACCEPTED"

  "a front end links another in its interface"
  "wayland:PUBLIC:x11"
  "wayland, of the wayland front end, links x11 of the x11 front end: wayland -> x11"

  "a part of a front end links the headless renderer privately"
  "wayland:PUBLIC:wayland_platform|wayland_platform:PRIVATE:headless"
  "wayland_platform, of the wayland front end, links headless of the headless front end: wayland_platform -> headless|wayland, of the wayland front end, links headless of the headless front end: wayland -> wayland_platform -> headless"

  "a front end reaches another through a layer below"
  "x11:PRIVATE:posix|posix:PUBLIC:wayland"
  "posix, of a layer below the front ends, links wayland of the wayland front end: posix -> wayland|x11, of the x11 front end, links wayland of the wayland front end: x11 -> posix -> wayland"

  "the shared Linux library links a front end"
  "linux:PRIVATE:x11"
  "linux, of a layer below the front ends, links x11 of the x11 front end: linux -> x11"

  "a future front end links the headless renderer"
  "web:PRIVATE:headless"
  "web, of the web front end, links headless of the headless front end: web -> headless"

  "a front end's program links another front end"
  "win32:PRIVATE:x11"
  "win32, of the win32 front end, links x11 of the x11 front end: win32 -> x11"

  "an entry point inside a front end's folder"
  "render:PRIVATE:x11"
  "render, of the headless front end, links x11 of the x11 front end: render -> x11")

# The include cases, three entries each: the case, its files' includes as PATH:INCLUDED, and
# ACCEPTED or the lines the refusal must name.
set(include_cases
  "includes along the layers, and the entry point's of both front ends"
  "platform/x11/host.cpp:platform/linux_services/command_line.h|platform/x11/host.cpp:platform/x11/host.h|platform/wayland/capture.cpp:picture_files/decoder.h|platform/linux_entry/main.cpp:platform/x11/front_end.h|platform/linux_entry/main.cpp:platform/wayland/front_end.h|platform/x11/window.cpp:window.h"
  "ACCEPTED"

  "a front end includes another's header"
  "platform/x11/main.cpp:platform/wayland/front_end.h"
  "src/platform/x11/main.cpp: #include \"platform/wayland/front_end.h\""

  "a front end includes the headless renderer's header by a relative path"
  "platform/wayland/capture.cpp:../headless/picture_files.h|platform/headless/picture_files.h:stdint.h"
  "src/platform/wayland/capture.cpp: #include \"../headless/picture_files.h\""

  "a layer below includes a front end's header"
  "platform/linux_services/command_line.h:platform/x11/x11_display.h|engine/surface.cpp:platform/win32/text.h"
  "src/engine/surface.cpp: #include \"platform/win32/text.h\"|src/platform/linux_services/command_line.h: #include \"platform/x11/x11_display.h\"")

set(failures)

# Runs `command`, and checks that it succeeds (expected "ACCEPTED") or fails naming each line.
function(expect_outcome case expected)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "ACCEPTED")
    if(NOT result EQUAL 0)
      set(failures "${failures}\n${case}: refused, but should be accepted:\n${err}" PARENT_SCOPE)
    endif()
    return()
  endif()
  if(result EQUAL 0)
    set(failures "${failures}\n${case}: accepted, but should be refused" PARENT_SCOPE)
    return()
  endif()
  foreach(line IN LISTS expected)
    string(FIND "${err}" "  ${line}\n" at)
    if(at EQUAL -1)
      set(failures "${failures}\n${case}: the refusal does not name '${line}':\n${err}"
          PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

set(number 0)
while(link_cases)
  list(POP_FRONT link_cases case links expected)
  string(REPLACE "|" ";" links "${links}")
  string(REPLACE "|" ";" expected "${expected}")
  math(EXPR number "${number} + 1")
  set(project ${WORK}/links_${number})
  file(WRITE ${project}/empty.c "")
  file(WRITE ${project}/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.25)\n"
    "project(front_end_check_fixture LANGUAGES C)\n"
    "include(${NAGIROO_SOURCE_DIR}/cmake/FrontEnds.cmake)\n"
    "set(NAGIROO_ENTRY_TARGETS entry render)\n")
  foreach(folder_entry IN LISTS folders)
    string(REPLACE ":" ";" folder_entry "${folder_entry}")
    list(GET folder_entry 0 folder)
    list(GET folder_entry 1 defined)
    string(REPLACE "," ";" defined "${defined}")
    set(text "")
    foreach(target IN LISTS defined)
      if(target MATCHES "^(.*)\\(program\\)$")
        string(APPEND text "add_executable(${CMAKE_MATCH_1} ${project}/empty.c)\n")
      else()
        string(APPEND text "add_library(${target} STATIC ${project}/empty.c)\n")
      endif()
    endforeach()
    # Each link is made in the folder of the target that links, as the project does.
    foreach(link IN LISTS links)
      string(REPLACE ":" ";" link "${link}")
      list(GET link 0 from)
      list(GET link 1 visibility)
      list(GET link 2 to)
      if("${from}" IN_LIST defined OR "${from}(program)" IN_LIST defined)
        string(APPEND text "target_link_libraries(${from} ${visibility} ${to})\n")
      endif()
    endforeach()
    file(WRITE ${project}/src/${folder}/CMakeLists.txt "${text}")
    file(APPEND ${project}/CMakeLists.txt "add_subdirectory(src/${folder})\n")
  endforeach()
  file(APPEND ${project}/CMakeLists.txt "nagiroo_check_front_end_links()\n")
  expect_outcome("${case}" "${expected}" ${CMAKE_COMMAND} -S ${project} -B ${project}/build)
endwhile()

while(include_cases)
  list(POP_FRONT include_cases case files expected)
  string(REPLACE "|" ";" files "${files}")
  string(REPLACE "|" ";" expected "${expected}")
  math(EXPR number "${number} + 1")
  set(tree ${WORK}/includes_${number})
  foreach(file_entry IN LISTS files)
    string(REPLACE ":" ";" file_entry "${file_entry}")
    list(GET file_entry 0 path)
    list(GET file_entry 1 included)
    file(APPEND ${tree}/src/${path} "#include \"${included}\"\n")
  endforeach()
  expect_outcome("${case}" "${expected}" ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P
                 ${NAGIROO_SOURCE_DIR}/cmake/check_front_end_includes.cmake)
endwhile()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "${number} cases as expected")
