// The line core of Codewash as a WebAssembly module, loaded once when this module is first
// imported: in Node from the file beside the package, in a browser by fetch.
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

const { instance } = await WebAssembly.instantiate(await moduleBytes(), {
  // The module is standalone: all it asks of its host is to hear of memory growth (views are
  // made afresh on every call, so there is nothing to do) and to end, which the core never
  // asks for.
  env: { emscripten_notify_memory_growth() {} },
  wasi_snapshot_preview1: {
    proc_exit(code) {
      throw new Error(`codewash: the module ended with ${code}`);
    },
  },
});
const core = instance.exports;
core._initialize();

const WORDS = { RBLANK: 1, UPCASE: 2, LOCASE: 4 };
const ALL_CODES = 8;
const LF_ENDS_LINE = 16;
const ICE = 32;
const REPORT = 64;
const FORMATS = ['text', 'utf8', 'ansi', 'html', 'html-fragment'];
const MESSAGES = {
  5: 'a code on a line could not be carried out (a delay too near the end, or a position left of its own column)',
  7: 'out of memory',
};

/** A failing line: `code` is the program's failure code, `output` the lines before it. */
export class CodewashError extends Error {
  constructor(code, output) {
    super(`codewash: ${MESSAGES[code] ?? 'failure'} (code ${code})`);
    this.name = 'CodewashError';
    this.code = code;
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

// One call of the module: the output's bytes, and the report's JSON text when asked for.
function run(bytes, options, wantReport) {
  const input = asBytes(bytes);
  const {
    words = [], allCodes = false, lf = false, now = new Date(), env = [],
    format = 'text', ice = false, name = '',
  } = options;
  const formatNumber = FORMATS.indexOf(format);
  if (formatNumber < 0) throw new TypeError(`codewash: unknown format ${JSON.stringify(format)}`);
  if (typeof name !== 'string') throw new TypeError('codewash: name must be a string');
  const flags = wordFlags(words) | (allCodes ? ALL_CODES : 0) | (lf ? LF_ENDS_LINE : 0) |
    (ice ? ICE : 0) | (wantReport ? REPORT : 0);
  const [date, time] = clockTexts(now);
  const texts = nulEnded([date, time, name]);
  const environment = nulEnded(environmentStrings(env));

  const blocks = [];
  const place = (data) => {
    const at = core.malloc(Math.max(data.length, 1));
    if (at === 0) throw new CodewashError(7, new Uint8Array(0));
    blocks.push(at);
    new Uint8Array(core.memory.buffer, at, data.length).set(data);
    return at;
  };
  const take = (at, size) => {
    if (at !== 0) blocks.push(at);
    return new Uint8Array(core.memory.buffer, at, size).slice();
  };
  try {
    const inputAt = place(input);
    const textsAt = place(texts);
    const envAt = place(environment);
    const resultAt = place(new Uint8Array(16));
    const status = core.codewash_shim_strip(inputAt, input.length, flags, formatNumber, textsAt,
      envAt, environment.length, resultAt);
    const [outAt, size, reportAt, reportSize] = new Uint32Array(core.memory.buffer, resultAt, 4);
    const output = take(outAt, size);
    const report = take(reportAt, reportSize);
    if (status !== 0) throw new CodewashError(status, output);
    return { output, report: wantReport ? new TextDecoder().decode(report) : undefined };
  } finally {
    for (const at of blocks) core.free(at);
  }
}

/**
 * Strips the PCBoard codes from `bytes`, a display file's CP437 bytes, and returns the plain
 * text's CP437 bytes, every line ended by CR LF; or, in another `format`, the plain text as
 * UTF-8 with LF line ends, with the board's colours as SGR escapes (ansi) or an HTML page or
 * its <pre> alone. The input ends at its first Ctrl-Z.
 */
export function strip(bytes, options = {}) {
  return run(bytes, options, false).output;
}

/**
 * What the input held, as the program's --report tells it: its lines in and out, the codes
 * removed by kind, the code-like tokens left, and whether a Ctrl-Z had bytes after it that
 * end in a SAUCE record. Takes strip's options; `name` is the report's file name.
 */
export function codeReport(bytes, options = {}) {
  return JSON.parse(run(bytes, options, true).report);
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
