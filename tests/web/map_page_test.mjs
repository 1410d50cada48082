// The map page (map.html) in headless Chromium against the native saku: the path it draws is
// the very bytes of `saku path`, the eclipse list those of `saku eclipses`, a tap on the globe
// shows what `saku local` gives at the place the panel names; the shadow's outline at three
// instants stands on the central line; the page works by mouse, touch and keyboard alone and
// fits 390x844, 844x390 and 1366x768 (screenshots kept in SAKU_MAP_SCREENS). The sizes and
// times of the budgets are printed.
//
//   node --test map_page_test.mjs     with the environment of web_page_test.mjs, and
//     SAKU_MAP_SCREENS   where the screenshots are written (default: a temporary folder)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const url = process.env.SAKU_WEB_URL;
const webDir = process.env.SAKU_WEB_DIR;
const native = process.env.SAKU_NATIVE;
const data = process.env.SAKU_DATA;
const chromium = process.env.CHROMIUM || 'chromium';
for (const [name, value] of Object.entries({ SAKU_WEB_URL: url, SAKU_WEB_DIR: webDir,
                                             SAKU_NATIVE: native, SAKU_DATA: data })) {
  if (!value) throw new Error(name + ' is not set');
}
const screens = process.env.SAKU_MAP_SCREENS || fs.mkdtempSync(path.join(os.tmpdir(), 'saku-map-'));
fs.mkdirSync(screens, { recursive: true });

function saku(...args) {
  return execFileSync(native, [...args, '--data', data], { maxBuffer: 64 << 20 });
}

// The rows of a table of saku's JSON (an array, or an object that holds its rows).
function localRows(json) {
  const out = JSON.parse(json);
  return Array.isArray(out) ? out : out.rows || [];
}
const eclipseRows = localRows;

// Every vertex of one set of curves from the nearest segment of the other (km, in the plane
// tangent at the vertex), the worst of them.
function lines(geometry) {
  switch (geometry.type) {
    case 'Point': return [[geometry.coordinates]];
    case 'LineString': return [geometry.coordinates];
    case 'MultiLineString': case 'Polygon': return geometry.coordinates;
    case 'MultiPolygon': return geometry.coordinates.flat();
    default: throw new Error(geometry.type);
  }
}
function worstDistance(from, to) {
  const kmPerDegree = 111.19492664455873;
  let worst = 0;
  for (const line of from) for (const [lon, lat] of line) {
    const k = Math.cos(lat * Math.PI / 180);
    const plane = ([x, y]) => {
      let dx = x - lon;
      dx -= 360 * Math.round(dx / 360);
      return [dx * k * kmPerDegree, (y - lat) * kmPerDegree];
    };
    let best = Infinity;
    for (const other of to) {
      if (other.length === 1) best = Math.min(best, Math.hypot(...plane(other[0])));
      for (let i = 0; i + 1 < other.length; ++i) {
        const [ax, ay] = plane(other[i]), [bx, by] = plane(other[i + 1]);
        const dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        const f = len2 > 0 ? Math.min(1, Math.max(0, -(ax * dx + ay * dy) / len2)) : 0;
        best = Math.min(best, Math.hypot(ax + f * dx, ay + f * dy));
      }
    }
    worst = Math.max(worst, best);
  }
  return worst;
}

// Vertices of the page's path of `date` (its engine compiled to WebAssembly) that stand
// apart from the native curves by more than the 0.1 km the curves are drawn to (with as much
// again for the other build's own vertices), where they are known to (none at present). Each
// is named here until it is mended, and the test fails when it no longer stands apart, so
// that the entry goes.
const KNOWN_APART = {};

