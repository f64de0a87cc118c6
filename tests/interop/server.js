// npm socket.io server over https for the interop tests of our client.
// usage: node server.js <folder with cert.pem and key.pem> <pingInterval ms> <pingTimeout ms> [refuse]
// Prints "PORT <n>" once listening, then one line per connection, event and disconnect.
'use strict';
const fs = require('fs');
const path = require('path');
const https = require('https');
const { Server } = require('socket.io');

const [folder, pingInterval, pingTimeout, mode] = process.argv.slice(2);
const httpsServer = https.createServer({
  cert: fs.readFileSync(path.join(folder, 'cert.pem')),
  key: fs.readFileSync(path.join(folder, 'key.pem')),
});
const io = new Server(httpsServer, {
  transports: ['websocket'],
  pingInterval: Number(pingInterval),
  pingTimeout: Number(pingTimeout),
});
if (mode === 'refuse') io.use((socket, next) => next(new Error('table is closed')));

const say = (line) => process.stdout.write(line + '\n');

io.on('connection', (socket) => {
  say('connect ' + socket.id);
  socket.emit('welcome', { sid: socket.id });
  socket.onAny((name, ...args) => {
    say('event ' + name + ' ' + (args.length ? JSON.stringify(args[0]) : '-'));
    if (name === 'echo') {
      if (args.length) socket.emit('echo', args[0]);
      else socket.emit('echo');
    } else if (name === 'kick') {
      socket.disconnect(true);
    } else if (name === 'stop_pinging') {
      // Stop the heartbeat of this connection without closing it, as a server that hangs would.
      const conn = socket.conn;
      clearTimeout(conn.pingIntervalTimer);
      clearTimeout(conn.pingTimeoutTimer);
      conn.pingIntervalTimer = { refresh() {} };
      conn.pingTimeoutTimer = null;
      conn.schedulePing = () => {};
      conn.resetPingTimeout = () => {};
      socket.emit('stopped');
    }
  });
  socket.on('disconnect', (reason) => say('disconnect ' + reason));
});

httpsServer.listen(0, '127.0.0.1', () => say('PORT ' + httpsServer.address().port));
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
