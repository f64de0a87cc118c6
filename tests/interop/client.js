// npm socket.io-client (and raw frames over `ws`) against our server, one scenario per run.
// usage: node client.js <scenario> <port> <ca file>
// Prints "PASS" and exits 0 when the scenario saw what it expects; otherwise prints why and exits 1.
'use strict';
const fs = require('fs');
const { io } = require('socket.io-client');
const WebSocket = require('ws');

const [scenario, port, caFile] = process.argv.slice(2);
const ca = fs.readFileSync(caFile);
const url = 'https://127.0.0.1:' + port;
const say = (line) => process.stdout.write(line + '\n');
const fail = (why) => {
  say('FAIL ' + why);
  process.exit(1);
};
const pass = () => {
  say('PASS');
  process.exit(0);
};
setTimeout(() => fail('timed out'), 20000).unref();

const connect = () => io(url, { transports: ['websocket'], ca, reconnection: false, forceNew: true });
const connected = (socket) =>
  new Promise((resolve, reject) => {
    socket.once('connect', () => resolve(socket));
    socket.once('connect_error', (err) => reject(err));
  });
const next = (socket, name) => new Promise((resolve) => socket.once(name, (...args) => resolve(args)));
const closed = (socket) => new Promise((resolve) => socket.once('disconnect', (reason) => resolve(reason)));

// A raw WebSocket that has joined "/", for frames no client library would send.
const rawJoined = () =>
  new Promise((resolve, reject) => {
    const ws = new WebSocket('wss://127.0.0.1:' + port + '/socket.io/?EIO=4&transport=websocket', { ca });
    const frames = [];
    ws.on('message', (data) => {
      const frame = data.toString();
      frames.push(frame);
      if (frame.startsWith('0{')) ws.send('40');
      else if (frame.startsWith('40{')) resolve(ws);
      else if (frame === '2') ws.send('3');
    });
    ws.on('error', reject);
  });
const rawClosed = (ws) => new Promise((resolve) => ws.on('close', (code) => resolve(code)));

const scenarios = {
  async events() {
    const socket = await connected(connect());
    socket.emit('echo', { tbid: '7', seats: [1, 2] });
    const [payload] = await next(socket, 'echo');
    if (!payload || payload.tbid !== '7' || JSON.stringify(payload.seats) !== '[1,2]') {
      fail('echo payload ' + JSON.stringify(payload));
    }
    socket.emit('echo');
    const args = await next(socket, 'echo');
    if (args.length !== 0) fail('bare echo carried ' + JSON.stringify(args));
    pass();
  },

  async room() {
    const sockets = await Promise.all(Array.from({ length: 50 }, () => connected(connect())));
    await Promise.all(sockets.map((s) => { s.emit('join', { room: 'table-1' }); return next(s, 'joined'); }));
    const received = sockets.map((s) => next(s, 'news'));
    sockets[0].emit('broadcast', { room: 'table-1', text: 'hello' });
    const all = await Promise.all(received);
    if (!all.every(([p]) => p && p.text === 'hello')) fail('a member got the wrong news');
    say('received ' + all.length);
    pass();
  },

  async silent() {
    const good = await connected(connect());
    const quiet = await connected(connect());
    const engine = quiet.io.engine;
    const send = engine._sendPacket.bind(engine);
    engine._sendPacket = (type, ...rest) => { if (type !== 'pong') send(type, ...rest); };
    const reason = await closed(quiet);
    say('silent client: ' + reason);
    good.emit('echo', { still: true });
    const [payload] = await next(good, 'echo');
    if (!good.connected || !payload || payload.still !== true) fail('the answering client was hurt');
    pass();
  },

  async oversize() {
    const good = await connected(connect());
    const big = await connected(connect());
    big.emit('echo', { text: 'x'.repeat(2000) });
    const reason = await closed(big);
    say('over-size sender: ' + reason);
    good.emit('echo', { still: true });
    const [payload] = await next(good, 'echo');
    if (!good.connected || !payload || payload.still !== true) fail('the other client was hurt');
    pass();
  },

  async rawframes() {
    const good = await connected(connect());
    for (const frame of ['4abc', '42{}', '42[]']) {
      const ws = await rawJoined();
      const done = rawClosed(ws);
      ws.send(frame);
      say(frame + ' closed with ' + (await done));
    }
    good.emit('echo', { still: true });
    const [payload] = await next(good, 'echo');
    if (!good.connected || !payload || payload.still !== true) fail('the other client was hurt');
    pass();
  },
};

if (!scenarios[scenario]) fail('no scenario ' + scenario);
scenarios[scenario]().catch((err) => fail(String(err && err.message ? err.message : err)));
