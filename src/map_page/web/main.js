// The map page: an eclipse of saku's catalogue on a globe that turns and zooms, its shadow at
// any instant, and the local circumstances anywhere. Every number comes from the engine
// (engine.js: saku's own subcommands and calls in WebAssembly); this script projects and
// draws with d3-geo and lays out the texts.
import { geoOrthographic, geoPath, geoGraticule10, geoCircle, geoArea, geoDistance } from 'd3-geo';
import { feature, mesh } from 'topojson-client';
import { Engine } from './engine.js';
import { TEXTS } from './texts.js';

const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);
const lang = params.get('lang') === 'ja' ? 'ja' : 'en';
const T = TEXTS[lang];

// What the page shows; the test reads it through window.sakuMap.
const state = {
  engine: null,
  world: null,          // {land, borders}
  date: null,           // the eclipse shown (its DATE)
  row: null,            // its row of `saku eclipses`
  path: null,           // the parsed GeoJSON of `saku path DATE`
  pathBytes: null,      // its bytes
  view: null,           // the engine's view of the eclipse (time line, shadows)
  frame: null,
  instant: null,        // the shadow at the slider's instant
  years: new Map(),     // year -> rows of `saku eclipses`
  listed: [],           // the rows of the list shown
  place: null,          // {lat, lon, name, text}
  local: null,          // the parsed `saku local` output at the place
  rotate: [0, -20, 0],
  zoom: 1,
  playing: null,
  timings: { start: performance.now(), globeDrawn: null, shows: [], taps: [] },
};
window.sakuMap = { state, project: null, ready: null };

// ---------------------------------------------------------------- texts of the page
function applyTexts() {
  document.documentElement.lang = lang;
  document.title = T.pageTitle;
  $('title').textContent = T.title;
  $('program-link').textContent = T.programLink;
  $('program-link').href = lang === 'ja' ? 'index.html' : 'index.html?lang=en';
  const other = new URLSearchParams(location.search);
  if (lang === 'ja') other.delete('lang'); else other.set('lang', 'ja');
  $('lang-link').textContent = T.otherLang;
  $('lang-link').href = '?' + other.toString();
  $('lang-link').hreflang = lang === 'ja' ? 'en' : 'ja';
  $('globe').setAttribute('aria-label', T.globe);
  $('globe-help').textContent = T.globeHelp;
  $('status').textContent = T.loading;
  $('play').setAttribute('aria-label', T.play);
  $('play').title = T.play;
  $('time-label').textContent = T.time;
  $('choose-heading').textContent = T.chooseHeading;
  $('prev').textContent = T.prev;
  $('next').textContent = T.next;
  $('geojson-link').textContent = T.geojson;
  $('year-label').textContent = T.year;
  $('span-label').textContent = T.list;
  $('span-year').textContent = T.spanYear;
  $('span-decade').textContent = T.spanDecade;
  $('show-year').textContent = T.show;
  $('place-heading').textContent = T.placeHeading;
  $('place-hint').textContent = T.placeHint;
  $('lat-label').textContent = T.lat;
  $('lon-label').textContent = T.lon;
  $('show-place').textContent = T.show;
  $('site-label').textContent = T.site;
  $('zone-label').textContent = T.zone;
  $('legend-heading').textContent = T.legendHeading;
}

function status(text) {
  $('status').textContent = text || '';
}

// ---------------------------------------------------------------- dates and times
function yearOf(date) {
  return parseInt(date.slice(0, date.indexOf('-', 1)), 10);
}

// An instant text of the batch, YYYY-MM-DDTHH:MM:SS.sZ (the Julian calendar before
// 1582-10-15), as milliseconds of the JavaScript clock.
function instantMs(text) {
  const m = /^(-?\d+)-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d(?:\.\d+)?)Z$/.exec(text);
  if (!m) return NaN;
  let [y, mo, d] = [parseInt(m[1], 10), parseInt(m[2], 10), parseInt(m[3], 10)];
  const seconds = parseInt(m[4], 10) * 3600 + parseInt(m[5], 10) * 60 + parseFloat(m[6]);
  const julian = y < 1582 || (y === 1582 && (mo < 10 || (mo === 10 && d < 15)));
  if (julian) {
    if (mo <= 2) { y -= 1; mo += 12; }
    const jd = Math.floor(365.25 * (y + 4716)) + Math.floor(30.6001 * (mo + 1)) + d - 1524.5;
    return (jd - 2440587.5) * 86400000 + seconds * 1000;
  }
  const t = new Date(0);
  t.setUTCFullYear(y, mo - 1, d);
  t.setUTCHours(0, 0, 0, 0);
  return t.getTime() + seconds * 1000;
}

