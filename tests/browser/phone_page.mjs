// The phone page in headless Chromium with a fake `window.ormel` bridge: what the page
// sends is kept in window.__sent, state messages go in through the bridge's onmessage.
// Every request but the page's own, every page error and every console.error is kept in
// `problems`, which a test expects to stay empty.
import fs from 'node:fs';
import { chromium } from 'playwright-core';

export const PAGE_URL = 'http://ostrel.phone/index.html';

// The state document's keys in their order.
export const STATE_KEYS = ['type', 'version', 'clock', 'rep', 'alignment', 'alignLabel', 'totalEarned', 'totalOps', 'wins',
  'safe', 'safeLabel', 'morale', 'moraleLabel', 'fundOn', 'fundLabel', 'partyLabel', 'fallenCount', 'avail',
  'crewCount', 'crewCap', 'backupCount', 'maxBackup', 'hangOut', 'lethality', 'notify', 'speech', 'heliCam',
  'phoneUiDefault', 'crewMarkers', 'promptStyle', 'padChord', 'colourName', 'garageTuned', 'debugFreeCalls',
  'mgrSlots', 'jobSlots', 'recSlots', 'favour', 'upgrades', 'dispatch', 'activeOps', 'prospects', 'soldiers',
  'managers', 'fences', 'garage', 'lastCalledIdx', 'lastCalledLabel', 'lastCalledFee', 'meeting', 'heist', 'riding',
  'chat'];

export async function launchBrowser() {
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--disable-quic'];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
}

// bridge: false leaves window.ormel out at load (the host brings it later).
export async function openPhone(browser, pageFile, { bridge = true, width = 512, height = 1024 } = {}) {
  const html = fs.readFileSync(pageFile);
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  const problems = [];
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url === PAGE_URL)
      return route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html });
    problems.push(`request ${url}`);
    return route.abort();
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console.error: ${m.text()}`); });
  await page.addInitScript((withBridge) => {
    window.__sent = [];
    if (withBridge)
      window.ormel = { send: (t) => { window.__sent.push(t); }, onmessage: null, oninput: null };
  }, bridge);
  await page.goto(PAGE_URL);

  const phone = {
    page,
    problems,
    sent: () => page.evaluate(() => window.__sent.slice()),
    clearSent: () => page.evaluate(() => { window.__sent.length = 0; }),
    // A message through the bridge: a document is sent as its JSON text, anything else as it is.
    push: (msg) => page.evaluate((m) => window.ormel.onmessage(m),
      msg !== null && typeof msg === 'object' ? JSON.stringify(msg) : msg),
    pushRaw: (fn, arg) => page.evaluate(fn, arg),
    tab: (name) => page.click(`#tabs button[data-tab="${name}"]`),
    activeTab: () => page.evaluate(() => document.querySelector('#tabs button.on')?.getAttribute('data-tab') ?? null),
    // The buttons of the view in order: label, value, whether focused, whether a local toggle.
    buttons: () => page.evaluate(() => [...document.querySelectorAll('#view button')].map((b) => ({
      label: (b.querySelector('.t') || b).textContent,
      value: b.querySelector('.v')?.textContent ?? null,
      focused: b.classList.contains('focus'),
      toggle: b.classList.contains('toggle'),
    }))),
    focused: () => page.evaluate(() => {
      const all = document.querySelectorAll('.focus');
      if (all.length > 1) return `${all.length} focused buttons`;
      return all.length ? (all[0].querySelector('.t') || all[0]).textContent : null;
    }),
    // A navigation event as the host sends it; answers whether the page consumed it.
    nav: (dir) => page.evaluate((d) => !window.dispatchEvent(new CustomEvent('ormel-nav', { detail: d, cancelable: true })), dir),
    input: (code) => page.evaluate((c) => window.ormel.oninput(c), code),
    viewText: () => page.evaluate(() => document.getElementById('view').textContent),
    headerText: () => page.evaluate(() => document.getElementById('status').innerText + '\n' + document.getElementById('head').innerText),
    // Opens every local section of the view (managers roster, squads).
    openAll: () => page.evaluate(() => {
      for (let guard = 0; guard < 100; guard++) {
        const closed = [...document.querySelectorAll('#view button.toggle')].find((b) => !b.classList.contains('open'));
        if (!closed) return;
        closed.click();
      }
    }),
    // Clicks every button of the view once: [label, the text it sent or null].
    clickAll: () => page.evaluate(() => [...document.querySelectorAll('#view button')].map((b) => {
      const label = (b.querySelector('.t') || b).textContent;
      if (b.classList.contains('toggle')) return [label, null];
      const n = window.__sent.length;
      b.click();
      return [label, window.__sent.length > n ? window.__sent[window.__sent.length - 1] : null];
    })),
    close: () => context.close(),
  };
  return phone;
}
