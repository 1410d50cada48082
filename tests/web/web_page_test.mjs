// The web page of saku in headless Chromium against the native program run headless on the
// same answers: the canvas shows exactly the pixels of the headless screen dumps (the first
// dialog, the path map of 2024 April 8, the site list after a click on the PLACE box, the
// local circumstances, the central line table), F1-F10 and ESC lose their browser meaning,
// element files are fetched only when the search needs one, LINE's central.prn is
// downloaded with the native program's bytes (and no other file is), and a file that cannot
// be fetched ends the run with the program's own message. Answers composed by an input
// method or typed on a touch keyboard arrive as typed keys do; a tap on a box presses its
// key, a click with another button than the main one presses nothing. A run that ends shows
// what the program wrote (its messages, --help, --version); the page's title and language
// follow --lang; the server of scripts/web.sh gives the page's files and nothing else of the
// build folder. Sizes and times of the page are printed.
//
//   node --test web_page_test.mjs     with the environment:
//     SAKU_WEB_URL       the page, served (e.g. http://127.0.0.1:8000/)
//     SAKU_WEB_DIR       the folder served (build-web/page), for the file sizes
//     SAKU_WEB_BUILD_DIR the build folder around it (build-web), whose other files are not
//                        to be served
//     SAKU_NATIVE        a native saku binary (headless)
//     SAKU_DATA          the data folder of the native run
//     CHROMIUM           the browser (default: chromium on PATH)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const url = process.env.SAKU_WEB_URL;
const webDir = process.env.SAKU_WEB_DIR;
const buildDir = process.env.SAKU_WEB_BUILD_DIR;
const native = process.env.SAKU_NATIVE;
const data = process.env.SAKU_DATA;
const chromium = process.env.CHROMIUM || 'chromium';
for (const [name, value] of Object.entries({ SAKU_WEB_URL: url, SAKU_WEB_DIR: webDir,
                                             SAKU_WEB_BUILD_DIR: buildDir, SAKU_NATIVE: native,
                                             SAKU_DATA: data })) {
  if (!value) throw new Error(name + ' is not set');
}

// ---- PNG (8-bit RGB or RGBA, not interlaced, as the headless writer makes them) -------
function readPng(file) {
  const buf = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < buf.length) {
    const length = buf.readUInt32BE(at);
    const type = buf.toString('latin1', at + 4, at + 8);
    const body = buf.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'bit depth');
      channels = { 2: 3, 6: 4 }[body[9]];
      assert.ok(channels, 'colour type');
      assert.equal(body[12], 0, 'interlace');
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rgb = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < width; ++x) {
      line.copy(rgb, (y * width + x) * 3, x * channels, x * channels + 3);
    }
    previous = line;
  }
  return { width, height, rgb };
}

// ---- The native run -------------------------------------------------------------------
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'saku-web-test-'));
const answers = ['0', '1', '0', '0', '2024', '4'];
// Waits: 1-6 the answers, 7 the path map, 8 the path map again after SAVE, 9 the site list
// (F1), 10 the local circumstances of site 1, 11 and 12 the LINE questions, 13 the central
// line table; then END.
const script = [...answers, 'F4', 'F1', '1', 'F2', '-110', '5', 'F10'];

function runNative(name, dataDir, lines, options = []) {
  const screens = path.join(work, name);
  const out = path.join(work, name + '-out');
  fs.mkdirSync(out);
  let status = 0, stdout = '', stderr = '';
  try {
    stdout = execFileSync(native, ['--headless', '--screens', screens, '--data', dataDir, ...options, out],
                          { input: lines.join('\n') + '\n', stdio: ['pipe', 'pipe', 'pipe'],
                            encoding: 'utf8' });
  } catch (e) {
    status = e.status;
    stdout = e.stdout;
    stderr = e.stderr;
  }
  return { screens, out, status, stdout, stderr };
}

function dump(run, n) {
  const base = path.join(run.screens, String(n).padStart(3, '0'));
  const wait = fs.readFileSync(base + '.txt', 'utf8').split('\n')[0];
  return { wait, ...readPng(base + '.png') };
}

// ---- The page -------------------------------------------------------------------------
let browser, page, downloads;
const requested = [];

