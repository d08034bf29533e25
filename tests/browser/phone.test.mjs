// The phone page exactly as the library holds it, in headless Chromium with a fake bridge:
// its load, every button's message, the state messages (partial, clock-only, malformed,
// hostile), the navigation, the layout at the phone's 512 px, and the time a render takes.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launchBrowser, openPhone, STATE_KEYS } from './phone_page.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const pageFile = process.env.ORMEL_PHONE_PAGE;
const artifacts = process.env.ORMEL_ARTIFACTS;
const fixture = JSON.parse(fs.readFileSync(path.join(here, 'fixtures/phone_state.json'), 'utf8'));
const copy = (v) => JSON.parse(JSON.stringify(v));
const FIRST_CHAT = '[OSTREL OS] Encrypted link online. Ready for orders, boss.';

// Every action the phone app answers.
const ACTIONS = ['hello', 'scan', 'collect_safe', 'call_backup', 'dismiss_backup', 'favour_yes', 'favour_no',
  'buy_upgrade', 'recruit', 'soldier_call', 'soldier_home', 'soldier_bail', 'soldier_cut', 'cycle_mgr', 'toggle_fund',
  'throw_party', 'cycle_mission', 'cycle_target', 'cycle_squad_size', 'toggle_lead', 'dispatch_now', 'cycle_fence',
  'meet_managers', 'brief_reply', 'yacht_approach', 'yacht_elite', 'yacht_bribe', 'yacht_launch', 'yacht_travel',
  'yacht_ride', 'yacht_spawn_toggle', 'yacht_armory', 'jet_inside', 'jet_elite', 'jet_jammer', 'jet_launch',
  'jet_call', 'jet_travel', 'garage_call', 'garage_ride', 'garage_skip', 'garage_wheel', 'garage_tune', 'pull_over',
  'cycle_colour', 'paint_car', 'toggle_helicam', 'toggle_phone_mode', 'toggle_stance', 'cycle_lethality',
  'cycle_notify', 'toggle_speech', 'cycle_prompts', 'cycle_pad_chord', 'toggle_markers', 'dbg'];

const MEETING = {
  stage: 'Cruising briefing', beat: 3,
  intro: 'Twelve soldiers committed, real gunfire, real risk. You want us to open the Yacht Job board?',
  choices: [{ label: 'ACCEPT: Open The Yacht Job', primary: true },
    { label: 'MAYBE LATER: Drop me off (keep available)', primary: false }],
};
const HEIST_OP = { label: 'The Yacht Job', crew: 12, eta: '6h 10m' };
// Every block the page can show at once, the prizes not owned yet.
function everything() {
  const d = copy(fixture);
  d.riding = { label: 'Muscle car' };
  d.meeting = MEETING;
  d.heist.activeOp = HEIST_OP;
  return d;
}
function prizesOwned() {
  const d = copy(fixture);
  Object.assign(d.heist, { yachtOwned: true, jetOwned: true, yachtSpawnPoint: true, yachtHeliReady: true });
  return d;
}
function roster(n) {
  const d = copy(fixture);
  const states = ['avail', 'avail', 'backup', 'op', 'jail'];
  d.soldiers = Array.from({ length: n }, (_, i) => {
    const st = states[i % states.length];
    return { id: 100 + i, name: `Test Soldier ${i + 1}`, elite: i % 7 === 0, state: st,
      status: { avail: 'Available', backup: 'Backup', op: 'Op 2h 05m', jail: 'Jail $3900' }[st],
      cmb: i % 10, stl: (i * 3) % 10, drv: (i * 7) % 10, cut: 10 + (i % 8), ops: i % 13, bail: st === 'jail' ? 3900 : 0 };
  });
  d.crewCount = n;
  d.crewCap = 96;
  return d;
}

let browser;
const open = [];
before(async () => {
  for (const v of ['ORMEL_PHONE_PAGE', 'ORMEL_ARTIFACTS'])
    assert.ok(process.env[v], `${v} must be set (run through tests/browser/run.sh)`);
  browser = await launchBrowser();
});
after(async () => { await browser?.close(); });

// A fresh page for each test; whatever it did wrong (a request, an error) fails the test.
async function withPhone(options, body) {
  const phone = await openPhone(browser, pageFile, options);
  open.push(phone);
  try {
    await body(phone);
    const resources = await phone.page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name));
    assert.deepEqual(resources, [], 'the page fetched nothing');
    assert.deepEqual(phone.problems, []);
  } finally {
    await phone.close();
  }
}

