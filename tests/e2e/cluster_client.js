// An outside client of the cluster: npm socket.io-client, the game's sealed lobby requests made with Node's crypto.
// It logs in as a guest through the balancer, asks "findTable" for a limit table, joins it on the table process the
// lobby named with "play", and waits until the table deals it into a game; then it leaves.
// usage: node cluster_client.js PORT CA_FILE AES_KEY AES_IV DEVICE
// Prints "SEATED <tbid> <port>" and "PASS" and exits 0; otherwise "FAIL why" and exits 1.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const https = require('https');
const { io } = require('socket.io-client');

const [port, caFile, key, iv, device] = process.argv.slice(2);
const ca = fs.readFileSync(caFile);
const say = (line) => process.stdout.write(line + '\n');
const fail = (why) => {
  say('FAIL ' + why);
  process.exit(1);
};
setTimeout(() => fail('timed out'), 60000).unref();

const seal = (value) => {
  const cipher = crypto.createCipheriv('aes-256-cbc', Buffer.from(key), Buffer.from(iv));
  return Buffer.concat([cipher.update(JSON.stringify(value)), cipher.final()]).toString('base64');
};
const open = (text) => {
  const decipher = crypto.createDecipheriv('aes-256-cbc', Buffer.from(key), Buffer.from(iv));
  return JSON.parse(Buffer.concat([decipher.update(text, 'base64'), decipher.final()]).toString());
};
const lobby = (endpoint, payload) =>
  new Promise((resolve, reject) => {
    // The sealed text goes as it is, as the game client sends it.
    const url = 'https://127.0.0.1:' + port + '/' + endpoint + '?id=' + seal(payload);
    https
      .get(url, { ca }, (res) => {
        let body = '';
        res.on('data', (chunk) => (body += chunk));
        res.on('end', () => (res.statusCode === 200 ? resolve(open(body)) : reject(new Error('HTTP ' + res.statusCode))));
      })
      .on('error', reject);
  });

(async () => {
  const login = await lobby('onUserLogin', {
    playerId: device, type: device, type_facebook: 'false', deviceType: 'Android', notificationID: '1', name: device,
    deviceId: device,
  });
  if (login.status !== 'success') fail('login: ' + JSON.stringify(login));
  const { playerId, sessionToken } = login.response;
  const found = await lobby('findTable', { playerId, type: 'limit', bootAmount: '1000', sessionToken });
  if (found.status !== 'success' || !found.response.port) fail('findTable: ' + JSON.stringify(found));
  const table = found.response;
  const socket = io('https://' + table.host + ':' + table.port, { transports: ['websocket'], ca, reconnection: false });
  socket.on('connect_error', (err) => fail('table connection: ' + err.message));
  socket.on('connect', () => {
    socket.emit('play', {
      data: seal({ tbid: table.tbid, playerId, type: 'limit', tblBootedAmount: '1000', sessionToken }),
    });
  });
  socket.on('tableResponse', (payload) => {
    const message = open(payload.data);
    if (message.status === 'error') fail('table: ' + JSON.stringify(message));
    if (message.responseMessage === 'get_table_info') say('SEATED ' + table.tbid + ' ' + table.port);
    if (message.responseMessage === 'start_game') {
      socket.emit('leave_table', { data: seal({ playerId }) });
      say('PASS');
      setTimeout(() => process.exit(0), 200);
    }
  });
})().catch((err) => fail(String(err && err.message ? err.message : err)));
