# The front ends are peers: none includes or links another, and no layer below them uses one.
# A front end is the folder src/platform/<name> for each name in NAGIROO_FRONT_ENDS. What two
# of them share goes into a library below both (src/platform/linux_services, src/platform/posix,
# src/picture_files). Only the entry points choose among front ends and may use several: the
# programs in NAGIROO_ENTRY_TARGETS that lie outside every front end's folder, and for
# includes the files in NAGIROO_ENTRY_SOURCES.
#
# nagiroo_check_front_end_links() refuses a link at configure time: it follows every link of
# every target defined under src/, to the end. nagiroo_check_front_end_includes(<root>) refuses
# an include of a front end's header from outside that front end, in the sources under
# <root>/src; cmake/check_front_end_includes.cmake runs it as a script, for the tests.

set(NAGIROO_FRONT_ENDS win32 x11 wayland headless web)
set(NAGIROO_ENTRY_TARGETS nagiroo)
set(NAGIROO_ENTRY_SOURCES src/platform/linux_entry/main.cpp)

# The front end that `path` (absolute, or relative to `root`) lies in, or "" for none.
function(nagiroo_front_end_of_path root path out)
  cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY ${root} NORMALIZE OUTPUT_VARIABLE absolute)
  set(front_end "")
  foreach(name IN LISTS NAGIROO_FRONT_ENDS)
    set(folder "${root}/src/platform/${name}")
    cmake_path(IS_PREFIX folder "${absolute}" NORMALIZE is_inside)
    if(is_inside)
      set(front_end ${name})
    endif()
  endforeach()
  set(${out} "${front_end}" PARENT_SCOPE)
endfunction()

# The targets of our own that `target` links directly, privately or in its interface.
function(_nagiroo_direct_links target out)
  set(links)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(entries ${target} ${property})
    if(NOT entries)
      continue()
    endif()
    foreach(entry IN LISTS entries)
      # A private link of a static library shows in its interface as $<LINK_ONLY:name>; a link
      # made from another folder comes between ::@(folder) markers.
      string(REGEX REPLACE "^\\$<LINK_ONLY:([^>]+)>$" "\\1" entry "${entry}")
      if(entry MATCHES "^::@" OR entry MATCHES "\\$<" OR NOT TARGET "${entry}")
        continue()
      endif()
      get_target_property(aliased "${entry}" ALIASED_TARGET)
      if(aliased)
        set(entry ${aliased})
      endif()
      get_target_property(imported "${entry}" IMPORTED)
      if(NOT imported)
        list(APPEND links ${entry})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES links)
  set(${out} "${links}" PARENT_SCOPE)
endfunction()

# Every target defined in `folder` and the folders below it.
function(_nagiroo_targets_below folder out)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    _nagiroo_targets_below(${subfolder} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

function(nagiroo_check_front_end_links)
  set(root ${PROJECT_SOURCE_DIR})
  _nagiroo_targets_below(${root} targets)
  set(problems)
  foreach(target IN LISTS targets)
    get_target_property(folder ${target} SOURCE_DIR)
    set(src "${root}/src")
    cmake_path(IS_PREFIX src "${folder}" NORMALIZE in_src)
    if(NOT in_src)
      continue()
    endif()
    nagiroo_front_end_of_path(${root} ${folder} own)
    # An entry point inside a front end's folder is that front end's, and no exception.
    if(target IN_LIST NAGIROO_ENTRY_TARGETS AND NOT own)
      continue()
    endif()
    # Breadth first over what it links, remembering the way to each target for the message.
    set(queue ${target})
    set(seen ${target})
    set(way_${target} ${target})
    while(queue)
      list(POP_FRONT queue current)
      _nagiroo_direct_links(${current} links)
      foreach(link IN LISTS links)
        if(link IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${link})
        list(APPEND queue ${link})
        set(way_${link} "${way_${current}} -> ${link}")
        get_target_property(link_folder ${link} SOURCE_DIR)
        nagiroo_front_end_of_path(${root} ${link_folder} theirs)
        if(theirs AND NOT theirs STREQUAL own)
          if(own)
            set(what "the ${own} front end")
          else()
            set(what "a layer below the front ends")
          endif()
          list(APPEND problems
               "${target}, of ${what}, links ${link} of the ${theirs} front end: ${way_${link}}")
        endif()
      endforeach()
    endwhile()
  endforeach()
  if(problems)
    list(JOIN problems "\n  " listed)
    message(FATAL_ERROR
      "A front end links another front end, or a layer below them links one:\n  ${listed}\n"
      "What two front ends share belongs in a library below both.")
  endif()
endfunction()

function(nagiroo_check_front_end_includes root)
  file(GLOB_RECURSE files RELATIVE ${root} ${root}/src/*.h ${root}/src/*.hpp ${root}/src/*.c
       ${root}/src/*.cpp ${root}/src/*.inc)
  set(problems)
  foreach(file IN LISTS files)
    if(file IN_LIST NAGIROO_ENTRY_SOURCES)
      continue()
    endif()
    nagiroo_front_end_of_path(${root} ${file} own)
    cmake_path(GET file PARENT_PATH file_folder)
    file(STRINGS ${root}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      if(NOT line MATCHES "#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
        continue()
      endif()
      set(included ${CMAKE_MATCH_1})
      # A path beside the file (or ../ from it), else one from an include root.
      if(EXISTS ${root}/${file_folder}/${included})
        set(target_path ${root}/${file_folder}/${included})
      else()
        set(target_path ${root}/src/${included})
      endif()
      nagiroo_front_end_of_path(${root} ${target_path} theirs)
      if(theirs AND NOT theirs STREQUAL own)
        string(STRIP "${line}" line)
        list(APPEND problems "${file}: ${line}")
      endif()
    endforeach()
  endforeach()
  if(problems)
    list(JOIN problems "\n  " listed)
    message(FATAL_ERROR
      "A header of a front end is included from outside it:\n  ${listed}\n"
      "Front ends do not use each other; what two of them share belongs in a library below "
      "both.")
  endif()
endfunction()
