// Independent SDP parser for SDP_Parser_Test: a UDP peer that reads each datagram as
// a session description with sdp-transform and answers with the fields it found, one
// per line, in the summary form that the test writes for its own parse.
'use strict';
const dgram = require('dgram');
let transform;
try {
  transform = require('sdp-transform');
} catch (e) {
  console.error('sdp-transform is not installed: run tools/install-deps');
  process.exit(1);
}

function summary(text) {
  const s = transform.parse(text);
  const out = [];
  const o = s.origin;
  out.push('v=' + s.version);
  out.push(['o=' + o.username, o.sessionId, o.sessionVersion, o.netType, o.ipVer, o.address].join(' '));
  out.push('s=' + s.name);
  if (s.connection) out.push('c=' + s.connection.ip);
  out.push('t=' + s.timing.start + ' ' + s.timing.stop);
  if (s.direction) out.push('dir=' + s.direction);
  for (const m of s.media || []) {
    // sdp-transform reads no port count ("49170/2"): it leaves the m= fields out.
    out.push(m.type === undefined ? 'm=?' : ['m=' + m.type, m.port, m.protocol, m.payloads].join(' '));
    if (m.connection) out.push('mc=' + m.connection.ip);
    for (const r of m.rtp) {
      out.push('rtp=' + r.payload + ' ' + r.codec + '/' + r.rate + (r.encoding !== undefined ? '/' + r.encoding : ''));
    }
    for (const f of m.fmtp) out.push('fmtp=' + f.payload + ' ' + f.config);
    if (m.ptime !== undefined) out.push('ptime=' + m.ptime);
    if (m.direction) out.push('dir=' + m.direction);
  }
  return out.join('\n');
}

const sock = dgram.createSocket('udp4');
sock.on('message', (msg, rinfo) => {
  let reply;
  try {
    reply = summary(msg.toString('latin1'));
  } catch (e) {
    reply = 'error ' + e.message;
  }
  sock.send(Buffer.from(reply, 'latin1'), rinfo.port, rinfo.address);
});
sock.bind(0, '127.0.0.1', () => {
  console.log('PORT ' + sock.address().port);
});
