// The line core of Codewash as a WebAssembly module, loaded once when this module is first
// imported: in Node from the file beside the package, in a browser by fetch. The CommonJS
// build (codewash.cjs, made from this file by tools/build-cjs.js) loads it synchronously.

// The streams open now, by the number their sink is called with: each gathers its output.
const streams = new Map();
let lastStream = 0;

// What the module asks of its host.
const moduleImports = () => ({
  // The module is standalone: all it asks of its host is its output, to hear of memory growth
  // (views are made afresh on every call, so there is nothing to do), the clock it reads only
  // when no date and time are given (never here), and to end, which the core never asks for.
  env: {
    codewash_js_sink(stream, at, size) {
      streams.get(stream).take(new Uint8Array(core.memory.buffer, at, size));
    },
    // The local clock, for a stream given no date and time: "MM-DD-YYYY HH:MM:SS".
    codewash_js_clock(at) {
      const text = encoder.encode(clockTexts(new Date()).join(' '));
      new Uint8Array(core.memory.buffer, at, 20).set([...text.subarray(0, 19), 0]);
    },
    emscripten_notify_memory_growth() {},
  },
  wasi_snapshot_preview1: {
    proc_exit(code) {
      throw new Error(`codewash: the module ended with ${code}`);
    },
  },
});

// <load>
const moduleUrl = new URL('../codewash.wasm', import.meta.url);

async function moduleBytes() {
  if (moduleUrl.protocol === 'file:') {
    // Node's fetch takes no file: URL.
    const { readFile } = await import('node:fs/promises');
    return readFile(moduleUrl);
  }
  const response = await fetch(moduleUrl);
  if (!response.ok) throw new Error(`codewash: cannot load ${moduleUrl}: HTTP ${response.status}`);
  return response.arrayBuffer();
}

const { instance } = await WebAssembly.instantiate(await moduleBytes(), moduleImports());
// </load>
const core = instance.exports;
core._initialize();

/** The line core's version, "MAJOR.MINOR" as the program's. */
export const version = cString(core.codewash_version());

const WORDS = { RBLANK: 1, UPCASE: 2, LOCASE: 4 };
const ALL_CODES = 8;
const LF_ENDS_LINE = 16;
const ICE = 32;
const FORMATS = ['text', 'utf8', 'ansi', 'html', 'html-fragment', 'pipe', 'ctrl-a', 'pcboard'];
const MACROS = ['sample', 'keep', 'map'];

// Node's errors carry a string code; the program's failure code is the status.
const ERROR_CODES = { 5: 'CODEWASH_CODE_NOT_APPLICABLE', 7: 'CODEWASH_OUT_OF_MEMORY' };

/**
 * A failing line: `code` names the failure ('CODEWASH_CODE_NOT_APPLICABLE' for a position
 * or delay code that cannot be carried out, 'CODEWASH_OUT_OF_MEMORY'), `status` is the
 * program's failure code (5, 7), `cause` says which code failed and why, in the words of the
 * program's failure line, and `output` holds the lines before it. The message gives the
 * cause after the input's name, when it has one, as the program's line does.
 */
export class CodewashError extends Error {
  constructor(status, output, cause = statusText(status), name = '') {
    super(`codewash: ${name ? `${name}: ` : ''}${cause} (failure code ${status})`, { cause });
    this.name = 'CodewashError';
    this.code = ERROR_CODES[status] ?? 'CODEWASH_FAILURE';
    this.status = status;
    this.output = output;
  }
}


function asBytes(input) {
  if (input instanceof Uint8Array) return input;
  if (input instanceof ArrayBuffer) return new Uint8Array(input);
  if (ArrayBuffer.isView(input)) return new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
  throw new TypeError('codewash: the input must be bytes (a Uint8Array or an ArrayBuffer)');
}

function wordFlags(words) {
  const list = typeof words === 'string' ? words.split(';').filter(Boolean) : words;
  if (!Array.isArray(list)) throw new TypeError('codewash: words must be an array of option words');
  let flags = 0;
  for (const word of list) {
    const key = typeof word === 'string' ? word.toUpperCase() : '';
    const flag = Object.hasOwn(WORDS, key) ? WORDS[key] : undefined;
    if (flag === undefined) throw new TypeError(`codewash: unknown option word ${JSON.stringify(word)}`);
    flags |= flag;
  }
  return flags;
}

const two = (n) => String(n).padStart(2, '0');

