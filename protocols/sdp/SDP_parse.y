/* LALR(1) grammar of a session description (RFC 8866 section 9, the line order of
 * section 5), building an SDP__Types.SDP__Message.
 *
 * Every value on the stack is a heap object owned by its stack entry; the action
 * that consumes it copies it into what it builds and deletes it, and %destructor
 * releases what a failed parse leaves on the stack.  No action leaves the parser
 * (YYABORT, YYERROR): bison then releases neither the values of that rule, which it
 * leaves to the action, nor anything else the action would have taken; a bad value
 * is reported and the parse goes on to its end, failed.  The whole text must be one
 * description: a line that does not continue it, anywhere, is a syntax error (only
 * empty lines may follow), so a parse never reports success with lines unread. */

%define api.prefix {SDP_parse_}
%define parse.error simple

%code requires {
#include <TTCN3.hh>
#include "SDP_Types.hh"

/* One candidate pair word list of an "a=candidate:" line. */
struct sdp_pairs {
	std::vector<std::pair<CHARSTRING, CHARSTRING>> v;
};
}

%code {
#include <vector>
#include <utility>
#include "SDP_parse.hh"

using namespace SDP__Types;

static SDP__Message *parsed_message;

void SDP_parse_set_parsed_message(SDP__Message *msg)
{
	parsed_message = msg;
}

SDP__Message *SDP_parse_get_parsed_message()
{
	return parsed_message;
}

/* A numeric field whose text is no number is a syntax error of the description,
 * reported like any other, not a dynamic error from inside the parser.  The
 * report fails the parse (sdp_parse_text); the field reads as 0 meanwhile. */
static bool to_int(const CHARSTRING &s, INTEGER &out)
{
	const char *t = (const char *)s;
	int n = s.lengthof();
	int i = 0;
	if (i < n && t[i] == '-') {
		i++;
	}
	if (i == n) {
		return false;
	}
	for (int j = i; j < n; j++) {
		if (t[j] < '0' || t[j] > '9') {
			return false;
		}
	}
	out = str2int(s);
	return true;
}

#define NUM(dst, src) do { if (!to_int(*(src), dst)) { SDP_parse_error("invalid number"); dst = 0; } } while (0)

template <typename T> static T take(T *p)
{
	T v(*p);
	delete p;
	return v;
}
}

%union {
	char c;
	int i;
	CHARSTRING *cs;
	INTEGER *in;
	SDP__Types::SDP__Origin *origin;
	SDP__Types::SDP__contact *contact;
	SDP__Types::SDP__email__list *emails;
	SDP__Types::SDP__phone__list *phones;
	SDP__Types::SDP__connection *conn;
	SDP__Types::SDP__connection__list *conns;
	SDP__Types::SDP__conn__addr *conn_addr;
	SDP__Types::SDP__bandwidth__list *bws;
	SDP__Types::SDP__time__list *times;
	SDP__Types::SDP__time *time;
	SDP__Types::SDP__time__field *time_field;
	SDP__Types::SDP__repeat__list *repeats;
	SDP__Types::SDP__repeat *repeat;
	SDP__Types::SDP__typed__time__list *typed_times;
	SDP__Types::SDP__typed__time *typed_time;
	SDP__Types::SDP__timezone__list *zones;
	SDP__Types::SDP__timezone *zone;
	SDP__Types::SDP__key *key;
	SDP__Types::SDP__attribute__list *attrs;
	SDP__Types::SDP__attribute *attr;
	SDP__Types::SDP__media__desc__list *medias;
	SDP__Types::SDP__media__desc *media;
	SDP__Types::SDP__media__field *media_field;
	PreGenRecordOf::PREGEN__RECORD__OF__CHARSTRING *words;
	SDP__Types::SDP__Remote__candidate__list *rcands;
	sdp_pairs *pairs;
}

