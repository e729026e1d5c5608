# Writes the module definition of ZAVLIB.DLL: every name of the ordinal
# table under its ordinal, then the host hooks. A 32-bit __stdcall export is
# listed by its decorated name NAME@N (N: the bytes of its arguments, read
# from the compiled objects), which the DLL, linked with --kill-at, exports as
# NAME, and from which dlltool -k makes the import library that callers
# compiled with the __stdcall prototypes of zavlib.h link against.
#
#   cmake -DNM=... -DORDINALS=ordinals.tsv -DOUTPUT=zavlib.def
#         -DHOST_EXPORTS=a,b -DFIRST_HOST_ORDINAL=101 -P windows-def.cmake -- OBJECTS...
set(objects "")
set(in_objects FALSE)
foreach(i RANGE ${CMAKE_ARGC})
  if(in_objects AND DEFINED CMAKE_ARGV${i})
    list(APPEND objects "${CMAKE_ARGV${i}}")
  elseif("${CMAKE_ARGV${i}}" STREQUAL "--")
    set(in_objects TRUE)
  endif()
endforeach()
execute_process(COMMAND ${NM} -g --defined-only ${objects}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} failed on ${objects}")
endif()
file(STRINGS ${ORDINALS} lines REGEX "^[0-9]")
set(def "LIBRARY ZAVLIB.DLL\nEXPORTS\n")
foreach(line IN LISTS lines)
  string(REPLACE "\t" ";" fields "${line}")
  list(GET fields 0 ordinal)
  list(GET fields 1 name)
  if(symbols MATCHES " T _?(${name}(@[0-9]+)?)\n")
    string(APPEND def "    ${CMAKE_MATCH_1} @${ordinal}\n")
  else()
    message(FATAL_ERROR "export ${name} (ordinal ${ordinal}) is not defined in ${objects}")
  endif()
endforeach()
set(ordinal ${FIRST_HOST_ORDINAL})
string(REPLACE "," ";" host_exports "${HOST_EXPORTS}")
foreach(name IN LISTS host_exports)
  string(APPEND def "    ${name} @${ordinal}\n")
  math(EXPR ordinal "${ordinal} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp "${def}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