async function openPage(query = '') {
  const p = await browser.newPage();
  await p.setViewport({ width: 1400, height: 900 });
  p.on('pageerror', (e) => console.log('page error: ' + e.message));
  p.on('request', (r) => requested.push(r.url()));
  const cdp = await p.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  // Every text the status line shows, in order.
  await p.evaluateOnNewDocument(() => {
    window.sakuStatusTexts = [];
    document.addEventListener('DOMContentLoaded', () => {
      const line = document.getElementById('status');
      new MutationObserver(() => window.sakuStatusTexts.push(line.textContent))
        .observe(line, { childList: true, characterData: true, subtree: true });
    });
  });
  await p.goto(url + query);
  return p;
}

// Waits until the file has come into the downloads folder whole, and compares it.
async function assertDownloaded(name, want) {
  const file = path.join(downloads, name);
  for (let i = 0; i < 100 && !(fs.existsSync(file) && fs.statSync(file).size >= want.length); ++i) {
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.ok(fs.existsSync(file), name + ' was not downloaded');
  assert.ok(fs.readFileSync(file).equals(want), 'the downloaded ' + name + ' differs from the native one');
}

async function waitFor(p, n, kind, timeout = 60000) {
  await p.waitForFunction((n) => window.sakuPage && window.sakuPage.waits >= n, { timeout }, n);
  const got = await p.evaluate(() => [window.sakuPage.waits, window.sakuPage.wait]);
  assert.deepEqual(got, [n, kind], 'wait ' + n);
}

async function canvasRgb(p) {
  const base64 = await p.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return btoa(s);
  });
  return Buffer.from(base64, 'base64');
}

async function assertShows(p, want, what) {
  assert.equal(want.width, 640);
  assert.equal(want.height, 400);
  const got = await canvasRgb(p);
  assert.equal(got.length, want.rgb.length, what + ': canvas size');
  let differ = 0, first = '';
  for (let i = 0; i < got.length; i += 3) {
    if (got[i] !== want.rgb[i] || got[i + 1] !== want.rgb[i + 1] || got[i + 2] !== want.rgb[i + 2]) {
      if (differ++ === 0) {
        const px = i / 3;
        first = ` first at (${px % 640}, ${Math.floor(px / 640)}): page ${got.subarray(i, i + 3).join(',')}, ` +
                `headless ${want.rgb.subarray(i, i + 3).join(',')}`;
      }
    }
  }
  assert.equal(differ, 0, `${what}: ${differ} pixels differ from the headless dump;${first}`);
}

async function answer(p, text) {
  await p.keyboard.type(text);
  await p.keyboard.press('Enter');
}

// The middle of the box of function key n (1-10) on the canvas, at its scale, in the
// page's coordinates.
async function boxMiddle(p, n) {
  const boxes = [[31, 81], [87, 137], [143, 193], [199, 249], [255, 305], [335, 385],
                 [391, 441], [447, 497], [503, 553], [559, 609]];
  const [left, right] = boxes[n - 1];
  const r = await p.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { x: b.left, y: b.top, scale: b.width / 640 };
  });
  return { x: r.x + ((left + right) / 2) * r.scale, y: r.y + 390 * r.scale };
}

// Clicks (with the main button unless told) the box of function key n.
async function clickBox(p, n, options = {}) {
  const { x, y } = await boxMiddle(p, n);
  await p.mouse.click(x, y, options);
}

// Counts the page's reads of a folder of its file system (window.sakuFolderReads).
async function countFolderReads(p) {
  await p.evaluate(() => {
    const FS = window.Module.FS;
    const readdir = FS.readdir;
    window.sakuFolderReads = 0;
    FS.readdir = function () {
      window.sakuFolderReads += 1;
      return readdir.apply(this, arguments);
    };
  });
}

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

