#!/usr/bin/env node
// An SMSC played by the npm `smpp` package, for the SMPP emulation test. It
// binds a transceiver with the system id and the password it was started with
// and answers each submit_sm; what it saw it reports back as deliver_sm, so
// that the handlers can check it:
//   submit_sm "ping": an enquire_link; when it is answered under its own
//     sequence number, a deliver_sm "enquire_link answered" to the submit's
//     source address; when that deliver_sm is answered under its own sequence
//     number, a deliver_sm "deliver_sm_resp seen" to the submit's destination.
//   submit_sm "orphan": a deliver_sm to 0000, an address nobody registers.
//   submit_sm "alert": an alert_notification for 0000, then a deliver_sm
//     "after the alert" to the submit's source.
//   submit_sm "alert-dst": an alert_notification for the submit's destination
//     (its TON and NPI too, ms_availability_status 0), then a deliver_sm
//     "after the alert" to the submit's source.
//   submit_sm "nack": a generic_nack (ESME_RINVCMDLEN) under its sequence
//     number, no submit_sm_resp.
//   submit_sm "silent": no answer at all.
//   submit_sm "close": no answer, the session's connection closed; the next bind is
//     served as the first.
// It also finds a free local port for the test's SMSC-side emulation.
'use strict';
const path = require('path');
const net = require('net');
const { smpp, password, answerBind } = require(path.join(__dirname, '..', '..', 'protocols', 'smpp', 'smsc_common.js'));

const server = smpp.createServer(session => {
  answerBind(session);
  const deliver = (to, text, then) => {
    session.deliver_sm({
      source_addr_ton: 1, source_addr_npi: 1, source_addr: '12345',
      dest_addr_ton: 1, dest_addr_npi: 1, destination_addr: to,
      short_message: Buffer.from(text),
    }, resp => { if (then) then(resp); });
  };
  session.on('submit_sm', pdu => {
    const text = pdu.short_message.message !== undefined
      ? String(pdu.short_message.message) : Buffer.from(pdu.short_message).toString();
    if (text === 'silent') return;
    if (text === 'close') {
      session.close();
      return;
    }
    if (text === 'nack') {
      session.send(new smpp.PDU('generic_nack', {
        sequence_number: pdu.sequence_number, command_status: smpp.ESME_RINVCMDLEN }));
      return;
    }
    session.send(pdu.response({ message_id: 'msg-' + pdu.sequence_number }));
    if (text === 'alert') {
      session.alert_notification({ source_addr_ton: 1, source_addr_npi: 1, source_addr: '0000',
                                   esme_addr_ton: 1, esme_addr_npi: 1, esme_addr: 'esme' },
                                 () => {});
      deliver(pdu.source_addr, 'after the alert');
      return;
    }
    if (text === 'alert-dst') {
      session.alert_notification({ source_addr_ton: pdu.dest_addr_ton, source_addr_npi: pdu.dest_addr_npi,
                                   source_addr: pdu.destination_addr,
                                   esme_addr_ton: 1, esme_addr_npi: 1, esme_addr: 'esme',
                                   ms_availability_status: 0 },
                                 () => {});
      deliver(pdu.source_addr, 'after the alert');
      return;
    }
    if (text === 'orphan') {
      deliver('0000', 'for nobody');
      return;
    }
    if (text !== 'ping') return;
    session.enquire_link({}, () => {
      deliver(pdu.source_addr, 'enquire_link answered', () => {
        deliver(pdu.destination_addr, 'deliver_sm_resp seen');
      });
    });
  });
  session.on('enquire_link', pdu => session.send(pdu.response()));
  session.on('unbind', pdu => { session.send(pdu.response()); session.close(); });
  session.on('error', () => {});
});

// A port that is free now, for the emulation to listen on in the SMSC role.
const probe = net.createServer();
probe.listen(0, '127.0.0.1', () => {
  const free = probe.address().port;
  probe.close(() => {
    server.listen(0, '127.0.0.1', () => {
      process.stdout.write('ENV SMPP_PASSWORD=' + password + '\n');
      process.stdout.write('ENV SMPP_FREE_PORT=' + free + '\n');
      process.stdout.write('PORT ' + server.address().port + '\n');
    });
  });
});
