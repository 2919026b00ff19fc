#!/usr/bin/env node
// An SMSC played by the npm `smpp` package, for the codec port test: it binds
// a transceiver with the system id and the password it was started with,
// answers submit_sm, then sends one deliver_sm, an enquire_link after the
// deliver_sm_resp, and answers enquire_link and unbind.
'use strict';
const path = require('path');
const { smpp, password, answerBind } = require(path.join(__dirname, 'smsc_common.js'));

const server = smpp.createServer(session => {
  answerBind(session);
  session.on('submit_sm', pdu => {
    session.send(pdu.response({ message_id: 'msg-' + pdu.sequence_number }));
    session.deliver_sm({
      source_addr_ton: 1, source_addr_npi: 1, source_addr: pdu.destination_addr,
      dest_addr_ton: 1, dest_addr_npi: 1, destination_addr: pdu.source_addr,
      short_message: Buffer.from('pong'),
      user_message_reference: 258,
    });
  });
  session.on('deliver_sm_resp', () => session.enquire_link());
  session.on('enquire_link', pdu => session.send(pdu.response()));
  session.on('unbind', pdu => { session.send(pdu.response()); session.close(); });
  session.on('error', () => {});
});

server.listen(0, '127.0.0.1', () => {
  process.stdout.write('ENV SMPP_PASSWORD=' + password + '\n');
  process.stdout.write('PORT ' + server.address().port + '\n');
});
