#!/usr/bin/env node
// The SMSC of the SMPP benchmark, the npm `smpp` package: binds the ESME and
// answers every submit_sm.
//   smpp_bench_peer.js          serve (prints ENV SMPP_PASSWORD=..., PORT n)
//   smpp_bench_peer.js loop N   the same package's own client against it:
//                               N submit_sm, 32 open at a time, and its rate
'use strict';
const path = require('path');
const { smpp, systemId, password, answerBind } =
  require(path.join(__dirname, '..', '..', '..', 'protocols', 'smpp', 'smsc_common.js'));

const server = smpp.createServer(session => {
  answerBind(session);
  session.on('submit_sm', pdu => session.send(pdu.response({ message_id: 'm' })));
  session.on('enquire_link', pdu => session.send(pdu.response()));
  session.on('unbind', pdu => { session.send(pdu.response()); session.close(); });
  session.on('error', () => {});
});

function loop(n, port) {
  const client = smpp.connect({ url: 'smpp://127.0.0.1:' + port, auto_enquire_link_period: 0 });
  client.bind_transceiver({ system_id: systemId, password }, () => {
    let sent = 0, answered = 0;
    const start = process.hrtime.bigint();
    const submit = () => {
      sent++;
      client.submit_sm({ source_addr: '4910', destination_addr: '4920',
                         short_message: 'bench' }, () => {
        answered++;
        if (sent < n) submit();
        if (answered === n) {
          const secs = Number(process.hrtime.bigint() - start) / 1e9;
          console.log('SMPP bench: npm client against the same SMSC: ' + n +
                      ' submit_sm in ' + secs.toFixed(3) + ' s, ' +
                      (n / secs).toFixed(0) + ' PDUs/s');
          process.exit(0);
        }
      });
    };
    for (let i = 0; i < Math.min(32, n); i++) submit();
  });
}

server.listen(0, '127.0.0.1', () => {
  if (process.argv[2] === 'loop') {
    loop(parseInt(process.argv[3] || '5000', 10), server.address().port);
    return;
  }
  process.stdout.write('ENV SMPP_PASSWORD=' + password + '\n');
  process.stdout.write('PORT ' + server.address().port + '\n');
});
