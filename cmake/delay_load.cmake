# Import libraries that load their DLL when one of its functions is first
# called (MinGW-w64's dlltool --output-delaylib): what page 1 does not need
# costs nothing at start-up. Each list in platform/win32/delay/ names the
# functions used, with their argument bytes for the 32-bit stdcall names.
function(add_delay_load_library target dll)
  set(list ${CMAKE_SOURCE_DIR}/platform/win32/delay/${dll}.txt)
  set(def ${CMAKE_CURRENT_BINARY_DIR}/${dll}_delay.def)
  set(lib ${CMAKE_CURRENT_BINARY_DIR}/lib${dll}_delay.a)
  file(STRINGS ${list} entries)
  set(text "LIBRARY ${dll}.dll\nEXPORTS\n")
  foreach(entry ${entries})
    string(REPLACE " " ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 bytes)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      string(APPEND text "${name}@${bytes}\n")
    else()
      string(APPEND text "${name}\n")
    endif()
  endforeach()
  file(WRITE ${def} "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  get_filename_component(compiler ${CMAKE_CXX_COMPILER} NAME)
  string(REGEX REPLACE "-g\\+\\+.*$" "-dlltool" dlltool_name "${compiler}")
  find_program(DLLTOOL ${dlltool_name} REQUIRED)
  set(dlltool ${DLLTOOL})
  add_custom_command(OUTPUT ${lib}
    COMMAND ${dlltool} --kill-at --input-def ${def} --output-delaylib ${lib}
    DEPENDS ${def} VERBATIM)
  add_custom_target(${target}_lib DEPENDS ${lib})
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${lib})
  add_dependencies(${target} ${target}_lib)
endfunction()
