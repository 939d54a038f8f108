# Run after a link by selvix_delay_load (delay_load.cmake):
#   cmake -DOBJDUMP=<objdump> -DFILE=<linked file> -DDEFS=<.def files> -P delay_load_check.cmake
# Fails, and removes FILE so that the next build links again, when FILE
# imports one of the DLLs of DEFS the ordinary way, that is when a function
# it calls is missing from that DLL's .def.
execute_process(COMMAND ${OBJDUMP} -p ${FILE} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${FILE} failed")
endif()

# The DLL names in objdump's listing are in any case; the functions are not.
string(TOLOWER "${headers}" lowered)
set(problems)
foreach(def IN LISTS DEFS)
  get_filename_component(name ${def} NAME_WE)
  string(FIND "${lowered}" "dll name: ${name}.dll\n" at)
  if(at EQUAL -1)
    continue()
  endif()
  # The DLL's line, the column headings, then one line per function.
  string(SUBSTRING "${headers}" ${at} -1 block)
  string(REGEX MATCH "^[^\n]*\n[^\n]*\n(\t[^\n]*\n)*" block "${block}")
  string(REGEX MATCHALL " [A-Za-z_][A-Za-z0-9_]*\n" functions "${block}")
  string(REPLACE "\n" "" functions "${functions}")
  string(REPLACE ";" "," functions "${functions}")
  string(APPEND problems "\n  ${name}.dll, for${functions}: add them to ${def}")
endforeach()

if(problems)
  file(REMOVE ${FILE})
  message(FATAL_ERROR "${FILE} would load these DLLs at start:${problems}")
endif()
