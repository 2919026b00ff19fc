// Sends StatsD metrics through an independent client library, all in one
// datagram (the library joins buffered metrics with line feeds).
//   node send.js <host> <port> <name>:<kind>:<value>[:<sample rate>]...
// kind: c (counter), g (gauge), ms (timer), s (set)
'use strict';
const StatsD = require('hot-shots');

const [host, port, ...metrics] = process.argv.slice(2);
const client = new StatsD({ host, port: Number(port), protocol: 'udp', maxBufferSize: 8192,
                            bufferFlushInterval: 60000, errorHandler: (e) => { console.error(e); process.exit(1); } });
for (const m of metrics) {
  const [name, kind, value, rate] = m.split(':');
  const v = Number(value);
  const r = rate === undefined ? undefined : Number(rate);
  switch (kind) {
    case 'c': client.increment(name, v, r); break;
    case 'g': client.gauge(name, v, r); break;
    case 'ms': client.timing(name, v, r); break;
    case 's': client.set(name, v, r); break;
    default: console.error(`unknown kind ${kind}`); process.exit(2);
  }
}
client.close((err) => process.exit(err ? 1 : 0));