before(async () => {
  downloads = fs.mkdtempSync(path.join(work, 'downloads-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--user-data-dir=' + fs.mkdtempSync(path.join(work, 'profile-'))];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  // The flags above make it headless; puppeteer is not to add a headless mode of its own.
  browser = await puppeteer.launch({ executablePath: chromium, headless: false, args });
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
});

test('the page shows the pixels of the headless screens, answered by keys and clicks', async () => {
  const run = runNative('run', data, script);
  assert.equal(run.status, 0, 'native run');

  requested.length = 0;
  const started = Date.now();
  page = await openPage();
  await waitFor(page, 1, 'word', 20000);
  const firstDialog = Date.now() - started;
  await assertShows(page, dump(run, 1), 'first settings question');

  // What came over the wire before the first dialog, and what gzip makes of it.
  const files = await page.evaluate(() => [location.href, ...performance.getEntriesByType('resource')
    .map((e) => e.name)]);
  let plain = 0, gzipped = 0;
  const sizes = [];
  for (const f of files) {
    let rel = new URL(f).pathname.replace(/^\//, '');
    if (rel === '') rel = 'index.html';
    const bytes = fs.readFileSync(path.join(webDir, rel));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    plain += bytes.length;
    gzipped += gz;
    sizes.push(`${rel} ${bytes.length} (${gz} gzipped)`);
  }
  console.log(`before the first dialog (${firstDialog} ms after opening the page): ` +
              `${plain} bytes in ${files.length} files, ${gzipped} gzipped: ${sizes.join(', ')}`);
  assert.ok(plain <= 2 * 1024 * 1024, `the page transfers ${plain} bytes before the first dialog`);
  assert.ok(!requested.some((r) => /\/ec[a-z]{2}\d\d\.PRN$/.test(r)), 'no element file before the year');

  // F1-F10 and ESC lose their browser meaning (F5 reloads, F1 opens help, ...): the page
  // takes each of them; other keys keep theirs.
  const prevented = await page.evaluate(() => {
    const out = {};
    for (const key of ['F1', 'F5', 'F10', 'Escape', 'F12']) {
      const down = new KeyboardEvent('keydown', { key, cancelable: true, bubbles: true });
      document.dispatchEvent(down);
      const up = new KeyboardEvent('keyup', { key, cancelable: true, bubbles: true });
      document.dispatchEvent(up);
      out[key] = down.defaultPrevented && up.defaultPrevented;
    }
    return out;
  });
  assert.deepEqual(prevented, { F1: true, F5: true, F10: true, Escape: true, F12: false });

  await countFolderReads(page);
  for (let i = 0; i < answers.length; ++i) {
    const t = Date.now();
    await answer(page, answers[i]);
    await waitFor(page, i + 2, i + 1 < answers.length ? 'word' : 'key');
    if (i + 1 === answers.length) console.log(`path map of 2024 April 8 drawn in ${Date.now() - t} ms`);
  }
  await assertShows(page, dump(run, 7), 'path map of 2024 April 8');
  const elementFiles = requested.filter((r) => /\/ec[a-z]{2}\d\d\.PRN$/.test(r)).map((r) => r.split('/').pop());
  assert.deepEqual(elementFiles, ['ecad22.PRN'], 'element files fetched for the search');
  const statusTexts = await page.evaluate(() => window.sakuStatusTexts);
  assert.ok(statusTexts.some((t) => /^Loading ecad22\.PRN/.test(t)),
            'no progress text while ecad22.PRN loaded: ' + JSON.stringify(statusTexts));

  // SAVE: the path map drawn again as it is exported, and the .llm file downloaded.
  await page.keyboard.press('F4');
  await waitFor(page, 8, 'key');
  await assertShows(page, dump(run, 8), 'path map after SAVE');
  await assertDownloaded('202404.llm', fs.readFileSync(path.join(run.out, '202404.llm')));

  // PLACE by a click on its box: the site list; then site 1 and its local circumstances.
  await clickBox(page, 1);
  await waitFor(page, 9, 'word');
  await assertShows(page, dump(run, 9), 'site list after a click on PLACE');
  const t = Date.now();
  await answer(page, '1');
  await waitFor(page, 10, 'key', 120000);
  console.log(`local circumstances with their animation shown in ${Date.now() - t} ms`);
  await assertShows(page, dump(run, 10), 'local circumstances of site 1');

  // LINE: the table, and central.prn downloaded with the native program's bytes.
  await page.keyboard.press('F2');
  await waitFor(page, 11, 'word');
  await answer(page, '-110');
  await waitFor(page, 12, 'word');
  await answer(page, '5');
  await waitFor(page, 13, 'key');
  await assertShows(page, dump(run, 13), 'central line table');
  await assertDownloaded('central.prn', fs.readFileSync(path.join(run.out, 'central.prn')));
  // The files the program closed in its output folder, and no scratch or temporary file
  // of theirs, were offered, without the folder being read at the polls of the waits.
  await pause(200);
  assert.deepEqual(fs.readdirSync(downloads).sort(), ['202404.llm', 'central.prn'],
                   'the files downloaded');
  assert.equal(await page.evaluate(() => window.sakuFolderReads), 0, 'reads of the output folder');

  // END.
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.sakuPage.ended !== null, { timeout: 10000 });
  assert.equal(await page.evaluate(() => window.sakuPage.ended), 0);
  await assertShows(page, dump(run, 14), 'the closed screen after END');
  await page.close();
});

test('an element file that cannot be fetched ends the run with the missing-file message', async () => {
  const partial = path.join(work, 'data-without-ecad22');
  fs.mkdirSync(partial);
  for (const f of fs.readdirSync(data)) {
    if (f !== 'ecad22.PRN') fs.copyFileSync(path.join(data, f), path.join(partial, f));
  }
  const run = runNative('missing', partial, answers);
  assert.equal(run.status, 1, 'native run without ecad22.PRN');

  const p = await browser.newPage();
  await p.setRequestInterception(true);
  p.on('request', (r) => (r.url().endsWith('/ecad22.PRN') ? r.respond({ status: 404, body: '' })
                                                          : r.continue()));
  await p.goto(url);
  for (let i = 0; i < answers.length; ++i) {
    await waitFor(p, i + 1, 'word', 20000);
    await answer(p, answers[i]);
  }
  await p.waitForFunction(() => window.sakuPage.ended !== null, { timeout: 20000 });
  assert.equal(await p.evaluate(() => window.sakuPage.ended), 1);
  await assertShows(p, dump(run, 7), 'the missing-file message');
  const status = await p.evaluate(() => document.getElementById('status').textContent);
  assert.match(status, /ended \(status 1\)/);
  await p.close();
});

test('options of the command line come from the query of the page address', async () => {
  const run = runNative('english', data, ['0'], ['--lang', 'en']);
  assert.equal(run.status, 0);
  const p = await openPage('?lang=en');
  await waitFor(p, 1, 'word', 20000);
  await assertShows(p, dump(run, 1), 'first settings question with ?lang=en');
  await p.close();

  // An option the program does not know ends it with its usage error, as on a command line.
  const q = await openPage('?no-such-option');
  await q.waitForFunction(() => window.sakuPage.ended !== null, { timeout: 20000 });
  assert.equal(await q.evaluate(() => window.sakuPage.ended), 2);
  assert.match(await q.evaluate(() => document.getElementById('status').textContent),
               /status 2\): saku: unknown option --no-such-option/);
  await q.close();
});

