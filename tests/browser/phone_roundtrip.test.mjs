// The phone page against the real library: the mod runs in the native stand-in host
// (ormel_phone_play), the stand-in surface host renders the page the library wrote into
// the game folder, and this test looks at and clicks that very page over the browser's
// debugging port. Every message the library sends the page is kept by the host (--messages).
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { STATE_KEYS } from './phone_page.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const repo = path.resolve(here, '../..');
const playExe = process.env.ORMEL_PHONE_PLAY;
const hostExe = process.env.ORMEL_SURFACE_HOST;
const pageDump = process.env.ORMEL_PHONE_PAGE;
// The phone app answers actions and pushes its state only once it is built.
const appBuilt = process.env.ORMEL_PHONE_APP === '1';

const RINGS = 192;
let dir, play, host, browser, page, fd;
let playOut = '', hostOut = '';

async function until(what, fn, ms = 30000) {
  const t0 = Date.now();
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() - t0 > ms)
      throw new Error(`timed out waiting for ${what}\nplay said:\n${playOut}\nhost said:\n${hostOut.slice(-4000)}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
}
function u32(off) { const b = Buffer.alloc(4); fs.readSync(fd, b, 0, 4, off); return b.readUInt32LE(0); }
// Ring 2 (page to framework) is empty: the library took everything the page sent.
const pageRingDrained = () => u32(RINGS + 48 + 12) === u32(RINGS + 48 + 16);
const messages = () => {
  const file = path.join(dir, 'messages.txt');
  if (!fs.existsSync(file)) return [];
  return fs.readFileSync(file, 'utf8').split('\n').filter(Boolean).map((l) => Buffer.from(l, 'base64').toString('utf8'));
};
const safeShown = () => page.evaluate(() => document.querySelector('#figSafe .n').textContent);
const viewText = () => page.evaluate(() => document.getElementById('view').textContent);

before(async () => {
  for (const v of ['ORMEL_PHONE_PLAY', 'ORMEL_SURFACE_HOST', 'ORMEL_PHONE_PAGE'])
    assert.ok(process.env[v], `${v} must be set (run through tests/browser/run.sh)`);
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ormel-phone-'));
  play = spawn(playExe, ['--game', dir, '--run-ms', '120000'], { stdio: ['ignore', 'pipe', 'pipe'] });
  play.stdout.on('data', (d) => { playOut += d; });
  play.stderr.on('data', (d) => { playOut += d; });
  const pageFile = path.join(dir, 'surfaces/apps/vellmark/index.html');
  const region = path.join(dir, 'phone_surface.shm');
  await until('the page and the region in the game folder', () => fs.existsSync(pageFile) && fs.existsSync(region)
    && fs.statSync(region).size >= 0xC89000);
  fd = fs.openSync(region, 'r');
  const port = await freePort();
  host = spawn(hostExe, ['--region', region, '--run-ms', '120000', '--page', pageFile,
    '--page-host', path.join(repo, 'standin/surface-host/page_host.mjs'), '--messages', path.join(dir, 'messages.txt')],
  { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, ORMEL_PAGE_CDP_PORT: String(port) } });
  host.stdout.on('data', (d) => { hostOut += d; });
  host.stderr.on('data', (d) => { hostOut += d; });
  await until('the host up', () => hostOut.includes('host: up'), 60000);
  browser = await until('the page host\'s browser', () => chromium.connectOverCDP(`http://127.0.0.1:${port}`).catch(() => null));
  page = await until('the page', async () => {
    for (const c of browser.contexts())
      for (const p of c.pages())
        if (await p.title().catch(() => '') === 'OSTREL OS') return p;
    return null;
  });
});

after(async () => {
  await browser?.close().catch(() => {});
  if (dir) fs.writeFileSync(path.join(dir, 'phone_play.stop'), 'stop');
  const ended = (p) => p && p.exitCode === null ? new Promise((r) => p.once('exit', r)) : Promise.resolve();
  const playEnded = ended(play);
  await Promise.race([playEnded, new Promise((r) => setTimeout(r, 10000))]);
  if (play && play.exitCode === null) play.kill('SIGKILL');
  if (host && host.exitCode === null) {
    host.kill('SIGTERM');
    await ended(host);
  }
  if (fd !== undefined) fs.closeSync(fd);
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

describe('phone page against the library', () => {
  test('the library wrote its page byte for byte, and the page\'s messages reach it', async () => {
    assert.ok(fs.readFileSync(path.join(dir, 'surfaces/apps/vellmark/index.html')).equals(fs.readFileSync(pageDump)),
      'the page in the game folder is the one the library holds');
    await until('the app chosen', () => playOut.includes('phone-play: the phone shows the app'));
    await until('hello', () => hostOut.includes('host: page sent {"action":"hello"}'));
    await page.click('#tabs button[data-tab="comms"]');
    await page.getByRole('button', { name: '+$250K Safe' }).click();
    await until('the click', () => hostOut.includes('host: page sent {"action":"dbg","idx":8}'));
    await until('the library taking the page\'s messages', () => pageRingDrained());
  });

  test('a round trip: the Safe, a crew request answered yes and no, every document whole',
    { skip: !appBuilt && 'the phone app does not answer actions or push its state yet' }, async () => {
      await page.click('#tabs button[data-tab="comms"]');
      await until('the first state', () => messages().length > 0);
      const before = await until('the Safe shown', async () => { const s = await safeShown(); return s !== '$0' && s; });
      await page.getByRole('button', { name: '+$250K Safe' }).click();
      const want = '$' + (Number(before.replace(/[$,]/g, '')) + 250000).toLocaleString('en-US');
      await until(`the header showing ${want}`, async () => (await safeShown()) === want);

      await page.click('#tabs button[data-tab="hq"]');
      for (const [favour, answer] of [['favour 1', /^Yes \(/], ['favour 4', /^No$/]]) {
        fs.writeFileSync(path.join(dir, 'mods/ormel_vellmark.quicktest'), favour + '\n');
        await until(`the request of "${favour}"`, async () => (await viewText()).includes('Crew Request Open'));
        await page.getByRole('button', { name: answer }).click();
        await until(`the request card gone after ${answer}`, async () => !(await viewText()).includes('Crew Request Open'));
      }

      const docs = messages();
      assert.ok(docs.length >= 4, `${docs.length} documents`);
      for (const text of docs) {
        const doc = JSON.parse(text);
        assert.deepEqual(Object.keys(doc), STATE_KEYS);
        assert.equal(doc.type, 'state');
      }
    });
});