// Minutes the civil time of the zone is ahead of UT at the instant (the browser's zone data).
function zoneOffsetMinutes(ms, zone) {
  const whole = Math.floor(ms / 1000) * 1000;
  const parts = {};
  for (const p of new Intl.DateTimeFormat('en-US', {
    timeZone: zone, hourCycle: 'h23', era: 'short', year: 'numeric', month: 'numeric',
    day: 'numeric', hour: 'numeric', minute: 'numeric', second: 'numeric',
  }).formatToParts(new Date(whole))) parts[p.type] = p.value;
  let y = parseInt(parts.year, 10);
  if (/^B/.test(parts.era)) y = 1 - y;
  const wall = new Date(0);
  wall.setUTCFullYear(y, parseInt(parts.month, 10) - 1, parseInt(parts.day, 10));
  wall.setUTCHours(parseInt(parts.hour, 10), parseInt(parts.minute, 10), parseInt(parts.second, 10), 0);
  return Math.round((wall.getTime() - whole) / 60000);
}

function clock(seconds, tenths) {
  const s = ((seconds % 86400) + 86400) % 86400;
  const h = Math.floor(s / 3600), mi = Math.floor((s % 3600) / 60), sec = s % 60;
  const secText = tenths ? sec.toFixed(1).padStart(4, '0') : String(Math.floor(sec)).padStart(2, '0');
  return `${String(h).padStart(2, '0')}:${String(mi).padStart(2, '0')}:${secText}`;
}

// "HH:MM:SS.s" of an instant text (and its date when it is not the eclipse's).
function utText(instant) {
  const [date, time] = instant.replace('Z', '').split('T');
  return date === state.date ? time : `${date} ${time}`;
}

// The instant in the chosen zone's civil time: {time "HH:MM:SS.s", zone "UTC+hh:mm",
// days (+1 or -1 when the civil date is the day after or before)}.
function civilTime(instant) {
  const zone = $('zone').value;
  const ms = instantMs(instant);
  if (!zone || !Number.isFinite(ms)) return null;
  let offset;
  try { offset = zoneOffsetMinutes(ms, zone); } catch (e) { return null; }
  const m = /T(\d\d):(\d\d):(\d\d(?:\.\d+)?)Z$/.exec(instant);
  const seconds = parseInt(m[1], 10) * 3600 + parseInt(m[2], 10) * 60 + parseFloat(m[3]) + offset * 60;
  const sign = offset < 0 ? '−' : '+';
  const a = Math.abs(offset);
  return {
    time: clock(seconds, true),
    zone: `UTC${sign}${String(Math.floor(a / 60)).padStart(2, '0')}:${String(a % 60).padStart(2, '0')}`,
    days: Math.floor(seconds / 86400),
  };
}

function degrees(value, positive, negative) {
  return `${Math.abs(value).toFixed(2)}° ${value >= 0 ? positive : negative}`;
}

// ---------------------------------------------------------------- the globe
const canvas = $('globe');
const ctx = canvas.getContext('2d');
const projection = geoOrthographic().clipAngle(90).precision(0.3);
const path = geoPath(projection, ctx);
// The coastlines and borders are dense enough as they are: drawn without resampling.
const worldProjection = geoOrthographic().clipAngle(90).precision(0);
const worldPath = geoPath(worldProjection, ctx);
const graticule = geoGraticule10();
let cssWidth = 0, cssHeight = 0;

function fitCanvas() {
  const box = $('globe-box').getBoundingClientRect();
  const dpr = window.devicePixelRatio || 1;
  cssWidth = Math.max(50, Math.floor(box.width));
  cssHeight = Math.max(50, Math.floor(box.height));
  canvas.width = Math.round(cssWidth * dpr);
  canvas.height = Math.round(cssHeight * dpr);
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
}

function setProjection() {
  projection.translate([cssWidth / 2, cssHeight / 2])
    .scale((Math.min(cssWidth, cssHeight) / 2 - 6) * state.zoom)
    .rotate(state.rotate);
  worldProjection.translate(projection.translate()).scale(projection.scale()).rotate(state.rotate);
}

// A ring of the engine drawn as d3 draws polygons (clockwise on the sphere): turned round
// when it would cover the rest of the Earth.
function smallPolygon(rings) {
  const poly = { type: 'Polygon', coordinates: rings };
  if (geoArea(poly) > 2 * Math.PI) poly.coordinates = rings.map((r) => r.slice().reverse());
  return poly;
}

function colour(kind) {
  return (state.frame && state.frame.colours && state.frame.colours[kind]) || '#aaa';
}

