// The page around saku.wasm: paints the program's frames into the canvas, hands it the keys,
// the clicks on the canvas and the typed text, fetches its data files, offers the files it
// writes for download and shows what it is doing on the status line.
//
// The query of the page's address is the program's command line: ?name=value becomes
// "--name value", ?name alone "--name". The data folder (/data) and the output folder
// (/out, so that SAVE and LINE write there) are given before and after them.
'use strict';

var Module = (function () {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const image = context.createImageData(640, 400);
  const statusLine = document.getElementById('status');
  const filesLine = document.getElementById('files');
  const bar = document.getElementById('bar');
  const inputs = [];     // taken by the program at every poll
  const offered = new Map();  // file name -> {stamp, url, link}
  const held = new Set();

  function say(text) { statusLine.textContent = text; }

  // The largest whole-number scale at which the screen fits the window above the bar.
  function fit() {
    const room = window.innerHeight - bar.offsetHeight;
    const scale = Math.max(1, Math.floor(Math.min(window.innerWidth / 640, room / 400)));
    canvas.style.width = 640 * scale + 'px';
    canvas.style.height = 400 * scale + 'px';
  }
  window.addEventListener('resize', fit);
  fit();

  const arguments_ = ['--data', '/data'];
  for (const [name, value] of new URLSearchParams(location.search)) {
    arguments_.push('--' + name);
    if (value !== '') arguments_.push(value);
  }
  arguments_.push('/out');

  // ESC is key 0, F1-F10 keys 1-10; the browser's own meaning of them is suppressed.
  const keyNumbers = { Escape: 0, F1: 1, F2: 2, F3: 3, F4: 4, F5: 5, F6: 6, F7: 7, F8: 8,
                       F9: 9, F10: 10 };
  document.addEventListener('keydown', (e) => {
    if (e.key in keyNumbers) {
      e.preventDefault();
      if (!held.has(e.key)) inputs.push({ kind: 4, key: keyNumbers[e.key] });
      held.add(e.key);
      return;
    }
    if (e.ctrlKey || e.metaKey || e.altKey || e.isComposing) return;
    if (e.key === 'Backspace') {
      inputs.push({ kind: 2 });
    } else if (e.key === 'Enter') {
      inputs.push({ kind: 3 });
    } else if ([...e.key].length === 1) {
      inputs.push({ kind: 1, text: e.key });
    } else {
      return;
    }
    e.preventDefault();
  });
  document.addEventListener('keyup', (e) => {
    if (!(e.key in keyNumbers)) return;
    e.preventDefault();
    held.delete(e.key);
    inputs.push({ kind: 5, key: keyNumbers[e.key] });
  });
  // F1 in some browsers opens help by an event of its own.
  window.addEventListener('help', (e) => e.preventDefault());
  // Keys held when the page loses the focus are let go.
  window.addEventListener('blur', () => {
    for (const k of held) inputs.push({ kind: 5, key: keyNumbers[k] });
    held.clear();
  });
  // A click or tap: its pixel of the 640x400 screen; the program knows where the boxes are.
  canvas.addEventListener('pointerdown', (e) => {
    const r = canvas.getBoundingClientRect();
    inputs.push({ kind: 6, x: Math.floor((e.clientX - r.left) * 640 / r.width),
                  y: Math.floor((e.clientY - r.top) * 400 / r.height) });
    canvas.focus();
  });
  // Text pasted into the page is typed.
  document.addEventListener('paste', (e) => {
    const text = (e.clipboardData || window.clipboardData).getData('text');
    for (const ch of text.replace(/\r\n?/g, '\n')) {
      inputs.push(ch === '\n' ? { kind: 3 } : { kind: 1, text: ch });
    }
    e.preventDefault();
  });

  async function fetchInto(url, path, progress) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
    const total = Number(response.headers.get('Content-Length')) || 0;
    const reader = response.body.getReader();
    const chunks = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      got += value.length;
      if (progress) progress(got, total);
    }
    const data = new Uint8Array(got);
    let at = 0;
    for (const c of chunks) { data.set(c, at); at += c.length; }
    Module.FS.writeFile(path, data);
  }

  const page = {
    // Called by the program (web_platform.cpp).
    paint(rgb) {
      const d = image.data;
      for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
        d[j] = rgb[i]; d[j + 1] = rgb[i + 1]; d[j + 2] = rgb[i + 2]; d[j + 3] = 255;
      }
      context.putImageData(image, 0, 0);
    },
    async fetchFile(url, path) {
      const name = url.split('/').pop();
      try {
        say('Loading ' + name + '…');
        await fetchInto(url, path, (got, total) => {
          say('Loading ' + name + ': ' +
              (total ? Math.floor(100 * got / total) + ' %' : Math.floor(got / 1024) + ' kB'));
        });
        say('');
        return 1;
      } catch (e) {
        say(name + ' could not be loaded (' + e.message + ')');
        return 0;
      }
    },
    offerFiles(directory) {
      let names;
      try { names = Module.FS.readdir(directory); } catch (e) { return; }
      for (const name of names) {
        if (name === '.' || name === '..' || name.endsWith('.tmp')) continue;
        const path = directory + '/' + name;
        const stat = Module.FS.stat(path);
        if (!Module.FS.isFile(stat.mode)) continue;
        const stamp = stat.mtime.getTime() + ':' + stat.size;
        const known = offered.get(name);
        if (known && known.stamp === stamp) continue;
        const blob = new Blob([Module.FS.readFile(path)], { type: 'application/octet-stream' });
        const link = known ? known.link : document.createElement('a');
        if (known) URL.revokeObjectURL(known.url);
        const url = URL.createObjectURL(blob);
        link.href = url;
        link.download = name;
        link.textContent = name;
        if (!known) filesLine.appendChild(link);
        offered.set(name, { stamp, url, link });
        link.click();  // the download starts at once; the link stays for another copy
      }
    },
    waits: 0,
    wait: '',
    waiting(kind) {
      page.waits += 1;
      page.wait = kind;
      if (statusLine.textContent === 'Loading…' || statusLine.textContent === 'Starting…') say('');
    },
    ended: null,
    message: '',
    finished(status) {
      page.ended = status;
      page.wait = 'end';
      say('The program has ended' + (status ? ' (status ' + status + ')' : '') +
          (status && page.message ? ': ' + page.message : '') +
          '. Reload the page to start again.');
    },
  };
  window.sakuPage = page;

  return {
    arguments: arguments_,
    sakuInputs: inputs,
    sakuPage: page,
    // location.jpn and echead.prn come with the page, before the program starts; one that
    // cannot be fetched stays missing, and the program says so.
    preRun: [function () {
      Module.FS.mkdir('/data');
      Module.FS.mkdir('/out');
      for (const name of ['location.jpn', 'echead.prn']) {
        Module.addRunDependency(name);
        fetchInto('data/' + name, '/data/' + name)
          .catch((e) => console.warn('saku: data/' + name + ': ' + e.message))
          .finally(() => Module.removeRunDependency(name));
      }
      say('Starting…');
    }],
    // The program says how its run ended (finished); a run that ends before the screen
    // opened (a usage error, --help) is heard of here, with its status.
    onExit: (status) => { if (page.ended === null) page.finished(status); },
    print: (text) => console.log(text),
    // The program's own messages on standard error start with "saku:"; the last one stays
    // on the status line (and with the end of a failed run).
    printErr: (text) => {
      console.warn(text);
      if (text.startsWith('saku:')) say(page.message = text);
    },
    onAbort: (what) => say('The program stopped: ' + what),
  };
})();
