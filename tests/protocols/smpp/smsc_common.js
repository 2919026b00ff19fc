// What the SMSC peers of the SMPP tests share: the npm `smpp` package, the
// ESME's system id, a fresh password per run (handed to the test through its
// environment only) and the bind_transceiver check.
'use strict';
const path = require('path');
const crypto = require('crypto');
const smpp = require(path.join(__dirname, 'js', 'node_modules', 'smpp'));

const systemId = 'esme1';
const password = crypto.randomBytes(6).toString('hex');

// Answers bind_transceiver: refused unless system id and password are ours.
function answerBind(session) {
  session.on('bind_transceiver', pdu => {
    if (pdu.system_id !== systemId || pdu.password !== password) {
      session.send(pdu.response({ command_status: smpp.ESME_RBINDFAIL }));
      return;
    }
    session.send(pdu.response({ system_id: 'SMSC' }));
  });
}

module.exports = { smpp, systemId, password, answerBind };