function withAlpha(css, alpha) {
  const n = parseInt(css.slice(1), 16);
  return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${alpha})`;
}

// While the globe moves it is drawn with the coarse coastlines (1:110m), and with the fine
// ones (1:50m) once it has been still for a moment.
let drawQueued = false;
let fineTimer = null;
function requestDraw() {
  if (!drawQueued) {
    drawQueued = true;
    requestAnimationFrame(() => { drawQueued = false; draw(false); });
  }
  refineSoon();
}

function refineSoon() {
  clearTimeout(fineTimer);
  fineTimer = setTimeout(() => requestAnimationFrame(() => draw(true)), 150);
}

function draw(fine = true) {
  const world = state.world && (fine || !state.world.coarse ? state.world.fine || state.world.coarse : state.world.coarse);
  setProjection();
  ctx.clearRect(0, 0, cssWidth, cssHeight);
  ctx.lineJoin = 'round';
  ctx.lineCap = 'round';
  // The sea, the graticule, the land and the borders.
  ctx.beginPath(); path({ type: 'Sphere' }); ctx.fillStyle = '#0a1a33'; ctx.fill();
  ctx.beginPath(); path(graticule); ctx.strokeStyle = 'rgba(255,255,255,0.12)'; ctx.lineWidth = 0.5; ctx.stroke();
  if (world) {
    ctx.beginPath(); worldPath(world.land); ctx.fillStyle = '#3a4436'; ctx.fill();
    ctx.strokeStyle = 'rgba(230,230,210,0.7)'; ctx.lineWidth = 0.6; ctx.stroke();
    ctx.beginPath(); worldPath(world.borders); ctx.strokeStyle = 'rgba(220,220,200,0.35)'; ctx.lineWidth = 0.5; ctx.stroke();
  }
  const inst = state.instant;
  // Night at the chosen instant: the hemisphere about the point opposite the Sun.
  if (inst && inst.subsolar) {
    const [lon, lat] = inst.subsolar;
    ctx.beginPath();
    path(geoCircle().center([lon + 180, -lat]).radius(90)());
    ctx.fillStyle = 'rgba(0,0,0,0.45)';
    ctx.fill();
  }
  // The path of `saku path`, in the screens' colours.
  if (state.path) {
    for (const f of state.path.features) {
      const kind = f.properties.kind;
      const c = colour(kind);
      ctx.beginPath();
      if (f.geometry.type === 'Polygon' || f.geometry.type === 'MultiPolygon') {
        const polys = f.geometry.type === 'Polygon' ? [f.geometry.coordinates] : f.geometry.coordinates;
        for (const p of polys) path(smallPolygon(p));
        ctx.fillStyle = withAlpha(c, kind === 'partial_zone' ? 0.1 : 0.35);
        ctx.fill();
      } else if (f.geometry.type === 'Point') {
        continue;
      } else {
        path(f.geometry);
        ctx.strokeStyle = c;
        ctx.lineWidth = kind === 'central_line' ? 2 : 1.6;
        ctx.stroke();
      }
    }
  }
  // The shadow at the chosen instant.
  if (inst) {
    const drawOutline = (o, stroke, fill) => {
      if (!o || !o.pieces.length) return;
      ctx.beginPath();
      if (o.closed) {
        const ring = o.pieces[0].concat([o.pieces[0][0]]);
        path(smallPolygon([ring]));
        if (fill) { ctx.fillStyle = fill; ctx.fill(); }
      } else {
        path({ type: 'MultiLineString', coordinates: o.pieces });
      }
      ctx.strokeStyle = stroke;
      ctx.lineWidth = 2;
      ctx.stroke();
    };
    drawOutline(inst.penumbra, '#ffff88', null);
    drawOutline(inst.umbra, '#ffffff', 'rgba(0,0,0,0.7)');
  }
  // Greatest eclipse.
  const greatest = state.path && state.path.features.find((f) => f.properties.kind === 'greatest_eclipse');
  if (greatest) marker(greatest.geometry.coordinates, colour('greatest_eclipse'), 'dot');
  if (state.place) marker([state.place.lon, state.place.lat], '#ff4040', 'cross');
  // The point Enter chooses while the globe has the keyboard focus.
  if (document.activeElement === canvas && canvas.matches(':focus-visible')) {
    ctx.strokeStyle = '#8cf';
    ctx.lineWidth = 1;
    ctx.beginPath();
    ctx.moveTo(cssWidth / 2 - 8, cssHeight / 2); ctx.lineTo(cssWidth / 2 + 8, cssHeight / 2);
    ctx.moveTo(cssWidth / 2, cssHeight / 2 - 8); ctx.lineTo(cssWidth / 2, cssHeight / 2 + 8);
    ctx.stroke();
  }
  if (world && state.timings.globeDrawn === null) state.timings.globeDrawn = performance.now();
  if (world && world === state.world.fine && state.timings.fineGlobeDrawn === undefined)
    state.timings.fineGlobeDrawn = performance.now();
}

function visible(lonlat) {
  const r = projection.rotate();
  return geoDistance(lonlat, [-r[0], -r[1]]) < Math.PI / 2;
}

function marker(lonlat, c, shape) {
  if (!visible(lonlat)) return;
  const [x, y] = projection(lonlat);
  ctx.lineWidth = 2;
  ctx.strokeStyle = c;
  ctx.beginPath();
  if (shape === 'dot') {
    ctx.arc(x, y, 5, 0, 2 * Math.PI);
    ctx.fillStyle = withAlpha(c, 0.5);
    ctx.fill();
  } else {
    ctx.moveTo(x - 7, y - 7); ctx.lineTo(x + 7, y + 7);
    ctx.moveTo(x + 7, y - 7); ctx.lineTo(x - 7, y + 7);
  }
  ctx.stroke();
}

// Client coordinates of a place on the globe (null on the far side), for tests and tools.
window.sakuMap.project = (lon, lat) => {
  setProjection();
  if (!visible([lon, lat])) return null;
  const [x, y] = projection([lon, lat]);
  const box = canvas.getBoundingClientRect();
  return { x: box.left + x, y: box.top + y };
};

function turnTo(lon, lat) {
  state.rotate = [-lon, -Math.max(-60, Math.min(60, lat)), 0];
}

// Drag to turn, wheel or pinch to zoom, a tap for the local circumstances.
const pointers = new Map();
let gesture = null;
canvas.addEventListener('pointerdown', (e) => {
  canvas.setPointerCapture(e.pointerId);
  pointers.set(e.pointerId, { x: e.clientX, y: e.clientY });
  const pts = [...pointers.values()];
  gesture = {
    start: performance.now(), x: e.clientX, y: e.clientY, moved: pointers.size > 1,
    rotate: state.rotate.slice(), zoom: state.zoom,
    spread: pts.length === 2 ? Math.hypot(pts[0].x - pts[1].x, pts[0].y - pts[1].y) : 0,
  };
  canvas.style.cursor = 'grabbing';
});
canvas.addEventListener('pointermove', (e) => {
  if (!pointers.has(e.pointerId) || !gesture) return;
  pointers.set(e.pointerId, { x: e.clientX, y: e.clientY });
  const pts = [...pointers.values()];
  if (pts.length === 2 && gesture.spread > 0) {
    const spread = Math.hypot(pts[0].x - pts[1].x, pts[0].y - pts[1].y);
    setZoom(gesture.zoom * spread / gesture.spread);
    gesture.moved = true;
    return;
  }
  const dx = e.clientX - gesture.x, dy = e.clientY - gesture.y;
  if (Math.hypot(dx, dy) > 4) gesture.moved = true;
  if (!gesture.moved) return;
  const k = 180 / Math.PI / projection.scale();
  state.rotate = [gesture.rotate[0] + dx * k, Math.max(-90, Math.min(90, gesture.rotate[1] - dy * k)), 0];
  requestDraw();
});
function endPointer(e) {
  if (!pointers.has(e.pointerId)) return;
  pointers.delete(e.pointerId);
  canvas.style.cursor = 'grab';
  if (gesture && !gesture.moved && pointers.size === 0 && e.type === 'pointerup') {
    const box = canvas.getBoundingClientRect();
    tapAt(e.clientX - box.left, e.clientY - box.top);
  }
  if (pointers.size === 0) gesture = null;
  else gesture = { ...gesture, moved: true, rotate: state.rotate.slice(), zoom: state.zoom, spread: 0 };
}
canvas.addEventListener('pointerup', endPointer);
canvas.addEventListener('pointercancel', endPointer);
canvas.addEventListener('wheel', (e) => {
  e.preventDefault();
  setZoom(state.zoom * Math.pow(1.0015, -e.deltaY));
}, { passive: false });
canvas.addEventListener('keydown', (e) => {
  const step = 10 / state.zoom;
  const [l, p] = state.rotate;
  const keys = {
    ArrowLeft: () => { state.rotate = [l + step, p, 0]; },
    ArrowRight: () => { state.rotate = [l - step, p, 0]; },
    ArrowUp: () => { state.rotate = [l, Math.max(-90, p - step), 0]; },
    ArrowDown: () => { state.rotate = [l, Math.min(90, p + step), 0]; },
    '+': () => setZoom(state.zoom * 1.25), '=': () => setZoom(state.zoom * 1.25),
    '-': () => setZoom(state.zoom / 1.25),
    Enter: () => tapAt(cssWidth / 2, cssHeight / 2),
    ' ': () => tapAt(cssWidth / 2, cssHeight / 2),
  };
  if (!keys[e.key]) return;
  e.preventDefault();
  keys[e.key]();
  requestDraw();
});
canvas.addEventListener('focus', requestDraw);
canvas.addEventListener('blur', requestDraw);

function setZoom(z) {
  state.zoom = Math.max(0.8, Math.min(60, z));
  requestDraw();
}

function tapAt(x, y) {
  const start = performance.now();
  setProjection();
  const lonlat = projection.invert([x, y]);
  if (!lonlat || !visible(lonlat) || Math.hypot(x - cssWidth / 2, y - cssHeight / 2) > projection.scale()) {
    $('place-facts').textContent = T.offGlobe;
    return;
  }
  choosePlace(Math.round(lonlat[1] * 100) / 100, Math.round(lonlat[0] * 100) / 100, null);
  state.timings.taps.push({ start, shown: performance.now() });
}

// ---------------------------------------------------------------- the eclipse list
function typeWord(type) {
  return T.types[type] || type;
}

async function eclipsesOf(fromYear, toYear) {
  const missing = [];
  for (let y = fromYear; y <= toYear; ++y) if (!state.years.has(y)) missing.push(y);
  if (missing.length) {
    const a = Math.max(-3000, missing[0]), b = Math.min(4000, missing[missing.length - 1]);
    if (a <= b) {
      await state.engine.bringYears(a, b);
      const r = state.engine.run(['eclipses', '--from', String(a), '--to', String(b), '--format', 'json']);
      if (r.status !== 0) throw new Error(r.error);
      const out = JSON.parse(r.text);
      const rows = Array.isArray(out) ? out : out.rows;
      for (let y = a; y <= b; ++y) state.years.set(y, []);
      for (const row of rows) state.years.get(yearOf(row.date)).push(row);
    }
    for (const y of missing) if (!state.years.has(y)) state.years.set(y, []);
  }
  const out = [];
  for (let y = fromYear; y <= toYear; ++y) out.push(...state.years.get(y));
  return out;
}

function showList(rows) {
  state.listed = rows;
  const ul = $('eclipses');
  ul.textContent = '';
  if (!rows.length) {
    const li = document.createElement('li');
    li.textContent = T.noEclipses;
    ul.append(li);
  }
  for (const row of rows) {
    const li = document.createElement('li');
    const b = document.createElement('button');
    b.type = 'button';
    b.dataset.date = row.date;
    const when = document.createElement('span');
    when.className = 'when';
    when.textContent = row.date;
    const what = document.createElement('span');
    what.textContent = typeWord(row.type);
    const where = document.createElement('span');
    where.textContent = `${T.seenAround} ${degrees(row.greatest_lat, 'N', 'S')}, ${degrees(row.greatest_lon, 'E', 'W')}`;
    b.append(when, what, where);
    b.addEventListener('click', () => showEclipse(row.date));
    li.append(b);
    ul.append(li);
  }
  markCurrent();
}

function markCurrent() {
  for (const b of $('eclipses').querySelectorAll('button'))
    b.setAttribute('aria-current', String(b.dataset.date === state.date));
}

async function listSpan(year, span) {
  const from = span === 10 ? Math.floor(year / 10) * 10 : year;
  const to = Math.min(4000, from + span - 1);
  return eclipsesOf(Math.max(-3000, from), to);
}

// The eclipse before (-1) or after (+1) the one shown.
async function neighbour(step) {
  const y = yearOf(state.date);
  for (let reach = 1; reach <= 8; reach *= 2) {
    const rows = await eclipsesOf(Math.max(-3000, y - reach), Math.min(4000, y + reach));
    const i = rows.findIndex((r) => r.date === state.date);
    const j = i + step;
    if (i >= 0 && j >= 0 && j < rows.length) return rows[j].date;
    if (y - reach <= -3000 && y + reach >= 4000) break;
  }
  return null;
}

// ---------------------------------------------------------------- one eclipse
async function showEclipse(date, { keepPlace = true } = {}) {
  stopPlay();
  status(T.computing);
  const year = yearOf(date);
  await state.engine.bringYears(year, year);
  const ready = performance.now();
  const arrived = Math.max(state.engine.lastArrival, 0);
  const r = state.engine.runBytes(['path', date]);
  if (r.status !== 0) {
    status(r.error || T.failed + date);
    return false;
  }
  if (state.view) state.view.close();
  state.view = state.engine.open(date);
  state.frame = state.view.frame();
  state.path = JSON.parse(r.text);
  state.pathBytes = r.bytes;
  state.date = state.frame.date;
  const rows = await eclipsesOf(year, year);
  state.row = rows.find((x) => x.date === state.date) || null;
  const url = URL.createObjectURL(new Blob([r.bytes], { type: 'application/geo+json' }));
  const link = $('geojson-link');
  if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
  link.href = url;
  link.download = `${state.date}.geojson`;
  // The time line at the path's own steps; the slider starts at greatest eclipse.
  const f = state.frame;
  const count = Math.max(0, Math.floor((f.last_t - f.first_t) / f.step_t + 1e-9));
  const slider = $('time');
  slider.max = String(count);
  slider.value = String(Math.round((f.greatest_t - f.first_t) / f.step_t));
  setInstant(parseInt(slider.value, 10), false);
  const g = state.path.features.find((x) => x.properties.kind === 'greatest_eclipse');
  if (g) turnTo(g.geometry.coordinates[0], g.geometry.coordinates[1]);
  state.zoom = 1;
  showFacts();
  markCurrent();
  legend();
  $('year').value = String(year);
  const q = new URLSearchParams(location.search);
  q.set('date', state.date);
  history.replaceState(null, '', '?' + q.toString());
  const computed = performance.now();
  draw(false);
  state.timings.shows.push({ date: state.date, fileArrived: arrived, ready, computed, drawn: performance.now() });
  refineSoon();
  status('');
  if (keepPlace && state.place) showLocal();
  return true;
}

function showFacts() {
  const row = state.row;
  const title = T.eclipseTitle(state.date, typeWord(row ? row.type : ''));
  const parts = [title];
  if (row) {
    parts.push(`${T.greatest} ${utText(row.greatest_ut)} UT, ${degrees(row.greatest_lat, 'N', 'S')} ${degrees(row.greatest_lon, 'E', 'W')}`);
    parts.push(`${T.magnitude} ${row.magnitude.toFixed(4)}`);
    if (row.duration_s != null) parts.push(`${T.duration} ${Math.floor(row.duration_s / 60)}m ${(row.duration_s % 60).toFixed(1)}s`);
    if (row.width_km != null) parts.push(`${T.width} ${row.width_km.toFixed(0)} km`);
    parts.push(`${T.saros} ${row.saros}`);
  }
  $('facts').textContent = parts.join(' · ');
}

function legend() {
  const ul = $('legend');
  ul.textContent = '';
  const kinds = new Set(state.path ? state.path.features.map((f) => f.properties.kind) : []);
  const items = [
    ['umbral_path', 'area', colour('umbral_path')],
    ['partial_zone', 'area', colour('partial_zone')],
    ['central_line', 'line', colour('central_line')],
    ['umbral_limit_north', 'line', colour('umbral_limit_north'), 'umbral_limit_south'],
    ['penumbral_limit_north', 'line', colour('penumbral_limit_north'), 'penumbral_limit_south'],
    ['rise_set_curve', 'line', colour('rise_set_curve')],
    ['max_at_sunrise', 'line', colour('max_at_sunrise'), 'max_at_sunset'],
    ['greatest_eclipse', 'dot', colour('greatest_eclipse')],
    ['umbra_now', 'area', '#ffffff', 'always'],
    ['penumbra_now', 'line', '#ffff88', 'always'],
    ['night', 'area', '#000000', 'always'],
    ['place', 'line', '#ff4040', 'always'],
  ];
  for (const [kind, shape, c, other] of items) {
    if (other !== 'always' && !kinds.has(kind) && !kinds.has(other)) continue;
    const li = document.createElement('li');
    const s = document.createElement('span');
    s.className = 'swatch' + (shape === 'line' ? '' : ' ' + shape);
    s.style.borderColor = c;
    if (shape === 'area') s.style.background = kind === 'night' ? 'rgba(0,0,0,0.6)' : withAlpha(c, kind === 'partial_zone' ? 0.2 : 0.35);
    const text = document.createElement('span');
    text.textContent = T.legend[kind];
    li.dataset.kind = kind;
    li.append(s, text);
    ul.append(li);
  }
}

// ---------------------------------------------------------------- time
function setInstant(k, redraw = true) {
  const f = state.frame;
  if (!f || !state.view) return;
  const t = f.first_t + k * f.step_t;
  state.instant = state.view.instant(t);
  $('ut').textContent = `${utText(state.instant.ut)} UT`;
  $('time').setAttribute('aria-valuetext', `${state.instant.ut}`);
  if (redraw) requestDraw();
}

$('time').addEventListener('input', () => { setInstant(parseInt($('time').value, 10)); });

function stopPlay() {
  if (state.playing) clearInterval(state.playing);
  state.playing = null;
  $('play').textContent = '▶';
  $('play').setAttribute('aria-label', T.play);
  $('play').title = T.play;
}

$('play').addEventListener('click', () => {
  if (state.playing) { stopPlay(); return; }
  const slider = $('time');
  const max = parseInt(slider.max, 10);
  if (parseInt(slider.value, 10) >= max) slider.value = '0';
  const stride = Math.max(1, Math.round(max / 240));
  $('play').textContent = '❚❚';
  $('play').setAttribute('aria-label', T.pause);
  $('play').title = T.pause;
  state.playing = setInterval(() => {
    const v = Math.min(max, parseInt(slider.value, 10) + stride);
    slider.value = String(v);
    setInstant(v);
    if (v >= max) stopPlay();
  }, 50);
});

// ---------------------------------------------------------------- a place
function choosePlace(lat, lon, name) {
  state.place = { lat, lon, name };
  $('lat').value = lat.toFixed(2);
  $('lon').value = lon.toFixed(2);
  if (!name) $('site').value = '';
  const q = new URLSearchParams(location.search);
  q.set('at', `${lat.toFixed(2)},${lon.toFixed(2)}`);
  history.replaceState(null, '', '?' + q.toString());
  showLocal();
  requestDraw();
}

function civilCell(instant, reference) {
  const c = civilTime(instant);
  if (!c) return '';
  return c.time + (reference && c.zone !== reference.zone ? ` ${c.zone}` : '') + (c.days ? T.day(c.days) : '');
}

const EVENT_NAMES = { first_penumbra: 'C1', first_umbra: 'C2', last_umbra: 'C3', last_penumbra: 'C4' };

function showLocal() {
  const p = state.place;
  if (!p || !state.date) return;
  const site = p.name || `${p.lon.toFixed(2)},${p.lat.toFixed(2)}`;
  const r = state.engine.run(['local', state.date, '--site', site, '--format', 'json']);
  const facts = $('place-facts');
  const wrap = $('local-wrap');
  wrap.textContent = '';
  const where = T.place(degrees(p.lat, 'N', 'S'), degrees(p.lon, 'E', 'W')) + (p.name ? ` (${p.name})` : '');
  facts.dataset.site = site;
  facts.dataset.lat = p.lat.toFixed(2);
  facts.dataset.lon = p.lon.toFixed(2);
  if (r.status !== 0) {
    facts.textContent = `${where}: ${r.error}`;
    return;
  }
  const out = JSON.parse(r.text);
  state.local = out;
  const rows = Array.isArray(out) ? out : out.rows || [];
  const summary = Array.isArray(out) ? null : out.circumstances || null;
  const horizon = rows.some((x) => x.event === 'sunrise' || x.event === 'sunset');
  const seen = summary && summary.visible !== undefined ? summary.visible
    : rows.length > 0 && (horizon || rows.some((x) => x.sun_altitude > -0.8));
  const lines = [where];
  if (!seen) {
    facts.textContent = '';
    const a = document.createElement('span');
    a.textContent = where + ' — ';
    const b = document.createElement('strong');
    b.className = 'note';
    b.id = 'not-visible';
    b.textContent = T.notVisible;
    facts.append(a, b);
    return;
  }
  if (summary && summary.kind) lines.push(T.kind[summary.kind] || summary.kind);
  const duration = summary && summary.duration_s != null ? summary.duration_s : null;
  if (duration !== null) lines.push(`${T.centralDuration} ${Math.floor(duration / 60)}m ${(duration % 60).toFixed(1)}s`);
  facts.textContent = lines.join(' · ');
  const table = document.createElement('table');
  table.id = 'local';
  const hasAz = rows.some((x) => x.sun_azimuth !== undefined);
  const hasObs = rows.some((x) => x.obscuration !== undefined);
  // The zone's offset stands in the heading (at the maximum); a row whose offset differs (a
  // change of summer time during the eclipse) carries its own.
  const middle = rows.find((x) => x.event === 'maximum') || rows[0];
  const civilMiddle = middle ? civilTime(middle.ut) : null;
  const head = [T.event, T.ut, `${T.civil}${civilMiddle ? ` (${civilMiddle.zone})` : ''}`, T.alt,
                ...(hasAz ? [T.az] : []), T.mag, ...(hasObs ? [T.obsc] : [])];
  const tr = document.createElement('tr');
  for (const h of head) { const th = document.createElement('th'); th.textContent = h; tr.append(th); }
  const thead = document.createElement('thead');
  thead.append(tr);
  table.append(thead);
  const tbody = document.createElement('tbody');
  for (const row of rows) {
    const name = EVENT_NAMES[row.event] || row.event;
    const cells = [
      [T.events[name] || name, 'name'],
      [utText(row.ut), 'ut'],
      [civilCell(row.ut, civilMiddle), 'civil'],
      [row.sun_altitude == null ? '' : `${row.sun_altitude.toFixed(1)}°`, 'alt'],
      ...(hasAz ? [[row.sun_azimuth == null ? '' : `${row.sun_azimuth.toFixed(1)}°`, 'az']] : []),
      [row.magnitude == null ? '' : row.magnitude.toFixed(3), 'mag'],
      ...(hasObs ? [[row.obscuration == null ? '' : row.obscuration.toFixed(3), 'obsc']] : []),
    ];
    const r2 = document.createElement('tr');
    r2.dataset.event = name;
    r2.title = T.eventTitles[name] || '';
    for (const [text, key] of cells) {
      const td = document.createElement('td');
      td.textContent = text;
      td.dataset.key = key;
      if (key !== 'name') td.className = 'num';
      r2.append(td);
    }
    tbody.append(r2);
  }
  table.append(tbody);
  wrap.append(table);
}

$('coord-form').addEventListener('submit', (e) => {
  e.preventDefault();
  const lat = parseFloat($('lat').value), lon = parseFloat($('lon').value);
  if (!(Math.abs(lat) <= 90) || !(Math.abs(lon) <= 180)) {
    $('place-facts').textContent = T.badCoordinates;
    return;
  }
  choosePlace(lat, lon, null);
  turnTo(lon, lat);
  requestDraw();
});

$('site').addEventListener('change', () => {
  const i = $('site').value;
  if (i === '') return;
  const s = state.sites[parseInt(i, 10)];
  choosePlace(s.latitude, s.longitude, s.name);
  turnTo(s.longitude, s.latitude);
  requestDraw();
});

$('zone').addEventListener('change', () => { if (state.place) showLocal(); });

function fillZones() {
  const mine = Intl.DateTimeFormat().resolvedOptions().timeZone || 'UTC';
  const select = $('zone');
  const add = (value, text) => {
    const o = document.createElement('option');
    o.value = value;
    o.textContent = text;
    select.append(o);
  };
  add(mine, T.browserZone(mine));
  if (mine !== 'UTC') add('UTC', 'UTC');
  const all = typeof Intl.supportedValuesOf === 'function' ? Intl.supportedValuesOf('timeZone') : [];
  for (const z of all) if (z !== mine && z !== 'UTC') add(z, z);
}

// ---------------------------------------------------------------- choosing
$('prev').addEventListener('click', async () => { const d = await neighbour(-1); if (d) showEclipse(d); });
$('next').addEventListener('click', async () => { const d = await neighbour(+1); if (d) showEclipse(d); });
$('year-form').addEventListener('submit', async (e) => {
  e.preventDefault();
  const y = parseInt($('year').value, 10);
  if (!(y >= -3000 && y <= 4000)) return;
  const span = parseInt($('span').value, 10);
  const rows = await listSpan(y, span);
  showList(rows);
  const first = rows.find((r) => yearOf(r.date) === y) || rows[0];
  if (first) await showEclipse(first.date);
  else if (state.date) markCurrent();
});

// The first eclipse on or after today (the browser's clock).
async function nextFromToday() {
  const now = new Date();
  const today = now.toISOString().slice(0, 10);
  const y = now.getUTCFullYear();
  const rows = await eclipsesOf(y, Math.min(4000, y + 1));
  const row = rows.find((r) => r.date >= today);
  return row ? row.date : rows.length ? rows[rows.length - 1].date : '2024-04-08';
}

// ---------------------------------------------------------------- start
async function start() {
  applyTexts();
  fillZones();
  fitCanvas();
  draw(false);
  new ResizeObserver(() => { fitCanvas(); draw(false); refineSoon(); }).observe($('globe-box'));
  const loadWorld = (file, key) => fetch(file).then((r) => r.json()).then((topo) => {
    state.world = state.world || {};
    state.world[key] = {
      land: feature(topo, topo.objects.land),
      borders: mesh(topo, topo.objects.countries, (a, b) => a !== b),
    };
    requestDraw();
  });
  const worldP = loadWorld('world-110m.json', 'coarse');
  loadWorld('world-50m.json', 'fine');
  const engineP = Engine.load();
  const sitesP = engineP.then(async (engine) => {
    await Promise.all([engine.bring('location.jpn'), engine.bring('echead.prn'),
                       engine.bring('deltat.tab')]);
    return engine;
  });
  state.engine = await engineP;
  await sitesP;
  state.sites = state.engine.sites();
  state.sites.forEach((s, i) => {
    const o = document.createElement('option');
    o.value = String(i);
    o.textContent = s.name;
    $('site').append(o);
  });
  const asked = params.get('date');
  const date = asked || await nextFromToday();
  await worldP;
  const ok = await showEclipse(date);
  if (!ok && asked) await showEclipse(await nextFromToday());
  const span = 1;
  showList(await listSpan(yearOf(state.date || date), span));
  const at = params.get('at');
  if (at && /^-?[\d.]+,-?[\d.]+$/.test(at)) {
    const [lat, lon] = at.split(',').map(Number);
    if (Math.abs(lat) <= 90 && Math.abs(lon) <= 180) choosePlace(lat, lon, null);
  }
}

window.sakuMap.ready = start().catch((e) => { status(T.failed + e.message); throw e; });