test('answers composed by an input method or typed on a touch keyboard arrive as typed keys do; a tap presses a box, another button nothing', async () => {
  // Waits 1-6 the answers, 7 the path map, 8 the site list.
  const run = runNative('typed', data, [...answers, 'F1']);
  const p = await openPage();
  const cdp = await p.createCDPSession();
  // An input method composes in the page's text field: its text changes as it goes, and the
  // keys pressed meanwhile (ESC, F10: END to the program) are the input method's own.
  const compose = async (steps, committed) => {
    for (const text of steps) {
      await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length,
                                                  selectionEnd: text.length });
    }
    await p.keyboard.press('F10');
    await p.keyboard.press('Escape');
    await cdp.send('Input.insertText', { text: committed });
  };
  // A keyboard on a touch screen gives text without keys of its own.
  const touchType = async (text) => {
    for (const ch of text) await p.keyboard.sendCharacter(ch);
  };
  await waitFor(p, 1, 'word', 20000);
  await compose(['０'], '0');
  await p.keyboard.press('Enter');
  await waitFor(p, 2, 'word');
  await assertShows(p, dump(run, 2), 'the settings dialog after an answer composed by an input method');
  await touchType('1');
  await p.keyboard.press('Enter');
  await waitFor(p, 3, 'word');
  await assertShows(p, dump(run, 3), 'the settings dialog after an answer of a touch keyboard');
  await compose(['ｘ', 'x'], '0');
  await touchType(' ');
  await compose(['０'], '0');
  await p.keyboard.press('Enter');  // two answers on one line, as typed ahead by keys
  await waitFor(p, 5, 'word');
  await compose(['２', '２０', '２０２', '２０２４'], '2024');
  await p.keyboard.press('Enter');
  await waitFor(p, 6, 'word');
  await touchType('4');
  await p.keyboard.press('Enter');
  await waitFor(p, 7, 'key');
  await assertShows(p, dump(run, 7), 'path map of 2024 April 8 after composed answers');

  // The window takes a left click or a touch on a box: other buttons press nothing.
  await clickBox(p, 1, { button: 'right' });
  await clickBox(p, 1, { button: 'middle' });
  await pause(300);
  assert.deepEqual(await p.evaluate(() => [window.sakuPage.waits, window.sakuPage.ended]), [7, null],
                   'a click with another button than the main one pressed a key');
  const { x, y } = await boxMiddle(p, 1);
  await p.touchscreen.tap(x, y);
  await waitFor(p, 8, 'word');
  await assertShows(p, dump(run, 8), 'site list after a tap on PLACE');
  await p.close();
});

