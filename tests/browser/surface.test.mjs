// The stand-in surface host's page mode: the page renders in headless Chromium with
// the `window.ormel` bridge, and this test plays the framework's side of the shared
// region through plain file reads and writes (coherent with the host's mapping).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const here = path.dirname(new URL(import.meta.url).pathname);
const repo = path.resolve(here, '../..');
const hostExe = process.env.ORMEL_SURFACE_HOST;

// The region's layout, as surface-protocol/region.h pins it.
const R = {
  size: 0xC89000, hostWord: 152, wantedW: 168, wantedH: 172, published: 128, hostSeq: 184,
  rings: 192, frames: 0x89000, frameBytes: 1024 * 1024 * 4,
  ringData: [4096, 0x9000, 0x49000], capacity: [1024, 0x40000, 0x40000],
};

let dir, file, fd, host, output = '';

function u32(off) { const b = Buffer.alloc(4); fs.readSync(fd, b, 0, 4, off); return b.readUInt32LE(0); }
function u64(off) { const b = Buffer.alloc(8); fs.readSync(fd, b, 0, 8, off); return b.readBigUInt64LE(0); }
function putU32(off, v) { const b = Buffer.alloc(4); b.writeUInt32LE(v >>> 0); fs.writeSync(fd, b, 0, 4, off); }
function ringCounts(i) { return { write: u32(R.rings + 24 * i + 12), read: u32(R.rings + 24 * i + 16) }; }

// Bytes at ring positions, each modulo the capacity.
function ringBytes(i, at, n) {
  const out = Buffer.alloc(n);
  for (let k = 0; k < n; k++) fs.readSync(fd, out, k, 1, R.ringData[i] + ((at + k) >>> 0) % R.capacity[i]);
  return out;
}
function ringPut(i, at, bytes) {
  for (let k = 0; k < bytes.length; k++) fs.writeSync(fd, bytes, k, 1, R.ringData[i] + ((at + k) >>> 0) % R.capacity[i]);
}

// The framework's side: a message to the page, a command to the host, the page's messages.
function sendToPage(text) {
  const body = Buffer.from(text, 'utf8');
  const { write } = ringCounts(1);
  const len = Buffer.alloc(4);
  len.writeUInt32LE(body.length);
  ringPut(1, write, len);
  ringPut(1, write + 4, body);
  putU32(R.rings + 24 + 12, write + 4 + Math.ceil(body.length / 4) * 4);
}
function sendCommand(code) {
  const { write } = ringCounts(0);
  const rec = Buffer.alloc(32);
  rec.writeUInt32LE(11, 0);
  rec.writeUInt32LE(code, 8);
  fs.writeSync(fd, rec, 0, 32, R.ringData[0] + (write % 1024) * 32);
  putU32(R.rings + 12, write + 1);
}
function fromPage() {
  const out = [];
  let { write, read } = ringCounts(2);
  while (read !== write) {
    const n = ringBytes(2, read, 4).readUInt32LE(0);
    out.push(ringBytes(2, read + 4, n).toString('utf8'));
    read = (read + 4 + Math.ceil(n / 4) * 4) >>> 0;
  }
  putU32(R.rings + 48 + 16, read);
  return out;
}

async function until(what, fn, ms = 20000) {
  const t0 = Date.now();
  for (;;) {
    const v = fn();
    if (v) return v;
    if (Date.now() - t0 > ms) throw new Error(`timed out waiting for ${what}; host said:\n${output}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

before(async () => {
  assert.ok(hostExe && fs.existsSync(hostExe), 'ORMEL_SURFACE_HOST must name the built host (run through run.sh)');
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ormel-surface-'));
  file = path.join(dir, 'phone_surface.shm');
  host = spawn(hostExe, ['--region', file, '--init', '--run-ms', '60000', '--page', path.join(here, 'surface_page.html'),
    '--page-host', path.join(repo, 'standin/surface-host/page_host.mjs')], { stdio: ['ignore', 'pipe', 'pipe'] });
  host.stdout.on('data', (d) => { output += d; });
  host.stderr.on('data', (d) => { output += d; });
  await until('the region', () => fs.existsSync(file) && fs.statSync(file).size >= R.size);
  fd = fs.openSync(file, 'r+');
  putU32(R.wantedW, 512);
  putU32(R.wantedH, 1024);
});

after(async () => {
  if (host && host.exitCode === null) {
    host.kill('SIGTERM');
    await new Promise((r) => host.once('exit', r));
  }
  if (fd !== undefined) fs.closeSync(fd);
  fs.rmSync(dir, { recursive: true, force: true });
});

test('the page comes up, talks through the bridge and shows in the frames', async () => {
  await until('the host word', () => u64(R.hostWord) !== 0n, 40000);
  const seen = [];
  await until('hello', () => (seen.push(...fromPage()), seen.includes('{"action":"hello"}')));

  sendToPage('{"type":"state","clock":"12:34","name":"Zoë \\"Z\\""}');
  await until('the echo', () => (seen.push(...fromPage()), seen.some((m) => m.startsWith('{"action":"echo"'))));
  const echo = JSON.parse(seen.find((m) => m.startsWith('{"action":"echo"')));
  assert.equal(echo.text, '{"type":"state","clock":"12:34","name":"Zoë \\"Z\\""}');

  // Overlong page messages are not passed on, and what the page sends after them still is.
  sendToPage('oversized');
  await until('the echo after the overlong ones', () => (seen.push(...fromPage()),
    seen.includes('{"action":"echo","text":"oversized"}')));
  assert.ok(seen.every((m) => Buffer.byteLength(m, 'utf8') <= 65536));
  assert.match(output, /host: page message of 300000 bytes not sent/);

  sendCommand(4);
  await until('the input', () => (seen.push(...fromPage()), seen.includes('{"action":"input","idx":4}')));

  // A frame of the page: 512 x 1024, the cyan band on top after the input, the dark page below.
  const seq0 = u64(R.hostSeq);
  await until('a new frame', () => u64(R.hostSeq) > seq0 + 1n);
  const published = u32(R.published);
  assert.ok(published & 4, 'a frame is published');
  const k = published & 3;
  const desc = 32 + 32 * k;
  assert.equal(u32(desc), 512);
  assert.equal(u32(desc + 4), 1024);
  const pixel = (x, y) => { const b = Buffer.alloc(4); fs.readSync(fd, b, 0, 4, R.frames + k * R.frameBytes + (y * 1024 + x) * 4); return [...b]; };
  assert.deepEqual(pixel(10, 10), [255, 229, 0, 255]); // B, G, R, A of rgb(0, 229, 255)
  assert.deepEqual(pixel(10, 900), [0x0f, 0x09, 0x08, 255]);
});
