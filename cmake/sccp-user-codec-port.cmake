# Writes the codec port of an SCCP user (see dezud_sccp_user_codec_port in Dezud.cmake) as a
# build step: cmake -DSHARED=<part> -DIN=<module>.ttcn.in -DOUT=<module>.ttcn -DPREFIX=..
# -DPDU=.. -DPARAM=.. -DFRAME=.. -P sccp-user-codec-port.cmake.  configure_file rewrites OUT only
# when its text changed, so nothing that compiles it runs again for an unchanged module.
file(READ ${SHARED} body)
# The shared part's opening comment describes the part, not the module it goes into.
string(FIND "${body}" "*/" end)
math(EXPR end "${end} + 2")
string(SUBSTRING "${body}" ${end} -1 body)
string(REGEX REPLACE "^\n+" "" body "${body}")
string(CONFIGURE "${body}" SCCP_USER_CODEC_PORT @ONLY)
configure_file(${IN} ${OUT} @ONLY)
