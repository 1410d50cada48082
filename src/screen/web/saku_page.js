// The page around saku.wasm: paints the program's frames into the canvas, hands it the keys,
// the clicks on the canvas and the typed text, fetches its data files, offers the files it
// writes for download, shows what it is doing on the status line and, when its run has
// ended, what it wrote (its messages, --help, --version).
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
  const typing = document.getElementById('typing');
  const output = document.getElementById('output');
  const inputs = [];     // taken by the program at every poll
  const offered = new Map();  // file name -> {url, link}
  const held = new Set();
  const written = [];    // the last lines the program wrote on its standard output and error
  function keepWritten(text) {
    written.push(text);
    if (written.length > 1000) written.shift();
  }

  function say(text) { statusLine.textContent = text; }

  // The largest whole-number scale at which the screen fits the window above the bar (and
  // the program's text, once it is shown).
  function fit() {
    const room = window.innerHeight - bar.offsetHeight - (output.hidden ? 0 : output.offsetHeight);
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

  // Typed text is taken from the keys where they give it, else from the text field that
  // holds the focus (#typing): an input method composes its text there (the keys of the
  // composition, ESC and F6-F10 among them, are the input method's own) and hands it over
  // when the composition ends; a keyboard on a touch screen types into it.
  let composing = false;
  function typeText(text) {
    for (const ch of text.replace(/\r\n?/g, '\n')) {
      inputs.push(ch === '\n' ? { kind: 3 } : { kind: 1, text: ch });
    }
  }
  function takeTyped() {
    const text = typing.value;
    typing.value = '';
    typeText(text);
  }
  typing.addEventListener('compositionstart', () => {
    composing = true;
    typing.classList.add('composing');
  });
  typing.addEventListener('compositionend', () => {
    composing = false;
    typing.classList.remove('composing');
    takeTyped();
  });
  typing.addEventListener('beforeinput', (e) => {
    if (composing || e.isComposing || e.inputType !== 'deleteContentBackward') return;
    inputs.push({ kind: 2 });
    e.preventDefault();
  });
  typing.addEventListener('input', (e) => {
    if (!composing && !e.isComposing) takeTyped();
  });
  function focusTyping() {
    if (document.activeElement !== typing) typing.focus({ preventScroll: true });
  }

  // ESC is key 0, F1-F10 keys 1-10; the browser's own meaning of them is suppressed.
  const keyNumbers = { Escape: 0, F1: 1, F2: 2, F3: 3, F4: 4, F5: 5, F6: 6, F7: 7, F8: 8,
                       F9: 9, F10: 10 };
  document.addEventListener('keydown', (e) => {
    if (composing || e.isComposing || e.keyCode === 229) return;
    if (e.key in keyNumbers) {
      e.preventDefault();
      if (!held.has(e.key)) inputs.push({ kind: 4, key: keyNumbers[e.key] });
      held.add(e.key);
      return;
    }
    if (e.ctrlKey || e.metaKey || e.altKey) return;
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
    if (!composing && !e.isComposing) e.preventDefault();
    if (held.delete(e.key)) inputs.push({ kind: 5, key: keyNumbers[e.key] });
  });
  // F1 in some browsers opens help by an event of its own.
  window.addEventListener('help', (e) => e.preventDefault());
  // Keys held when the page loses the focus are let go.
  window.addEventListener('blur', () => {
    for (const k of held) inputs.push({ kind: 5, key: keyNumbers[k] });
    held.clear();
  });
  // A click with the main button, or a tap: its pixel of the 640x400 screen (the program
  // knows where the boxes are), as the window takes a left click or a touch. The text field
  // keeps the focus.
  canvas.addEventListener('pointerdown', (e) => {
    focusTyping();
    if (e.button !== 0) return;
    const r = canvas.getBoundingClientRect();
    inputs.push({ kind: 6, x: Math.floor((e.clientX - r.left) * 640 / r.width),
                  y: Math.floor((e.clientY - r.top) * 400 / r.height) });
  });
  canvas.addEventListener('mousedown', (e) => e.preventDefault());
  window.addEventListener('focus', focusTyping);
  // Text pasted into the page is typed.
  document.addEventListener('paste', (e) => {
    typeText((e.clipboardData || window.clipboardData).getData('text'));
    e.preventDefault();
  });

  // Files are fetched from the page's own folder only.
  const folder = new URL('.', location.href).href;
  async function fetchInto(url, path, progress) {
    if (!new URL(url, location.href).href.startsWith(folder)) {
      throw new Error('not in the folder of the page');
    }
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

  // The files the program writes into its output folder are offered for download when they
  // are closed or renamed into it, as soon as the program gives the page its turn: a file
  // removed or renamed again by then (a temporary one) is not offered.
  let watched = null;
  const closed = new Set();
  let offerPending = false;
  function isWritten(stream) { return (stream.flags & 3) !== 0; }  // O_WRONLY or O_RDWR
  function wasWritten(path) {
    if (watched === null) return;
    try {
      path = Module.FS.getPath(Module.FS.lookupPath(path).node);
    } catch (e) {
      return;
    }
    if (path.slice(0, path.lastIndexOf('/')) !== watched) return;
    closed.add(path);
    if (!offerPending) {
      offerPending = true;
      setTimeout(offerClosedFiles, 0);
    }
  }
  function offerClosedFiles() {
    offerPending = false;
    const FS = Module.FS;
    for (const path of closed) {
      closed.delete(path);
      let stat;
      try { stat = FS.stat(path); } catch (e) { continue; }
      if (!FS.isFile(stat.mode)) continue;
      // Opened for writing again: offered when that is closed.
      if (FS.streams.some((s) => s && s.path === path && isWritten(s))) continue;
      const name = path.slice(path.lastIndexOf('/') + 1);
      const blob = new Blob([FS.readFile(path)], { type: 'application/octet-stream' });
      const known = offered.get(name);
      const link = known ? known.link : document.createElement('a');
      if (known) URL.revokeObjectURL(known.url);
      const url = URL.createObjectURL(blob);
      link.href = url;
      link.download = name;
      link.textContent = name;
      if (!known) filesLine.appendChild(link);
      offered.set(name, { url, link });
      link.click();  // the download starts at once; the link stays for another copy
    }
  }
  function watchWrites(FS) {
    const close = FS.close;
    FS.close = function (stream) {
      const path = stream.path, writing = isWritten(stream);
      const result = close.apply(this, arguments);
      if (writing && path) wasWritten(path);
      return result;
    };
    const rename = FS.rename;
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      wasWritten(to);
      return result;
    };
  }

  // The program's title, in the language of its screens.
  const titles = { ja: 'SAKU — 日蝕経路プログラム', en: 'SAKU — Solar Eclipse Paths' };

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
    // The files written into this folder are offered for download.
    offerFilesOf(directory) {
      watched = directory.replace(/\/+$/, '') || '/';
      if (!watched.startsWith('/')) watched = Module.FS.cwd().replace(/\/$/, '') + '/' + watched;
    },
    // The language of the screens: 'ja' or 'en'.
    language(code) {
      document.documentElement.lang = code;
      document.title = titles[code];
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
      showWritten();
    },
  };
  window.sakuPage = page;

  // What the program wrote, under the screen; in place of it when the run ended before it
  // ever waited for the user (its screen showed nothing then that the text does not say).
  function showWritten() {
    while (written.length && written[written.length - 1].trim() === '') written.pop();
    while (written.length && written[0].trim() === '') written.shift();
    if (!written.length) return;
    output.textContent = written.join('\n');
    output.hidden = false;
    if (page.waits === 0) canvas.style.display = 'none';
    fit();
  }

  return {
    arguments: arguments_,
    sakuInputs: inputs,
    sakuPage: page,
    // location.jpn and echead.prn come with the page, before the program starts; one that
    // cannot be fetched stays missing, and the program says so.
    preRun: [function () {
      watchWrites(Module.FS);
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
    print: (text) => {
      console.log(text);
      keepWritten(text);
    },
    // The program's own messages on standard error start with "saku:"; the last one stays
    // on the status line (and with the end of a failed run).
    printErr: (text) => {
      console.warn(text);
      keepWritten(text);
      if (text.startsWith('saku:')) say(page.message = text);
    },
    onAbort: (what) => {
      say('The program stopped: ' + what);
      showWritten();
    },
  };
})();
