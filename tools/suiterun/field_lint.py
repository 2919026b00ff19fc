"""The tables of the field coverage against the codecs: a row must name an interface, a
message type and fields that the protocol modules define."""
import os
import re

from . import config, notation, reader
from .field_lines import ANY, INTERFACES, SS_OPCODE, ss_operations

# --- the message types and fields the codecs know ---------------------------------------

# Each interface's type modules, and where its message types are listed: a union's
# alternatives ("union NAME", "union NAME/"+ each alternative's own union one level down),
# an enumerated type's names, or the elementary procedures of the RANAP descriptions.
SOURCES = {
    'BSSAP': (['protocols/bssap/BSSAP_Types.ttcn'], ('union', 'PDU_BSSMAP', 'bssmap.')),
    'DTAP': (['protocols/mobile_l3/MobileL3_Types.ttcn', 'protocols/mobile_l3/MobileL3_MM_Types.ttcn',
              'protocols/mobile_l3/MobileL3_CC_Types.ttcn', 'protocols/mobile_l3/MobileL3_SMS_Types.ttcn',
              'protocols/mobile_l3/MobileL3_CommonIE_Types.ttcn'], ('union/', 'ML3_Discr_NW_MS', '')),
    'RANAP': (['protocols/ranap/RANAP_PDU_Descriptions.asn', 'protocols/ranap/RANAP_PDU_Contents.asn',
               'protocols/ranap/RANAP_IEs.asn', 'protocols/ranap/RANAP_Containers.asn',
               'protocols/ranap/RANAP_CommonDataTypes.asn'], ('procedures', None, '')),
    'SGsAP': (['protocols/sgsap/SGsAP_Types.ttcn'], ('union', 'PDU_SGsAP', '')),
    'GSUP': (['protocols/gsup/GSUP_Types.ttcn', 'protocols/gsup/PCO_Types.ttcn'],
             ('enumerated', 'GSUP_MessageType', '')),
    'MNCC': (['protocols/mncc/MNCC_Types.ttcn'], ('enumerated', 'MNCC_MsgType', '')),
    'MGCP': (['protocols/mgcp/MGCP_Types.ttcn', 'protocols/sdp/SDP_Types.ttcn'], ('verbs', None, '')),
    'SMPP': (['protocols/smpp/SMPP_Types.ttcn'], ('union', 'SMPP_operation_body', '')),
    'SS': (['protocols/ss/SS_Types.ttcn', 'protocols/ss/SS_PDU_Defs.asn', 'protocols/ss/SS_DataTypes.asn',
            'protocols/map/Remote_Operations_Generic_ROS_PDUs.asn',
            'protocols/map/Remote_Operations_Information_Objects.asn', 'protocols/map/MAP_SS_DataTypes.asn',
            'protocols/map/MAP_CommonDataTypes.asn', 'protocols/map/MAP_ER_DataTypes.asn'],
           ('components', 'SS_Component', '')),
}
# The verb is a charstring to the MGCP codec: the commands of RFC 3435 2.3.
MGCP_VERBS = ['EPCF', 'CRCX', 'MDCX', 'DLCX', 'RQNT', 'NTFY', 'AUEP', 'AUCX', 'RSIP']


def _bodies(text, kind):
    """{name: body} of the TTCN-3 types of a kind (record, set, union, enumerated)."""
    out = {}
    for m in re.finditer(r'\btype\s+%s\s+(\w+)\s*\{' % kind, text):
        i = m.end() - 1
        j = reader.closing(text, i)
        if j >= 0:
            out[m.group(1)] = text[i + 1:j]
    return out


def _items(body):
    """(type, name) of each field of a record, set or union body."""
    flat = body
    while True:
        inner = re.sub(r'\{[^{}]*\}|\([^()]*\)', ' ', flat)
        if inner == flat:
            break
        flat = inner
    out = []
    for item in flat.split(','):
        words = [w for w in re.findall(r'[A-Za-z_][\w.]*', item) if w not in ('optional', 'length')]
        if len(words) >= 2:
            out.append((words[-2], words[-1]))
    return out


