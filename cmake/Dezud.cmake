# Build functions for TTCN-3 / ASN.1 modules, hand-written bodies, executables and tests.
#
# Folders only declare; everything is created in dezud_finalize(), after every
# folder has been read, because the TTCN-3 compiler must see every module of the
# suite in one run to resolve imports, whatever folder a module lives in.
#
#   dezud_module(<Module> SOURCES <file.ttcn|file.asn>...
#                [LINKS <target>...] [PARTS <n>] [SECRET_LOG <rule>...])
#       One module, built into lib<Module>.so.  <Module> is the stem of the
#       generated C++ files: the module name with "-" turned into "_".
#       PARTS n splits the generated code over lib<Module>_part_1..n as well
#       (the compiler's code splitting).  LINKS names the libraries it uses
#       (imported modules, hand-written bodies).  A test port's or external
#       class's hand-written header (<PortType>.hh) lives in the module's folder
#       and is found there by the generated code; its .cc goes into a
#       dezud_cxx_library.
#       SECRET_LOG rules keep a secret out of the generated log calls (a
#       record field, a module parameter, a port's socket-message log); see
#       tools/dezud-mask-secrets for the rule forms.  They apply suite-wide.
#
#   dezud_cxx_library(<Lib> SOURCES <file.cc>... [LINKS <target>...]
#                     [SYSTEM_LIBS <lib>...])
#       Hand-written C++ (external function bodies, test-port providers) in
#       lib<Lib>.so.  It sees the generated headers of every module.
#
#   dezud_executable(<Name> [BENCHMARK] LINKS <target>...)
#       Target <Name>_exe, file bin/<Name>: a parallel-mode test executable loading the given libraries (and
#       everything they link) with --no-as-needed, so that every module's
#       start-up runs and registers it with the runtime.  BENCHMARK leaves it out
#       of the default build, which builds what the tests run: the target
#       benchmarks builds it (and the targets given to dezud_benchmark).
#
#   dezud_benchmark(<target>...)
#       Targets a benchmark runs and no test does (its own programs): out of the
#       default build, built by the target benchmarks.
#
#   The libraries themselves are built for what links them: a module or
#   hand-written library that no executable of the default build loads is built
#   only with the executable that does.
#
#   dezud_ttcn_test(<Name> LINKS <target>... CONFIG <file.cfg>
#                   [EXPECT <TC_name>=<verdict>[:<reason>]...] [TIMEOUT <s>]
#                   [LABELS <label>...] [RUNNER <wrapper>])
#       Builds an executable as above and adds a CTest test that runs it under
#       ttcn3_start (tools/run-ttcn-test).  Tests of the same LINKS share one
#       executable (the runs against the scripted MSC, hundreds of them, run the
#       test module's own: bin/MSC_Tests for LINKS MSC_Tests); <Name>_exe names
#       it for each of them (an alias where it is another's).  Every test case must end with the
#       expected verdict: pass unless EXPECT names it.  An expected fail, error
#       or inconc names its reason after a colon: a Python regular expression
#       searched in the test case's reasons, which are the verdict reason and
#       the text of every dynamic test case error of any component during the
#       test case (for testcase.stop, "testcase.stop: " and the text given):
#         EXPECT "TC_unknown_imsi_fails=fail:Couldn't find GsupExpect for incoming imsi"
#                "TC_short_mcc_is_refused=error:testcase.stop: f_enc_mcc_mnc: MCC"
#       so that only the intended fault satisfies it, never some other check
#       of the runtime.  Quote an item holding blanks; CMake drops a backslash
#       before a non-alphanumeric character, so write a literal "(", "." or
#       "[" as "[(]", "[.]", "\\[" and never use ";".
#       The test also fails when ttcn3_start fails, when a component ends
#       unexpectedly (a crash), when a test case starts but does not finish,
#       or when the test cases that ran differ from those the configuration's
#       [EXECUTE] section lists (for Module.control, the execute statements of
#       the module's control part, read from <Module>.ttcn).
#       Ports: write ${DEZUD_PORT_<n>, integer} in the configuration for a
#       port to listen on; each is a free port drawn for this run, locked
#       against other runs on the machine and exported into the environment
#       under that name (peer scripts read it there).
#       RUNNER is a command put in front (used to run inside user-mode Linux).
#
#   dezud_gtest(<Name> SOURCES <file.cc>... [LINKS <target>...])
#       A GoogleTest executable added to CTest.
#
#   dezud_fuzz(<Name> SOURCES <file.cc>... [MODULES <Module>...]
#              [LINKS <target>...] [CORPUS <seed folder>] [SECONDS <n>])
#       A libFuzzer target, fuzz/bin/<Name>, compiled by clang++ under AddressSanitizer
#       and UndefinedBehaviorSanitizer, and a CTest test (label fuzz) that runs
#       it for SECONDS (default 20) from the seeds; a crash, a sanitizer report
#       (leaks included), a hang or a log file left behind fails it.  The fuzz
#       targets are no part of the default build: the target fuzz_targets builds
#       them all, and so does the CTest fuzz_targets_build, which every fuzz test
#       requires (a fixture), so that a CTest run builds them beside its other
#       tests instead of the build before it.
#       Hand-written decoders listed in SOURCES are compiled into the binary,
#       instrumented; its definitions take precedence over the copies in the
#       libraries of LINKS.  MODULES are generated modules whose code is
#       compiled into the binary, instrumented, in place of their libraries
#       (which are then not linked: a module whose start-up ran twice would
#       register twice), so that the fuzzer sees the generated decoders'
#       branches; what they link is linked for them.  tests/fuzz/DezudFuzz.hh
#       starts the runtime with logging off and turns runtime errors into plain
#       returns.  build/fuzz-targets.txt lists every target with its seeds for
#       tools/fuzz-campaign.
#
#   dezud_test_costs(<table>)
#       Once, after dezud_finalize(): every test the table names (lines "<test>
#       <seconds>", "#" comments; tools/ctest-costs writes it from a whole run)
#       gets that COST, for the order in which CTest starts tests.  CTest starts
#       the costliest first; a build without timing of its own (a fresh clone, as
#       CI's) would start them in the order they were declared, and the long runs
#       declared last (the every-testcase runs, run.sh's own tests) would end well
#       after the rest.  A name that no test has is reported at configuration.

