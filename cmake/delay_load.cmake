# Delay-loaded imports for the Windows build.
#
#   selvix_delay_load(<target> <folder>/<name>.def ...)
#
# Each .def lists the functions <target> calls from <name>.dll, with their
# stdcall argument bytes (MessageBoxW@16). The DLL is then not loaded when the
# program starts but at the first call of one of them, by the MinGW-w64
# runtime's __delayLoadHelper2; a run that never calls one never loads it.
#
# How:
# - dlltool --output-delaylib makes an import library from each .def whose
#   functions go through __delayLoadHelper2 at their first call.
# - dlltool (binutils 2.40) puts the delay-load tables (addresses, names,
#   the DLL's name) in sections named .idata$2 to .idata$7, the sections of
#   the ordinary import tables: ld merges them into those and the first call
#   jumps to address 0. objcopy renames them .didat$2 to .didat$7 (the
#   section Microsoft's linker gives these tables).
# - delay_load.ld places them in a section of their own, each table sorted the
#   way ld sorts .idata (by library, then head, functions, end), and keeps
#   them whole: with --gc-sections ld would otherwise drop the name-table
#   entries, which nothing refers to by symbol, and a call would look up
#   another function's name.
#
# A function used but missing from its .def does not fail the link: the
# compiler driver and CMake link the ordinary import libraries of these DLLs
# by default, and the call would quietly become an ordinary import that loads
# the DLL at start. So after each link the target's ordinary imports are
# read back (delay_load_check.cmake): any of these DLLs among them fails the
# build, naming the functions to add to its .def.
include_guard(GLOBAL)

function(selvix_delay_load target)
  set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/delay_load)
  file(MAKE_DIRECTORY ${folder})
  set(libraries)
  set(defs)
  foreach(def IN LISTS ARGN)
    get_filename_component(def ${def} ABSOLUTE)
    list(APPEND defs ${def})
    get_filename_component(name ${def} NAME_WE)
    set(library ${folder}/lib${name}_delay.a)
    set(renames)
    foreach(table 2 4 5 6 7)
      list(APPEND renames --rename-section .idata$${table}=.didat$${table})
    endforeach()
    add_custom_command(OUTPUT ${library}
      # A plain output name: dlltool names the library's symbols after it.
      COMMAND ${CMAKE_DLLTOOL} --kill-at --input-def ${def} --dllname ${name}.dll
              --output-delaylib lib${name}_delay.a
      COMMAND ${CMAKE_OBJCOPY} ${renames} ${library}
      DEPENDS ${def} ${here}/delay_load.cmake
      WORKING_DIRECTORY ${folder}
      COMMENT "Delay-load import library for ${name}.dll"
      VERBATIM)
    list(APPEND libraries ${library})
  endforeach()

  add_custom_target(${target}_delay_load DEPENDS ${libraries})
  add_dependencies(${target} ${target}_delay_load)
  target_link_libraries(${target} PRIVATE ${libraries})
  # -T with a script that ends in INSERT adds to ld's default script.
  target_link_options(${target} PRIVATE "LINKER:-T,${here}/delay_load.ld")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
               ${here}/delay_load.ld)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DFILE=$<TARGET_FILE:${target}>
            "-DDEFS=${defs}" -P ${here}/delay_load_check.cmake
    VERBATIM)
endfunction()
