"""The MSC's CTRL interface: text commands in IPA stream 0xEE, extension
0x00.  "GET <id> <variable>" is answered "GET_REPLY <id> <variable>
<value>", "SET <id> <variable> <value>" with "SET_REPLY ...", an unknown
variable with "ERROR <id> Command not found", a SET the MSC refuses with
"ERROR <id> <reason>"."""
import ipa


class CtrlServer:
    def __init__(self, msc, log):
        self.msc, self.log = msc, log

    async def serve(self, reader, writer):
        link = ipa.IpaLink(reader, writer, self.log, 'ctrl')
        async for stream, ext, payload in link.frames({ipa.TAG_UNITNAME: 'msc'}):
            if stream != ipa.STREAM_EXT or ext != ipa.EXT_CTRL:
                continue
            words = payload.decode(errors='replace').split(' ', 3)
            if len(words) < 3:
                continue
            verb, cid, var = words[0], words[1], words[2]
            if verb == 'GET':
                value = self.msc.ctrl_get(var)
                out = ('GET_REPLY %s %s %s' % (cid, var, value) if value is not None
                       else 'ERROR %s Command not found' % cid)
            elif verb == 'SET' and len(words) == 4:
                ok = self.msc.ctrl_set(var, words[3])
                if ok is True:
                    out = 'SET_REPLY %s %s %s' % (cid, var, words[3])
                else:
                    out = 'ERROR %s %s' % (cid, ok or 'Command not found')
            else:
                continue
            link.send(ipa.STREAM_EXT, out.encode(), ipa.EXT_CTRL)
        link.close()