// The page's path against the native saku path: the same bytes where the two builds'
// arithmetic agrees; otherwise the same features, kinds and parts, every vertex of either
// within 0.2 km of the other's curve (the native and the WebAssembly C libraries' sines and
// arcsines may differ in the last bit, which the converged ends and vertex placement
// follow).
function assertSamePath(date, got) {
  const want = saku('path', date);
  const a = JSON.parse(got.toString()), b = JSON.parse(want.toString());
  assert.deepEqual(a.features.map((f) => f.properties.kind), b.features.map((f) => f.properties.kind));
  const known = KNOWN_APART[date] || {};
  const worst = a.features.map((fa, i) => {
    const la = lines(fa.geometry), lb = lines(b.features[i].geometry);
    return Math.max(worstDistance(la, lb), worstDistance(lb, la));
  });
  console.log(`map page: the path of ${date}: ${got.equals(want) ? 'the same bytes as' : `${got.length} bytes, not the ${want.length} of`} ` +
              `the native saku path; worst km from the native curves (tolerance 0.2): ` +
              a.features.map((f, i) => `${f.properties.kind} ${worst[i].toFixed(3)}`).join(', ') +
              Object.entries(known).map(([k, why]) => `; known apart: ${k}, ${why}`).join(''));
  a.features.forEach((fa, i) => {
    const kind = fa.properties.kind;
    if (known[kind]) assert.ok(worst[i] > 0.2, `${date} ${kind} now agrees: drop it from KNOWN_APART`);
    else assert.ok(worst[i] <= 0.2, `${date} ${kind}: a vertex ${worst[i].toFixed(3)} km from the native curve`);
  });
}

let browser;
before(async () => {
  browser = await puppeteer.launch({
    executablePath: chromium, headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--font-render-hinting=none'],
  });
});
after(async () => { if (browser) await browser.close(); });

async function openMap(query, viewport = { width: 1366, height: 768 }) {
  const p = await browser.newPage();
  await p.setViewport(viewport);
  const errors = [];
  p.on('pageerror', (e) => errors.push(e.message));
  p.errors = errors;
  await p.goto(url + 'map.html' + query);
  await p.evaluate(() => window.sakuMap.ready);
  return p;
}

const EVENT_NAMES = { first_penumbra: 'C1', first_umbra: 'C2', last_umbra: 'C3', last_penumbra: 'C4' };

// The panel's rows against the native rows at the site the panel names: the UT, the Sun's
// altitude and the magnitude as the panel shows them.
async function assertPanelIsNative(p, date) {
  await p.waitForSelector('#local tbody tr');
  const named = await p.evaluate(() => ({ ...document.getElementById('place-facts').dataset }));
  const want = localRows(saku('local', date, '--site', named.site, '--format', 'json').toString());
  const shown = await p.evaluate(() => [...document.querySelectorAll('#local tbody tr')].map((tr) => {
    const cells = {};
    for (const td of tr.querySelectorAll('td')) cells[td.dataset.key] = td.textContent;
    return { event: tr.dataset.event, ...cells };
  }));
  assert.equal(shown.length, want.length, `rows at ${named.site}`);
  want.forEach((w, i) => {
    const s = shown[i];
    const [day, time] = w.ut.replace('Z', '').split('T');
    assert.equal(s.event, EVENT_NAMES[w.event] || w.event);
    assert.equal(s.ut, day === date ? time : `${day} ${time}`, `${w.event} UT`);
    assert.equal(s.alt, `${w.sun_altitude.toFixed(1)}°`, `${w.event} altitude`);
    assert.equal(s.mag, w.magnitude == null ? '' : w.magnitude.toFixed(3), `${w.event} magnitude`);
    if (w.sun_azimuth !== undefined) assert.equal(s.az, `${w.sun_azimuth.toFixed(1)}°`);
    if (w.obscuration !== undefined) assert.equal(s.obsc, w.obscuration == null ? '' : w.obscuration.toFixed(3));
  });
  return { named, rows: want.length };
}

