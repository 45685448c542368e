# Writes layers.txt into the build folder: one line "<rank> <layer> <file>" for every source of
# the layer libraries and programs, for scripts/check_layers. A file may include only headers of
# its own layer or of a lower one; a header takes the layer of the source file of its name.
function(rcterm_write_layers)
  set(lines "")
  foreach(entry
      "0;core;rcterm_core"
      "1;platform;rcterm_platform"
      "2;windows;rcterm_gui"
      "3;program;rcterm-serial"
      "3;program;rcterm-usb"
      "3;program;rcterm_pk4"
      "3;program;rcterm-pk4"
      "3;program;rcterm_sim"
      "3;program;rcterm-ampsim")
    list(GET entry 0 rank)
    list(GET entry 1 layer)
    list(GET entry 2 target)
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE path)
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${CMAKE_SOURCE_DIR}")
      # The main window's folder is the program layer although it shares the windows' library.
      if(layer STREQUAL "windows" AND path MATCHES "^app/")
        string(APPEND lines "3 program ${path}\n")
      else()
        string(APPEND lines "${rank} ${layer} ${path}\n")
      endif()
    endforeach()
  endforeach()
  file(WRITE "${CMAKE_BINARY_DIR}/layers.txt" "${lines}")
endfunction()
