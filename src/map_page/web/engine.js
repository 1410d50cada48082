// The engine of saku in WebAssembly (saku_map.wasm): the batch's subcommands run on the page's
// own file system, whose /data folder is filled with the element files a question needs,
// fetched from the page's data/ folder the first time.

const DATA = '/data';
const OUT = '/out';

export class Engine {
  constructor(module) {
    this.m = module;
    this.fetched = new Map();  // file name -> promise of its arrival
    this.errors = [];
    this.lastArrival = 0;      // performance.now() when the last file arrived
    module.FS.mkdir(DATA);
    module.FS.mkdir(OUT);
  }

  static async load() {
    const errors = [];
    const module = await globalThis.createSakuMap({
      print: () => {},
      printErr: (text) => errors.push(text),
    });
    const engine = new Engine(module);
    engine.errors = errors;
    return engine;
  }

  // Brings the named file of data/ into /data (once).
  bring(name) {
    if (!this.fetched.has(name)) {
      const p = fetch('data/' + name).then(async (r) => {
        if (!r.ok) throw new Error(name + ': ' + r.status);
        const bytes = new Uint8Array(await r.arrayBuffer());
        this.m.FS.writeFile(DATA + '/' + name, bytes);
        this.lastArrival = performance.now();
        return true;
      });
      p.catch(() => this.fetched.delete(name));
      this.fetched.set(name, p);
    }
    return this.fetched.get(name);
  }

  // The element files that hold the years (and the one after, at a file's end).
  elementFiles(fromYear, toYear) {
    const p = this.m._saku_map_element_files(fromYear, toYear);
    const text = this.m.UTF8ToString(p);
    this.m._free(p);
    return text.split('\n').filter(Boolean);
  }

  async bringYears(fromYear, toYear) {
    await Promise.all(this.elementFiles(fromYear, toYear).map((n) => this.bring(n)));
  }

  // Runs `saku WORDS... --data /data -o FILE` and gives {status, text, error}: the text the
  // subcommand wrote (its very bytes, as a string) or its message.
  run(words) {
    const file = OUT + '/result';
    try { this.m.FS.unlink(file); } catch (e) { /* none yet */ }
    this.errors.length = 0;
    const all = [...words, '--data', DATA, '-o', file].join('\n');
    const status = this.m.ccall('saku_map_command', 'number', ['string'], [all]);
    let text = '';
    if (status === 0) text = this.m.FS.readFile(file, { encoding: 'utf8' });
    return { status, text, error: this.errors.join('\n') };
  }

  runBytes(words) {
    const file = OUT + '/result';
    const r = this.run(words);
    if (r.status === 0) r.bytes = this.m.FS.readFile(file);
    return r;
  }

  sites() {
    const p = this.m.ccall('saku_map_sites', 'number', ['string'], [DATA]);
    const text = this.m.UTF8ToString(p);
    this.m._free(p);
    return text ? JSON.parse(text) : [];
  }

  // One eclipse held for its time line and shadows; close() when done with it.
  open(date) {
    const handle = this.m.ccall('saku_map_open', 'number', ['string', 'string'], [date, DATA]);
    const m = this.m;
    return {
      frame: () => JSON.parse(m.UTF8ToString(m._saku_map_frame(handle))),
      instant: (t) => JSON.parse(m.UTF8ToString(m._saku_map_instant(handle, t))),
      close: () => m._saku_map_close(handle),
    };
  }
}