%token <i> _ZERO _ONE _TWO _THREE _FOUR _FIVE _SIX _SEVEN _EIGHT _NINE
%token CRLF
%token <c> ALPHA SPACE UNDERSCORE PERIOD ANYBYTE LBRACE RBRACE LT GT PLUS HYPHEN SLASH COLON
%token <cs> EMAIL TOKEN
%token <in> INTTOKEN
%token VEQ OEQ SEQ IEQ UEQ EEQ PEQ CEQ BEQ TEQ ZEQ REQ KEQ AEQ MEQ
%token STRAY
%token A_CAT A_KEYWDS A_TOOL A_PTIME A_ORIENT A_TYPE A_CHARSET A_SDLANG A_LANG A_FRAMERATE
%token A_QUALITY A_FMTP A_CURR A_DES A_CONF A_RTMAP A_RTCP A_MAX_SIZE A_MID A_FILE_SELECTOR
%token A_FILE_TRANSFER_ID A_SETUP A_CONNECTION A_CRYPTO A_CONTENT A_LABEL A_FLOORCTRL A_CONFID
%token A_USERID A_FLOORID A_FINGERPRINT A_ICE_UFRAG A_ICE_PWD A_RTCP_FB A_MAXPTIME A_T38_VERSION
%token A_T38_BITRATE A_T38_BITREMOVAL A_T38_MMR A_T38_JBIG A_T38_RATEMANAGEMENT A_T38_MAXBUFFER
%token A_T38_MAXDATAGRAM A_T38_IFP A_T38_EC A_T38_FEC A_T38_MODEM A_FILE_DISPOSITION A_FILE_DATE
%token A_FILE_ICON A_FILE_RANGE A_SCTPMAP A_SCTPPORT A_MAX_MSG_SIZE A_RECVONLY A_SENDRECV
%token A_SENDONLY A_ICE_LITE A_ICE_MISMATCH A_RTCP_MUX A_INACTIVE A_PATH A_ACCEPT_TYPES
%token A_ACCEPT_WRAPPED_TYPES A_GROUP A_CANDIDATE A_REMOTE_CANDIDATE A_ICE_OPTIONS A_T38_ECDEPTH
%token A_T38_VENDORINFO A_MAXPRATE

%type <in> proto_version
%type <origin> origin_field
%type <cs> session_name_field information_field uri_field email_text phone transport
%type <c> email_byte
%type <emails> email_fields
%type <phones> phone_fields
%type <contact> email_field email_address phone_field phone_number
%type <conn> connection_field_lonely connection_field
%type <conns> connection_fields
%type <conn_addr> conn_address
%type <bws> bandwidth_list
%type <times> time_list
%type <time> time
%type <time_field> time_field
%type <repeats> repeat_list
%type <repeat> repeat
%type <typed_times> offsets
%type <typed_time> typed_time
%type <zones> timezones_field timezone_list
%type <zone> timezone
%type <key> key_field
%type <attrs> attribute_fields
%type <attr> attribute_field attribute
%type <medias> media_descriptions
%type <media> media_description
%type <media_field> media_field
%type <words> fmt_list word_list
%type <rcands> candidate_list
%type <pairs> candidate_pairs

%destructor { delete $$; } <cs> <in> <origin> <contact> <emails> <phones> <conn> <conns> <conn_addr>
%destructor { delete $$; } <bws> <times> <time> <time_field> <repeats> <repeat> <typed_times>
%destructor { delete $$; } <typed_time> <zones> <zone> <key> <attrs> <attr> <medias> <media>
%destructor { delete $$; } <media_field> <words> <rcands> <pairs>

%start description

%%

description: announcement empty_lines
	;

empty_lines: %empty
	| empty_lines CRLF
	;