def codec_names(root=config.ROOT):
    """{interface: (message types, field names)} as the protocol modules define them."""
    out = {}
    for iface, (files, (how, name, prefix)) in SOURCES.items():
        text = ''
        for f in files:
            with open(os.path.join(root, f), encoding='utf-8', errors='replace') as fh:
                text += reader.strip_comments(fh.read(), asn=not f.endswith('.ttcn'))
        names = set()
        if how in ('procedures', 'components'):
            # The fields of the ASN.1 types, and the types as an open type's alternatives.
            names |= {n[0].lower() + n[1:].replace('-', '_') for n in re.findall(r'^\s*([A-Z][\w-]*)\s*::=', text,
                                                                                  flags=re.M)}
            names |= {n.replace('-', '_') for n in re.findall(r'^\s*([a-z][\w-]*)\s+[A-Z(]', text, flags=re.M)}
        if how == 'components':
            names |= {n.replace('-', '_') for n in re.findall(r'^\s*([a-z][\w-]*)\s+\[', text, flags=re.M)}
            kinds = [a for _, a in _items(_bodies(text, 'union').get(name, ''))]
            types = set(kinds) | {k + '.' + n for k in kinds if k in SS_OPCODE for n in ss_operations(root).values()}
            names |= {'present_', 'local', 'global'}
        elif how == 'procedures':
            types = {n[0].lower() + n[1:].replace('-', '_') for n in re.findall(
                r'(?:INITIATING MESSAGE|SUCCESSFUL OUTCOME|UNSUCCESSFUL OUTCOME|OUTCOME)\s+([A-Z][\w-]*)', text)}
            names |= {'value_', 'id', 'criticality', 'protocolIEs', 'protocolExtensions', 'extensionValue',
                      'initiatingMessage', 'successfulOutcome', 'unsuccessfulOutcome', 'outcome'}
        elif how == 'verbs':
            types = set(MGCP_VERBS)
        elif how == 'enumerated':
            body = _bodies(text, 'enumerated').get(name, '')
            types = set(re.findall(r'([A-Za-z_]\w*)\s*(?:\(|,|$)', body.strip()))
        else:
            unions = _bodies(text, 'union')
            types = set()
            for t, alt in _items(unions.get(name, '')):
                if how == 'union/' and t in unions:
                    types |= {prefix + alt + '.' + a for _, a in _items(unions[t])}
                else:
                    types.add(prefix + alt)
            if iface == 'BSSAP':
                types.add('dtap')
        for kind in ('record', 'set', 'union'):
            for body in _bodies(text, kind).values():
                names |= {n for _, n in _items(body)}
        out[iface] = (types, names)
    return out


_PATH = re.compile(r'^/?(?:\*\*|\*|\[\*\]|\[[\w-]+\]|[A-Za-z_]\w*)(?:(?:\.(?:\*\*|\*|[A-Za-z_]\w*))|\[\*\]|\[[\w-]+\])*$')


def table_problems(tables, names=None):
    """What is wrong with the tables' rows: an interface or message type the codecs do
    not know, a path that is no path or names a field no type of its interface has."""
    names = names if names is not None else codec_names()
    out = []

    def row(what, iface, msg, path):
        ifaces = INTERFACES if iface == ANY else [iface]
        if iface != ANY and iface not in names:
            out.append('%s: no interface %s (one of %s)' % (what, iface, ', '.join(INTERFACES)))
            return
        if msg != ANY and not any(msg in names[i][0] for i in ifaces):
            out.append('%s: %s has no message type %s' % (what, iface, msg))
        if not _PATH.match(path):
            out.append('%s: "%s" is no field path' % (what, path))
            return
        for part in notation.components(path.lstrip('/')):
            if part in ('*', '**') or part.startswith('['):
                continue
            if not any(part in names[i][1] for i in ifaces):
                out.append('%s: no type of %s has a field %s' % (what, iface, part))
    for r in tables.free:
        row('%s (%s)' % (r.where, r.path), r.iface, r.msg, r.path)
        if not r.reason.strip():
            out.append('%s (%s): no reason' % (r.where, r.path))
    return out
