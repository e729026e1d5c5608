# Writes the module definition of ZAVLIB.DLL: every name of the ordinal
# table under its ordinal, then the host hooks, then every zav_* function of
# the modern API that zav.h declares (the Linux version script's zav_*), in
# name order. A 32-bit __stdcall export is
# listed by its decorated name NAME@N (N: the bytes of its arguments, read
# from the compiled objects), which the DLL, linked with --kill-at, exports as
# NAME, and from which dlltool -k makes the import library that callers
# compiled with the __stdcall prototypes of zavlib.h link against.
#
#   cmake -DNM=... -DORDINALS=ordinals.tsv -DOUTPUT=zavlib.def
#         -DHOST_EXPORTS="a,b" -DFIRST_HOST_ORDINAL=101
#         -DMODERN_HEADER=zav.h -DFIRST_MODERN_ORDINAL=201
#         -P windows-def.cmake -- OBJECTS...
# (HOST_EXPORTS is ','-separated: a ';' list would be split into arguments.)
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
string(REPLACE "," ";" host_exports "${HOST_EXPORTS}")
set(ordinal ${FIRST_HOST_ORDINAL})
foreach(name IN LISTS host_exports)
  string(APPEND def "    ${name} @${ordinal}\n")
  math(EXPR ordinal "${ordinal} + 1")
endforeach()
# The modern functions, as zav.h declares them (some live in the operation
# libraries, not in these objects; the link fails on one that is missing).
# They are plain C (cdecl), listed by their plain names.
file(STRINGS ${MODERN_HEADER} declarations REGEX "^[a-z].*zav_[a-z0-9_]+\\(")
set(modern "")
foreach(declaration IN LISTS declarations)
  string(REGEX MATCH "zav_[a-z0-9_]+\\(" call "${declaration}")
  string(REPLACE "(" "" name "${call}")
  list(APPEND modern ${name})
endforeach()
list(REMOVE_DUPLICATES modern)
list(SORT modern)
if(NOT modern)
  message(FATAL_ERROR "no zav_* function is declared in ${MODERN_HEADER}")
endif()
set(ordinal ${FIRST_MODERN_ORDINAL})
foreach(name IN LISTS modern)
  string(APPEND def "    ${name} @${ordinal}\n")
  math(EXPR ordinal "${ordinal} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp "${def}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