// The date "MM-DD-YYYY" and time "HH:MM:SS" in local time, as the program reads its clock.
function clockTexts(now) {
  if (!(now instanceof Date) || Number.isNaN(now.getTime())) {
    throw new TypeError('codewash: now must be a valid Date');
  }
  const year = String(now.getFullYear()).padStart(4, '0');
  return [
    `${two(now.getMonth() + 1)}-${two(now.getDate())}-${year}`,
    `${two(now.getHours())}:${two(now.getMinutes())}:${two(now.getSeconds())}`,
  ];
}

// "NAME=value" strings from an object or a list, in their order.
function environmentStrings(env) {
  if (Array.isArray(env)) {
    for (const entry of env) {
      if (typeof entry !== 'string') throw new TypeError('codewash: env entries must be strings');
    }
    return env;
  }
  if (env === null || typeof env !== 'object') {
    throw new TypeError('codewash: env must be an object or an array of "NAME=value" strings');
  }
  return Object.entries(env).map(([name, value]) => `${name}=${value}`);
}

const encoder = new TextEncoder();

// The strings, each ended by a NUL, as one block; a NUL inside one would cut it short.
function nulEnded(strings) {
  const parts = strings.map((s) => encoder.encode(s));
  const block = new Uint8Array(parts.reduce((n, part) => n + part.length + 1, 0));
  let at = 0;
  for (const part of parts) {
    if (part.includes(0)) throw new TypeError('codewash: a string holds a NUL');
    block.set(part, at);
    at += part.length + 1;
  }
  return block;
}

const OPTION_NAMES = new Set([
  'words', 'allCodes', 'lf', 'now', 'env', 'format', 'ice', 'macros', 'name',
]);

