# digit_table_test(<Module> <kind> LINKS <target>...)
#   The digit table of one interface: the TTCN-3 module <Module>.ttcn of the
#   calling folder (its f_rows rows named "<tshark field> <digits>") built and
#   run with <Module>.cfg, and the same rows read by tshark through
#   tests/digits_tshark_check.py, wrapped as <kind> says (gsup, dtap, bssap,
#   sgsap, ss).  The tshark test carries the label tshark.
function(digit_table_test name kind)
  cmake_parse_arguments(M "" "" "LINKS" ${ARGN})
  dezud_module(${name} SOURCES ${name}.ttcn LINKS ${M_LINKS})
  dezud_ttcn_test(${name} LINKS ${name} CONFIG ${name}.cfg)
  string(REGEX REPLACE "_Test$" "_tshark" check ${name})
  add_test(NAME ${check}
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/digits_tshark_check.py ${kind}
            ${CMAKE_CURRENT_SOURCE_DIR}/${name}.ttcn)
  set_tests_properties(${check} PROPERTIES LABELS tshark)
endfunction()