announcement:
	proto_version origin_field session_name_field information_field uri_field
	email_fields phone_fields connection_field_lonely bandwidth_list time_list
	timezones_field key_field attribute_fields media_descriptions
	{
		SDP__Message &m = *parsed_message;
		m.protocol__version() = take($1);
		m.origin() = take($2);
		m.session__name() = take($3);
		if ($4) m.information() = take($4); else m.information() = OMIT_VALUE;
		if ($5) m.uri() = take($5); else m.uri() = OMIT_VALUE;
		if ($6) m.emails() = take($6); else m.emails() = OMIT_VALUE;
		if ($7) m.phone__numbers() = take($7); else m.phone__numbers() = OMIT_VALUE;
		if ($8) m.connection() = take($8); else m.connection() = OMIT_VALUE;
		if ($9) m.bandwidth() = take($9); else m.bandwidth() = OMIT_VALUE;
		m.times() = take($10);
		if ($11) m.timezone__adjustments() = take($11); else m.timezone__adjustments() = OMIT_VALUE;
		if ($12) m.key() = take($12); else m.key() = OMIT_VALUE;
		if ($13) m.attributes() = take($13); else m.attributes() = OMIT_VALUE;
		if ($14) m.media__list() = take($14); else m.media__list() = OMIT_VALUE;
	}
	;

proto_version: VEQ INTTOKEN CRLF { $$ = $2; }
	;

origin_field: OEQ TOKEN SPACE TOKEN SPACE TOKEN SPACE TOKEN SPACE TOKEN SPACE TOKEN CRLF
	{
		$$ = new SDP__Origin(take($2), take($4), take($6), take($8), take($10), take($12));
	}
	;

session_name_field: SEQ TOKEN CRLF { $$ = $2; }
	;

information_field: %empty { $$ = NULL; }
	| IEQ TOKEN CRLF { $$ = $2; }
	;

uri_field: %empty { $$ = NULL; }
	| UEQ TOKEN CRLF { $$ = $2; }
	;

email_fields: %empty { $$ = NULL; }
	| email_fields email_field
	{
		$$ = $1 ? $1 : new SDP__email__list(NULL_VALUE);
		(*$$)[$$->size_of()] = take($2);
	}
	;

email_field: EEQ email_address CRLF { $$ = $2; }
	;

email_address: EMAIL { $$ = new SDP__contact(take($1), OMIT_VALUE); }
	| EMAIL SPACE LBRACE email_text RBRACE { $$ = new SDP__contact(take($1), take($4)); }
	| email_text LT EMAIL GT
	{
		/* "Jane Doe <jane@example.com>": the blank before "<" is no part of the name. */
		CHARSTRING name = take($1);
		if (name.lengthof() > 0 && ((const char *)name)[name.lengthof() - 1] == ' ') {
			name = substr(name, 0, name.lengthof() - 1);
		}
		$$ = new SDP__contact(take($3), name);
	}
	| LT EMAIL GT { $$ = new SDP__contact(take($2), OMIT_VALUE); }
	;

phone_fields: %empty { $$ = NULL; }
	| phone_fields phone_field
	{
		$$ = $1 ? $1 : new SDP__phone__list(NULL_VALUE);
		(*$$)[$$->size_of()] = take($2);
	}
	;

phone_field: PEQ phone_number CRLF { $$ = $2; }
	;

phone_number: phone { $$ = new SDP__contact(take($1), OMIT_VALUE); }
	| phone LBRACE email_text RBRACE { $$ = new SDP__contact(take($1), take($3)); }
	| phone LT phone GT { $$ = new SDP__contact(take($3), take($1)); }
	;

phone: email_text
	{
		$$ = $1;
		if ($$->lengthof() > 0 && ((const char *)*$$)[$$->lengthof() - 1] == ' ') {
			*$$ = substr(*$$, 0, $$->lengthof() - 1);
		}
	}
	;

email_text: email_byte { $$ = new CHARSTRING($1); }
	| email_text email_byte { $$ = $1; *$$ = *$$ + CHARSTRING($2); }
	;

email_byte: ALPHA | UNDERSCORE | PERIOD | HYPHEN | PLUS | SLASH | COLON | ANYBYTE | SPACE
	| _ZERO { $$ = '0'; } | _ONE { $$ = '1'; } | _TWO { $$ = '2'; } | _THREE { $$ = '3'; }
	| _FOUR { $$ = '4'; } | _FIVE { $$ = '5'; } | _SIX { $$ = '6'; } | _SEVEN { $$ = '7'; }
	| _EIGHT { $$ = '8'; } | _NINE { $$ = '9'; }
	;