test('a run that ends shows what the program wrote: its messages, --help, --version', async () => {
  const text = (p) => p.evaluate(() => {
    const o = document.getElementById('output');
    return { shown: !o.hidden, text: o.textContent,
             screen: getComputedStyle(document.getElementById('screen')).display };
  });
  const nativeText = (args) => execFileSync(native, args, { encoding: 'utf8' });
  // The lines of a text without the empty ones before and after them.
  const lines = (t) => t.replace(/^\n+/, '').replace(/\n+$/, '');
  const ended = async (query) => {
    const p = await openPage(query);
    await p.waitForFunction(() => window.sakuPage.ended !== null, { timeout: 20000 });
    return p;
  };

  // A data folder without the site table: the program's own message (that of the native
  // program on the same fault), in place of the screen it never showed.
  const empty = path.join(work, 'data-empty');
  fs.mkdirSync(empty);
  const native1 = runNative('no-sites', empty, answers);
  assert.equal(native1.status, 1);
  const want = lines(native1.stdout);
  assert.match(want, /LOCATION\.JPN/);
  let p = await ended('?data=../../etc');
  assert.equal(await p.evaluate(() => window.sakuPage.ended), 1);
  assert.deepEqual(await text(p), { shown: true, text: want, screen: 'none' }, '?data=../../etc');
  assert.match(await p.evaluate(() => document.getElementById('status').textContent),
               /ended \(status 1\)/);
  await p.close();

  // --help (the page's program has no subcommands) and --version.
  const help = nativeText(['--help']);
  p = await ended('?help');
  let got = await text(p);
  assert.equal(await p.evaluate(() => window.sakuPage.ended), 0);
  assert.ok(got.shown && got.screen === 'none', '?help shows its text in place of the screen');
  assert.match(got.text, /^usage: saku \[options\] \[OUTPUT-DIRECTORY\]\n/);
  assert.ok(help.startsWith(got.text + '\n'), '?help differs from saku --help:\n' + got.text);
  await p.close();
  p = await ended('?version');
  assert.deepEqual(await text(p), { shown: true, text: lines(nativeText(['--version'])),
                                    screen: 'none' }, '?version');
  await p.close();

  // A run that ends after its screens keeps them, with the text under them: the program's
  // message of the file (as the native program's, of its own folder) and the lines of the
  // screen, which the native program writes last on its standard output.
  const partial = path.join(work, 'data-without-ecad22-2');
  fs.mkdirSync(partial);
  for (const f of fs.readdirSync(data)) {
    if (f !== 'ecad22.PRN') fs.copyFileSync(path.join(data, f), path.join(partial, f));
  }
  const native2 = runNative('missing-2', partial, answers);
  assert.equal(native2.status, 1);
  p = await openPage();
  await p.setRequestInterception(true);
  p.on('request', (r) => (r.url().endsWith('/ecad22.PRN') ? r.respond({ status: 404, body: '' })
                                                          : r.continue()));
  for (let i = 0; i < answers.length; ++i) {
    await waitFor(p, i + 1, 'word', 20000);
    await answer(p, answers[i]);
  }
  await p.waitForFunction(() => window.sakuPage.ended !== null, { timeout: 20000 });
  got = await text(p);
  assert.ok(got.shown && got.screen === 'block', 'the screen and the text after a missing element file');
  const message = native2.stderr.split('\n')[0].replace(partial, '/data');
  assert.match(message, /^saku: \/data\/ecad22\.PRN: /);
  assert.deepEqual(got.text.split('\n'), [message, '', '', ...lines(native2.stdout).split('\n').slice(-2)],
                   'the text after a missing element file');
  await p.close();
});