set(DEZUD_GEN_DIR ${CMAKE_BINARY_DIR}/gen)
set(DEZUD_TITAN_INCLUDE /usr/include/titan)
set(DEZUD_TITAN_LIBDIR /usr/lib/titan)
set(DEZUD_COMPILER_FLAGS -L -D)
file(MAKE_DIRECTORY ${DEZUD_GEN_DIR})

# Compiling one large generated module takes up to about 2 GB; a pool keeps as
# many of them running at once as the machine's memory holds, whatever -j says.
cmake_host_system_information(RESULT _dezud_mem_mib QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR _dezud_gen_jobs "${_dezud_mem_mib} / 2500")
if(_dezud_gen_jobs LESS 2)
  set(_dezud_gen_jobs 2)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS dezud_generated_code=${_dezud_gen_jobs})

find_program(DEZUD_COMPILER compiler PATHS /usr/bin REQUIRED)
find_program(DEZUD_TTCN3_START ttcn3_start PATHS /usr/bin REQUIRED)

# The given paths, relative to the calling folder, made absolute into <out>.
macro(_dezud_abs_paths out)
  set(${out})
  foreach(_p ${ARGN})
    get_filename_component(_a ${_p} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND ${out} ${_a})
  endforeach()
endmacro()

function(_dezud_append prop)
  set_property(GLOBAL APPEND PROPERTY ${prop} ${ARGN})
endfunction()

function(dezud_module name)
  cmake_parse_arguments(M "" "PARTS" "SOURCES;LINKS;SECRET_LOG" ${ARGN})
  if(NOT M_SOURCES)
    message(FATAL_ERROR "dezud_module(${name}): no SOURCES")
  endif()
  if(NOT M_PARTS)
    set(M_PARTS 0)
  endif()
  _dezud_abs_paths(abs ${M_SOURCES})
  _dezud_append(DEZUD_MODULES ${name})
  _dezud_append(DEZUD_ALL_SOURCES ${abs})
  _dezud_append(DEZUD_MODULE_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL PROPERTY DEZUD_MOD_${name}_SOURCES ${abs})
  set_property(GLOBAL PROPERTY DEZUD_MOD_${name}_LINKS ${M_LINKS})
  set_property(GLOBAL PROPERTY DEZUD_MOD_${name}_PARTS ${M_PARTS})
  _dezud_append(DEZUD_SECRET_LOG ${M_SECRET_LOG})
endfunction()

# The codec port of an SCCP user (BSSAP, RANAP), module <name>: written into the build tree from
# the folder's <name>.ttcn.in (the module's opening, imports and what the user adds), with the part
# every SCCP user shares, sigtran/sccp/SCCP_User_CodecPort.ttcn.in, put in at its
# @SCCP_USER_CODEC_PORT@ line for the user's PREFIX of names, PDU type, PARAM (the templates' name
# of the PDU parameter) and FRAME (what a warning calls the PDU); then a module as dezud_module
# makes one.  TTCN-3 has no type parameters, so the part is text, not a module both import.
function(dezud_sccp_user_codec_port name)
  cmake_parse_arguments(M "" "PREFIX;PDU;PARAM;FRAME" "LINKS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}.ttcn)
  # Written by the build, not by configuration (_dezud_generate makes the step, in the folder
  # whose targets compile the module): a change of either .ttcn.in rewrites the module and
  # reconfigures nothing.
  set_property(GLOBAL APPEND PROPERTY DEZUD_SCCP_USER_PORTS ${name})
  set_property(GLOBAL PROPERTY DEZUD_SCCP_USER_PORT_${name} ${out} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.ttcn.in
               ${M_PREFIX} ${M_PDU} ${M_PARAM} "${M_FRAME}")
  dezud_module(${name} SOURCES ${out} LINKS ${M_LINKS})
endfunction()

# The build steps that write the SCCP users' codec ports (dezud_sccp_user_codec_port).
function(_dezud_sccp_user_ports)
  get_property(ports GLOBAL PROPERTY DEZUD_SCCP_USER_PORTS)
  set(shared ${CMAKE_SOURCE_DIR}/sigtran/sccp/SCCP_User_CodecPort.ttcn.in)
  set(script ${CMAKE_SOURCE_DIR}/cmake/sccp-user-codec-port.cmake)
  foreach(p IN LISTS ports)
    get_property(a GLOBAL PROPERTY DEZUD_SCCP_USER_PORT_${p})
    list(GET a 0 out)
    list(GET a 1 in)
    list(GET a 2 prefix)
    list(GET a 3 pdu)
    list(GET a 4 param)
    list(GET a 5 frame)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DSHARED=${shared} -DIN=${in} -DOUT=${out} -DPREFIX=${prefix}
              -DPDU=${pdu} -DPARAM=${param} -DFRAME=${frame} -P ${script}
      DEPENDS ${shared} ${in} ${script}
      COMMENT "Writing the codec port ${p}"
      VERBATIM)
  endforeach()
