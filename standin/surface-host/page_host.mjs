// The stand-in surface host's page side: renders the phone app's page in headless
// Chromium with a `window.ormel` bridge, talking to the region side
// (ormel_surface_host --page) over its standard input and output, one line each:
//   in:  "M <base64>" a message for the page, "C <code>" a navigation command, "Q" quit
//   out: "R" ready, "S <base64>" the page sent a message, "F <w> <h> <file>" a frame (RGBA)
//   node page_host.mjs <page.html> <width> <height> <frame-dir>
// With ORMEL_PAGE_CDP_PORT set, the browser also listens for a debugging client on that
// loopback port (a test then looks at and clicks the very page the host renders).
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';
import { pathToFileURL } from 'node:url';

const here = path.dirname(new URL(import.meta.url).pathname);
const repo = path.resolve(here, '../..');
const modules = process.env.ORMEL_NODE_MODULES || path.join(repo, 'tests/browser/node_modules');
const { chromium } = await import(pathToFileURL(path.join(modules, 'playwright-core/index.mjs')).href);
const { decodePng } = await import(pathToFileURL(path.join(repo, 'tests/browser/png.mjs')).href);

const [pageFile, widthText, heightText, frameDir] = process.argv.slice(2);
const width = Math.min(1024, Math.max(64, Number(widthText) || 512));
const height = Math.min(1024, Math.max(64, Number(heightText) || 1024));
const out = (line) => process.stdout.write(line + '\n');

const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-quic'];
if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
const cdpPort = Number(process.env.ORMEL_PAGE_CDP_PORT || 0);
if (Number.isInteger(cdpPort) && cdpPort > 0 && cdpPort < 65536)
  args.push(`--remote-debugging-port=${cdpPort}`, '--remote-debugging-address=127.0.0.1');
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
const page = await browser.newPage({ viewport: { width, height }, deviceScaleFactor: 1 });
await page.exposeFunction('__ormelSend', (text) => out('S ' + Buffer.from(String(text), 'utf8').toString('base64')));
await page.addInitScript(() => {
  window.ormel = { send: (text) => window.__ormelSend(String(text)), onmessage: null, oninput: null };
});
await page.goto(pathToFileURL(path.resolve(pageFile)).href);
await page.evaluate(() => window.dispatchEvent(new Event('ormel:ready')));
out('R');

let busy = Promise.resolve();
const queue = (fn) => (busy = busy.then(fn).catch((e) => process.stderr.write(`page host: ${e}\n`)));
let frames = 0;
let stopping = false;

const lines = readline.createInterface({ input: process.stdin });
lines.on('line', (line) => {
  if (line === 'Q') {
    stopping = true;
    queue(async () => {
      await browser.close();
      process.exit(0);
    });
  } else if (line.startsWith('M ')) {
    const text = Buffer.from(line.slice(2), 'base64').toString('utf8');
    queue(() => page.evaluate((t) => {
      if (typeof window.ormel.onmessage === 'function') window.ormel.onmessage(t);
      else window.dispatchEvent(new CustomEvent('ormelmessage', { detail: t }));
    }, text));
  } else if (line.startsWith('C ')) {
    const code = Number(line.slice(2));
    queue(() => page.evaluate((c) => {
      if (typeof window.ormel.oninput === 'function') window.ormel.oninput(c);
    }, code));
  }
});
lines.on('close', () => {
  stopping = true;
  queue(async () => {
    await browser.close();
    process.exit(0);
  });
});

// A frame every 200 ms: a screenshot, decoded to RGBA, handed over as a file.
const shoot = async () => {
  if (stopping)
    return;
  const png = await page.screenshot({ type: 'png' });
  const { width: w, height: h, data } = decodePng(png);
  const file = path.join(frameDir, `frame-${frames++ % 2}.rgba`);
  fs.writeFileSync(file, data);
  out(`F ${w} ${h} ${file}`);
};
setInterval(() => queue(shoot), 200);
