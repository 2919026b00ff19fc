# end_race_test(<Module> NOTE <regex> LINKS <target>... [BEFORE <runner>...] [AFTER <runner>...]
#               [TIMEOUT <s>] [LABELS <label>...] [EVERY])
#   The race test of an emulation's end: <Module>.ttcn of the calling folder, on Emulation_End_Race,
#   run with <Module>.cfg.  Its failing variant must end with the handler's fault, the passing one
#   with pass, and some test case's log must hold NOTE, the emulation's note of a reply or message
#   it dropped for a stopped handler (expect-window-met), in every test case with EVERY, whose
#   rounds meet the window for certain (f_end_race_gone).  BEFORE goes in front of that check (a
#   peer, user-mode Linux), AFTER between it and the test runner (each wrapper ending in "--").
function(end_race_test name)
  cmake_parse_arguments(M "EVERY" "NOTE;TIMEOUT" "LINKS;BEFORE;AFTER;LABELS" ${ARGN})
  dezud_module(${name} SOURCES ${name}.ttcn LINKS ${M_LINKS} Misc_Helpers Emulation_End_Race)
  set(extra)
  set(every)
  if(M_EVERY)
    set(every --every)
  endif()
  if(M_TIMEOUT)
    list(APPEND extra TIMEOUT ${M_TIMEOUT})
  endif()
  if(M_LABELS)
    list(APPEND extra LABELS ${M_LABELS})
  endif()
  dezud_ttcn_test(${name} LINKS ${name} CONFIG ${name}.cfg
    RUNNER ${M_BEFORE} ${CMAKE_SOURCE_DIR}/tests/emulation/end/expect-window-met ${every} "${M_NOTE}" -- ${M_AFTER}
    ${extra}
    EXPECT "TC_end_while_a_failed_handler_asks=fail:^the handler's fault$")
endfunction()
