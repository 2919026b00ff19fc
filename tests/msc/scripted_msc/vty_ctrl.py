"""The MSC's answers to VTY and CTRL commands (VtyCtrl, a part of msc.Msc): the configuration
lines each part takes, the enable node's commands, "show", the CTRL variables, and the
subscriber's expiry from either.  The servers of the two protocols are vty.py and ctrl.py."""
import time

import auth_mm
import call_waiting
import cancel
import mm_info
import sgs
import silent


class VtyCtrl:
    """The VTY and CTRL commands of the MSC (msc.Msc)."""

    def vty_config(self, node, line):
        """The answer lines of a configuration command (none: accepted)."""
        self.config.append((node, line))
        self.asci.vty_config(node, line)
        # Kept in the frame log too, so that a test can see what the suite
        # left configured.
        self.log.record('vty', 'config', line.encode(), node=node)
        self.sms.vty_config(node, line)
        refused = self.neighbours.configure(node, line) or \
            (self.utran.configure(node, line) if self.utran else None)
        if refused:
            return [refused]
        words = line.split()
        if node == 'config-cs7' and words[:1] == ['sccp-timer'] and len(words) == 3 and \
                words[1] in ('ias', 'iar') and words[2].isdigit():
            setattr(self, 'sccp_t' + words[1], float(words[2]))
        if node == 'config-msc' and words in (['kermux', 'on'], ['kermux', 'off']):
            self.kermux = words[1] == 'on'
        if node == 'config-msc' and words[:3] == ['timer', 'mgw', 'X2'] and len(words) == 4:
            self.mgw_x2 = float(words[3])
        if node == 'config-msc' and words[:2] == ['mncc', 'guard-timeout'] and len(words) == 3:
            self.mncc_guard = float(words[2])
        if node == 'config-msc' and words[:2] == ['ncss', 'guard-timeout'] and len(words) == 3 and \
                self.faults.on('ncss_guard_sets_mncc_guard'):
            # the SS sessions' guard setting lands on the MNCC guard; the sessions keep theirs
            # (ussd.SsService.guard_timeout)
            print('VTY: fault: "%s" sets the MNCC guard' % line, flush=True)
            self.mncc_guard = float(words[2])
        if node == 'config-msc' and line == 'assign-tmsi':
            self.assign_tmsi = True
        elif node == 'config-msc' and line == 'no assign-tmsi':
            self.assign_tmsi = False
        refused = self.policy.configure(node, line) or sgs.configure(self.faults, node, line)
        if refused:
            return [refused]
        self.imei_mode.configure(node, line)
        auth_mm.configure(self, node, line)
        refused = call_waiting.configure(self, node, line) or mm_info.configure(self, node, line)
        return [refused] if refused else []

    def vty_enable_command(self, line):
        words = line.split()
        stats = getattr(self, 'stats', None)
        answer = stats.vty_command(words) if stats is not None else None
        if answer is not None:
            return answer
        answer = self.sms.vty_command(words)
        if answer is None:
            answer = silent.vty_command(self, words)
        if answer is not None:
            return answer
        if words[:2] == ['subscriber', 'imsi'] and len(words) == 4 and words[3] == 'paging':
            sub = self.subscribers.get(words[2])
            if sub is None or not sub.attached:
                return ['%% No subscriber found for imsi %s' % words[2]]
            self.page(sub)
            return ['% paging subscriber']
        if words[:2] == ['subscriber', 'imsi'] and len(words) == 4 and words[3] == 'expire':
            return [self.vty_expire(words[2])]
        if words[:2] == ['subscriber', 'imsi'] and len(words) >= 6 and words[3] == 'ussd-notify' and \
                words[4] in ('0', '1', '2'):
            return self.ss.vty_notify(words[2], int(words[4]), line.split(None, 5)[5])
        return []

    def vty_expire(self, imsi):
        """The VLR forgets the subscriber: at once, or, while a connection or
        a paging uses it, when that ends."""
        sub = self.subscribers.get(imsi)
        if sub is None or not sub.attached:
            return '%% No subscriber found for imsi %s' % imsi
        if sub.conn is not None or sub.paged:
            sub.expire_pending = True
            return '%% Subscriber %s is still in use, should be released soon' % sub.vlr_name()
        sub.attached = False
        sub.expired = True
        return '%% VLR released subscriber %s' % sub.vlr_name()

    def vty_show(self, what):
        words = what.split()
        if len(words) >= 3 and words[0] == 'subscriber' and words[1] == 'imsi':
            sub = self.subscribers.get(words[2])
            if sub is None or (cancel.record_deleted(sub) and not sub.attached):
                # purged after its detach, expired, or cancelled by the HLR: the VLR holds
                # no record of it
                return ['%% No subscriber found for imsi %s' % words[2]]
            out = ['    IMSI: %s' % sub.imsi,
                   '    MSISDN: %s' % (sub.msisdn or '(none)'),
                   '    TMSI: %s' % (sub.tmsi.hex().upper() if sub.tmsi else 'none')]
            if sub.lac is not None:
                out.append('    LAC / cell ID: %d / %d' % (sub.lac, sub.ci or 0))
            if len(words) >= 4 and words[3] == 'conn' and sub.conn is not None:
                cell = sub.conn.cell
                out += ['    Connection:',
                        '      RAN: GERAN-A link %d' % sub.conn.link.index,
                        '      LAC / cell ID: %d / %d' % (cell.get('lac', 0), cell.get('ci', 0))]
            return out
        if words == ['uptime']:
            up = int(time.monotonic() - self.started)
            return ['MSC has been running for %dd %dh %dm %ds' %
                    (up // 86400, up // 3600 % 24, up // 60 % 60, up % 60)]
        if words[:2] == ['subscriber', 'cache']:
            return ['  Subscriber %s' % s.imsi for s in self.subscribers.values()]
        return ['% Unknown command.']

    def ctrl_get(self, var):
        if var == 'subscriber-list-active-v1':
            # One line per attached subscriber: IMSI, a comma, MSISDN.
            swapped = self.faults.on('ctrl_subscr_list_swapped')
            if swapped:
                print('CTRL: fault: subscriber list with MSISDN and IMSI swapped', flush=True)
            keeps_expired = self.faults.on('ctrl_subscr_list_keeps_expired')
            if keeps_expired:
                print('CTRL: fault: expired subscribers left in the subscriber list', flush=True)
            lines = []
            for s in self.subscribers.values():
                if s.attached or (keeps_expired and s.expired):
                    lines.append('%s,%s\n' % ((s.msisdn, s.imsi) if swapped else (s.imsi, s.msisdn)))
            return ''.join(lines)
        if self.sgs:
            value = self.sgs.ctrl_get(var)
            if value is not None:
                return value
        return self.ctrl_vars.get(var)

    def ctrl_set(self, var, value):
        """True for a SET done, or the reason of its ERROR."""
        if var == 'subscriber-expire':
            return self.ctrl_expire(value)
        self.ctrl_vars[var] = value
        return True

    def ctrl_expire(self, imsi):
        """CTRL subscriber-expire, the IMSI as the value: the VLR forgets the
        attached subscriber as the VTY's expire does (once its connection or
        paging ends, if one uses it); an IMSI it does not hold is an error."""
        sub = self.subscribers.get(imsi)
        if (sub is None or not sub.attached) and self.faults.on('ctrl_expire_unknown_ok'):
            print('CTRL: fault: subscriber-expire answered with success for the unknown %s' % imsi, flush=True)
            return True
        if sub is None or not sub.attached:
            return 'No such subscriber'
        if self.faults.on('ctrl_expire_kept'):
            print('CTRL: fault: subscriber-expire answered without expiring %s' % imsi, flush=True)
            return True
        self.vty_expire(imsi)
        return True
