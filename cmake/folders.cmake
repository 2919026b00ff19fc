# The folders whose CMakeLists.txt the build reads, one per line: every folder of the stack
# declares its modules in its own list, and the order does not matter because nothing is
# created before dezud_finalize().  The folders are named here, not found by a glob at every
# build, so that a build with nothing changed has no step to run; dezud_check_folders() (at
# configure time and in the CTest folder_lists) fails on a folder whose list this does not
# name, and on a name without its list.
set(DEZUD_FOLDERS
  emulation/ctrl
  emulation/gsup
  emulation/inspection
  emulation/ipa
  emulation/mgcp
  emulation/mncc
  emulation/ran
  emulation/sgsap
  emulation/smpp
  handler
  msc
  ports/ipl4
  ports/sctp
  ports/sockets
  ports/telnet
  ports/unixdomain
  protocols/bssap
  protocols/ctrl
  protocols/gsm
  protocols/gsup
  protocols/ipa
  protocols/map
  protocols/mgcp
  protocols/mncc
  protocols/mobile_l3
  protocols/ranap
  protocols/ranap/fftranscode
  protocols/rtp
  protocols/sdp
  protocols/sgsap
  protocols/smpp
  protocols/ss
  protocols/statsd
  protocols/vty
  sigtran/m3ua
  sigtran/mtp3
  sigtran/sccp
  tests/emulation/calls
  tests/emulation/ctrl
  tests/emulation/end
  tests/emulation/gsup
  tests/emulation/inspection
  tests/emulation/ipa
  tests/emulation/mgcp
  tests/emulation/mncc
  tests/emulation/mncc/bench
  tests/emulation/ran
  tests/emulation/sgsap
  tests/emulation/smpp
  tests/emulation/smpp/bench
  tests/handler
  tests/handler/rab
  tests/msc
  tests/msc/asci
  tests/msc/auth_mm
  tests/msc/auth_mm_iu
  tests/msc/bearer
  tests/msc/cancel
  tests/msc/causes
  tests/msc/cc_ran
  tests/msc/conn_guard
  tests/msc/deviations
  tests/msc/dtap
  tests/msc/expect
  tests/msc/handover
  tests/msc/identities
  tests/msc/ies
  tests/msc/imeiauth
  tests/msc/iu
  tests/msc/limits
  tests/msc/mgcp_smpp
  tests/msc/paths
  tests/msc/procedures
  tests/msc/rab
  tests/msc/regressions
  tests/msc/rows
  tests/msc/scripted_msc
  tests/msc/sgs
  tests/msc/sgs_lu
  tests/msc/sgs_nas
  tests/msc/sgs_reset
  tests/msc/sgs_unitdata
  tests/msc/sms
  tests/msc/stack_lag
  tests/msc/stats
  tests/msc/stp
  tests/msc/traces
  tests/msc/ussd
  tests/msc/values
  tests/ports/bench
  tests/ports/ipl4
  tests/ports/ipl4/bench
  tests/ports/sctp
  tests/ports/sockets
  tests/ports/unixdomain
  tests/protocols/bssap
  tests/protocols/bssap/bench
  tests/protocols/gsm
  tests/protocols/gsup
  tests/protocols/ipa
  tests/protocols/map
  tests/protocols/mgcp
  tests/protocols/mgcp/bench
  tests/protocols/mncc
  tests/protocols/mobile_l3
  tests/protocols/ranap
  tests/protocols/ranap/bench
  tests/protocols/ranap/fftranscode
  tests/protocols/rtp
  tests/protocols/sdp
  tests/protocols/sgsap
  tests/protocols/smpp
  tests/protocols/ss
  tests/protocols/statsd
  tests/protocols/vty
  tests/sigtran/m3ua
  tests/sigtran/mtp3
  tests/sigtran/sccp
  tests/tools
  tests/tools/run_sh
  tests/util
  tests/util/dns
  tests/util/general
  tests/util/kervane
  tests/util/match
  tests/util/misc
  tests/util/native
  util
  util/dns
  util/general
  util/kervane
  util/match
  util/misc
  util/native
)

# The CMakeLists.txt files below the layers' folders; npm packages that test folders may hold
# for their peers bring CMake files that are not ours.
function(dezud_found_folders root out)
  set(found)
  foreach(top util ports sigtran protocols emulation handler msc tests)
    file(GLOB_RECURSE lists ${root}/${top}/CMakeLists.txt)
    list(FILTER lists EXCLUDE REGEX "/node_modules/")
    foreach(l IN LISTS lists)
      get_filename_component(d ${l} DIRECTORY)
      file(RELATIVE_PATH rel ${root} ${d})
      list(APPEND found ${rel})
    endforeach()
  endforeach()
  list(SORT found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(dezud_check_folders root)
  dezud_found_folders(${root} found)
  set(unlisted ${found})
  list(REMOVE_ITEM unlisted ${DEZUD_FOLDERS})
  set(missing ${DEZUD_FOLDERS})
  list(REMOVE_ITEM missing ${found})
  set(why)
  foreach(d IN LISTS unlisted)
    string(APPEND why "\n  ${d}/CMakeLists.txt is not read: add ${d} to DEZUD_FOLDERS in cmake/folders.cmake")
  endforeach()
  foreach(d IN LISTS missing)
    string(APPEND why "\n  ${d} is in DEZUD_FOLDERS of cmake/folders.cmake but has no CMakeLists.txt: remove it")
  endforeach()
  if(why)
    message(FATAL_ERROR "the build's folders and cmake/folders.cmake differ:${why}")
  endif()
endfunction()

# cmake -DROOT=<source tree> -P cmake/folders.cmake: the check alone.
if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  dezud_check_folders(${ROOT})
  list(LENGTH DEZUD_FOLDERS n)
  message(STATUS "cmake/folders.cmake names all ${n} folders of ${ROOT}")
endif()
