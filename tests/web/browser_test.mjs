// The demo's page in headless Chromium, against the native recorder's output.
// Usage: node browser_test.mjs --url URL --native DIR --chromium PATH
//   DIR holds the native recorder's frame-NNNNN.png and tune.wav of the same passes.
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { decodePng, wavData } from './png.mjs';

const options = Object.fromEntries(process.argv.slice(2).reduce((pairs, word, i, all) =>
  (i % 2 === 0 ? [...pairs, [word.replace(/^--/, ''), all[i + 1]]] : pairs), []));
export const kPasses = [0, 73, 91, 200];
const kSoundBytes = 2 * 44100 * 4;  // two seconds of 16-bit stereo
const results = [];

function check(name, ok, detail) {
  results.push(ok);
  console.log(`${ok ? 'ok' : 'not ok'} - ${name}${detail ? ': ' + detail : ''}`);
}

async function waitFor(page, predicate, argument, seconds) {
  try {
    await page.waitForFunction(predicate, { timeout: seconds * 1000, polling: 50 }, argument);
    return true;
  } catch (e) {
    return false;
  }
}

async function openPage(browser, query, before) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 640 });
  page.on('pageerror', (e) => { if (!/ExitStatus/.test(e.message)) console.log('# page error: ' + e.message); });
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(options.url + query);
  return page;
}

const readFile = async (page, name) =>
  Buffer.from(await page.evaluate((p) => window.quorvelt.readFile(p), '/record/' + name), 'base64');
const frameName = (pass) => `frame-${String(pass).padStart(5, '0')}.png`;

async function deterministic(browser) {
  const page = await openPage(browser, `?record=201&fps=60&clock-start=1000000&frames=${kPasses.join(',')}`);
  const ended = await waitFor(page, () => window.quorvelt.ended, null, 180);
  const report = await page.evaluate(() => window.quorvelt.report);
  check('deterministic run ends with status 0', ended && report && report.status === 0, JSON.stringify(report));
  if (!ended) return page.close();
  for (const pass of kPasses) {
    const web = await readFile(page, frameName(pass));
    const native = fs.readFileSync(path.join(options.native, frameName(pass)));
    check(`frame after pass ${pass} equals the native recorder's byte for byte`, web.equals(native),
      `${web.length} and ${native.length} bytes`);
  }
  const web = wavData(await readFile(page, 'tune.wav')), native = wavData(fs.readFileSync(path.join(options.native, 'tune.wav')));
  const sound = compareSound(web, native);
  check('the first two seconds of sound match the native recorder\'s', sound.ok, sound.detail);
  await page.close();
}

// libvorbis's float code, built by clang against musl, rounds a handful of samples one step
// away from Debian's gcc-built library: those may differ by one, and no more than 1 in 1000.
function compareSound(web, native) {
  if (web.length < kSoundBytes || native.length < kSoundBytes) return { ok: false, detail: 'too short' };
  let off = 0, worst = 0;
  for (let i = 0; i < kSoundBytes; i += 2) {
    const d = Math.abs(web.readInt16LE(i) - native.readInt16LE(i));
    if (d) ++off;
    worst = Math.max(worst, d);
  }
  const samples = kSoundBytes / 2;
  return { ok: worst <= 1 && off * 1000 <= samples, detail: `${off} of ${samples} samples differ, by at most ${worst}` };
}

// Pixels every native frame shares (the background and the logo where nothing moves over them).
function stillPixels() {
  const frames = kPasses.map((pass) => decodePng(fs.readFileSync(path.join(options.native, frameName(pass)))));
  const still = [];
  for (let i = 0; i < frames[0].pixels.length; ++i) {
    if (frames.every((f) => f.pixels[i] === frames[0].pixels[i])) still.push([i, frames[0].pixels[i]]);
  }
  return still;
}

// The share of still pixels the canvas shows as the native frames do.
async function stillShare(page, still) {
  const shown = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const out = new Array(rgba.length / 4);
    for (let i = 0; i < out.length; ++i) out[i] = rgba[4 * i] << 16 | rgba[4 * i + 1] << 8 | rgba[4 * i + 2];
    return out;
  });
  let same = 0;
  for (const [i, colour] of still) if (shown[i] === colour) ++same;
  return same / still.length;
}

const framesAfter = (page, count) => waitFor(page, (n) => window.quorvelt.frames >= n, count, 30);
const frameCount = (page) => page.evaluate(() => window.quorvelt.frames);

async function realTime(browser) {
  const still = stillPixels();
  const page = await openPage(browser, '');
  const covered = await waitFor(page, () => !document.getElementById('cover').classList.contains('hidden'), null, 10);
  check('the page shows the "click to start" cover', covered);
  await page.click('#cover');
  const running = await framesAfter(page, 30);
  const load = await page.evaluate(() => window.quorvelt.firstFrameMs);
  check('in real time the page reaches the frame loop and presents', running, `first frame ${load} ms after load`);
  if (!running) return page.close();
  const before = await stillShare(page, still);
  check('the presented picture shows the background and the logo', before > 0.95, `${(100 * before).toFixed(1)} % of still pixels`);
  const sound = await waitFor(page, () => window.quorvelt.audio && window.quorvelt.audio.state === 'running' &&
    window.quorvelt.audio.currentTime > 0.2, null, 20);
  check('sound plays through Web Audio at 44,100 Hz', sound &&
    await page.evaluate(() => window.quorvelt.audio.sampleRate === 44100));
  await focusCycle(page, still);
  await page.keyboard.press('Escape');
  const ended = await waitFor(page, () => window.quorvelt.ended, null, 30);
  const notice = await page.evaluate(() => document.getElementById('notice-text').textContent);
  const status = await page.evaluate(() => window.quorvelt.status);
  check('Escape ends the run, and the page says so', ended && status === 0 && notice === 'The demo has ended.',
    `status ${status}, "${notice}"`);
  await page.close();
}

// A lost flip chain presents nothing: the count of frames stands still for half a second.
async function presentsStop(page, seconds) {
  const deadline = Date.now() + seconds * 1000;
  let count = await frameCount(page), since = Date.now();
  while (Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    const now = await frameCount(page);
    if (now !== count) [count, since] = [now, Date.now()];
    else if (Date.now() - since >= 500) return true;
  }
  return false;
}

async function focusCycle(page, still) {
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  const lost = await presentsStop(page, 10);
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await framesAfter(page, (await frameCount(page)) + 30);
  const after = await stillShare(page, still);
  check('a blur/focus cycle loses the display and brings every picture back', lost && after > 0.95,
    `display lost: ${lost}, ${(100 * after).toFixed(1)} % of still pixels after`);
}

async function startFailure(browser) {
  const page = await openPage(browser, '', () => { delete window.AudioContext; delete window.webkitAudioContext; });
  const ended = await waitFor(page, () => window.quorvelt.ended, null, 30);
  const text = await page.evaluate(() => document.getElementById('notice-text').textContent);
  check('a start-up failure shows the message box text on the page', ended &&
    text === "Error: DirectSound can't be initialized correctly", `"${text}"`);
  await page.close();
}

const browser = await puppeteer.launch({
  executablePath: options.chromium, headless: true,
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});
try {
  await deterministic(browser);
  await realTime(browser);
  await startFailure(browser);
} finally {
  await browser.close();
}
const passed = results.filter((r) => r).length;
console.log(`${passed} passed, ${results.length - passed} failed`);
process.exit(passed === results.length && results.length > 0 ? 0 : 1);