endfunction()

function(dezud_cxx_library name)
  cmake_parse_arguments(M "" "" "SOURCES;LINKS;SYSTEM_LIBS" ${ARGN})
  _dezud_abs_paths(abs ${M_SOURCES})
  _dezud_append(DEZUD_CXXLIBS ${name})
  set_property(GLOBAL PROPERTY DEZUD_CXX_${name}_SOURCES ${abs})
  set_property(GLOBAL PROPERTY DEZUD_CXX_${name}_LINKS ${M_LINKS})
  set_property(GLOBAL PROPERTY DEZUD_CXX_${name}_SYSLIBS ${M_SYSTEM_LIBS})
  set_property(GLOBAL PROPERTY DEZUD_CXX_${name}_DIR ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

function(dezud_executable name)
  cmake_parse_arguments(M "BENCHMARK" "" "LINKS" ${ARGN})
  _dezud_append(DEZUD_EXES ${name})
  set_property(GLOBAL PROPERTY DEZUD_EXE_${name}_LINKS ${M_LINKS})
  if(M_BENCHMARK)
    _dezud_append(DEZUD_BENCHMARKS ${name}_exe)
  endif()
endfunction()

function(dezud_benchmark)
  _dezud_append(DEZUD_BENCHMARKS ${ARGN})
endfunction()

function(dezud_ttcn_test name)
  cmake_parse_arguments(M "" "CONFIG;TIMEOUT" "LINKS;EXPECT;LABELS;RUNNER" ${ARGN})
  if(NOT M_CONFIG)
    message(FATAL_ERROR "dezud_ttcn_test(${name}): no CONFIG")
  endif()
  get_filename_component(cfg ${M_CONFIG} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT M_TIMEOUT)
    set(M_TIMEOUT 300)
  endif()
  _dezud_append(DEZUD_TTCN_TESTS ${name})
  set_property(GLOBAL PROPERTY DEZUD_TEST_${name}_LINKS ${M_LINKS})
  set_property(GLOBAL PROPERTY DEZUD_TEST_${name}_CONFIG ${cfg})
  set_property(GLOBAL PROPERTY DEZUD_TEST_${name}_EXPECT ${M_EXPECT})
  set_property(GLOBAL PROPERTY DEZUD_TEST_${name}_TIMEOUT ${M_TIMEOUT})
  set_property(GLOBAL PROPERTY DEZUD_TEST_${name}_LABELS ${M_LABELS})
  set_property(GLOBAL PROPERTY DEZUD_TEST_${name}_RUNNER ${M_RUNNER})
endfunction()

function(dezud_gtest name)
  cmake_parse_arguments(M "" "" "SOURCES;LINKS" ${ARGN})
  _dezud_abs_paths(abs ${M_SOURCES})
  _dezud_append(DEZUD_GTESTS ${name})
  set_property(GLOBAL PROPERTY DEZUD_GTEST_${name}_SOURCES ${abs})
  set_property(GLOBAL PROPERTY DEZUD_GTEST_${name}_LINKS ${M_LINKS})
endfunction()

# Runtime flags shared by generated and hand-written code. Generated module code
# includes the hand-written headers of its test ports and external classes by
# bare name (TELNETasp_PT.hh), so every folder that holds a module is on the
# include path of every target.
function(dezud_fuzz name)
  cmake_parse_arguments(M "" "CORPUS;SECONDS" "SOURCES;MODULES;LINKS" ${ARGN})
  if(NOT M_SOURCES)
    message(FATAL_ERROR "dezud_fuzz(${name}): no SOURCES")
  endif()
  _dezud_abs_paths(abs ${M_SOURCES})
  set(corpus)
  if(M_CORPUS)
    get_filename_component(corpus ${M_CORPUS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT M_SECONDS)
    set(M_SECONDS 20)
  endif()
  _dezud_append(DEZUD_FUZZERS ${name})
  set_property(GLOBAL PROPERTY DEZUD_FUZZ_${name}_SOURCES ${abs})
  set_property(GLOBAL PROPERTY DEZUD_FUZZ_${name}_MODULES ${M_MODULES})
  set_property(GLOBAL PROPERTY DEZUD_FUZZ_${name}_LINKS ${M_LINKS})
  set_property(GLOBAL PROPERTY DEZUD_FUZZ_${name}_CORPUS "${corpus}")
  set_property(GLOBAL PROPERTY DEZUD_FUZZ_${name}_SECONDS ${M_SECONDS})
  set_property(GLOBAL PROPERTY DEZUD_FUZZ_${name}_DIR ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

function(_dezud_runtime_flags target)
  get_property(module_dirs GLOBAL PROPERTY DEZUD_MODULE_DIRS)
  target_compile_definitions(${target} PRIVATE LINUX)
  target_include_directories(${target} PRIVATE ${DEZUD_TITAN_INCLUDE} ${DEZUD_GEN_DIR} ${module_dirs})
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
    BUILD_RPATH "${CMAKE_BINARY_DIR}/lib;${DEZUD_TITAN_LIBDIR}")
endfunction()

function(_dezud_generate)
  get_property(modules GLOBAL PROPERTY DEZUD_MODULES)
  get_property(all_sources GLOBAL PROPERTY DEZUD_ALL_SOURCES)
  list(REMOVE_DUPLICATES all_sources)
  # One compiler run per split size: the split option applies to a whole run.
  # Every run reads all sources (imports) but writes only its own modules; the
  # compiler leaves unchanged outputs untouched and the custom command is
  # restat-ed, so touching one module rebuilds only what really changed.
  set(groups)
  foreach(m IN LISTS modules)
    get_property(parts GLOBAL PROPERTY DEZUD_MOD_${m}_PARTS)
    list(APPEND groups ${parts})
    get_property(srcs GLOBAL PROPERTY DEZUD_MOD_${m}_SOURCES)
    set(outs ${DEZUD_GEN_DIR}/${m}.hh ${DEZUD_GEN_DIR}/${m}.cc)
    if(parts GREATER 0)
      foreach(i RANGE 1 ${parts})
        list(APPEND outs ${DEZUD_GEN_DIR}/${m}_part_${i}.cc)
      endforeach()
    endif()
    set_property(GLOBAL PROPERTY DEZUD_MOD_${m}_OUTPUTS ${outs})
    set_property(GLOBAL APPEND PROPERTY DEZUD_GROUP_${parts}_MODULES ${m})
  endforeach()
  list(REMOVE_DUPLICATES groups)
  # Log rules for secrets (SECRET_LOG), applied by tools/dezud-compile to the
  # generated code of every group; written only when changed.
  get_property(secrets GLOBAL PROPERTY DEZUD_SECRET_LOG)
  set(secretfile ${CMAKE_BINARY_DIR}/dezud-secret-log.txt)
  string(REPLACE ";" "\n" content "${secrets}")
  file(WRITE ${secretfile}.in "${content}\n")
  configure_file(${secretfile}.in ${secretfile} COPYONLY)
  set(gen_targets)
  foreach(g IN LISTS groups)
    get_property(gmods GLOBAL PROPERTY DEZUD_GROUP_${g}_MODULES)
    set(gsrcs)
    set(gouts)
    foreach(m IN LISTS gmods)
      get_property(s GLOBAL PROPERTY DEZUD_MOD_${m}_SOURCES)
      get_property(o GLOBAL PROPERTY DEZUD_MOD_${m}_OUTPUTS)
      list(APPEND gsrcs ${s})
      list(APPEND gouts ${o})
    endforeach()
    set(split)
    if(g GREATER 0)
      math(EXPR n "${g} + 1")
      set(split -U ${n})
    endif()
    set(listfile ${CMAKE_BINARY_DIR}/dezud-sources-${g}.txt)
    string(REPLACE ";" "\n" content "${all_sources}")
    file(WRITE ${listfile}.in "${content}\n")
    configure_file(${listfile}.in ${listfile} COPYONLY)
    add_custom_command(
      OUTPUT ${gouts}
      COMMAND ${CMAKE_SOURCE_DIR}/tools/dezud-compile
              ${DEZUD_COMPILER} ${CMAKE_SOURCE_DIR} ${DEZUD_GEN_DIR} "${DEZUD_COMPILER_FLAGS};${split}"
              ${listfile} ${gouts} -- ${gsrcs}
      DEPENDS ${all_sources} ${listfile} ${secretfile} ${CMAKE_SOURCE_DIR}/tools/dezud-compile
              ${CMAKE_SOURCE_DIR}/tools/dezud-mask-secrets ${CMAKE_SOURCE_DIR}/tools/dezud-source-names
      COMMENT "Compiling TTCN-3/ASN.1 modules (split ${g})"
      VERBATIM)
    add_custom_target(dezud_gen_${g} DEPENDS ${gouts})
    list(APPEND gen_targets dezud_gen_${g})
  endforeach()
  add_custom_target(dezud_generated DEPENDS ${gen_targets})
endfunction()

function(_dezud_module_libraries)
  get_property(modules GLOBAL PROPERTY DEZUD_MODULES)
  foreach(m IN LISTS modules)
    get_property(parts GLOBAL PROPERTY DEZUD_MOD_${m}_PARTS)
    get_property(links GLOBAL PROPERTY DEZUD_MOD_${m}_LINKS)
    set(libs ${m})
    add_library(${m} SHARED EXCLUDE_FROM_ALL ${DEZUD_GEN_DIR}/${m}.cc)
    if(parts GREATER 0)
      foreach(i RANGE 1 ${parts})
        add_library(${m}_part_${i} SHARED EXCLUDE_FROM_ALL ${DEZUD_GEN_DIR}/${m}_part_${i}.cc)
        list(APPEND libs ${m}_part_${i})
      endforeach()
    endif()
    foreach(l IN LISTS libs)
      _dezud_runtime_flags(${l})
      # Generated code is large and needs neither optimisation nor debug
      # information for a test suite; without -g the objects are also
      # independent of the folder they were built in, so a cache serves
      # every clone.
      target_compile_options(${l} PRIVATE -O0 -g0 -w)
      set_target_properties(${l} PROPERTIES JOB_POOL_COMPILE dezud_generated_code)
      add_dependencies(${l} dezud_generated)
      target_link_libraries(${l} PUBLIC ${links})
    endforeach()
    # The parts of a split module reference each other's symbols; shared
    # libraries may keep them undefined until the executable loads them all,
    # so the main library pulls its parts in for whoever links it.
    if(parts GREATER 0)
      list(REMOVE_AT libs 0)
      target_link_libraries(${m} PUBLIC ${libs})
    endif()
  endforeach()
endfunction()

function(_dezud_cxx_libraries)
  get_property(names GLOBAL PROPERTY DEZUD_CXXLIBS)
  foreach(n IN LISTS names)
    get_property(srcs GLOBAL PROPERTY DEZUD_CXX_${n}_SOURCES)
    get_property(links GLOBAL PROPERTY DEZUD_CXX_${n}_LINKS)
    get_property(syslibs GLOBAL PROPERTY DEZUD_CXX_${n}_SYSLIBS)
    get_property(dir GLOBAL PROPERTY DEZUD_CXX_${n}_DIR)
    add_library(${n} SHARED EXCLUDE_FROM_ALL ${srcs})
    _dezud_runtime_flags(${n})
    target_include_directories(${n} PRIVATE ${dir})
    target_compile_options(${n} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    add_dependencies(${n} dezud_generated)
    target_link_libraries(${n} PUBLIC ${links} ${syslibs})
  endforeach()
endfunction()

# The executable of each TTCN-3 test (DEZUD_TEST_<name>_EXE): the first one declared with the same
# libraries, a module's own executable (dezud_executable) before a test's, else one of its own.
# An executable links in a second or more, some hundred libraries each: one for every run of a
# test module would be hundreds of identical links.
function(_dezud_test_executables)
  get_property(exes GLOBAL PROPERTY DEZUD_EXES)
  get_property(benchmarks GLOBAL PROPERTY DEZUD_BENCHMARKS)
  foreach(e IN LISTS exes)
    if(NOT ${e}_exe IN_LIST benchmarks)
      get_property(links GLOBAL PROPERTY DEZUD_EXE_${e}_LINKS)
      list(SORT links)
      string(MD5 key "${links}")
      get_property(taken GLOBAL PROPERTY DEZUD_EXE_FOR_${key} SET)
      if(NOT taken)
        set_property(GLOBAL PROPERTY DEZUD_EXE_FOR_${key} ${e})
      endif()
    endif()
  endforeach()
  get_property(tests GLOBAL PROPERTY DEZUD_TTCN_TESTS)
  foreach(t IN LISTS tests)
    get_property(links GLOBAL PROPERTY DEZUD_TEST_${t}_LINKS)
    set(sorted ${links})
    list(SORT sorted)
    string(MD5 key "${sorted}")
    get_property(e GLOBAL PROPERTY DEZUD_EXE_FOR_${key})
    if(NOT e)
      set(e ${t})
      _dezud_append(DEZUD_EXES ${t})
      set_property(GLOBAL PROPERTY DEZUD_EXE_${t}_LINKS ${links})
      set_property(GLOBAL PROPERTY DEZUD_EXE_FOR_${key} ${t})
    endif()
    set_property(GLOBAL PROPERTY DEZUD_TEST_${t}_EXE ${e})
  endforeach()
endfunction()

function(_dezud_executables)
  get_property(names GLOBAL PROPERTY DEZUD_EXES)
  # Every executable is its libraries and this one object, compiled once for all of them.
  add_library(dezud_executable_anchor OBJECT ${CMAKE_SOURCE_DIR}/tools/empty.cc)
  foreach(n IN LISTS names)
    get_property(links GLOBAL PROPERTY DEZUD_EXE_${n}_LINKS)
    # Executables share their names with modules (a test module and its
    # executable), so the target carries a suffix and the file the plain name.
    add_executable(${n}_exe $<TARGET_OBJECTS:dezud_executable_anchor>)
    set_target_properties(${n}_exe PROPERTIES
      LINKER_LANGUAGE CXX
      OUTPUT_NAME ${n}
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
      BUILD_RPATH "${CMAKE_BINARY_DIR}/lib;${DEZUD_TITAN_LIBDIR}")
    # Without --no-as-needed the linker drops libraries whose symbols main()
    # never names, and their modules never register with the runtime.
    target_link_options(${n}_exe PRIVATE -Wl,--no-as-needed)
    target_link_libraries(${n}_exe PRIVATE ${links}
      ${DEZUD_TITAN_LIBDIR}/libttcn3-parallel-dynamic.so pthread dl)
  endforeach()
  # A test that runs another's executable names it by its own target name too.
  get_property(tests GLOBAL PROPERTY DEZUD_TTCN_TESTS)
  foreach(t IN LISTS tests)
    get_property(e GLOBAL PROPERTY DEZUD_TEST_${t}_EXE)
    if(NOT e STREQUAL t)
      add_executable(${t}_exe ALIAS ${e}_exe)
    endif()
  endforeach()
endfunction()

function(_dezud_tests)
  get_property(names GLOBAL PROPERTY DEZUD_TTCN_TESTS)
  foreach(n IN LISTS names)
    get_property(cfg GLOBAL PROPERTY DEZUD_TEST_${n}_CONFIG)
    get_property(expect GLOBAL PROPERTY DEZUD_TEST_${n}_EXPECT)
    get_property(timeout GLOBAL PROPERTY DEZUD_TEST_${n}_TIMEOUT)
    get_property(labels GLOBAL PROPERTY DEZUD_TEST_${n}_LABELS)
    get_property(runner GLOBAL PROPERTY DEZUD_TEST_${n}_RUNNER)
    set(logdir ${CMAKE_BINARY_DIR}/test-logs/${n})
    add_test(NAME ${n}
      COMMAND ${runner} ${CMAKE_SOURCE_DIR}/tools/run-ttcn-test
              $<TARGET_FILE:${n}_exe> ${cfg} ${logdir} ${expect})
    set_tests_properties(${n} PROPERTIES TIMEOUT ${timeout} LABELS "ttcn;${labels}")
  endforeach()
  get_property(names GLOBAL PROPERTY DEZUD_GTESTS)
  if(names)
    find_package(GTest REQUIRED)
  endif()
  foreach(n IN LISTS names)
    get_property(srcs GLOBAL PROPERTY DEZUD_GTEST_${n}_SOURCES)
    get_property(links GLOBAL PROPERTY DEZUD_GTEST_${n}_LINKS)
    add_executable(${n}_exe ${srcs})
    _dezud_runtime_flags(${n}_exe)
    set_target_properties(${n}_exe PROPERTIES OUTPUT_NAME ${n}
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    add_dependencies(${n}_exe dezud_generated)
    target_link_options(${n}_exe PRIVATE -Wl,--no-as-needed)
    target_link_libraries(${n}_exe PRIVATE ${links} GTest::gtest_main
      ${DEZUD_TITAN_LIBDIR}/libttcn3-dynamic.so pthread dl)
    add_test(NAME ${n} COMMAND ${n}_exe)
    set_tests_properties(${n} PROPERTIES TIMEOUT 120 LABELS gtest)
  endforeach()
endfunction()

# Every library that linking <libs> loads (modules, hand-written libraries and
# what they link in turn), into <out>.
function(_dezud_link_closure out)
  set(seen)
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue l)
    if(l IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${l})
    get_property(ml GLOBAL PROPERTY DEZUD_MOD_${l}_LINKS)
    get_property(cl GLOBAL PROPERTY DEZUD_CXX_${l}_LINKS)
    list(APPEND queue ${ml} ${cl})
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# libFuzzer comes with clang only, while everything else is built by the
# project's C++ compiler; fuzz targets are therefore compiled by explicit
# commands, one object per source (with its header dependencies), then linked
# against the libraries that CMake built.
function(_dezud_fuzzers)
  get_property(names GLOBAL PROPERTY DEZUD_FUZZERS)
  if(NOT names)
    return()
  endif()
  find_program(DEZUD_CLANGXX NAMES clang++ clang++-14 REQUIRED)
  set(clangxx ${DEZUD_CLANGXX})
  if(CCACHE_PROGRAM)
    set(clangxx ${CMAKE_COMMAND} -E env ${DEZUD_CCACHE_ENV} ${CCACHE_PROGRAM} ${DEZUD_CLANGXX})
  endif()
  get_property(module_dirs GLOBAL PROPERTY DEZUD_MODULE_DIRS)
  set(sanitize -fsanitize=fuzzer,address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all)
  set(includes -I${DEZUD_TITAN_INCLUDE} -I${DEZUD_GEN_DIR} -I${CMAKE_SOURCE_DIR}/tests/fuzz)
  foreach(d IN LISTS module_dirs)
    list(APPEND includes -I${d})
  endforeach()
  set(listing)
  set(fuzz_targets)
  set(module_objdir ${CMAKE_BINARY_DIR}/fuzz/modules)
  file(MAKE_DIRECTORY ${module_objdir})
  foreach(n IN LISTS names)
    get_property(srcs GLOBAL PROPERTY DEZUD_FUZZ_${n}_SOURCES)
    get_property(modules GLOBAL PROPERTY DEZUD_FUZZ_${n}_MODULES)
    get_property(links GLOBAL PROPERTY DEZUD_FUZZ_${n}_LINKS)
    get_property(corpus GLOBAL PROPERTY DEZUD_FUZZ_${n}_CORPUS)
    get_property(seconds GLOBAL PROPERTY DEZUD_FUZZ_${n}_SECONDS)
    get_property(dir GLOBAL PROPERTY DEZUD_FUZZ_${n}_DIR)
    set(objdir ${CMAKE_BINARY_DIR}/fuzz/${n})
    file(MAKE_DIRECTORY ${objdir})
    set(objs)
    foreach(src IN LISTS srcs)
      get_filename_component(stem ${src} NAME_WE)
      set(obj ${objdir}/${stem}.o)
      add_custom_command(
        OUTPUT ${obj}
        COMMAND ${clangxx} -std=c++17 -g -O1 -fno-omit-frame-pointer -w -DLINUX
                ${sanitize} ${includes} -I${dir} -MD -MF ${obj}.d -c ${src} -o ${obj}
        DEPENDS ${src} dezud_generated
        DEPFILE ${obj}.d
        COMMENT "Compiling fuzz target source ${stem}"
        VERBATIM)
      list(APPEND objs ${obj})
    endforeach()
    # Generated modules: one instrumented object per generated file, shared by
    # every target that compiles the module in.  Without optimisation and debug
    # information they compile in a third of the time, and crash reports still
    # name the generated functions.
    foreach(m IN LISTS modules)
      get_property(outs GLOBAL PROPERTY DEZUD_MOD_${m}_OUTPUTS)
      if(NOT outs)
        message(FATAL_ERROR "dezud_fuzz(${n}): ${m} is no module")
      endif()
      foreach(src IN LISTS outs)
        if(NOT src MATCHES "[.]cc$")
          continue()
        endif()
        get_filename_component(stem ${src} NAME_WE)
        set(obj ${module_objdir}/${stem}.o)
        get_property(done GLOBAL PROPERTY DEZUD_FUZZ_OBJ_${stem} SET)
        if(NOT done)
          set_property(GLOBAL PROPERTY DEZUD_FUZZ_OBJ_${stem} TRUE)
          add_custom_command(
            OUTPUT ${obj}
            COMMAND ${clangxx} -std=c++17 -g0 -O0 -w -DLINUX
                    ${sanitize} ${includes} -MD -MF ${obj}.d -c ${src} -o ${obj}
            DEPENDS ${src} dezud_generated
            DEPFILE ${obj}.d
            JOB_POOL dezud_generated_code
            COMMENT "Compiling ${stem} instrumented for fuzzing"
            VERBATIM)
        endif()
        list(APPEND objs ${obj})
      endforeach()
    endforeach()
    # What is compiled in is not linked: the modules, and the hand-written
    # libraries all of whose sources are among the target's.  What they link is
    # linked in their place.
    set(inside ${modules})
    get_property(cxxlibs GLOBAL PROPERTY DEZUD_CXXLIBS)
    foreach(l IN LISTS cxxlibs)
      get_property(lsrcs GLOBAL PROPERTY DEZUD_CXX_${l}_SOURCES)
      set(all_in TRUE)
      foreach(f IN LISTS lsrcs)
        if(NOT f IN_LIST srcs)
          set(all_in FALSE)
        endif()
      endforeach()
      if(lsrcs AND all_in)
        list(APPEND inside ${l})
      endif()
    endforeach()
    set(queue ${links} ${inside})
    set(links)
    set(expanded)
    while(queue)
      list(POP_FRONT queue l)
      if(l IN_LIST inside)
        if(NOT l IN_LIST expanded)
          list(APPEND expanded ${l})
          get_property(ml GLOBAL PROPERTY DEZUD_MOD_${l}_LINKS)
          get_property(cl GLOBAL PROPERTY DEZUD_CXX_${l}_LINKS)
          list(APPEND queue ${ml} ${cl})
        endif()
      elseif(NOT l IN_LIST links)
        list(APPEND links ${l})
      endif()
    endwhile()
    _dezud_link_closure(closure ${links})
    foreach(m IN LISTS modules)
      if(m IN_LIST closure)
        message(FATAL_ERROR "dezud_fuzz(${n}): ${m} is compiled in, but a library linked "
                            "loads ${m}'s library too (its start-up would run twice); compile "
                            "in the modules that link it as well")
      endif()
    endforeach()
    # Compiled-in code refers to symbols of the modules its modules import, not
    # only of those it links directly: every library loaded is named.
    set(libfiles)
    foreach(l IN LISTS closure)
      list(APPEND libfiles $<TARGET_FILE:${l}>)
    endforeach()
    # Not in bin/: a fuzz target built while the suite's executables stay as they are leaves
    # that folder's time alone (tools/suite-build's check of a build with nothing changed).
    set(exe ${CMAKE_BINARY_DIR}/fuzz/bin/${n})
    add_custom_command(
      OUTPUT ${exe}
      COMMAND ${DEZUD_CLANGXX} ${sanitize} ${objs} -o ${exe}
              -Wl,--no-as-needed ${libfiles} ${DEZUD_TITAN_LIBDIR}/libttcn3-dynamic.so
              -Wl,-rpath,${CMAKE_BINARY_DIR}/lib:${DEZUD_TITAN_LIBDIR}
              -Wl,-rpath-link,${CMAKE_BINARY_DIR}/lib -lpthread -ldl
      DEPENDS ${objs} ${closure}
      COMMENT "Linking fuzz target ${n}"
      VERBATIM)
    add_custom_target(${n}_fuzz DEPENDS ${exe})
    list(APPEND fuzz_targets ${n}_fuzz)
    add_test(NAME ${n}
      COMMAND ${CMAKE_SOURCE_DIR}/tools/run-fuzz ${exe} ${seconds}
              ${CMAKE_BINARY_DIR}/fuzz-runs/${n} ${corpus})
    set_tests_properties(${n} PROPERTIES TIMEOUT 600 LABELS fuzz FIXTURES_REQUIRED fuzz_targets
      ENVIRONMENT "ASAN_OPTIONS=abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")
    string(APPEND listing "${n} ${exe} ${corpus}\n")
  endforeach()
  # The instrumented copies of the decoders (a second compilation of the largest generated
  # modules, by clang under the sanitizers) are built for the fuzz tests only, by a test that
  # CTest runs before them and beside the rest, four compilations at a time: the tests beside it
  # mostly wait on timers, and CTest's slots are what a run is short of, not processors.  The
  # build directory's other users (ninja's dry run of noop_build) wait for it.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz/bin)
  add_custom_target(fuzz_targets DEPENDS ${fuzz_targets})
  add_test(NAME fuzz_targets_build
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target fuzz_targets -j 4)
  set_tests_properties(fuzz_targets_build PROPERTIES TIMEOUT 1200 LABELS fuzz
    FIXTURES_SETUP fuzz_targets RESOURCE_LOCK build_tree)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-targets.txt.in "${listing}")
  configure_file(${CMAKE_BINARY_DIR}/fuzz-targets.txt.in ${CMAKE_BINARY_DIR}/fuzz-targets.txt COPYONLY)
endfunction()

# The benchmarks' executables and programs, out of the default build (dezud_executable's
# BENCHMARK, dezud_benchmark), built by the target benchmarks.
function(_dezud_benchmarks)
  get_property(targets GLOBAL PROPERTY DEZUD_BENCHMARKS)
  foreach(t IN LISTS targets)
    set_target_properties(${t} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endforeach()
  add_custom_target(benchmarks DEPENDS ${targets})
endfunction()

# The tests' COST (dezud_test_costs): set as CTest reads the tests, from a file that a folder of
# the build's own includes, read after every other folder (CTest applies a test property to the
# tests it has read; the configuration can set one only in the test's own folder).  The file is
# written at the end of the top folder, once the deferred tests exist too.
function(dezud_test_costs table)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  set(dir ${CMAKE_BINARY_DIR}/dirs/test-costs)
  file(WRITE ${dir}-src/CMakeLists.txt.in
       "set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${dir}/test-costs.cmake)\n")
  configure_file(${dir}-src/CMakeLists.txt.in ${dir}-src/CMakeLists.txt COPYONLY)
  add_subdirectory(${dir}-src ${dir})
  # (A deferred call reads its arguments' variables when it runs: the values are put in now.)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _dezud_write_test_costs
                             [[${table}]] [[${dir}/test-costs.cmake]])")
endfunction()

function(_dezud_write_test_costs table out)
  get_property(tests DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY TESTS)
  foreach(d IN LISTS DEZUD_FOLDERS)
    get_property(t DIRECTORY ${CMAKE_SOURCE_DIR}/${d} PROPERTY TESTS)
    list(APPEND tests ${t})
  endforeach()
  file(STRINGS ${table} rows REGEX "^[^#]")
  set(text "")
  set(unknown)
  foreach(row IN LISTS rows)
    if(NOT row MATCHES "^([^ \t]+)[ \t]+([0-9]+([.][0-9]*)?)[ \t]*$")
      message(FATAL_ERROR "${table}: not \"<test> <seconds>\": ${row}")
    endif()
    if(CMAKE_MATCH_1 IN_LIST tests)
      string(APPEND text "set_tests_properties([=[${CMAKE_MATCH_1}]=] PROPERTIES COST ${CMAKE_MATCH_2})\n")
    else()
      list(APPEND unknown ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(unknown)
    list(JOIN unknown ", " unknown)
    message(WARNING "${table} names tests that do not exist (renamed? write the table again with "
                    "tools/ctest-costs): ${unknown}")
  endif()
  file(WRITE ${out}.new "${text}")
  file(COPY_FILE ${out}.new ${out} ONLY_IF_DIFFERENT)
endfunction()

function(dezud_finalize)
  get_property(module_dirs GLOBAL PROPERTY DEZUD_MODULE_DIRS)
  list(REMOVE_DUPLICATES module_dirs)
  set_property(GLOBAL PROPERTY DEZUD_MODULE_DIRS ${module_dirs})
  _dezud_sccp_user_ports()
  _dezud_generate()
  _dezud_module_libraries()
  _dezud_cxx_libraries()
  _dezud_test_executables()
  _dezud_executables()
  _dezud_benchmarks()
  _dezud_tests()
  _dezud_fuzzers()
endfunction()
