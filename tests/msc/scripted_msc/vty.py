"""The MSC's VTY over telnet: a banner, then "<prefix>> " at the view level,
"<prefix># " when enabled and "<prefix>(config-node)# " in a configuration
node.  Each command line is echoed, answered, and followed by the prompt;
CR and LF each end a line (a client's CR LF is a command and an empty one,
as on a real VTY).  Configuration commands are accepted and kept (the MSC
core reads the ones that change its behaviour, such as "assign-tmsi"); their
errors are "%" lines.  The other commands word their outcomes, successes as
well as failures, as "%" lines, as the real MSC does; a command whose outcome
comes later (a silent call's paging) prints it unasked on the session that
gave the command."""

import asyncio

# The MSC's prompt prefix, as a real MSC left at its defaults names it (the suite's
# Kervane_VTY_Functions.mp_prompt_prefix; --vty-prompt sets another).
PROMPT = 'KervMSC'

# The session whose command is being answered, while it is.
_current = None


def current():
    """The session that gave the command being answered."""
    return _current

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
OPT_ECHO, OPT_SGA = 1, 3

# Commands that enter a node, from the configuration level down.
NODES = {
    ('config', 'network'): 'config-net',
    ('config', 'msc'): 'config-msc',
    ('config', 'cs7 instance 0'): 'config-cs7',
    ('config', 'smpp'): 'config-smpp',
    ('config', 'mncc-int'): 'config-mncc-int',
    ('config', 'sgs'): 'config-sgs',
    ('config', 'smsc'): 'config-smsc',
    ('config', 'log stderr'): 'config-log',
    ('config-smpp', 'esme'): 'config-smpp-esme',
    ('config-cs7', 'asp'): 'config-cs7-asp',
}
PARENT = {'config': 'enable', 'config-smpp-esme': 'config-smpp', 'config-cs7-asp': 'config-cs7'}


class VtySession:
    def __init__(self, msc, prefix):
        self.msc, self.prefix = msc, prefix
        self.node = 'view'
        self.out = None

    def unasked(self, text):
        """Prints one line between commands, with no prompt after it."""
        if self.out is not None:
            self.out(text + '\r\n')

    def prompt(self):
        if self.node == 'view':
            return self.prefix + '> '
        if self.node == 'enable':
            return self.prefix + '# '
        return '%s(%s)# ' % (self.prefix, self.node)

    def command(self, line):
        """The answer lines of one command; None closes the session."""
        line = ' '.join(line.split())
        if not line:
            return []
        if self.node in ('view', 'enable'):
            return self._exec(line)
        if line == 'end':
            self.node = 'enable'
            return []
        if line == 'exit':
            self.node = PARENT.get(self.node, 'config')
            return []
        # A node command of the configuration level works from any node
        # below it, as on a real VTY; the others only from their parent.
        for (parent, word), child in NODES.items():
            if (line == word or line.startswith(word + ' ')) and \
                    (parent == 'config' or self.node == parent):
                faults = getattr(self.msc, 'faults', None)  # the STP's VTY has none
                if child == 'config-gcr' and faults is not None and faults.on('vty_gcr_node_not_entered'):
                    # as a VTY that takes the node's line and stays where it was given
                    print('VTY: fault: "%s" taken in %s, the node not entered' % (line, self.node), flush=True)
                    self.msc.vty_config(self.node, line)
                    return []
                self.node = child
                self.msc.vty_config(child, line)
                return []
        return self.msc.vty_config(self.node, line) or []

    def _exec(self, line):
        if line == 'enable':
            self.node = 'enable'
            return []
        if line == 'disable':
            self.node = 'view'
            return []
        if line in ('exit', 'quit'):
            return None
        if line.startswith('show '):
            return self.msc.vty_show(line[5:])
        if self.node == 'enable' and line in ('configure terminal', 'configure'):
            self.node = 'config'
            return []
        if self.node == 'enable' and (line.startswith('subscriber ') or line.startswith('logp ') or
                                      line.startswith('logging ') or line == 'write terminal' or
                                      line.startswith('sms-queue ') or line.startswith('stats ') or
                                      line in ('sms send pending', 'sms delete expired')):
            return self.msc.vty_enable_command(line)
        return ['% Unknown command.']


