// A Node.js peer of the lobby's durable writes, for side-by-side figures: the same sealed logins and slots spins
// over HTTPS, each answered only after its change is appended to a journal and synced (one append and one sync per
// request, as a plain Node.js server would write it). Accounts live in memory; the journal is what survives.
// Built-in modules only.
// usage: node durable_peer.js <server folder made by init> [concurrent|serial]   (prints "PORT <n>" once listening)
//   concurrent (default): each request writes and syncs as soon as it comes, so syncs of requests that arrive
//     together run at once on libuv's threads and the file system may merge them;
//   serial: one request's write and sync after the other, as a server with one writer does it.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const https = require('https');
const path = require('path');

const folder = process.argv[2];
const serial = process.argv[3] === 'serial';
const conf = fs.readFileSync(path.join(folder, 'server.conf'), 'utf8');
const setting = (name) => {
  const m = conf.match(new RegExp('^' + name + " = '([^']*)'", 'm'));
  if (!m) throw new Error('server.conf has no ' + name);
  return Buffer.from(m[1], 'utf8');
};
const key = setting('aes_key');
const iv = setting('aes_iv');
const START_CHIPS = 1000000000000000;

const open = (text) => {
  const d = crypto.createDecipheriv('aes-256-cbc', key, iv);
  return JSON.parse(Buffer.concat([d.update(Buffer.from(text, 'base64')), d.final()]).toString('utf8'));
};
const seal = (record) => {
  const c = crypto.createCipheriv('aes-256-cbc', key, iv);
  return Buffer.concat([c.update(JSON.stringify(record), 'utf8'), c.final()]).toString('base64');
};
const hash = (token) => crypto.createHash('sha256').update(token).digest();

const journalPath = path.join(folder, 'node-journal.log');
fs.rmSync(journalPath, { force: true });
const journal = fs.openSync(journalPath, 'a');
// One append and one sync of the change; the answer waits for both.
const appendAndSync = (change, answer) =>
  fs.write(journal, JSON.stringify(change) + '\n', (writeError) => {
    if (writeError) return answer(null);
    fs.fdatasync(journal, (syncError) => answer(syncError ? null : change));
  });
const waiting = [];
const nextSerial = () => {
  if (waiting.length === 0) return;
  const [change, answer] = waiting[0];
  appendAndSync(change, (done) => {
    waiting.shift();
    answer(done);
    nextSerial();
  });
};
const durable = (change, answer) => {
  if (!serial) return appendAndSync(change, answer);
  waiting.push([change, answer]);
  if (waiting.length === 1) nextSerial();
};

const byLogin = new Map();
const byPlayer = new Map();

function login(body, answer) {
  if (!body.playerId || !body.deviceId) return answer({ status: 'error', response: {} });
  let account = byLogin.get(body.playerId);
  if (!account) {
    account = { playerId: crypto.randomBytes(12).toString('hex'), chips: START_CHIPS, credits: 5 };
    byLogin.set(body.playerId, account);
    byPlayer.set(account.playerId, account);
  }
  const token = crypto.randomBytes(32).toString('hex');
  const change = {
    op: 'login', playerId: account.playerId, deviceId: body.deviceId, notificationId: body.notificationID || '',
    name: body.name || '', session: hash(token).toString('hex'), at: Date.now(),
  };
  durable(change, (done) => {
    if (!done) return answer({ status: 'error', response: {} });
    Object.assign(account, { deviceId: change.deviceId, name: change.name, session: hash(token) });
    answer({ status: 'success', response: { playerId: account.playerId, sessionToken: token,
                                            chips: String(account.chips), name: account.name } });
  });
}

function spin(body, answer) {
  const account = byPlayer.get(body.playerId);
  const amount = Number(body.amount);
  if (!account || !account.session || typeof body.sessionToken !== 'string' ||
      !crypto.timingSafeEqual(account.session, hash(body.sessionToken)))
    return answer({ status: 'error', popupMessageTitle: 'Session Expired', response: {} });
  if (!(amount > 0) || account.chips < amount) return answer({ status: 'error', response: {} });
  // Three cards; a pair or better pays a multiple of the stake.
  const cards = [0, 1, 2].map(() => crypto.randomInt(52));
  const ranks = cards.map((c) => c % 13);
  const won = ranks[0] === ranks[1] && ranks[1] === ranks[2] ? 10 : new Set(ranks).size < 3 ? 2 : 0;
  const chips = account.chips - amount + won * amount;
  durable({ op: 'spin', playerId: account.playerId, chips, cards, at: Date.now() }, (done) => {
    if (!done) return answer({ status: 'error', response: {} });
    account.chips = chips;
    answer({ status: won > 0 ? 'success' : 'lose', response: { chips: String(chips), cards: cards.join(','), win: String(won) } });
  });
}

const routes = { '/onUserLogin': login, '/getSlots': spin };

const server = https.createServer({
  cert: fs.readFileSync(path.join(folder, 'server.crt')),
  key: fs.readFileSync(path.join(folder, 'server.key')),
}, (req, res) => {
  // The sealed payload is raw Base64 after "?id=", as the client sends it: a '+' stays a '+'.
  const query = req.url.indexOf('?');
  const route = routes[query < 0 ? req.url : req.url.slice(0, query)];
  const id = query < 0 ? '' : req.url.slice(query + 1).replace(/^id=/, '');
  let body = null;
  try {
    body = open(decodeURIComponent(id));
  } catch (e) {
    body = null;
  }
  if (!route || !body) {
    res.writeHead(404);
    return res.end();
  }
  route(body, (record) => {
    res.writeHead(200, { 'Content-Type': 'text/plain' });
    res.end(seal(record));
  });
});
server.keepAliveTimeout = 60000;
server.listen(0, '127.0.0.1', () => process.stdout.write('PORT ' + server.address().port + '\n'));
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