describe('phone page', () => {
  test('the fixture is a state document with every key in order', () => {
    assert.deepEqual(Object.keys(fixture), STATE_KEYS);
    assert.equal(STATE_KEYS.length, 53);
    assert.equal(new Set(ACTIONS).size, 56);
  });

  test('it loads: the title, one hello, six tabs, the defaults and the first chat line', () => withPhone({}, async (phone) => {
    const { page } = phone;
    assert.equal(await page.title(), 'OSTREL OS');
    await page.waitForTimeout(300);
    assert.deepEqual(await phone.sent(), ['{"action":"hello"}']);
    assert.deepEqual(await page.$$eval('#tabs button', (bs) => bs.map((b) => b.textContent)),
      ['HQ', 'Crew', 'Ops', 'Heists', 'Garage', 'Comms']);
    assert.equal(await phone.activeTab(), 'hq');
    assert.equal(await phone.focused(), null);
    const header = await phone.headerText();
    for (const part of ['00:00', 'OSTREL OS v0.5', '5G', 'OSTREL', 'LEONIDA OPS • PRAGMATIC (0)', '0/0 (6)', '60/100'])
      assert.ok(header.includes(part), `the header shows ${part}:\n${header}`);
    assert.match(await page.innerText('#hints'), /LB\/RB Tabs\s+A\/Enter Act\s+Y\/Tri\/Tab Stock Phone\s+B\/Cir\/Esc Close/);
    await phone.tab('ops');
    assert.equal((await phone.buttons()).find((b) => b.label === 'Squad Size (1–10)').value, '2 crew');
    await phone.tab('comms');
    assert.deepEqual(await page.$$eval('#view .bubble', (bs) => bs.map((b) => b.textContent)), [FIRST_CHAT]);
    assert.ok((await phone.viewText()).includes('1 msgs'));
    await phone.tab('crew');
    assert.ok((await phone.viewText()).includes('No soldiers recruited yet. Scan nearby NPCs to build your gang!'));
    assert.deepEqual(await phone.sent(), ['{"action":"hello"}']);
  }));

  test('a message before the bridge comes through the event; after attaching only through the bridge', () =>
    withPhone({ bridge: false }, async (phone) => {
      const { page } = phone;
      const event = (doc) => page.evaluate((t) => window.dispatchEvent(new CustomEvent('ormelmessage', { detail: t })),
        JSON.stringify(doc));
      await event(fixture);
      assert.ok((await phone.headerText()).includes('$342,750'));
      assert.deepEqual(await phone.sent(), []);
      await page.evaluate(() => {
        window.ormel = { send: (t) => { window.__sent.push(t); }, onmessage: null, oninput: null };
        window.dispatchEvent(new Event('ormel:ready'));
        window.dispatchEvent(new Event('ormel:ready'));
      });
      assert.deepEqual(await phone.sent(), ['{"action":"hello"}']);
      await event({ ...fixture, safeLabel: '$1' });
      assert.ok((await phone.headerText()).includes('$342,750'), 'the event is not used once attached');
      await phone.push({ type: 'state', safeLabel: '$2' });
      assert.ok((await phone.headerText()).includes('$2'));
    }));

  test('every button sends its exact message, and together they are every action', () => withPhone({}, async (phone) => {
    const sentActions = new Set(['hello']);
    const P = (action, extra) => JSON.stringify({ action, ...extra });
    const soldierButtons = (soldiers) => soldiers.flatMap((s) => [
      ...(s.state === 'avail' ? [['Call', P('soldier_call', { id: s.id })]] : []),
      ...(s.state === 'backup' ? [['Home', P('soldier_home', { id: s.id })]] : []),
      ...(s.state === 'jail' ? [[`Bail $${s.bail}`, P('soldier_bail', { id: s.id })]] : []),
      ['Cut', P('soldier_cut', { id: s.id })],
    ]);
    const garageRows = fixture.garage.map((g, i) => [g.label, P('garage_call', { idx: i })]);
    const quickRides = [['Ride to Waypoint', P('garage_ride')], ['Skip the Trip', P('garage_skip')],
      ['Take the Wheel', P('garage_wheel')], ['Shop: Upgraded', P('garage_tune')], ['Colour: Crimson', P('cycle_colour')],
      ['Paint Current Car', P('paint_car')]];
    const expected = {
      everything: {
        hq: [['Pull Over & Stop', P('pull_over')],
          ['ACCEPT: Open The Yacht Job', P('brief_reply', { idx: 0 })],
          ['MAYBE LATER: Drop me off (keep available)', P('brief_reply', { idx: 1 })],
          ['Yes ($5,400)', P('favour_yes')], ['No', P('favour_no')],
          ['Scan Nearby NPCs', P('scan')], ['Collect Safe', P('collect_safe')], ['Call Backup', P('call_backup')],
          ['Send Backup Home', P('dismiss_backup')],
          ['Armory (Lv 2/3)', P('buy_upgrade', { idx: 0 })], ['Intel Network (Lv 1/3)', P('buy_upgrade', { idx: 1 })],
          ['Front Businesses (Lv 3/3)', P('buy_upgrade', { idx: 2 })]],
        crew: [['Scan Nearby NPCs', P('scan')], ['Recruit', P('recruit', { idx: 0 })],
          ['Meet up with Managers', P('meet_managers', { idx: 0 })], ['Managers Roster (2)', null],
          ['Order', P('cycle_mgr', { idx: 0 })], ['Order', P('cycle_mgr', { idx: 1 })],
          ['Family Fund', P('toggle_fund')], ['All-Night Party', P('throw_party')],
          ['Alpha Squad', null], ...soldierButtons(fixture.soldiers.slice(0, 16)),
          ['Bravo Squad', null], ...soldierButtons(fixture.soldiers.slice(16))],
        ops: [['Mission Type', P('cycle_mission')], ['Target Location', P('cycle_target')],
          ['Squad Size (1–10)', P('cycle_squad_size')], ['Lead It Yourself', P('toggle_lead')],
          ['DISPATCH SQUAD NOW', P('dispatch_now')],
          ...fixture.fences.map((f, i) => [f.name, P('cycle_fence', { idx: i })])],
        heists: [['ACCEPT: Open The Yacht Job', P('brief_reply', { idx: 0 })],
          ['MAYBE LATER: Drop me off (keep available)', P('brief_reply', { idx: 1 })],
          ['Meet Managers (Yacht SUV)', P('meet_managers', { idx: 0 })], ['1a. Speedboat', P('yacht_approach', { idx: 1 })],
          ['1b. Sea Heli', P('yacht_approach', { idx: 2 })], ['2. Train Elite Squad (6 vets)', P('yacht_elite')],
          ['3. Harbor Patrol Bribe & Intel', P('yacht_bribe')], ['LAUNCH YACHT JOB (54% • 12 CREW • ~8H)', P('yacht_launch')],
          ['Meet Managers (Jet SUV)', P('meet_managers', { idx: 1 })],
          ['1. Airfield Inside Man & Keycards', P('jet_inside')], ['2. Train Elite Air-Raid Squad (8 vets)', P('jet_elite')],
          ['3. Radar Jammer & Chopper', P('jet_jammer')], ['LAUNCH JET HEIST (15% • 20 CREW • ~12H)', P('jet_launch')]],
        garage: [['Pull Over & Stop', P('pull_over')], ['Call Again: Muscle car', P('garage_call', { idx: 1 })],
          ...quickRides, ...garageRows],
        comms: [['Phone Mode (Y/Tab Switches)', P('toggle_phone_mode')], ['Heli Passenger Camera', P('toggle_helicam')],
          ['Backup Stance', P('toggle_stance')], ['Lethality Directive', P('cycle_lethality')],
          ['Notifications', P('cycle_notify')], ['Crew Speech Bubbles', P('toggle_speech')],
          ['Button Prompts', P('cycle_prompts')], ['Classic Menu Chord', P('cycle_pad_chord')],
          ['Crew Map Markers', P('toggle_markers')],
          ['Unlock High-Risk', P('dbg', { idx: 15 })], ['Finish Jobs Now', P('dbg', { idx: 5 })],
          ['+$250K Safe', P('dbg', { idx: 8 })], ['+4 Soldiers', P('dbg', { idx: 10 })],
          ['Unlock All Tiers', P('dbg', { idx: 4 })], ['Free Calls: OFF', P('dbg', { idx: 16 })],
          ['Own Yacht Now', P('dbg', { idx: 17 })], ['Own Jet Now', P('dbg', { idx: 18 })],
          ['Own All Garage', P('dbg', { idx: 11 })], ['Release Jailed', P('dbg', { idx: 6 })]],
      },
      owned: {
        heists: [['Travel to Yacht', P('yacht_travel')], ['Ride to Yacht', P('yacht_ride')],
          ['Spawn on Yacht', P('yacht_spawn_toggle')], ['Deck Armory', P('yacht_armory')],
          ['Call Military Jet', P('jet_call')], ['Travel to Airfield', P('jet_travel')]],
        garage: [['Ostrel Yacht', P('yacht_travel')], ['P-996 LAZER', P('jet_call')],
          ['Call Again: Muscle car', P('garage_call', { idx: 1 })], ...quickRides, ...garageRows],
      },
    };
    for (const [name, doc] of [['everything', everything()], ['owned', prizesOwned()]]) {
      await phone.push(doc);
      for (const [tab, rows] of Object.entries(expected[name])) {
        await phone.tab(tab);
        await phone.openAll();
        await phone.clearSent();
        const got = await phone.clickAll();
        assert.deepEqual(got, rows, `${name}: the ${tab} tab`);
        const sent = await phone.sent();
        assert.deepEqual(sent, rows.filter((r) => r[1] !== null).map((r) => r[1]), `${name}: ${tab} sent exactly one message a click`);
        for (const text of sent) sentActions.add(JSON.parse(text).action);
      }
    }
    // A real pointer click too.
    await phone.tab('comms');
    await phone.clearSent();
    await phone.page.getByRole('button', { name: '+$250K Safe' }).click();
    assert.deepEqual(await phone.sent(), ['{"action":"dbg","idx":8}']);
    assert.deepEqual([...sentActions].sort(), [...ACTIONS].sort());
  }));

  test('conditional blocks come and go with their keys', () => withPhone({}, async (phone) => {
    await phone.push(fixture);
    // [what, tab, the text that shows it, the partial message that sets it, the one that clears it]
    const cases = [
      ['riding', 'hq', 'Stop Muscle car cleanly', { riding: { label: 'Muscle car' } }, { riding: null }],
      ['riding', 'garage', 'Pull Over & Stop', { riding: { label: 'Muscle car' } }, { riding: null }],
      ['meeting', 'hq', 'Cruising briefing • Beat 4/4', { meeting: MEETING }, { meeting: null }],
      ['meeting', 'heists', 'Live Manager SUV Briefing', { meeting: MEETING }, { meeting: null }],
      ['favour', 'hq', 'Bail for my cousin', {}, { favour: null }],
      ['op under way', 'hq', 'The Yacht Job • HIGH-RISK OP', { heist: { ...fixture.heist, activeOp: HEIST_OP } }, { heist: fixture.heist }],
      ['op under way', 'heists', 'ACTIVE HIGH-RISK OP: The Yacht Job', { heist: { ...fixture.heist, activeOp: HEIST_OP } }, { heist: fixture.heist }],
      ['prizes', 'garage', 'High-Risk Fleet', { heist: { ...fixture.heist, jetOwned: true } }, { heist: fixture.heist }],
      ['call again', 'garage', 'Call Again: Muscle car', {}, { lastCalledIdx: -1, lastCalledLabel: '', lastCalledFee: '' }],
      ['managers', 'crew', 'Managers Roster (2)', {}, { managers: [] }],
      ['soldiers', 'crew', 'Alpha Squad', {}, { soldiers: [] }],
      ['chat', 'comms', '[MGR] Grady Holt -> Runs Gang Raids', {}, { chat: [] }],
    ];
    for (const [what, tab, marker, set, clear] of cases) {
      await phone.tab(tab);
      await phone.push({ type: 'state', ...set });
      assert.ok((await phone.viewText()).includes(marker), `${what} set: ${tab} shows ${marker}`);
      await phone.push({ type: 'state', ...clear });
      assert.ok(!(await phone.viewText()).includes(marker), `${what} cleared: ${tab} no longer shows ${marker}`);
      await phone.push(fixture);
    }
    // What shows in place of an empty list.
    const empties = [
      ['crew', { managers: [], mgrSlots: 0, rep: 120 }, 'Unlock Managers at 250 Rep (Current: 120)'],
      ['crew', { managers: [], mgrSlots: 3 }, 'Scan NPCs to recruit Operations Managers & Recruiters.'],
      ['crew', { soldiers: [] }, 'No soldiers recruited yet. Scan nearby NPCs to build your gang!'],
      ['comms', { chat: [] }, 'No encrypted chatter yet.'],
    ];
    for (const [tab, part, text] of empties) {
      await phone.tab(tab);
      await phone.push({ type: 'state', ...part });
      assert.ok((await phone.viewText()).includes(text), text);
      await phone.push(fixture);
    }
    // Seventeen soldiers make two squads: 16 and 1.
    await phone.tab('crew');
    const squads = (await phone.buttons()).filter((b) => b.toggle && b.label.endsWith('Squad'));
    assert.deepEqual(squads.map((b) => [b.label, b.value]), [['Alpha Squad', '16'], ['Bravo Squad', '1']]);
    assert.ok((await phone.viewText()).includes('11 avail • 2 backup • 2 op • 1 jail'));
    assert.ok((await phone.viewText()).includes('All ready'), 'Bravo Squad: its one soldier is available');
  }));

  test('a clock-only change keeps the view, the focus and the scroll; a Safe change rebuilds', () => withPhone({}, async (phone) => {
    const { page } = phone;
    await phone.push(fixture);
    await phone.tab('crew');
    await phone.openAll();
    for (let i = 0; i < 20; i++) await phone.nav('down');
    const before = await page.evaluate(() => {
      const view = document.getElementById('view');
      window.__mutations = 0;
      new MutationObserver((m) => { window.__mutations += m.length; }).observe(view, { childList: true, subtree: true, attributes: true, characterData: true });
      const f = view.querySelector('.focus');
      f.__marked = true;
      return { scroll: view.scrollTop, label: f.textContent };
    });
    assert.ok(before.scroll > 0, 'the view is scrolled');
    await phone.push({ ...fixture, clock: '21:48' });
    const afterClock = await page.evaluate(() => {
      const view = document.getElementById('view');
      return { clock: document.getElementById('clock').textContent, mutations: window.__mutations,
        scroll: view.scrollTop, same: view.querySelector('.focus')?.__marked === true };
    });
    assert.deepEqual(afterClock, { clock: '21:48', mutations: 0, scroll: before.scroll, same: true });

    await phone.push({ ...fixture, clock: '21:48', safe: 592750, safeLabel: '$592,750' });
    const afterSafe = await page.evaluate(() => {
      const view = document.getElementById('view');
      const f = view.querySelector('.focus');
      return { mutations: window.__mutations > 0, scroll: view.scrollTop, fresh: f?.__marked !== true, label: f?.textContent,
        safe: document.querySelector('#figSafe .n').textContent };
    });
    assert.deepEqual(afterSafe, { mutations: true, scroll: before.scroll, fresh: true, label: before.label, safe: '$592,750' });

    // The focus follows its button through the answer to its own action.
    await phone.tab('ops');
    await phone.nav('down');
    await phone.nav('down');
    await phone.nav('down');
    assert.equal(await phone.focused(), 'Squad Size (1–10)');
    await phone.clearSent();
    await phone.nav('select');
    assert.deepEqual(await phone.sent(), ['{"action":"cycle_squad_size"}']);
    await phone.push({ ...fixture, dispatch: { ...fixture.dispatch, squadSize: 5 } });
    assert.equal(await phone.focused(), 'Squad Size (1–10)');
    assert.equal((await phone.buttons()).find((b) => b.focused).value, '5 crew');
  }));

  test('what is not a state document changes nothing and raises no error', () => withPhone({}, async (phone) => {
    const { page } = phone;
    await phone.push(fixture);
    await phone.tab('crew');
    await phone.openAll();
    await phone.nav('down');
    const snapshot = () => page.evaluate(() => document.getElementById('app').innerHTML);
    const base = await snapshot();
    const bad = ['not json', '{"type":"state"', '[1,2,3]', '[{"type":"state","safeLabel":"$9"}]', 'null', '42', '"state"',
      '{"type":"other","safeLabel":"$9"}', '{"type":"STATE","safeLabel":"$9"}', '{"safeLabel":"$9"}', '',
      '{"type":"state","__proto__":{"safeLabel":"$9"},"constructor":{"x":1}}'];
    for (const text of bad) {
      await phone.push(text);
      assert.equal(await snapshot(), base, `${JSON.stringify(text)} changed the page`);
    }
    // Not a text at all: an object, a number, nothing.
    for (const arg of [{ type: 'state', safeLabel: '$9' }, 7, null, undefined])
      await page.evaluate((a) => window.ormel.onmessage(a), arg);
    await page.evaluate(() => window.ormel.onmessage(Object.assign(new String('{"type":"state","safeLabel":"$9"}'))));
    assert.equal(await snapshot(), base);
    assert.equal(await page.evaluate(() => ({}).safeLabel), undefined, 'nothing reached the object prototype');
    // Too deep to compare (and still within a message's 65,536 bytes): dropped as well.
    await phone.push(`{"type":"state","chat":${'['.repeat(30000)}${']'.repeat(30000)}}`);
    assert.equal(await snapshot(), base);
    // Values of the wrong type render as empty, without an error.
    const odd = { type: 'state', soldiers: 'many', prospects: { a: 1 }, chat: [null, 5, { t: 1 }, ['x']], dispatch: [],
      heist: 'yes', upgrades: [null, 'x'], garage: [7], managers: 'none', meeting: 3, favour: [], riding: 'car',
      lastCalledIdx: 1.5, alignment: 'lots', clock: null };
    for (const tab of ['hq', 'crew', 'ops', 'heists', 'garage', 'comms']) {
      await phone.tab(tab);
      await phone.push(odd);
      await phone.push(fixture);
    }
  }));

  test('state texts show as literal text, never as markup, handlers or addresses', () => withPhone({}, async (phone) => {
    const { page } = phone;
    const hostile = ['<img src=x onerror="window.__pwned=1">', 'a&b', '"q"', "O'Neil", '</script><script>window.__pwned=2</script>'];
    const d = copy(fixture);
    d.soldiers = hostile.map((name, i) => ({ ...fixture.soldiers[i], name }));
    d.prospects = hostile.map((name, i) => ({ ...fixture.prospects[0], name, status: hostile[(i + 1) % 5] }));
    d.managers = hostile.map((name, i) => ({ ...fixture.managers[0], name, note: hostile[(i + 2) % 5] }));
    d.chat = hostile;
    d.favour = { asker: hostile[0], summary: hostile[4], cost: hostile[1] };
    d.riding = { label: hostile[3] };
    d.meeting = { ...MEETING, intro: hostile[0], choices: hostile.map((label) => ({ label, primary: false })) };
    d.garage = hostile.map((label) => ({ label, owned: false, sub: hostile[2], detail: hostile[1] }));
    d.lastCalledLabel = hostile[0];
    d.colourName = hostile[4];
    d.alignLabel = '<b>bold</b>';
    d.safeLabel = hostile[0];
    d.upgrades = hostile.slice(0, 3).map((label) => ({ label, tier: 1, effect: hostile[4], nextPrice: hostile[2] }));
    d.fences = hostile.slice(0, 4).map((name) => ({ name, val: hostile[0] }));
    d.heist = { ...fixture.heist, activeOp: { label: hostile[4], crew: 12, eta: hostile[1] } };
    await phone.push(d);
    const header = await phone.headerText();
    assert.ok(header.includes('LEONIDA OPS • <B>BOLD</B> (-34)'));
    assert.ok(header.includes(hostile[0]));
    for (const tab of ['hq', 'crew', 'ops', 'heists', 'garage', 'comms']) {
      await phone.tab(tab);
      await phone.openAll();
      const text = await phone.viewText();
      const shown = { hq: hostile, crew: hostile, ops: [hostile[0], hostile[3]], heists: hostile, garage: hostile, comms: hostile }[tab];
      for (const h of shown) assert.ok(text.includes(h), `${tab} shows ${h} as text`);
      const scan = await page.evaluate(() => {
        const all = [...document.querySelectorAll('*')];
        return {
          images: document.querySelectorAll('img').length,
          scripts: document.querySelectorAll('script').length,
          handlers: all.flatMap((el) => [...el.attributes].filter((a) => /^on/i.test(a.name)).map((a) => `${el.tagName} ${a.name}`)),
          addresses: all.flatMap((el) => [...el.attributes].filter((a) => /^(src|href|action|formaction|srcset|style)$/i.test(a.name)
            && !(a.name === 'style' && /^width: \d+(\.\d+)?%;$/.test(a.value))).map((a) => `${el.tagName} ${a.name}=${a.value}`)),
          pwned: window.__pwned ?? null,
        };
      });
      assert.deepEqual(scan, { images: 0, scripts: 1, handlers: [], addresses: [], pwned: null }, tab);
    }
  }));

  test('navigation: down, up wrapping, back left to the host, six nexts, select and home', () => withPhone({}, async (phone) => {
    const { page } = phone;
    await phone.push(everything());
    const labels = (await phone.buttons()).map((b) => b.label);
    assert.equal(await phone.nav('down'), true);
    assert.equal(await phone.focused(), labels[0]);
    assert.equal(await phone.nav('up'), true);
    assert.equal(await phone.focused(), labels[labels.length - 1], 'up from the first wraps to the last');
    assert.equal(await phone.nav('right'), true);
    assert.equal(await phone.focused(), labels[0], 'down from the last wraps to the first');
    await phone.nav('down');
    await phone.nav('left');
    assert.equal(await phone.focused(), labels[0]);
    // The focused button sits in the middle of the view once there is room to scroll.
    for (let i = 0; i < 8; i++) await phone.nav('down');
    const placed = await page.evaluate(() => {
      const view = document.getElementById('view');
      const v = view.getBoundingClientRect();
      const b = document.querySelector('#view .focus').getBoundingClientRect();
      return { off: Math.abs((b.top + b.bottom) / 2 - (v.top + v.bottom) / 2), scrolled: view.scrollTop,
        atEnd: Math.abs(view.scrollTop + view.clientHeight - view.scrollHeight) < 1 };
    });
    assert.ok(placed.scrolled > 0 && (placed.off < 2 || placed.atEnd), `the focused button: ${JSON.stringify(placed)}`);

    assert.equal(await phone.nav('back'), false, 'back is not consumed');
    assert.equal(await phone.activeTab(), 'hq');
    assert.equal(await phone.focused(), labels[8]);
    assert.equal(await phone.nav('sideways'), false, 'an unknown direction is left alone');

    await phone.clearSent();
    await phone.nav('select');
    assert.deepEqual(await phone.sent(), ['{"action":"dismiss_backup"}']);
    await phone.nav('home');
    assert.equal(await page.evaluate(() => document.getElementById('view').scrollTop), 0);
    assert.equal(await phone.focused(), labels[0]);

    const tabs = [];
    for (let i = 0; i < 6; i++) {
      assert.equal(await phone.nav('next'), true);
      tabs.push(await phone.activeTab());
      assert.equal(await phone.focused(), null, 'a new tab starts without focus');
      assert.equal(await page.evaluate(() => document.getElementById('view').scrollTop), 0);
    }
    assert.deepEqual(tabs, ['crew', 'ops', 'heists', 'garage', 'comms', 'hq']);
    await phone.nav('prev');
    assert.equal(await phone.activeTab(), 'comms');
    await phone.nav('next');

    // Select without focus presses the first button; the tab buttons are never in the order.
    await phone.clearSent();
    await phone.nav('select');
    assert.deepEqual(await phone.sent(), ['{"action":"pull_over"}']);
    for (let i = 0; i < labels.length + 2; i++) {
      await phone.nav('down');
      assert.equal(await page.evaluate(() => document.querySelector('#tabs .focus')), null);
    }

    // The host's codes through oninput, as numbers and as text.
    await phone.nav('home');
    const codes = [[1, labels[1]], ['down', labels[2]], [0, labels[1]], ['up', labels[0]], [3, labels[1]], [2, labels[0]],
      ['right', labels[1]], ['left', labels[0]], [9, labels[0]], ['back', labels[0]], ['7', labels[0]]];
    for (const [code, focus] of codes) {
      await phone.input(code);
      assert.equal(await phone.focused(), focus, `input ${JSON.stringify(code)}`);
    }
    await phone.clearSent();
    await phone.input(4);
    await phone.input('select');
    assert.deepEqual(await phone.sent(), ['{"action":"pull_over"}', '{"action":"pull_over"}']);
    await phone.input(7);
    assert.equal(await phone.activeTab(), 'crew');
    await phone.input('tab_next');
    assert.equal(await phone.activeTab(), 'ops');
    await phone.input(8);
    await phone.input('tab_prev');
    assert.equal(await phone.activeTab(), 'hq');

    // A local toggle flips its section in place and keeps its focus.
    await phone.tab('crew');
    const before = (await phone.buttons()).length;
    await page.click('#view button.toggle >> text=Alpha Squad');
    assert.equal(await phone.focused(), 'Alpha Squad');
    assert.ok((await phone.buttons()).length > before);
    await phone.nav('select');
    assert.equal((await phone.buttons()).length, before);
    assert.equal(await phone.focused(), 'Alpha Squad');
  }));

  test('at 512 px nothing runs over the side', () => withPhone({}, async (phone) => {
    const { page } = phone;
    const d = everything();
    d.soldiers[0].name = 'Maximilian-Bartholomew Wolfeschlegelsteinhausen the Unstoppable Third';
    d.chat[0] = '[PAYOUT] ' + 'an-exceptionally-long-unbroken-ops-log-entry-'.repeat(4);
    d.dispatch.target = 'Waypoint (-12345,-67890)';
    d.favour.summary = 'A very long favour summary that goes on and on about a cousin, a car, and a debt owed.';
    await phone.push(d);
    for (const tab of ['hq', 'crew', 'ops', 'heists', 'garage', 'comms']) {
      await phone.tab(tab);
      await phone.openAll();
      const over = await page.evaluate(() => {
        const out = [];
        const doc = document.documentElement, view = document.getElementById('view');
        if (doc.scrollWidth > 512) out.push(`document ${doc.scrollWidth}`);
        if (view.scrollWidth > view.clientWidth) out.push(`view ${view.scrollWidth} > ${view.clientWidth}`);
        for (const el of document.querySelectorAll('#app *')) {
          const r = el.getBoundingClientRect();
          if (r.width && r.right > 512.5) out.push(`${el.tagName}.${el.className} right ${r.right}`);
        }
        return out;
      });
      assert.deepEqual(over, [], tab);
      await phone.nav('home');
      await page.screenshot({ path: path.join(artifacts, `phone-${tab}.png`) });
    }
  }));

  test('render timings: a full roster and a clock-only update', () => withPhone({}, async (phone) => {
    const { page } = phone;
    const full = roster(96);
    await phone.push(full);
    await phone.tab('crew');
    await phone.openAll();
    const squads = (await phone.buttons()).filter((b) => b.toggle && b.label.endsWith('Squad'));
    assert.equal(squads.length, 6);
    assert.equal(await page.evaluate(() => document.querySelectorAll('#view .item').length), 96 + 2 + 2);
    const times = await page.evaluate(({ doc, runs }) => {
      const view = document.getElementById('view');
      let mutations = 0;
      new MutationObserver((m) => { mutations += m.length; }).observe(view, { childList: true, subtree: true, attributes: true, characterData: true });
      const time = (text) => {
        const t0 = performance.now();
        window.ormel.onmessage(text);
        view.getBoundingClientRect(); // style and layout included
        document.body.offsetHeight;
        return performance.now() - t0;
      };
      const median = (xs) => xs.sort((a, b) => a - b)[xs.length >> 1];
      const full = [], clock = [];
      let clockMutations = 0;
      for (let i = 0; i < runs; i++) {
        doc.safe = 1000 + i; // a change of the body: a rebuild
        full.push(time(JSON.stringify(doc)));
        const before = mutations;
        doc.clock = `22:${String(i).padStart(2, '0')}`;
        clock.push(time(JSON.stringify(doc)));
        clockMutations += mutations - before;
      }
      return { full: median(full), clock: median(clock), clockMutations, bytes: JSON.stringify(doc).length };
    }, { doc: full, runs: 9 });
    assert.equal(times.clockMutations, 0, 'a clock-only update never rebuilds the view');
    const note = `phone page: a full roster (96 soldiers, all six squads open, ${times.bytes} bytes) renders in ` +
      `${times.full.toFixed(1)} ms; a clock-only update takes ${times.clock.toFixed(2)} ms (median of 9)`;
    console.log(note);
    fs.writeFileSync(path.join(artifacts, 'phone-timings.txt'), note + '\n');
  }));
});
