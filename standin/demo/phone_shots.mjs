// The demo's look at the mod's phone page: the page exactly as the library holds it, in
// headless Chromium at the phone's 512 x 1024, showing a state document; its HQ and Crew
// tabs are written as phone-hq.png and phone-crew.png into the folder given.
//   node standin/demo/phone_shots.mjs <page.html> <state.json> <out-dir>
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const here = path.dirname(new URL(import.meta.url).pathname);
const { launchBrowser, openPhone } = await import(
  pathToFileURL(path.resolve(here, '../../tests/browser/phone_page.mjs')).href);

const [pageFile, stateFile, outDir] = process.argv.slice(2);
if (!pageFile || !stateFile || !outDir) {
  console.error('usage: node standin/demo/phone_shots.mjs <page.html> <state.json> <out-dir>');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const browser = await launchBrowser();
let status = 0;
try {
  const phone = await openPhone(browser, pageFile);
  await phone.push(fs.readFileSync(stateFile, 'utf8'));
  const hq = path.join(outDir, 'phone-hq.png');
  await phone.page.screenshot({ path: hq });
  await phone.tab('crew');
  // The first squad opened and the roster scrolled up, as a player would look at it.
  await phone.page.evaluate(() => {
    const view = document.getElementById('view');
    const squad = () => [...view.querySelectorAll('button.toggle')].find((b) => b.textContent.startsWith('Alpha Squad'));
    squad()?.click();
    const roster = squad()?.closest('section');
    if (roster) view.scrollTop += roster.getBoundingClientRect().top - view.getBoundingClientRect().top - 10;
  });
  const crew = path.join(outDir, 'phone-crew.png');
  await phone.page.screenshot({ path: crew });
  const said = (await phone.sent()).join(' ');
  console.log(`demo: the phone page (${fs.statSync(pageFile).size} bytes, as the library holds it) showing ${path.basename(stateFile)}; it said ${said}`);
  console.log(`demo: its HQ tab: ${path.resolve(hq)}`);
  console.log(`demo: its Crew tab: ${path.resolve(crew)}`);
  if (phone.problems.length) {
    console.log(`demo: the page went wrong: ${phone.problems.join('; ')}`);
    status = 1;
  }
  await phone.close();
} finally {
  await browser.close();
}
process.exit(status);
