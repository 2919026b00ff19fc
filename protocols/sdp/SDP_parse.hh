/* The SDP scanner and parser (SDP_parse.l, SDP_parse.y) as the decoding functions of
 * SDP_Types and each other see them. Neither is reentrant: one parse at a time in a
 * process. */
#ifndef SDP_PARSE_HH
#define SDP_PARSE_HH

#include "SDP_Types.hh"

int SDP_parse_lex();
int SDP_parse_error(const char *msg);
void SDP_parse_set_parsed_message(SDP__Types::SDP__Message *msg);
SDP__Types::SDP__Message *SDP_parse_get_parsed_message();

/* Parses the whole text into msg (left unchanged on failure). raise: a syntax error
 * is a dynamic error; else it is a warning and the result is 1. */
int sdp_parse_text(const CHARSTRING &text, SDP__Types::SDP__Message &msg, bool raise);

#endif
