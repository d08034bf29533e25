// The framework's movies in a real AS3 player: Ruffle in headless Chromium, driven by Playwright.
// The harness movie loads a movie exactly as the generator wrote it (signature switched for this
// player only), and the page calls its root methods through ExternalInterface.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { decodePng, encodePng } from './png.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const moviesDir = process.env.ORMEL_MOVIES_DIR;
const harnessFile = process.env.ORMEL_HARNESS;
const artifacts = process.env.ORMEL_ARTIFACTS;
const background = [0x2a, 0x3a, 0x4a];

// Layout of the menu panel, as the menu movie draws it.
const panel = { x: 64, y: 64, w: 520, banner: 76, sub: 34, row: 38, mark: 32, pad: 12 };
const rowTop = (i) => panel.y + panel.banner + panel.sub + i * panel.row;

let server, browser, base;

const images = {
  '/img/red.png': encodePng(16, 16, [230, 20, 20]),
  '/img/green.png': encodePng(16, 16, [20, 200, 40]),
};

before(async () => {
  for (const v of ['ORMEL_MOVIES_DIR', 'ORMEL_HARNESS', 'ORMEL_ARTIFACTS'])
    assert.ok(process.env[v], `${v} must be set (run through tests/browser/run.sh)`);
  const files = {
    '/index.html': path.join(here, 'index.html'),
    '/harness.swf': harnessFile,
    '/menu.gfx': path.join(moviesDir, 'menu.gfx'),
    '/speech.gfx': path.join(moviesDir, 'speech.gfx'),
  };
  server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1').pathname;
    if (images[url]) {
      res.writeHead(200, { 'content-type': 'image/png' });
      res.end(images[url]);
      return;
    }
    let file = files[url];
    if (!file && url.startsWith('/ruffle/'))
      file = path.join(here, 'node_modules/@ruffle-rs/ruffle', path.normalize(url.slice(8)).replace(/^(\.\.[/\\])+/, ''));
    if (!file || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const type = file.endsWith('.html') ? 'text/html' : file.endsWith('.js') ? 'text/javascript'
      : file.endsWith('.wasm') ? 'application/wasm' : 'application/octet-stream';
    res.writeHead(200, { 'content-type': type });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--disable-quic'];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function openMovie(name) {
  const page = await browser.newPage({ viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 1 });
  await page.goto(`${base}/index.html`);
  await page.evaluate((m) => window.startHarness(m), `/${name}`);
  await page.waitForFunction(() => window.harnessState !== null, null, { timeout: 30000 });
  assert.equal(await page.evaluate(() => window.harnessState), 'loaded');
  const player = (fn, ...a) => page.evaluate(([fn, a]) => document.getElementById('player')[fn](...a), [fn, a]);
  let shots = 0;
  return {
    page,
    call: (method, args) => player('harness_call', method, args),
    get: (variable) => player('harness_get', variable),
    probe: (p) => player('harness_probe', p),
    // Screenshots until check(image) holds (the player draws on its next frame); the last one is kept.
    async until(label, check, timeout = 8000) {
      const file = path.join(artifacts, `${name.replace('.gfx', '')}-${String(++shots).padStart(2, '0')}-${label}.png`);
      const start = Date.now();
      let last;
      for (;;) {
        const png = await page.screenshot();
        last = decodePng(png);
        if (check(last)) {
          fs.writeFileSync(file, png);
          return last;
        }
        if (Date.now() - start > timeout) {
          fs.writeFileSync(file, png);
          assert.fail(`${label}: the screen never showed what was expected (see ${file})`);
        }
        await page.waitForTimeout(100);
      }
    },
    close: () => page.close(),
  };
}

function pixel(img, x, y) {
  const o = (y * img.width + x) * 4;
  return [img.data[o], img.data[o + 1], img.data[o + 2]];
}
const near = (a, b, tol = 8) => a.every((v, i) => Math.abs(v - b[i]) <= tol);
const bright = ([r, g, b]) => r > 200 && g > 200 && b > 200;
const dark = ([r, g, b]) => r < 60 && g < 60 && b < 60;
function count(img, [x0, y0, x1, y1], pred) {
  let n = 0;
  for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) if (pred(pixel(img, x, y))) n++;
  return n;
}
function rightmost(img, [x0, y0, x1, y1], pred) {
  for (let x = x1 - 1; x >= x0; x--) for (let y = y0; y < y1; y++) if (pred(pixel(img, x, y))) return x;
  return -1;
}
const isBackground = (p) => near(p, background, 6);
const blank = (img) => count(img, [0, 0, img.width, img.height], (p) => !isBackground(p)) === 0;

// The library's advance table, as generated beside the movies.
function advanceTable() {
  const src = fs.readFileSync(path.join(moviesDir, 'movies.gen.cpp'), 'utf8');
  const table = new Map();
  for (const m of src.matchAll(/\{0x([0-9A-F]+), (\d+), (\d+)\}/g))
    table.set(parseInt(m[1], 16), [Number(m[2]), Number(m[3])]);
  return table;
}
function textWidth(table, text, bold, size) {
  let units = 0;
  for (const ch of text) units += (table.get(ch.codePointAt(0)) ?? table.get(0x3f))[bold ? 1 : 0];
  return (units * size) / 2048;
}

describe('menu and images movie', () => {
  let m;
  before(async () => { m = await openMovie('menu.gfx'); });
  after(async () => { await m.close(); });

  const page = [
    'a\tRecruit nearby\t',
    's\tRoster\t12',
    '1\tFollowers\t',
    '0\tBackup\t',
    'a\tSafe\t$12,500',
    's\tGarage\t',
    'a\tÉquipe — café\t€5',
  ];

  test('ormel_set draws the banner, the rows and the description of a page', async () => {
    const answer = await m.call('ormel_set', ['Ostrel Crew', null, '3/7', page.join('\n'), 2,
      'Followers walk with you and fight beside you.', 'Search:', 'No matches']);
    assert.equal(answer, true);

    assert.equal(await m.probe('title_tf.text'), 'Ostrel Crew');
    assert.equal(await m.probe('sub_pos.visible'), true);
    assert.equal(await m.probe('sub_pos.text'), '3/7');
    assert.equal(await m.probe('sub_search.visible'), false);
    for (const [i, line] of page.entries()) {
      const [, label, value] = line.split('\t');
      assert.equal(await m.probe(`rows.${i}.visible`), true, `row ${i}`);
      assert.equal(await m.probe(`rows.${i}.label_tf.text`), label);
      assert.equal(await m.probe(`rows.${i}.value_tf.text`), value);
      assert.equal(await m.probe(`rows.${i}.mark_tf.visible`), line[0] === 's', `submenu mark of row ${i}`);
    }
    assert.equal(await m.probe('rows.7.visible'), false);
    assert.equal(await m.probe('desc_tf.visible'), true);

    const img = await m.until('page', (i) => count(i, [panel.x, panel.y, panel.x + panel.w, panel.y + panel.banner], bright) > 200);
    // Banner: its colour around the title.
    assert.ok(near(pixel(img, panel.x + 4, panel.y + 4), [0x15, 0x4e, 0x7b], 12), 'banner colour');
    // Every unselected row has white text; the selected row is light with dark text.
    const selectedTop = rowTop(2);
    for (const i of [0, 1, 3, 4, 5, 6])
      assert.ok(count(img, [panel.x + 8, rowTop(i) + 4, panel.x + 300, rowTop(i) + panel.row - 4], bright) > 30, `text of row ${i}`);
    assert.ok(bright(pixel(img, panel.x + 4, selectedTop + 4)), 'selected row background');
    assert.ok(count(img, [panel.x + 8, selectedTop + 4, panel.x + 300, selectedTop + panel.row - 4], dark) > 30, 'selected row text');
    // Values end at the right edge of the text column.
    const valueEnd = rightmost(img, [panel.x + 250, rowTop(4) + 4, panel.x + panel.w - panel.mark, rowTop(4) + panel.row - 4], bright);
    const column = panel.x + panel.w - panel.mark - panel.pad;
    assert.ok(valueEnd > column - 10 && valueEnd <= column, `value right-aligned (ends at ${valueEnd}, column ${column})`);
    // Submenu mark in the mark column of row 1, none on row 0.
    const markColumn = (i) => [panel.x + panel.w - panel.mark, rowTop(i) + 4, panel.x + panel.w, rowTop(i) + panel.row - 4];
    assert.ok(count(img, markColumn(1), bright) > 5, 'submenu mark');
    assert.equal(count(img, markColumn(0), bright), 0, 'no mark on an action row');
    // Toggles: an outlined box, filled when on (row 2 is on and selected, row 3 is off).
    const boxCentre = (i) => [panel.x + panel.w - panel.mark / 2, rowTop(i) + panel.row / 2];
    assert.ok(count(img, markColumn(3), bright) > 20, 'toggle box outline');
    assert.ok(!bright(pixel(img, ...boxCentre(3))), 'an off toggle is empty');
    assert.ok(dark(pixel(img, ...boxCentre(2))), 'an on toggle is filled');
    // Description under the rows.
    const descTop = rowTop(page.length) + 4;
    assert.ok(count(img, [panel.x + 8, descTop, panel.x + panel.w, descTop + 40], (p) => p[0] > 160) > 30, 'description');
    // Nothing outside the panel.
    assert.equal(count(img, [panel.x + panel.w + 8, 0, 1920, 1080], (p) => !isBackground(p)), 0);
  });

  test('the search line, and the no-matches row when a search finds nothing', async () => {
    assert.equal(await m.call('ormel_set', ['Garage', 'sea', '0/0', '', -1, '', 'Search:', 'No matches']), true);
    assert.equal(await m.probe('sub_search.visible'), true);
    assert.equal(await m.probe('sub_search.text'), 'Search: sea_');
    assert.equal(await m.probe('sub_pos.visible'), false);
    assert.equal(await m.probe('rows.0.visible'), true);
    assert.equal(await m.probe('rows.0.label_tf.text'), 'No matches');
    assert.equal(await m.probe('rows.1.visible'), false);
    assert.equal(await m.probe('desc_tf.visible'), false);
    const img = await m.until('no-matches', (i) => count(i, [panel.x + 8, rowTop(0) + 4, panel.x + 300, rowTop(0) + panel.row - 4], (p) => p[0] > 120) > 30
      && count(i, [panel.x, rowTop(1), panel.x + panel.w, rowTop(1) + panel.row], (p) => p[0] > 120) === 0);
    assert.ok(count(img, [panel.x + 8, panel.y + panel.banner, panel.x + 300, rowTop(0)], (p) => p[0] > 150) > 30, 'search line');

    assert.equal(await m.call('ormel_set', ['Garage', 'sea', '1/1', 's\tSeaplane\t$250,000', 0, '', 'Search:', 'No matches']), true);
    assert.equal(await m.probe('rows.0.label_tf.text'), 'Seaplane');
    assert.equal(await m.probe('rows.0.value_tf.text'), '$250,000');
    assert.equal(await m.probe('rows.1.visible'), false);
  });

  test('long texts are cut with an ellipsis: a label and its value never overlap, the search line keeps its end', async () => {
    // The text prompt shows its text (up to 40 characters) as row 0's value and on the search line.
    const wide = 'W'.repeat(40), cyrillic = '\u0428'.repeat(40);
    const rows = [['a', 'OK', wide], ['a', cyrillic, '12'], ['a', cyrillic, wide], ['s', wide, '']];
    assert.equal(await m.call('ormel_set', [`Name ${wide}`, wide, '1/4', rows.map((r) => r.join('\t')).join('\n'), 0,
      'Enter accepts', 'Search:', 'No matches']), true);
    const field = async (p) => Object.fromEntries(await Promise.all(['x', 'width', 'text', 'textWidth']
      .map(async (k) => [k, await m.probe(`${p}.${k}`)])));
    // A shown text is the whole text, or its start followed by an ellipsis; a field never clips it.
    const cutOrWhole = (shown, text, what) => {
      assert.ok(shown.text === text || (shown.text.endsWith('\u2026') && text.startsWith(shown.text.slice(0, -1))),
        `${what}: "${shown.text}"`);
      assert.ok(shown.textWidth <= shown.width - 4 + 0.5, `${what}: ${shown.textWidth} px in a ${shown.width} px field`);
    };
    cutOrWhole(await field('title_tf'), `Name ${wide}`, 'title');
    const column = panel.x + panel.w - panel.mark - panel.pad;
    const spans = [];
    for (const [i, [, label, value]] of rows.entries()) {
      const l = await field(`rows.${i}.label_tf`), v = await field(`rows.${i}.value_tf`);
      cutOrWhole(l, label, `label of row ${i}`);
      cutOrWhole(v, value, `value of row ${i}`);
      // A field keeps 2 pixels clear on either side; the label is left-aligned, the value right-aligned.
      const labelEnd = l.x + 2 + l.textWidth, valueStart = v.x + v.width - 2 - v.textWidth;
      assert.ok(labelEnd <= column && v.x + v.width - 2 <= column, `row ${i} stays in its column`);
      if (value !== '')
        assert.ok(valueStart - labelEnd >= panel.pad - 1, `row ${i}: label ends at ${labelEnd}, value starts at ${valueStart}`);
      spans.push([labelEnd, valueStart]);
    }
    assert.equal((await field('rows.0.label_tf')).text, 'OK', 'a short label stays whole');
    assert.equal((await field('rows.1.value_tf')).text, '12', 'a short value stays whole');
    const search = await field('sub_search');
    assert.match(search.text, /^Search: \u2026W+_$/, 'the search line shows the end of the text and the cursor');
    assert.ok(search.textWidth <= search.width - 4 + 0.5, `search line: ${search.textWidth} px in a ${search.width} px field`);

    const subTop = panel.y + panel.banner, subText = (p) => p[0] > 150;
    const img = await m.until('long-texts', (i) => count(i, [panel.x + 8, subTop, panel.x + panel.w, rowTop(0)], subText) > 100
      && count(i, [panel.x + 8, rowTop(3) + 4, panel.x + 300, rowTop(3) + panel.row - 4], bright) > 30);
    // On screen: nothing drawn between each label and its value (row 0 is selected: dark text).
    for (const i of [0, 1, 2]) {
      const [labelEnd, valueStart] = spans[i];
      const ink = i === 0 ? dark : bright;
      const band = (x0, x1) => [Math.round(x0), rowTop(i) + 4, Math.round(x1), rowTop(i) + panel.row - 4];
      assert.equal(count(img, band(labelEnd + 2, valueStart - 2), ink), 0, `gap of row ${i}`);
      assert.ok(count(img, band(labelEnd - 16, labelEnd), ink) > 3 && count(img, band(valueStart, valueStart + 16), ink) > 3,
        `label and value of row ${i} on screen`);
    }
    // The search line ends with the cursor, drawn whole inside the panel: its last columns hold only
    // the underline, low in the line.
    const right = rightmost(img, [panel.x + 8, subTop, panel.x + panel.w, rowTop(0)], subText);
    assert.ok(right > panel.x + 300 && right <= panel.x + panel.w - panel.pad - 2, `search line ends at ${right}`);
    let top = Infinity;
    for (let x = right - 3; x <= right; x++)
      for (let y = subTop; y < rowTop(0); y++) if (subText(pixel(img, x, y))) top = Math.min(top, y);
    assert.ok(top >= subTop + panel.sub - 14, `the last columns of the search line start at y ${top}`);
  });

  test('at most ten rows are shown', async () => {
    const rows = Array.from({ length: 12 }, (_, i) => `a\tRow ${i + 1}\t`).join('\n');
    assert.equal(await m.call('ormel_set', ['Long', null, '1/12', rows, 0, '', 'Search:', 'No matches']), true);
    for (let i = 0; i < 10; i++) assert.equal(await m.probe(`rows.${i}.label_tf.text`), `Row ${i + 1}`);
    assert.equal(await m.probe('rows.length'), 10);
    await m.until('ten-rows', (i) => count(i, [panel.x + 8, rowTop(9) + 4, panel.x + 300, rowTop(9) + panel.row - 4], bright) > 20
      && count(i, [0, rowTop(10), 1920, 1080], (p) => !isBackground(p)) === 0);
  });

  test('ormel_hide leaves nothing on screen, and the next ormel_set shows the panel again', async () => {
    assert.equal(await m.call('ormel_set', ['Ostrel Crew', null, '1/2', 'a\tOne\t\na\tTwo\t', 0, '', 'Search:', 'No matches']), true);
    await m.until('before-hide', (i) => !blank(i));
    assert.equal(await m.call('ormel_hide', []), true);
    await m.until('hidden', blank);
    assert.equal(await m.call('ormel_set', ['Ostrel Crew', null, '1/2', 'a\tOne\t\na\tTwo\t', 0, '', 'Search:', 'No matches']), true);
    await m.until('shown-again', (i) => count(i, [panel.x, panel.y, panel.x + panel.w, panel.y + panel.banner], bright) > 200);
    assert.equal(await m.call('ormel_hide', []), true);
    await m.until('hidden-again', blank);
  });

  test('ormel_images shows the listed images at their place and size and drops the others', async () => {
    const red = [230, 20, 20], green = [20, 200, 40];
    const answer = await m.call('ormel_images', ['/img/red.png\t1200\t100\t64\t32\n/img/missing.png\t10\t10\t50\t50\n/img/green.png\t1400\t300\t20\t80']);
    assert.equal(answer, 3);
    const img = await m.until('images', (i) => near(pixel(i, 1232, 116), red, 20) && near(pixel(i, 1410, 340), green, 20));
    // Scaled to the asked size: 64 x 32 and 20 x 80 from 16 x 16 files.
    assert.ok(near(pixel(img, 1261, 130), red, 20) && isBackground(pixel(img, 1268, 116)) && isBackground(pixel(img, 1232, 136)), 'red image size');
    assert.ok(near(pixel(img, 1417, 377), green, 20) && isBackground(pixel(img, 1424, 340)), 'green image size');
    assert.equal(count(img, [0, 0, 100, 100], (p) => !isBackground(p)), 0, 'a missing file shows nothing');

    assert.equal(await m.call('ormel_images', ['/img/green.png\t1400\t300\t20\t80']), 1);
    await m.until('one-image', (i) => isBackground(pixel(i, 1232, 116)) && near(pixel(i, 1410, 340), green, 20));
    assert.equal(await m.call('ormel_images', ['']), 0);
    await m.until('no-images', blank);
  });
});

describe('speech movie', () => {
  let s;
  const table = advanceTable();
  // Two bubbles and a subtitle, laid out as the library does (box sizes from the advance table).
  const frame = [
    ['b', 600, 400, 100, 100, 0x9fc3ea, 300, 94, 22, '\u2605 Marco', 'Hello there, how are\rthings going?'],
    ['b', 1400, 500, 75, 60, 0xff8000, 200, 48, 0, '', 'Hi!'],
    ['s', 960, 1000, 150, 90, 0xffffff, 500, 71, 22, 'Narrator', 'The city never sleeps.'],
  ];
  const text = (lines) => lines.map((l) => l.join('\t')).join('\n');

  before(async () => { s = await openMovie('speech.gfx'); });
  after(async () => { await s.close(); });

  test('speech_stage describes the set-up', async () => {
    const stage = await s.get('speech_stage');
    assert.match(stage, /fonts: SpeechFont, SpeechFontBold/);
    assert.match(stage, /stage: /);
  });

  test('speech_frame draws every line of the frame and answers their number', async () => {
    assert.equal(await s.call('speech_frame', [text(frame)]), 3);
    assert.equal(await s.get('speech_error'), '');
    for (let i = 0; i < 3; i++) {
      assert.equal(await s.probe(`lines.${i}.visible`), true);
      assert.equal(await s.probe(`lines.${i}.name_tf.text`), frame[i][9]);
      assert.equal(await s.probe(`lines.${i}.rows_tf.text`), frame[i][10]);
    }
    // The player measures the text with the same advances the library lays it out with.
    const rowWidth = await s.probe('lines.0.rows_tf.textWidth');
    const expected = textWidth(table, 'Hello there, how are', false, 20);
    assert.ok(Math.abs(rowWidth - expected) <= 2, `row width ${rowWidth}, table says ${expected}`);
    const nameWidth = await s.probe('lines.0.name_tf.textWidth');
    const expectedName = textWidth(table, '\u2605 Marco', true, 17);
    assert.ok(Math.abs(nameWidth - expectedName) <= 2, `name width ${nameWidth}, table says ${expectedName}`);

    const colour = (c) => [(c >> 16) & 255, (c >> 8) & 255, c & 255];
    const img = await s.until('frame', (i) => count(i, [450, 294, 750, 388], (p) => near(p, colour(0x9fc3ea), 40)) > 50);
    // Bubble: box above its anchor, tail down to the anchor point, nothing above the box.
    assert.ok(!isBackground(pixel(img, 600, 395)), 'tail of the first bubble');
    assert.ok(isBackground(pixel(img, 600, 285)), 'nothing above the first bubble');
    assert.ok(isBackground(pixel(img, 440, 340)), 'box width');
    // Second bubble at 75 % size and 60 % alpha: its box spans 75 px either side of its anchor.
    assert.ok(!isBackground(pixel(img, 1400 - 70, 500 - 20)) && isBackground(pixel(img, 1400 - 80, 500 - 20)), 'scaled bubble');
    // Subtitle: box centred on x with its bottom at y, white text inside.
    assert.ok(count(img, [960 - 375, 1000 - 106, 960 + 375, 1000], bright) > 100, 'subtitle text');
    assert.ok(isBackground(pixel(img, 960, 1003)), 'subtitle bottom');
  });

  test('a line missing from the next frame is hidden', async () => {
    assert.equal(await s.call('speech_frame', [text([frame[0]])]), 1);
    assert.equal(await s.probe('lines.1.visible'), false);
    assert.equal(await s.probe('lines.2.visible'), false);
    await s.until('one-line', (i) => count(i, [1200, 0, 1920, 1080], (p) => !isBackground(p)) === 0
      && !isBackground(pixel(i, 600, 395)));
  });

  test('a malformed frame answers -1, says why in speech_error, and changes nothing on screen', async () => {
    const good = text([frame[0]]);
    const valid = frame[1].join('\t');
    const cases = [
      ['b\t1\t2', /line 1: 3 fields, 11 expected/],
      [`${valid}\nx\t1\t2\t100\t100\t0\t100\t48\t0\t\tHi`, /line 2: kind must be b or s/],
      [valid.replace('1400', 'left'), /line 1: bad x "left"/],
      [valid.replace('\t500\t', '\t\t'), /line 1: bad y ""/],
      [valid.replace('\t200\t', '\t0\t'), /line 1: bad box width "0"/],
      [Array(65).fill(valid).join('\n'), /65 lines/],
    ];
    assert.equal(await s.call('speech_frame', [good]), 1);
    for (const [bad, why] of cases) {
      assert.equal(await s.call('speech_frame', [bad]), -1, bad.slice(0, 40));
      assert.match(await s.get('speech_error'), why);
      assert.equal(await s.probe('lines.0.visible'), true, 'the last good frame stays');
      assert.equal(await s.probe('lines.1.visible'), false, 'nothing of the bad frame is drawn');
    }
    await s.until('after-malformed', (i) => !isBackground(pixel(i, 600, 395)) && count(i, [1200, 0, 1920, 1080], (p) => !isBackground(p)) === 0);
    assert.equal(await s.call('speech_frame', [good]), 1);
    assert.equal(await s.get('speech_error'), '', 'a good frame clears the error');
  });

  test('an empty frame hides every line', async () => {
    assert.equal(await s.call('speech_frame', [text(frame)]), 3);
    assert.equal(await s.call('speech_frame', ['']), 0);
    for (let i = 0; i < 3; i++) assert.equal(await s.probe(`lines.${i}.visible`), false);
    await s.until('empty', blank);
  });
});