connection_field_lonely: %empty { $$ = NULL; }
	| connection_field { $$ = $1; }
	;

connection_fields: %empty { $$ = NULL; }
	| connection_fields connection_field
	{
		$$ = $1 ? $1 : new SDP__connection__list(NULL_VALUE);
		(*$$)[$$->size_of()] = take($2);
	}
	;

connection_field: CEQ TOKEN SPACE TOKEN SPACE conn_address CRLF
	{
		$$ = new SDP__connection(take($2), take($4), take($6));
	}
	;

conn_address: TOKEN { $$ = new SDP__conn__addr(take($1), OMIT_VALUE, OMIT_VALUE); }
	| TOKEN SLASH TOKEN
	{
		INTEGER ttl;
		NUM(ttl, $3);
		$$ = new SDP__conn__addr(take($1), ttl, OMIT_VALUE);
		delete $3;
	}
	| TOKEN SLASH TOKEN SLASH TOKEN
	{
		INTEGER ttl, num;
		NUM(ttl, $3);
		NUM(num, $5);
		$$ = new SDP__conn__addr(take($1), ttl, num);
		delete $3;
		delete $5;
	}
	;

bandwidth_list: %empty { $$ = NULL; }
	| bandwidth_list BEQ TOKEN COLON TOKEN CRLF
	{
		INTEGER bw;
		NUM(bw, $5);
		$$ = $1 ? $1 : new SDP__bandwidth__list(NULL_VALUE);
		(*$$)[$$->size_of()] = SDP__bandwidth(take($3), bw);
		delete $5;
	}
	;

time_list: time
	{
		$$ = new SDP__time__list(NULL_VALUE);
		(*$$)[0] = take($1);
	}
	| time_list time { $$ = $1; (*$$)[$$->size_of()] = take($2); }
	;

time: time_field repeat_list
	{
		if ($2) $$ = new SDP__time(take($1), take($2));
		else $$ = new SDP__time(take($1), OMIT_VALUE);
	}
	;

time_field: TEQ TOKEN SPACE TOKEN CRLF { $$ = new SDP__time__field(take($2), take($4)); }
	;

repeat_list: %empty { $$ = NULL; }
	| repeat_list repeat
	{
		$$ = $1 ? $1 : new SDP__repeat__list(NULL_VALUE);
		(*$$)[$$->size_of()] = take($2);
	}
	;

repeat: REQ typed_time SPACE typed_time SPACE offsets CRLF
	{
		$$ = new SDP__repeat(take($2), take($4), take($6));
	}
	;

offsets: typed_time
	{
		$$ = new SDP__typed__time__list(NULL_VALUE);
		(*$$)[0] = take($1);
	}
	| offsets SPACE typed_time { $$ = $1; (*$$)[$$->size_of()] = take($3); }
	;

typed_time: INTTOKEN { $$ = new SDP__typed__time(take($1), OMIT_VALUE); }
	| INTTOKEN ALPHA { $$ = new SDP__typed__time(take($1), CHARSTRING($2)); }
	;

timezones_field: %empty { $$ = NULL; }
	| ZEQ timezone_list CRLF { $$ = $2; }
	;

timezone_list: timezone
	{
		$$ = new SDP__timezone__list(NULL_VALUE);
		(*$$)[0] = take($1);
	}
	| timezone_list SPACE timezone { $$ = $1; (*$$)[$$->size_of()] = take($3); }
	;

timezone: INTTOKEN SPACE typed_time
	{
		$$ = new SDP__timezone(int2str(take($1)), take($3));
	}
	;

key_field: %empty { $$ = NULL; }
	| KEQ TOKEN CRLF { $$ = new SDP__key(take($2), OMIT_VALUE); }
	| KEQ TOKEN COLON TOKEN CRLF { $$ = new SDP__key(take($2), take($4)); }
	;

attribute_fields: %empty { $$ = NULL; }
	| attribute_fields attribute_field
	{
		$$ = $1 ? $1 : new SDP__attribute__list(NULL_VALUE);
		(*$$)[$$->size_of()] = take($2);
	}
	;