test('the page title and language follow --lang', async () => {
  for (const [query, lang, title] of [['', 'ja', 'SAKU — 日蝕経路プログラム'],
                                      ['?lang=en', 'en', 'SAKU — Solar Eclipse Paths'],
                                      ['?lang=ja', 'ja', 'SAKU — 日蝕経路プログラム']]) {
    const p = await openPage(query);
    await waitFor(p, 1, 'word', 20000);
    assert.deepEqual(await p.evaluate(() => [document.documentElement.lang, document.title]),
                     [lang, title], 'title and lang of ' + (query || 'the page'));
    await p.close();
  }
});

test('the server gives the page files and nothing else of the build folder', async () => {
  // A request of the path as it is written (no normalisation by a URL parser).
  const get = (target) => new Promise((resolve, reject) => {
    const u = new URL(url);
    const req = http.request({ host: u.hostname, port: u.port, path: target, method: 'GET' }, (res) => {
      res.resume();
      res.on('end', () => resolve(res.statusCode));
    });
    req.on('error', reject);
    req.end();
  });
  const base = new URL(url).pathname;
  for (const file of ['', 'index.html', 'saku_page.js', 'saku.js', 'saku.wasm',
                      'data/location.jpn', 'data/ecad22.PRN', 'map.html', 'map_page.js',
                      'saku_map.js', 'saku_map.wasm', 'world-50m.json', 'world-110m.json']) {
    assert.equal(await get(base + file), 200, file || 'the page');
  }
  // The files of the build folder beside the page's own: each of them is there, and refused.
  const others = fs.readdirSync(buildDir).filter((f) => f !== 'page' && !fs.existsSync(path.join(webDir, f)));
  for (const name of ['CMakeCache.txt', 'Makefile', 'libsaku_app.a', 'CMakeFiles']) {
    assert.ok(others.includes(name), name + ' is not in the build folder');
  }
  const refused = [];
  for (const name of others) {
    refused.push([name, await get(base + name)]);
    refused.push(['../' + name, await get(base + '../' + name)]);
    refused.push(['%2e%2e/' + name, await get(base + '%2e%2e/' + name)]);
  }
  // No listing of a folder of the page.
  refused.push(['data/', await get(base + 'data/')]);
  refused.push(['data', await get(base + 'data')]);
  refused.push(['CMakeFiles/', await get(base + 'CMakeFiles/')]);
  assert.deepEqual(refused.filter(([, status]) => status !== 404), [], 'served though not the page\'s');
  console.log(`the server refuses ${refused.length} addresses outside the page's files`);
});

test('the page fetches from its own folder only, whatever data folder the query names', async () => {
  // The page's file system takes "///example.invalid/../data" for its own /data; the element
  // file in it must not be fetched from the host that the name also spells.
  requested.length = 0;
  const p = await openPage('?data=' + encodeURIComponent('///example.invalid/../data'));
  for (let i = 0; i < answers.length; ++i) {
    await waitFor(p, i + 1, 'word', 20000);
    await answer(p, answers[i]);
  }
  await p.waitForFunction(() => window.sakuPage.ended !== null, { timeout: 20000 });
  assert.equal(await p.evaluate(() => window.sakuPage.ended), 1);
  assert.deepEqual(requested.filter((r) => !r.startsWith(url)), [], 'fetched outside the page');
  assert.match(await p.evaluate(() => document.getElementById('output').textContent),
               /ecad22\.PRN: element file missing/);
  await p.close();
});
