import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
const root = path.dirname(new URL(import.meta.url).pathname);
const files = { '/index.html': path.join(root, 'index.html'), '/harness.swf': '/tmp/harness.swf',
  '/speech.gfx': '/work/main/build-movies/gen/speech.gfx', '/menu.gfx': '/work/main/build-movies/gen/menu.gfx' };
const server = http.createServer((req, res) => {
  const u = new URL(req.url, 'http://x').pathname;
  let f = files[u];
  if (!f && u.startsWith('/ruffle/')) f = path.join(root, 'node_modules/@ruffle-rs/ruffle', u.slice(8));
  if (!f || !fs.existsSync(f)) { res.writeHead(404); res.end(); return; }
  const type = f.endsWith('.html') ? 'text/html' : f.endsWith('.js') ? 'text/javascript' : f.endsWith('.wasm') ? 'application/wasm' : 'application/octet-stream';
  res.writeHead(200, { 'content-type': type }); fs.createReadStream(f).pipe(res);
});
await new Promise(r => server.listen(0, '127.0.0.1', r));
const port = server.address().port;
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox','--disable-gpu','--disable-background-networking','--disable-component-update','--disable-sync','--no-first-run','--disable-quic'] });
const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
page.on('console', m => console.log('console:', m.text()));
await page.goto(`http://127.0.0.1:${port}/index.html`);
await page.evaluate((m) => window.startHarness(m), process.argv[2] || 'speech.gfx');
await page.waitForFunction(() => window.harnessState !== null, null, { timeout: 20000 }).catch(e => console.log('timeout'));
console.log('state', await page.evaluate(() => window.harnessState));
const cmd = process.argv[3];
if (cmd) { const r = await page.evaluate(c => eval(c), cmd); console.log('result', JSON.stringify(r)); }
await page.waitForTimeout(500);
await page.screenshot({ path: '/tmp/smoke.png' });
await browser.close(); server.close();