attribute_field: AEQ attribute CRLF { $$ = $2; }
	;

media_descriptions: %empty { $$ = NULL; }
	| media_descriptions media_description
	{
		$$ = $1 ? $1 : new SDP__media__desc__list(NULL_VALUE);
		(*$$)[$$->size_of()] = take($2);
	}
	;

media_description: media_field information_field connection_fields bandwidth_list key_field
	attribute_fields
	{
		$$ = new SDP__media__desc;
		$$->media__field() = take($1);
		if ($2) $$->information() = take($2); else $$->information() = OMIT_VALUE;
		if ($3) $$->connections() = take($3); else $$->connections() = OMIT_VALUE;
		if ($4) $$->bandwidth() = take($4); else $$->bandwidth() = OMIT_VALUE;
		if ($5) $$->key() = take($5); else $$->key() = OMIT_VALUE;
		if ($6) $$->attributes() = take($6); else $$->attributes() = OMIT_VALUE;
	}
	;

media_field: MEQ TOKEN SPACE TOKEN SPACE transport SPACE fmt_list CRLF
	{
		INTEGER port;
		NUM(port, $4);
		$$ = new SDP__media__field(take($2), SDP__media__port(port, OMIT_VALUE), take($6), take($8));
		delete $4;
	}
	| MEQ TOKEN SPACE TOKEN SLASH TOKEN SPACE transport SPACE fmt_list CRLF
	{
		INTEGER port, num;
		NUM(port, $4);
		NUM(num, $6);
		$$ = new SDP__media__field(take($2), SDP__media__port(port, num), take($8), take($10));
		delete $4;
		delete $6;
	}
	;

transport: TOKEN { $$ = $1; }
	| transport SLASH TOKEN { $$ = $1; *$$ = *$$ + "/" + take($3); }
	;

fmt_list: TOKEN
	{
		$$ = new PreGenRecordOf::PREGEN__RECORD__OF__CHARSTRING(NULL_VALUE);
		(*$$)[0] = take($1);
	}
	| fmt_list SPACE TOKEN { $$ = $1; (*$$)[$$->size_of()] = take($3); }
	;

word_list: TOKEN
	{
		$$ = new PreGenRecordOf::PREGEN__RECORD__OF__CHARSTRING(NULL_VALUE);
		(*$$)[0] = take($1);
	}
	| word_list SPACE TOKEN { $$ = $1; (*$$)[$$->size_of()] = take($3); }
	;

candidate_pairs: %empty { $$ = new sdp_pairs; }
	| candidate_pairs SPACE TOKEN SPACE TOKEN
	{
		$$ = $1;
		$$->v.push_back(std::make_pair(take($3), take($5)));
	}
	;

candidate_list: TOKEN SPACE TOKEN SPACE TOKEN
	{
		INTEGER port;
		NUM(port, $5);
		$$ = new SDP__Remote__candidate__list(NULL_VALUE);
		(*$$)[0] = SDP__Remote__candidate(take($1), take($3), port);
		delete $5;
	}
	| candidate_list SPACE TOKEN SPACE TOKEN SPACE TOKEN
	{
		INTEGER port;
		NUM(port, $7);
		$$ = $1;
		(*$$)[$$->size_of()] = SDP__Remote__candidate(take($3), take($5), port);
		delete $7;
	}
	;