test('map.html?date=2026-08-12 draws saku path within the budgets, and its list is saku eclipses', async () => {
  const p = await openMap('?date=2026-08-12');
  const timings = await p.evaluate(() => window.sakuMap.state.timings);
  // What came over the wire before the globe was drawn, and what gzip makes of it.
  const files = await p.evaluate((drawn) => [{ name: location.href, end: 0 },
    ...performance.getEntriesByType('resource').map((e) => ({ name: e.name, end: e.responseEnd }))]
    .filter((f) => f.end <= drawn), timings.globeDrawn);
  let plain = 0, gzipped = 0;
  const sizes = [];
  for (const f of files) {
    const rel = new URL(f.name).pathname.replace(/^\//, '');
    const bytes = fs.readFileSync(path.join(webDir, rel));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    plain += bytes.length;
    gzipped += gz;
    sizes.push(`${rel} ${bytes.length} (${gz} gzipped)`);
  }
  const show = timings.shows[0];
  console.log(`map page: globe drawn ${timings.globeDrawn.toFixed(0)} ms after opening (budget 1000), ` +
              `fine coastlines ${timings.fineGlobeDrawn ? timings.fineGlobeDrawn.toFixed(0) : '-'} ms; ` +
              `before the globe ${plain} bytes, ${gzipped} gzipped (budget 1572864): ${sizes.join(', ')}; ` +
              `the eclipse drawn ${show.drawn.toFixed(0)} ms after opening`);
  assert.ok(gzipped <= 1.5 * 1024 * 1024, `${gzipped} bytes gzipped before the globe was drawn`);

  // The path's data: the bytes the page offers are those it draws, and those of the native
  // saku path (see assertSamePath for where the two builds' arithmetic parts).
  const got = Buffer.from(await p.evaluate(async () => {
    const href = document.getElementById('geojson-link').href;
    const bytes = new Uint8Array(await (await fetch(href)).arrayBuffer());
    return Array.from(bytes);
  }));
  assert.ok(got.equals(Buffer.from(await p.evaluate(() => Array.from(window.sakuMap.state.pathBytes)))));
  // (As JSON text: the page's objects come back through the browser's serialisation, which
  // writes -0 as 0.)
  const drawn = await p.evaluate(() => JSON.stringify(window.sakuMap.state.path));
  assert.equal(drawn, JSON.stringify(JSON.parse(got.toString())));
  assertSamePath('2026-08-12', got);
  // For this eclipse the two builds agree to the last byte: the page's data are the file.
  assert.ok(got.equals(saku('path', '2026-08-12')), 'the path of 2026-08-12: not the bytes of saku path');
  // The curves the screens plot (the .llm file, fixed passes): the same bytes in the page's
  // engine as in the native program.
  const llm = Buffer.from(await p.evaluate(() => Array.from(
    window.sakuMap.state.engine.runBytes(['path', '2026-08-12', '--format', 'llm']).bytes)));
  assert.ok(llm.equals(saku('path', '2026-08-12', '--format', 'llm')), 'the .llm of 2026-08-12');
  // Every kind drawn stands in the legend.
  const legend = await p.evaluate(() => [...document.querySelectorAll('#legend li')].map((li) => li.dataset.kind));
  for (const k of ['umbral_path', 'central_line', 'umbral_limit_north', 'penumbral_limit_north',
                   'rise_set_curve', 'max_at_sunrise', 'greatest_eclipse', 'umbra_now'])
    assert.ok(legend.includes(k), `legend lacks ${k}`);

  // The list of the year: the dates of saku eclipses.
  const list = await p.$$eval('#eclipses button', (bs) => bs.map((b) => b.dataset.date));
  const wantList = eclipseRows(saku('eclipses', '--from', '2026', '--to', '2026', '--format', 'json')).map((r) => r.date);
  assert.deepEqual(list, wantList);
  assert.match(await p.evaluate(() => location.search), /date=2026-08-12/);
  // The list of a decade.
  await p.$eval('#year', (e) => { e.value = '2024'; });
  await p.select('#span', '10');
  await p.click('#show-year');
  await p.waitForFunction(() => document.querySelectorAll('#eclipses button').length > 10);
  assert.deepEqual(await p.$$eval('#eclipses button', (bs) => bs.map((b) => b.dataset.date)),
                   eclipseRows(saku('eclipses', '--from', '2020', '--to', '2029', '--format', 'json')).map((r) => r.date));
  await p.select('#span', '1');

  // Another eclipse from an element file not yet fetched: drawn how soon after it arrived.
  await p.waitForFunction(() => (window.sakuMap.state.date || '').startsWith('2024'));
  const shown = await p.evaluate(() => window.sakuMap.state.timings.shows.length);
  await p.$eval('#year', (e) => { e.value = '1900'; });
  await p.click('#show-year');
  await p.waitForFunction((n) => window.sakuMap.state.timings.shows.length > n, {}, shown);
  const s2 = await p.evaluate(() => window.sakuMap.state.timings.shows.at(-1));
  console.log(`map page: ${s2.date} drawn ${(s2.drawn - s2.fileArrived).toFixed(1)} ms after its element ` +
              `file arrived (budget 100; engine ${(s2.computed - s2.ready).toFixed(1)} ms, drawing ` +
              `${(s2.drawn - s2.computed).toFixed(1)} ms)`);
  assert.equal(s2.date.slice(0, 4), '1900');
  assertSamePath(s2.date, Buffer.from(await p.evaluate(() => Array.from(window.sakuMap.state.pathBytes))));
  // Each page links to the other.
  assert.match(await p.$eval('#program-link', (a) => a.getAttribute('href')), /^index\.html/);
  await p.click('#program-link');
  await p.waitForSelector('#screen');
  assert.match(await p.$eval('a[href^="map.html"]', (a) => a.href), /\/map\.html/);
  assert.deepEqual(p.errors, []);
  await p.close();
});

test('a tap at Burgos shows what saku local gives at the place the panel names; by mouse and by touch', async () => {
  for (const input of ['mouse', 'touch']) {
    const p = await openMap('?date=2026-08-12', { width: 1366, height: 768, hasTouch: input === 'touch' });
    const at = await p.evaluate(() => window.sakuMap.project(-3.70, 42.34));
    assert.ok(at, 'Burgos is on the visible side');
    if (input === 'mouse') await p.mouse.click(at.x, at.y);
    else await p.touchscreen.tap(at.x, at.y);
    const { named, rows } = await assertPanelIsNative(p, '2026-08-12');
    // The place named is where the tap was: within the pixel the tap lands on and the
    // panel's hundredth of a degree.
    const back = await p.evaluate((n) => window.sakuMap.project(parseFloat(n.lon), parseFloat(n.lat)), named);
    const miss = Math.hypot(back.x - at.x, back.y - at.y);
    console.log(`map page (${input}): Burgos tapped at ${at.x.toFixed(1)},${at.y.toFixed(1)}; the panel names ` +
                `${named.lat}, ${named.lon}, ${miss.toFixed(2)} px from it (tolerance 1.5)`);
    assert.ok(miss <= 1.5, `tapped ${named.lat}, ${named.lon}`);
    const taps = await p.evaluate(() => window.sakuMap.state.timings.taps);
    console.log(`map page (${input}): the panel at ${named.site} (${rows} rows) shown ` +
                `${(taps.at(-1).shown - taps.at(-1).start).toFixed(1)} ms after the tap (budget 50)`);
    assert.equal(await p.evaluate(() => document.getElementById('place-facts').textContent.includes('not visible')), false);
    if (input === 'mouse') {
      // The address holds the place too: opened again, it shows the same rows.
      const again = await openMap(await p.evaluate(() => location.search));
      assert.equal(await again.evaluate(() => document.getElementById('place-facts').dataset.site), named.site);
      await assertPanelIsNative(again, '2026-08-12');
      await again.close();
      // Civil time in a zone chosen from the list: Madrid keeps summer time in August.
      await p.select('#zone', 'Europe/Madrid');
      const civil = await p.$$eval('#local tbody tr', (trs) => trs.map((tr) => [
        tr.querySelector('[data-key=ut]').textContent, tr.querySelector('[data-key=civil]').textContent]));
      for (const [ut, c] of civil) {
        const [h, m, sec] = ut.split(':');
        assert.equal(c, `${String((+h + 2) % 24).padStart(2, '0')}:${m}:${sec}${+h + 2 >= 24 ? ' (+1 d)' : ''}`);
      }
      assert.match(await p.$eval('#local thead', (e) => e.textContent), /UTC\+02:00/);
    }
    await p.close();
  }
  // A place on the night side: "not visible here".
  const p = await openMap('?date=2026-08-12');
  await p.$eval('#lat', (e) => { e.value = '35.68'; });
  await p.$eval('#lon', (e) => { e.value = '139.77'; });
  await p.click('#show-place');
  await p.waitForSelector('#not-visible');
  await p.close();
});

test('the page fits 390x844, 844x390 and 1366x768: every control inside the viewport, no wider document, text of 12 px or more, a label on every control', async () => {
  for (const [w, h, lang] of [[390, 844, 'en'], [844, 390, 'en'], [1366, 768, 'en'], [390, 844, 'ja']]) {
    const p = await openMap(`?date=2026-08-12${lang === 'ja' ? '&lang=ja' : ''}`,
                            { width: w, height: h, hasTouch: w < 1000, isMobile: w < 1000 });
    const at = await p.evaluate(() => window.sakuMap.project(-3.70, 42.34));
    if (at) await p.mouse.click(at.x, at.y);
    await p.waitForSelector('#local tbody tr');
    const file = path.join(screens, `map-${w}x${h}-${lang}.png`);
    await p.screenshot({ path: file });
    const report = await p.evaluate(() => {
      const out = { wide: document.documentElement.scrollWidth, outside: [], small: [], unlabelled: [] };
      const controls = [...document.querySelectorAll('button, input, select, a[href], canvas')];
      for (const c of controls) {
        c.scrollIntoView({ block: 'nearest', inline: 'nearest' });
        const r = c.getBoundingClientRect();
        if (r.left < 0 || r.top < 0 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5 ||
            r.width === 0 || r.height === 0)
          out.outside.push(`${c.id || c.tagName} ${r.left.toFixed(0)},${r.top.toFixed(0)}-${r.right.toFixed(0)},${r.bottom.toFixed(0)}`);
        const named = (c.labels && c.labels.length) || c.getAttribute('aria-label') ||
                      (c.tagName !== 'INPUT' && c.tagName !== 'SELECT' && c.textContent.trim());
        if (!named) out.unlabelled.push(c.id || c.tagName);
      }
      for (const e of document.querySelectorAll('body *')) {
        const own = [...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
        if (own && parseFloat(getComputedStyle(e).fontSize) < 12) out.small.push(e.id || e.tagName);
      }
      out.count = controls.length;
      out.lang = document.documentElement.lang;
      out.title = document.title;
      return out;
    });
    console.log(`map page ${w}x${h} ${lang}: ${report.count} controls, document ${report.wide} px wide; ${file}`);
    assert.ok(report.wide <= w, `document ${report.wide} px wide at ${w}x${h}`);
    assert.deepEqual(report.outside, [], `controls outside the viewport at ${w}x${h}`);
    assert.deepEqual(report.small, [], `text below 12 px at ${w}x${h}`);
    assert.deepEqual(report.unlabelled, [], `controls without a label at ${w}x${h}`);
    assert.equal(report.lang, lang);
    if (lang === 'ja') assert.match(report.title, /日食/);
    await p.close();
  }
});

// Great-circle distance in km (a sphere of 6371 km) and the mean direction of points.
function km([lon1, lat1], [lon2, lat2]) {
  const r = Math.PI / 180;
  const c = Math.sin(lat1 * r) * Math.sin(lat2 * r) + Math.cos(lat1 * r) * Math.cos(lat2 * r) * Math.cos((lon2 - lon1) * r);
  return 6371 * Math.acos(Math.min(1, Math.max(-1, c)));
}
function centroid(ring) {
  let x = 0, y = 0, z = 0;
  const r = Math.PI / 180;
  for (const [lon, lat] of ring) {
    x += Math.cos(lat * r) * Math.cos(lon * r);
    y += Math.cos(lat * r) * Math.sin(lon * r);
    z += Math.sin(lat * r);
  }
  return [Math.atan2(y, x) / r, Math.atan2(z, Math.hypot(x, y)) / r];
}

test('the time slider at three instants moves the umbra along the central line of saku path', async () => {
  const p = await openMap('?date=2026-08-12');
  const central = JSON.parse(saku('path', '2026-08-12')).features.find((f) => f.properties.kind === 'central_line');
  const times = central.properties.times_ut.flat();
  const points = central.geometry.type === 'MultiLineString' ? central.geometry.coordinates.flat() : central.geometry.coordinates;
  const seconds = (text) => { const [h, m, sec] = text.slice(11, -1).split(':'); return +h * 3600 + +m * 60 + +sec; };
  // The central line's point at an instant: between the vertices about it (placed within
  // 0.1 km of the curve), in proportion to time.
  const centralAt = (text) => {
    const t = seconds(text);
    const i = times.findIndex((x) => seconds(x) >= t);
    if (i <= 0) return points[Math.max(0, i)];
    const f = (t - seconds(times[i - 1])) / (seconds(times[i]) - seconds(times[i - 1]) || 1);
    return [points[i - 1][0] + f * (points[i][0] - points[i - 1][0]), points[i - 1][1] + f * (points[i][1] - points[i - 1][1])];
  };
  let worst = 0;
  const centres = [];
  for (const share of [0.2, 0.5, 0.8]) {
    const want = seconds(times[0]) + share * (seconds(times.at(-1)) - seconds(times[0]));
    // The slider's step nearest that instant, set as a person sets it (its input event).
    const ut = await p.evaluate((want) => {
      const s = document.getElementById('time');
      const sec = (text) => { const [h, m, x] = text.slice(11, -1).split(':'); return +h * 3600 + +m * 60 + +x; };
      let best = null;
      for (let k = 0; k <= +s.max; ++k) {
        s.value = String(k);
        s.dispatchEvent(new Event('input', { bubbles: true }));
        const d = Math.abs(sec(window.sakuMap.state.instant.ut) - want);
        if (!best || d < best.d) best = { k, d };
      }
      s.value = String(best.k);
      s.dispatchEvent(new Event('input', { bubbles: true }));
      return window.sakuMap.state.instant.ut;
    }, want);
    assert.ok(Math.abs(seconds(ut) - want) <= 31, `the slider reaches ${want} s (${ut})`);
    const shown = await p.$eval('#ut', (e) => e.textContent);
    assert.equal(shown, `${ut.slice(11, 21)} UT`);
    const umbra = await p.evaluate(() => window.sakuMap.state.instant.umbra);
    assert.ok(umbra.closed && umbra.pieces.length === 1, `the umbra at ${ut} is one ring`);
    const c = centroid(umbra.pieces[0]);
    const d = km(c, centralAt(ut));
    worst = Math.max(worst, d);
    centres.push(c);
  }
  console.log(`map page: umbra centre from the central line point at three instants: worst ${worst.toFixed(3)} km (tolerance 5)`);
  assert.ok(worst <= 5, `umbra centre ${worst} km from the central line`);
  assert.ok(km(centres[0], centres[1]) > 300 && km(centres[1], centres[2]) > 300, 'the umbra moves');
  // Play runs the slider on.
  const before = await p.$eval('#time', (e) => +e.value);
  await p.click('#play');
  await p.waitForFunction((b) => +document.getElementById('time').value > b + 2, {}, before);
  await p.click('#play');
  await p.close();
});

test('by keyboard alone: a new eclipse chosen and a site of the table shown', async () => {
  const p = await openMap('?date=2026-08-12');
  const tabTo = async (id) => {
    for (let i = 0; i < 80; ++i) {
      if (await p.evaluate((id) => document.activeElement && document.activeElement.id === id, id)) return;
      await p.keyboard.press('Tab');
    }
    assert.fail(`Tab never reaches #${id}`);
  };
  await tabTo('year');
  await p.keyboard.down('Control'); await p.keyboard.press('a'); await p.keyboard.up('Control');
  await p.keyboard.type('2030');
  await p.keyboard.press('Enter');
  const list = eclipseRows(saku('eclipses', '--from', '2030', '--to', '2030', '--format', 'json')).map((r) => r.date);
  await p.waitForFunction((d) => window.sakuMap.state.date === d, {}, list[0]);
  // Next and Previous by Tab and Enter, and an eclipse of the list.
  await tabTo('next');
  await p.keyboard.press('Enter');
  await p.waitForFunction((d) => window.sakuMap.state.date === d, {}, list[1]);
  await tabTo('prev');
  await p.keyboard.press('Enter');
  await p.waitForFunction((d) => window.sakuMap.state.date === d, {}, list[0]);
  for (let i = 0; i < 30; ++i) {
    if (await p.evaluate((d) => document.activeElement && document.activeElement.dataset.date === d, list[1])) break;
    await p.keyboard.press('Tab');
  }
  await p.keyboard.press('Enter');
  await p.waitForFunction((d) => window.sakuMap.state.date === d, {}, list[1]);
  await p.keyboard.down('Shift'); await p.keyboard.press('Tab'); await p.keyboard.up('Shift');
  await p.keyboard.press('Enter');
  const second = list[0];  // the annular eclipse of 2030 June 1, seen in Hokkaido
  await p.waitForFunction((d) => window.sakuMap.state.date === d, {}, second);
  assert.match(await p.evaluate(() => location.search), new RegExp(`date=${second}`));
  await tabTo('site');
  await p.keyboard.press('ArrowDown');
  const { named } = await assertPanelIsNative(p, second);
  const site = await p.evaluate(() => window.sakuMap.state.sites[0].name);
  assert.equal(named.site, site);
  // The globe itself: turned by the arrows and its centre chosen with Enter.
  await tabTo('globe');
  const r0 = await p.evaluate(() => window.sakuMap.state.rotate.slice());
  await p.keyboard.press('ArrowLeft');
  assert.notDeepEqual(await p.evaluate(() => window.sakuMap.state.rotate.slice()), r0);
  await p.keyboard.press('Enter');
  await p.waitForFunction(() => document.getElementById('place-facts').dataset.site !== undefined &&
                                !window.sakuMap.state.place.name);
  assert.deepEqual(p.errors, []);
  await p.close();
});

test('drag turns the globe and the wheel zooms it, by mouse; a finger drags it and two pinch it', async () => {
  const p = await openMap('?date=2026-08-12', { width: 1366, height: 768, hasTouch: true });
  const box = await p.$eval('#globe', (c) => { const r = c.getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; });
  const look = () => p.evaluate(() => ({ rotate: window.sakuMap.state.rotate.slice(), zoom: window.sakuMap.state.zoom,
                                         place: window.sakuMap.state.place }));
  const r0 = await look();
  await p.mouse.move(box.x, box.y);
  await p.mouse.down();
  await p.mouse.move(box.x + 120, box.y + 40, { steps: 6 });
  await p.mouse.up();
  const r1 = await look();
  assert.ok(r1.rotate[0] - r0.rotate[0] > 5, `a drag to the right turns the globe east (${r0.rotate} -> ${r1.rotate})`);
  assert.ok(r1.rotate[1] < r0.rotate[1], 'a drag down tilts it');
  assert.equal(r1.place, null, 'a drag is no tap');
  await p.mouse.wheel({ deltaY: -400 });
  await p.waitForFunction((z) => window.sakuMap.state.zoom > z * 1.5, {}, r1.zoom);
  // Touch: one finger drags, two spread apart zoom in.
  const cdp = await p.createCDPSession();
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
  const r2 = await look();
  await touch('touchStart', [[box.x, box.y]]);
  for (let i = 1; i <= 5; ++i) await touch('touchMove', [[box.x - 20 * i, box.y]]);
  await touch('touchEnd', []);
  const r3 = await look();
  assert.ok(r3.rotate[0] < r2.rotate[0], `a finger drag to the left turns the globe west (${r2.rotate} -> ${r3.rotate})`);
  await touch('touchStart', [[box.x - 30, box.y], [box.x + 30, box.y]]);
  for (let i = 1; i <= 5; ++i) await touch('touchMove', [[box.x - 30 - 15 * i, box.y], [box.x + 30 + 15 * i, box.y]]);
  await touch('touchEnd', []);
  const r4 = await look();
  assert.ok(r4.zoom > r3.zoom * 1.5, `two fingers spread zoom in (${r3.zoom} -> ${r4.zoom})`);
  assert.equal(r4.place, null, 'a pinch is no tap');
  assert.deepEqual(p.errors, []);
  await p.close();
});

test('without a date the page shows the first eclipse on or after today; a date without one is named and passed over', async () => {
  const today = new Date().toISOString().slice(0, 10);
  const y = new Date().getUTCFullYear();
  const next = eclipseRows(saku('eclipses', '--from', String(y), '--to', String(y + 1), '--format', 'json'))
    .find((r) => r.date >= today).date;
  const p = await openMap('');
  assert.equal(await p.evaluate(() => window.sakuMap.state.date), next);
  assert.match(await p.evaluate(() => location.search), new RegExp(`date=${next}`));
  await p.close();
  // A day without an eclipse: the batch's own message, then the default eclipse.
  const q = await browser.newPage();
  const statuses = [];
  await q.exposeFunction('sakuStatusSeen', (t) => statuses.push(t));
  await q.evaluateOnNewDocument(() => document.addEventListener('DOMContentLoaded', () => {
    const s = document.getElementById('status');
    new MutationObserver(() => window.sakuStatusSeen(s.textContent)).observe(s, { childList: true, subtree: true, characterData: true });
  }));
  await q.goto(url + 'map.html?date=2026-08-13');
  await q.evaluate(() => window.sakuMap.ready);
  assert.equal(await q.evaluate(() => window.sakuMap.state.date), next);
  let want = '';
  try { saku('path', '2026-08-13'); } catch (e) { want = e.stderr.toString().trim(); }
  assert.ok(want && statuses.includes(want), `the batch's message "${want}" in ${JSON.stringify(statuses)}`);
  await q.close();
});