// The options as the module takes them; `blocks` gathers what is to be freed.
function moduleOptions(options, blocks) {
  if (options === null || typeof options !== 'object') {
    throw new TypeError('codewash: the options must be an object');
  }
  // A misspelt option would otherwise be dropped without a word.
  for (const key of Object.keys(options)) {
    if (!OPTION_NAMES.has(key)) {
      throw new TypeError(`codewash: unknown option ${JSON.stringify(key)}; the options are ` +
        [...OPTION_NAMES].join(', '));
    }
  }
  const {
    words = [], allCodes = false, lf = false, now, env = [],
    format = 'text', ice = false, macros = 'sample', name = '',
  } = options;
  const formatNumber = FORMATS.indexOf(format);
  if (formatNumber < 0) throw new TypeError(`codewash: unknown format ${JSON.stringify(format)}`);
  const macrosNumber = MACROS.indexOf(macros);
  if (macrosNumber < 0) throw new TypeError(`codewash: unknown macros ${JSON.stringify(macros)}`);
  if (typeof name !== 'string') throw new TypeError('codewash: name must be a string');
  const flags = wordFlags(words) | (allCodes ? ALL_CODES : 0) | (lf ? LF_ENDS_LINE : 0) |
    (ice ? ICE : 0);
  // Without a moment the library reads the local clock, the loader's, line by line as the
  // program does; the report, which shows no date, takes this one.
  const [date, time] = clockTexts(now ?? new Date());
  // The program titles its page with the file's name without its folders.
  const title = name.slice(Math.max(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1);
  const texts = [date, time, title, name];
  const textsAt = place(nulEnded(texts), blocks);
  const at = [];
  for (let k = 0, offset = 0; k < texts.length; ++k) {
    at.push(textsAt + offset);
    offset += encoder.encode(texts[k]).length + 1;
  }
  const strings = environmentStrings(env);
  const envBlock = nulEnded(strings);
  const envAt = place(envBlock, blocks);
  // The environment as the C API takes it: pointers to its strings, then NULL.
  const pointers = new Uint32Array(strings.length + 1);
  for (let k = 0, offset = 0; k < strings.length; ++k) {
    pointers[k] = envAt + offset;
    offset += encoder.encode(strings[k]).length + 1;
  }
  const pointersAt = place(new Uint8Array(pointers.buffer), blocks);
  const optionsAt = core.codewash_wasm_options(flags, formatNumber, now === undefined ? 0 : at[0],
    now === undefined ? 0 : at[1], pointersAt, at[2], macrosNumber);
  if (optionsAt === 0) throw new CodewashError(7, new Uint8Array(0));
  blocks.push(optionsAt);
  return { optionsAt, flags, textsAt, name: at[3], envAt, envSize: envBlock.length };
}

// Copies `data` into the module's memory; its block goes on `blocks`, to be freed.
function place(data, blocks) {
  const at = core.malloc(Math.max(data.length, 1));
  if (at === 0) throw new CodewashError(7, new Uint8Array(0));
  blocks.push(at);
  new Uint8Array(core.memory.buffer, at, data.length).set(data);
  return at;
}

// A stream's output as pieces, each copied out of the module's memory, joined when asked for.
class Pieces {
  list = [];
  take(bytes) {
    this.list.push(bytes.slice());
  }
  drain() {
    return joined(this.list.splice(0));
  }
}

// The whole output of one strip call in one growing block: each byte is copied once out of
// the module's memory and, but for the block's growth, never again.
class Gathered {
  constructor(expected) {
    this.bytes = new Uint8Array(Math.max(expected, 1024));
    this.size = 0;
  }
  take(piece) {
    if (this.size + piece.length > this.bytes.length) {
      const grown = new Uint8Array(Math.max(this.size + piece.length, this.bytes.length * 1.5));
      grown.set(this.bytes.subarray(0, this.size));
      this.bytes = grown;
    }
    this.bytes.set(piece, this.size);
    this.size += piece.length;
  }
  drain() {
    return new Uint8Array(0);
  }
  all() {
    return this.bytes.subarray(0, this.size);
  }
}

// Gives a stream a Gathered in place of its pieces.
const gatherInto = Symbol('gatherInto');

function joined(pieces) {
  if (pieces.length === 1) return pieces[0];
  const all = new Uint8Array(pieces.reduce((n, piece) => n + piece.length, 0));
  let at = 0;
  for (const piece of pieces) {
    all.set(piece, at);
    at += piece.length;
  }
  return all;
}

const BAD_ARGUMENT = -1;
const PIECE = 1 << 20;
// The input's last bytes a SAUCE record, its comments and the Ctrl-Z before them take.
const SAUCE_REACH = 1 + 5 + 255 * 64 + 128;

// A stream dropped without finish() or free() still gives its memory back to the module.
const dropped = new FinalizationRegistry(({ handle, block, stream }) => {
  core.codewash_free(handle);
  core.free(block.at);
  streams.delete(stream);
});

/**
 * A stream of one input through the line core: feed it pieces of any size, each call returns
 * the whole lines it completed; finish returns the rest. After a failing line, the call
 * throws a CodewashError with the lines before it, and so does every later call.
 */
export class Stripper {
  #handle = 0;
  #stream = 0;
  #pieces = new Pieces();
  #failure = 0;
  #block = { at: 0 };  // shared with the registry, which frees what it holds then
  #room = 0;
  #cause = '';
  #name = '';

  constructor(options = {}) {
    const blocks = [];
    try {
      const { optionsAt } = moduleOptions(options, blocks);
      this.#name = options.name ?? '';
      const handleAt = place(new Uint8Array(4), blocks);
      this.#stream = ++lastStream;
      streams.set(this.#stream, this.#pieces);
      const status = core.codewash_new(optionsAt, core.codewash_wasm_sink(), this.#stream, handleAt);
      if (status !== 0) throw failure(status, []);
      this.#handle = new Uint32Array(core.memory.buffer, handleAt, 1)[0];
      dropped.register(this, { handle: this.#handle, block: this.#block, stream: this.#stream }, this);
    } catch (error) {
      streams.delete(this.#stream);
      throw error;
    } finally {
      for (const at of blocks) core.free(at);
    }
  }

  /**
   * Before the first feed, when the whole input is at hand: its last bytes (16,454 are
   * enough) and its size, whose SAUCE record then titles an HTML page as the program does.
   */
  inputEnd(bytes, size) {
    const end = asBytes(bytes);
    this.#check();
    const at = core.malloc(Math.max(end.length, 1));
    if (at === 0) throw new CodewashError(7, new Uint8Array(0));
    try {
      new Uint8Array(core.memory.buffer, at, end.length).set(end);
      const status = core.codewash_wasm_input_end(this.#handle, at, end.length, size);
      if (status !== 0) throw failure(status, []);
    } finally {
      core.free(at);
    }
  }

  /** Feeds the next piece of input; returns the output of the lines it completed. */
  feed(bytes) {
    const input = asBytes(bytes);
    this.#check();
    // One block for the pieces, grown as they need: a stream's feeds are many.
    if (this.#room < input.length) {
      core.free(this.#block.at);
      this.#block.at = 0;
      this.#room = 0;
      const at = core.malloc(Math.max(input.length, 1));
      if (at === 0) throw new CodewashError(7, new Uint8Array(0));
      this.#block.at = at;
      this.#room = input.length;
    }
    new Uint8Array(core.memory.buffer, this.#block.at, input.length).set(input);
    return this.#done(core.codewash_feed(this.#handle, this.#block.at, input.length));
  }

  /** Ends the input; returns the rest of the output, and frees the stream. */
  finish() {
    this.#check();
    try {
      return this.#done(core.codewash_finish(this.#handle));
    } finally {
      this.free();
    }
  }

  /** Frees the stream without finishing it; later calls throw. */
  free() {
    dropped.unregister(this);
    if (this.#handle !== 0) core.codewash_free(this.#handle);
    core.free(this.#block.at);
    this.#block.at = 0;
    this.#room = 0;
    this.#handle = 0;
    streams.delete(this.#stream);
  }

  /**
   * What ended the stream, in the words of the program's failure line ("position code
   * @POS:05@ stands left of its column"); '' while it has not failed. Kept after finish().
   */
  get errorText() {
    return this.#cause;
  }

  /** For `using`: the stream is freed when its block ends. */
  [Symbol.dispose ?? Symbol.for('Symbol.dispose')]() {
    this.free();
  }

  [gatherInto](gathered) {
    this.#pieces = gathered;
    streams.set(this.#stream, gathered);
  }

  #check() {
    if (this.#failure !== 0) {
      throw new CodewashError(this.#failure, new Uint8Array(0), this.#cause, this.#name);
    }
    if (this.#handle === 0) throw new Error('codewash: the stream is finished or freed');
  }

  #done(status) {
    const output = this.#pieces.drain();
    if (status === 0) return output;
    if (status === BAD_ARGUMENT) throw failure(status, []);
    // The core's own words for it, read while the stream is still there.
    this.#cause = coreText(core.codewash_error_text(this.#handle)) || statusText(status);
    if (status === 5 || status === 7) this.#failure = status;
    throw new CodewashError(status, output, this.#cause, this.#name);
  }
}

function failure(status, pieces) {
  if (status === BAD_ARGUMENT) return new TypeError(`codewash: ${statusText(status)}`);
  return new CodewashError(status, joined(pieces.length ? pieces : [new Uint8Array(0)]));
}

function cString(at) {
  const memory = new Uint8Array(core.memory.buffer);
  let end = at;
  while (memory[end] !== 0) end += 1;
  return new TextDecoder().decode(memory.subarray(at, end));
}

const statusText = (status) => cString(core.codewash_status_text(status));

// A text of the core's that may quote a line of the input: its bytes are CP437, as there.
function coreText(at) {
  const memory = new Uint8Array(core.memory.buffer);
  const end = memory.indexOf(0, at);
  return cp437ToUnicode(memory.subarray(at, end), { lineEnds: false });
}

/**
 * Strips the PCBoard codes from `bytes`, a display file's CP437 bytes, and returns the plain
 * text's CP437 bytes, every line ended by CR LF; or, in another `format`, the plain text as
 * UTF-8 with LF line ends, with the board's colours as SGR escapes (ansi) or an HTML page or
 * its <pre> alone; or as CP437 with CR LF in another board's colour codes (pipe, ctrl-a,
 * pcboard). The input ends at its first Ctrl-Z.
 */
export function strip(bytes, options = {}) {
  const input = asBytes(bytes);
  const stripper = new Stripper(options);
  // The text comes out about as long as it went in.
  const gathered = new Gathered(input.length);
  stripper[gatherInto](gathered);
  try {
    stripper.inputEnd(input.subarray(Math.max(0, input.length - SAUCE_REACH)), input.length);
    // Pieces that stay in the processor's caches on their way through the module.
    for (let at = 0; at < input.length; at += PIECE) stripper.feed(input.subarray(at, at + PIECE));
    stripper.finish();
    return gathered.all();
  } catch (error) {
    stripper.free();
    if (error instanceof CodewashError) error.output = joined([gathered.all(), error.output]);
    throw error;
  }
}

/**
 * What the input held, as the program's --report tells it: its lines in and out, the codes
 * removed by kind, the code-like tokens left, and whether a Ctrl-Z had bytes after it that
 * end in a SAUCE record. Takes strip's options; `name` is the report's file name.
 */
export function codeReport(bytes, options = {}) {
  const input = asBytes(bytes);
  const blocks = [];
  try {
    const { flags, textsAt, name, envAt, envSize } = moduleOptions(options, blocks);
    const inputAt = place(input, blocks);
    const resultAt = place(new Uint8Array(8), blocks);
    const status = core.codewash_wasm_report(inputAt, input.length, flags, textsAt, name, envAt,
      envSize, resultAt);
    const [reportAt, size] = new Uint32Array(core.memory.buffer, resultAt, 2);
    if (reportAt !== 0) blocks.push(reportAt);
    if (status === 5) throw reportFailure(input, options);
    if (status !== 0) throw failure(status, []);
    return JSON.parse(new TextDecoder().decode(new Uint8Array(core.memory.buffer, reportAt, size)));
  } finally {
    for (const at of blocks) core.free(at);
  }
}

// The report's call gives a failing line's status alone: a stream over the same input, run
// only then, gives the core's words for it.
function reportFailure(input, options) {
  try {
    strip(input, { ...options, format: 'text' });
  } catch (error) {
    if (error instanceof CodewashError) {
      return new CodewashError(error.status, new Uint8Array(0), error.cause, options.name ?? '');
    }
    throw error;
  }
  return new CodewashError(5, new Uint8Array(0));
}

// Every glyph is one UTF-16 unit, so a stretch of bytes becomes a string in one call.
const CR = 13;
const LF = 10;
const glyphUnits = Uint16Array.from({ length: 256 }, (_, byte) => core.codewash_wasm_glyph(byte));
const lineEndUnits = glyphUnits.slice();
lineEndUnits[CR] = CR;
lineEndUnits[LF] = LF;

/**
 * The text the PC shows for CP437 `bytes`: every byte as its glyph (the pictures of bytes 1-31
 * and 127 included; NUL as a blank), except that CR and LF stay line ends unless `lineEnds`
 * is false.
 */
export function cp437ToUnicode(bytes, { lineEnds = true } = {}) {
  const input = asBytes(bytes);
  const units = lineEnds ? lineEndUnits : glyphUnits;
  const pieces = [];
  const piece = new Uint16Array(8192);
  for (let at = 0; at < input.length; at += piece.length) {
    const part = input.subarray(at, at + piece.length);
    for (let k = 0; k < part.length; ++k) piece[k] = units[part[k]];
    pieces.push(String.fromCharCode.apply(null, piece.subarray(0, part.length)));
  }
  return pieces.join('');
}

/**
 * A WHATWG TransformStream of one input: bytes in, in chunks of any size; the output of the
 * whole lines each chunk completed out. A failing line errors the stream with a
 * CodewashError after the lines before it went out.
 */
export function transformStream(options = {}) {
  let stripper;
  return new TransformStream({
    start() {
      stripper = new Stripper(options);
    },
    transform(chunk, controller) {
      pass(controller, () => stripper.feed(chunk));
    },
    flush(controller) {
      pass(controller, () => stripper.finish());
    },
  });
}

// Hands on what `step` gives; on a failing line, the lines before it first.
function pass(controller, step) {
  try {
    const output = step();
    if (output.length > 0) controller.enqueue(output);
  } catch (error) {
    if (error instanceof CodewashError && error.output.length > 0) controller.enqueue(error.output);
    throw error;
  }
}

/**
 * A Node.js stream.Transform of one input, for pipe(): bytes in, the stripped output out; a
 * failing line ends it with a CodewashError after the lines before it. Only in Node.
 */
export function transform(options = {}) {
  const { Transform } = nodeStream();
  const stripper = new Stripper(options);
  // An error at once would throw away the lines before it, still in the readable side's
  // buffer: it is held until the input ends, and the input after it is not fed.
  let failed = null;
  const step = (push, work) => {
    if (failed) return;
    try {
      const output = work();
      if (output.length > 0) push(output);
    } catch (error) {
      if (error instanceof CodewashError && error.output.length > 0) push(error.output);
      failed = error;
    }
  };
  return new Transform({
    transform(chunk, _encoding, done) {
      step((output) => this.push(output), () => stripper.feed(chunk));
      done();
    },
    flush(done) {
      step((output) => this.push(output), () => stripper.finish());
      done(failed);
    },
    destroy(error, done) {
      stripper.free();
      done(error);
    },
  });
}

// Node's stream module, without an import a browser would fail on.
function nodeStream() {
  // eslint-disable-next-line no-undef -- the CommonJS build has require.
  const builtin = globalThis.process?.getBuiltinModule?.('node:stream') ??
    (typeof require === 'function' ? require('node:stream') : undefined);
  if (!builtin) {
    throw new Error('codewash: transform() needs Node.js 20.16 or later; transformStream() works everywhere');
  }
  return builtin;
}