class VtyServer:
    def __init__(self, msc, log, prefix=PROMPT):
        self.msc, self.log, self.prefix = msc, log, prefix
        self.session_class = VtySession
        self.opened = 0   # sessions so far: the frame log names each one's frames by its number

    def _send(self, writer, text, session=None):
        data = text if isinstance(text, bytes) else text.encode()
        self.log.record('vty', 'tx', data, session=session)
        writer.write(data)

    async def serve(self, reader, writer):
        global _current
        s = self.session_class(self.msc, self.prefix)
        self.opened += 1
        # which server's session, and which of them: the answers of one session follow its commands
        session = '%s %d' % (self.prefix, self.opened)
        s.out = lambda text: None if writer.is_closing() else self._send(writer, text, session)
        sessions = getattr(self.msc, 'vty_sessions', set())
        sessions.add(writer.close)
        faults = getattr(self.msc, 'faults', None)  # the STP's VTY has none
        served = getattr(self.msc, 'vty_sessions_served', 0)
        if faults is not None:
            self.msc.vty_sessions_served = served + 1
        if faults is not None and (faults.on('vty_silent') or (faults.on('vty_silent_after_first') and served > 0)):
            # an MSC that hangs: the kernel still accepts the connection, nothing answers it
            while await reader.read(4096):
                pass
            sessions.discard(writer.close)
            writer.close()
            return
        self._send(writer, bytes([IAC, WILL, OPT_ECHO, IAC, WILL, OPT_SGA]), session)
        self._send(writer, 'Welcome to the scripted MSC command line\r\n\r\n' + s.prompt(), session)
        buf = b''
        while True:
            try:
                data = await reader.read(4096)
            except ConnectionError:
                break
            if not data:
                break
            self.log.record('vty', 'rx', data, session=session)
            buf += data
            buf = _strip_telnet(buf)
            while b'\n' in buf or b'\r' in buf:
                cut = min(i for i in (buf.find(b'\n'), buf.find(b'\r')) if i >= 0)
                if buf[cut:cut + 1] == b'\r' and cut + 1 == len(buf):
                    break  # a telnet CR NUL may be split over two reads
                line, buf = buf[:cut], buf[cut + 1:]
                if buf[:1] == b'\0':
                    buf = buf[1:]
                text = line.decode(errors='replace')
                _current = s
                try:
                    answer = s.command(text)
                except Exception as e:  # a fault of this MSC, shown as a VTY error
                    print('VTY: %r failed: %r' % (text, e), flush=True)
                    answer = ['%% Command failed: %s' % e]
                finally:
                    _current = None
                if answer is None:
                    sessions.discard(writer.close)
                    writer.close()
                    return
                out = text + '\r\n' + ''.join(a + '\r\n' for a in answer) + s.prompt()
                # a fault that sent something on another interface first (sms.py) has the
                # answer wait a moment behind it
                hold = getattr(self.msc, 'vty_hold', 0.0)
                if hold:
                    self.msc.vty_hold = 0.0
                    await writer.drain()
                    await asyncio.sleep(hold)
                self._send(writer, out, session)
        sessions.discard(writer.close)
        writer.close()


def _strip_telnet(buf):
    """Drops the telnet commands of the client (its answers to WILL ECHO)."""
    out, i = bytearray(), 0
    while i < len(buf):
        c = buf[i]
        if c != IAC:
            out.append(c)
            i += 1
            continue
        if i + 1 >= len(buf):
            return bytes(out) + buf[i:]
        cmd = buf[i + 1]
        if cmd in (DO, DONT, WILL, WONT):
            if i + 2 >= len(buf):
                return bytes(out) + buf[i:]
            i += 3
        elif cmd == SB:
            end = buf.find(bytes([IAC, SE]), i + 2)
            if end < 0:
                return bytes(out) + buf[i:]
            i = end + 2
        elif cmd == IAC:
            out.append(IAC)
            i += 2
        else:
            i += 2
    return bytes(out)