attribute:
	  A_CAT TOKEN { $$ = new SDP__attribute; $$->cat().attr__value() = take($2); }
	| A_KEYWDS TOKEN { $$ = new SDP__attribute; $$->keywds().attr__value() = take($2); }
	| A_TOOL TOKEN { $$ = new SDP__attribute; $$->tool().attr__value() = take($2); }
	| A_PTIME TOKEN { $$ = new SDP__attribute; $$->ptime().attr__value() = take($2); }
	| A_ORIENT TOKEN { $$ = new SDP__attribute; $$->orient().attr__value() = take($2); }
	| A_CHARSET TOKEN { $$ = new SDP__attribute; $$->charset().attr__value() = take($2); }
	| A_SDLANG TOKEN { $$ = new SDP__attribute; $$->sdplang().attr__value() = take($2); }
	| A_LANG TOKEN { $$ = new SDP__attribute; $$->lang().attr__value() = take($2); }
	| A_FRAMERATE TOKEN { $$ = new SDP__attribute; $$->framerate().attr__value() = take($2); }
	| A_QUALITY TOKEN { $$ = new SDP__attribute; $$->quality().attr__value() = take($2); }
	| A_FMTP TOKEN { $$ = new SDP__attribute; $$->fmtp().attr__value() = take($2); }
	| A_CURR TOKEN { $$ = new SDP__attribute; $$->curr().attr__value() = take($2); }
	| A_DES TOKEN { $$ = new SDP__attribute; $$->des().attr__value() = take($2); }
	| A_CONF TOKEN { $$ = new SDP__attribute; $$->conf().attr__value() = take($2); }
	| A_RTMAP TOKEN { $$ = new SDP__attribute; $$->rtpmap().attr__value() = take($2); }
	| A_RTCP TOKEN { $$ = new SDP__attribute; $$->rtcp().attr__value() = take($2); }
	| A_FILE_SELECTOR TOKEN { $$ = new SDP__attribute; $$->file__selector().attr__value() = take($2); }
	| A_FILE_TRANSFER_ID TOKEN { $$ = new SDP__attribute; $$->file__transfer__id().attr__value() = take($2); }
	| A_SETUP TOKEN { $$ = new SDP__attribute; $$->setup().attr__value() = take($2); }
	| A_CONNECTION TOKEN { $$ = new SDP__attribute; $$->connection().attr__value() = take($2); }
	| A_CRYPTO TOKEN { $$ = new SDP__attribute; $$->crypto().attr__value() = take($2); }
	| A_CONTENT TOKEN { $$ = new SDP__attribute; $$->content().attr__value() = take($2); }
	| A_FLOORCTRL TOKEN { $$ = new SDP__attribute; $$->floorctrl().attr__value() = take($2); }
	| A_CONFID TOKEN { $$ = new SDP__attribute; $$->confid().attr__value() = take($2); }
	| A_USERID TOKEN { $$ = new SDP__attribute; $$->userid().attr__value() = take($2); }
	| A_FLOORID TOKEN { $$ = new SDP__attribute; $$->floorid().attr__value() = take($2); }
	| A_FINGERPRINT TOKEN { $$ = new SDP__attribute; $$->fingerprint().attr__value() = take($2); }
	| A_ICE_UFRAG TOKEN { $$ = new SDP__attribute; $$->ice__ufrag().attr__value() = take($2); }
	| A_ICE_PWD TOKEN { $$ = new SDP__attribute; $$->ice__pwd().attr__value() = take($2); }
	| A_RTCP_FB TOKEN { $$ = new SDP__attribute; $$->rtcp__fb().attr__value() = take($2); }
	| A_MAXPTIME TOKEN { $$ = new SDP__attribute; $$->maxptime().attr__value() = take($2); }
	| A_FILE_DISPOSITION TOKEN { $$ = new SDP__attribute; $$->file__disposition().attr__value() = take($2); }
	| A_FILE_DATE TOKEN { $$ = new SDP__attribute; $$->file__date().attr__value() = take($2); }
	| A_FILE_ICON TOKEN { $$ = new SDP__attribute; $$->file__icon().attr__value() = take($2); }
	| A_FILE_RANGE TOKEN { $$ = new SDP__attribute; $$->file__range().attr__value() = take($2); }
	| A_SCTPMAP TOKEN { $$ = new SDP__attribute; $$->sctpmap().attr__value() = take($2); }
	| A_TYPE TOKEN { $$ = new SDP__attribute; $$->sdp__type().attr__value() = take($2); }
	| A_LABEL TOKEN { $$ = new SDP__attribute; $$->attr__label().attr__value() = take($2); }
	| A_T38_RATEMANAGEMENT TOKEN { $$ = new SDP__attribute; $$->t38__rate__management().attr__value() = take($2); }
	| A_T38_EC TOKEN { $$ = new SDP__attribute; $$->t38__udp__ec().attr__value() = take($2); }
	| A_T38_MODEM TOKEN { $$ = new SDP__attribute; $$->t38__modem__type().attr__value() = take($2); }
	| A_MID TOKEN { $$ = new SDP__attribute; $$->mid().id__tag() = take($2); }
	| A_MAX_SIZE TOKEN { INTEGER v; NUM(v, $2); $$ = new SDP__attribute; $$->max__size().max__size() = v; delete $2; }
	| A_T38_VERSION TOKEN { INTEGER v; NUM(v, $2); $$ = new SDP__attribute; $$->t38__version().attr__value() = v; delete $2; }
	| A_T38_BITRATE TOKEN { INTEGER v; NUM(v, $2); $$ = new SDP__attribute; $$->t38__bit__rate().attr__value() = v; delete $2; }
	| A_T38_BITREMOVAL TOKEN { INTEGER v; NUM(v, $2); $$ = new SDP__attribute; $$->t38__fill__bit__removal().attr__value() = v; delete $2; }
	| A_T38_MMR TOKEN { INTEGER v; NUM(v, $2); $$ = new SDP__attribute; $$->t38__transcoding__mmr().attr__value() = v; delete $2; }
	| A_T38_JBIG TOKEN { INTEGER v; NUM(v, $2); $$ = new SDP__attribute; $$->t38__transcoding__jbig().attr__value() = v; delete $2; }
	| A_T38_MAXBUFFER TOKEN { INTEGER v; NUM(v, $2); $$ = new SDP__attribute; $$->t38__max__buffer().attr__value() = v; delete $2; }
	| A_T38_MAXDATAGRAM TOKEN { INTEGER v; NUM(v, $2); $$ = new SDP__attribute; $$->t38__max__datagram().attr__value() = v; delete $2; }
	| A_T38_IFP TOKEN { INTEGER v; NUM(v, $2); $$ = new SDP__attribute; $$->t38__max__ifp().attr__value() = v; delete $2; }
	| A_T38_FEC TOKEN { INTEGER v; NUM(v, $2); $$ = new SDP__attribute; $$->t38__udp__fec__max__spam().attr__value() = v; delete $2; }
	| A_SCTPPORT TOKEN { INTEGER v; NUM(v, $2); $$ = new SDP__attribute; $$->sctp__port().attr__value() = v; delete $2; }
	| A_MAX_MSG_SIZE TOKEN { INTEGER v; NUM(v, $2); $$ = new SDP__attribute; $$->max__message__size().attr__value() = v; delete $2; }
	| A_PATH word_list { $$ = new SDP__attribute; $$->path().path__list() = take($2); }
	| A_ACCEPT_TYPES word_list { $$ = new SDP__attribute; $$->accept__types().attr__value() = take($2); }
	| A_ACCEPT_WRAPPED_TYPES word_list { $$ = new SDP__attribute; $$->accept__wrapped__types().attr__value() = take($2); }
	| A_ICE_OPTIONS word_list { $$ = new SDP__attribute; $$->ice__options().attr__value() = take($2); }
	| A_MAXPRATE TOKEN { INTEGER v; NUM(v, $2); $$ = new SDP__attribute; $$->maxprate() = SDP__attribute__maxprate(v, OMIT_VALUE); delete $2; }
	| A_MAXPRATE TOKEN PERIOD TOKEN { INTEGER v, f; NUM(v, $2); NUM(f, $4); $$ = new SDP__attribute; $$->maxprate() = SDP__attribute__maxprate(v, f); delete $2; delete $4; }
	| A_GROUP TOKEN { $$ = new SDP__attribute; $$->group__attr() = SDP__attribute__group(take($2), OMIT_VALUE); }
	| A_GROUP TOKEN SPACE word_list { $$ = new SDP__attribute; $$->group__attr() = SDP__attribute__group(take($2), take($4)); }
	| A_CANDIDATE TOKEN SPACE TOKEN SPACE TOKEN SPACE TOKEN SPACE TOKEN SPACE TOKEN SPACE TOKEN SPACE TOKEN candidate_pairs
	{
		INTEGER comp, prio, port;
		NUM(comp, $4);
		NUM(prio, $8);
		NUM(port, $12);
		$$ = new SDP__attribute;
		SDP__attribute__candidate &c = $$->candidate();
		c.foundation() = take($2);
		c.component__id() = comp;
		c.transport() = take($6);
		c.priority() = prio;
		c.connection__address() = take($10);
		c.connection__port() = port;
		c.candidate__type() = take($16);
		c.rel__address() = OMIT_VALUE;
		c.rel__port() = OMIT_VALUE;
		c.extensions() = OMIT_VALUE;
		/* RFC 8445 15.1: "raddr" and "rport" pairs come first; the rest are extensions. */
		const std::vector<std::pair<CHARSTRING, CHARSTRING>> &p = $17->v;
		for (size_t i = 0; i < p.size(); i++) {
			if (i == 0) {
				c.rel__address() = p[i].second;
			} else if (i == 1) {
				c.rel__port() = p[i].second;
			} else {
				if (!c.extensions().ispresent()) c.extensions() = SDP__extension__list(NULL_VALUE);
				SDP__extension__list &l = c.extensions();
				l[l.size_of()] = SDP__extension(p[i].first, p[i].second);
			}
		}
		delete $4; delete $8; delete $12; delete $14; delete $17;
	}
	| A_REMOTE_CANDIDATE candidate_list { $$ = new SDP__attribute; $$->remote__candidate().attr__value() = take($2); }
	| A_T38_ECDEPTH TOKEN { INTEGER v; NUM(v, $2); $$ = new SDP__attribute; $$->t38__udp__ec__depth() = SDP__attribute__T38FaxUdpECDepth(v, OMIT_VALUE); delete $2; }
	| A_T38_ECDEPTH TOKEN SPACE TOKEN { INTEGER v, w; NUM(v, $2); NUM(w, $4); $$ = new SDP__attribute; $$->t38__udp__ec__depth() = SDP__attribute__T38FaxUdpECDepth(v, w); delete $2; delete $4; }
	| A_T38_VENDORINFO TOKEN SPACE TOKEN SPACE TOKEN { INTEGER a, b, c; NUM(a, $2); NUM(b, $4); NUM(c, $6); $$ = new SDP__attribute; $$->t38__vendor__info() = SDP__attribute__T38VendorInfo(a, b, c); delete $2; delete $4; delete $6; }
	| A_RECVONLY { $$ = new SDP__attribute; $$->recvonly() = SDP__attribute__recvonly(NULL_VALUE); }
	| A_SENDRECV { $$ = new SDP__attribute; $$->sendrecv() = SDP__attribute__sendrecv(NULL_VALUE); }
	| A_SENDONLY { $$ = new SDP__attribute; $$->sendonly() = SDP__attribute__sendonly(NULL_VALUE); }
	| A_INACTIVE { $$ = new SDP__attribute; $$->inactive() = SDP__attribute__inactive(NULL_VALUE); }
	| A_ICE_LITE { $$ = new SDP__attribute; $$->ice__lite() = SDP__attribute__ice__lite(NULL_VALUE); }
	| A_ICE_MISMATCH { $$ = new SDP__attribute; $$->ice__mismatch() = SDP__attribute__ice__mismatch(NULL_VALUE); }
	| A_RTCP_MUX { $$ = new SDP__attribute; $$->rtcp__mux() = SDP__attribute__rtcp__mux(NULL_VALUE); }
	| TOKEN { $$ = new SDP__attribute; $$->unknown() = SDP__attribute__unknown(take($1), OMIT_VALUE); }
	| TOKEN COLON TOKEN { $$ = new SDP__attribute; $$->unknown() = SDP__attribute__unknown(take($1), take($3)); }
	;

%%
