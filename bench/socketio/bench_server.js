// The npm socket.io server doing the benchmark's work: count "ev" events and answer "done" after each batch,
// and broadcast a 2 KB "news" to every connection on "go".
// usage: node bench_server.js <folder with cert.pem and key.pem> <events per batch>
'use strict';
const fs = require('fs');
const path = require('path');
const https = require('https');
const { Server } = require(path.join(__dirname, '../../tests/interop/node_modules/socket.io'));

const [folder, batch] = process.argv.slice(2);
const perBatch = Number(batch);
const httpsServer = https.createServer({
  cert: fs.readFileSync(path.join(folder, 'cert.pem')),
  key: fs.readFileSync(path.join(folder, 'key.pem')),
});
const io = new Server(httpsServer, { transports: ['websocket'] });
const news = { text: 'x'.repeat(2048) };
let joined = 0;
io.on('connection', (socket) => {
  socket.join('all');
  ++joined;
  let count = 0;
  socket.on('ev', () => {
    if (++count === perBatch) {
      count = 0;
      socket.emit('done');
    }
  });
  socket.on('joined?', () => socket.emit('joined', { count: joined }));
  socket.on('go', () => io.to('all').emit('news', news));
  socket.on('disconnect', () => --joined);
});
httpsServer.listen(0, '127.0.0.1', () => process.stdout.write('PORT ' + httpsServer.address().port + '\n'));
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
