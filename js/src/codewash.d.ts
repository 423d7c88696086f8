/** An option word of the DOS-style command line that changes the lines. */
export type OptionWord = 'RBLANK' | 'UPCASE' | 'LOCASE' | (string & {});

/**
 * How the plain text comes out: `text` is CP437 with CR LF, as the program's work file; the
 * others are UTF-8 with LF line ends, CP437 as Unicode: `utf8` alone, `ansi` with SGR escapes
 * for the board's colours, `html` a whole page, `html-fragment` its <pre> alone.
 */
export type OutputFormat =
  | 'text' | 'utf8' | 'ansi' | 'html' | 'html-fragment' | 'pipe' | 'ctrl-a' | 'pcboard';
/** What becomes of the macros: filled with sample values, kept as written, or the target
 * board's own code where it has one (pipe, ctrl-a). */
export type MacroMode = 'sample' | 'keep' | 'map';

export interface StripOptions {
  /**
   * Option words, in any letter case: RBLANK drops lines left blank, UPCASE and LOCASE change
   * the letters. An array, or one string with the words after ";" as on the command line.
   */
  words?: readonly OptionWord[] | string;
  /** Also remove or fill the PCBoard codes the table does not know. */
  allCodes?: boolean;
  /** A bare LF also ends a line, for files written on Linux. */
  lf?: boolean;
  /**
   * The moment the date and time codes show, read in local time. Without one, the local clock
   * is read for each line that shows it, as the program does.
   */
  now?: Date;
  /**
   * The environment the @ENV= codes read: an object or "NAME=value" strings, in order. None by
   * default, so that a page never shows its host's variables.
   */
  env?: Readonly<Record<string, string>> | readonly string[];
  /** The output's format; `text` by default. */
  format?: OutputFormat;
  /** In the coloured formats, the high background bit is a bright background, not blink. */
  ice?: boolean;
  /** What becomes of the macros; `sample` by default. */
  macros?: MacroMode;
  /**
   * The input's name, as the program names its HTML page (without the folders) and its report
   * after the file it read.
   */
  name?: string;
}

/** What an input held, as the program's --report writes it. */
export interface CodeReport {
  file: string;
  lines_in: number;
  lines_out: number;
  /** The codes the plain text lost, by kind. */
  removed: {
    colour: number;
    screen: number;
    macro: number;
    clock: number;
    environment: number;
    position_delay: number;
    bars: number;
    listing: number;
  };
  /** Code-like tokens left in the text, with counts: those allCodes would take, and the rest. */
  left: { all_codes: Record<string, number>; unknown: Record<string, number> };
  /** The input stopped at a Ctrl-Z with bytes after it. */
  ctrl_z_with_bytes_after: boolean;
  /** Those bytes end in a SAUCE record. */
  sauce: boolean;
}

/** A line that could not be stripped; the lines before it are in `output`. */
export class CodewashError extends Error {
  readonly name: 'CodewashError';
  /** What failed: a position or delay code that cannot be carried out, or memory. */
  readonly code: 'CODEWASH_CODE_NOT_APPLICABLE' | 'CODEWASH_OUT_OF_MEMORY' | 'CODEWASH_FAILURE';
  /** The program's failure code: 5 for a code that cannot be carried out, 7 out of memory. */
  readonly status: number;
  /**
   * Which code failed and why, as the program's failure line says it ("position code
   * @POS:05@ stands left of its column"); the message gives it too.
   */
  readonly cause: string;
  /** The output of the lines before the failing one, in the format asked for. */
  readonly output: Uint8Array;
}

/**
 * Strips the PCBoard codes from a display file's CP437 bytes and returns the plain text's
 * CP437 bytes, every line ended by CR LF, as the program writes its work file; in another
 * format, its UTF-8 bytes. The input ends at its first Ctrl-Z. Throws a CodewashError for a
 * failing line, a TypeError for a bad option.
 */
export function strip(bytes: Uint8Array | ArrayBuffer | ArrayBufferView, options?: StripOptions): Uint8Array;

/**
 * One input as a stream, fed in pieces of any size: each feed returns the output of the whole
 * lines it completed, finish the rest (and frees the stream). After a failing line the call
 * throws a CodewashError with the lines before it in `output`, and every later call throws.
 * The options are strip's. A stream that is not finished is freed with free(), or with
 * Symbol.dispose (`using`); one that is dropped is freed once it is collected.
 */
export class Stripper {
  constructor(options?: StripOptions);
  /**
   * Before the first feed, when the whole input is at hand: its last bytes (16,454 are
   * enough) and its size, whose SAUCE record then titles an HTML page as the program does.
   */
  inputEnd(bytes: Uint8Array | ArrayBuffer | ArrayBufferView, size: number): void;
  feed(bytes: Uint8Array | ArrayBuffer | ArrayBufferView): Uint8Array;
  finish(): Uint8Array;
  free(): void;
  /** What ended the stream, as CodewashError's cause says it; '' while it has not failed. */
  readonly errorText: string;
}

/**
 * A WHATWG TransformStream of one input: bytes in, in chunks of any size; the output of the
 * whole lines each chunk completed out. A failing line errors it with a CodewashError after
 * the lines before it went out.
 */
export function transformStream(options?: StripOptions): TransformStream<Uint8Array, Uint8Array>;

/**
 * A Node.js stream.Transform of one input, for pipe() and pipeline(): bytes in, the output
 * out; a failing line ends it with a CodewashError after the lines before it. Node.js 20.16
 * or later (the CommonJS entry: any Node.js).
 */
export function transform(options?: StripOptions): NodeTransform;

/**
 * What the package names of the stream.Transform that transform() returns, so that its types
 * need no @types/node; with them, it is a stream.Transform.
 */
export interface NodeTransform {
  pipe<T>(destination: T, options?: { end?: boolean }): T;
  write(chunk: Uint8Array, callback?: (error?: Error | null) => void): boolean;
  end(chunk?: Uint8Array): this;
  on(event: 'data', listener: (chunk: Uint8Array) => void): this;
  on(event: 'error', listener: (error: Error) => void): this;
  on(event: string, listener: (...args: unknown[]) => void): this;
  destroy(error?: Error): this;
  [Symbol.asyncIterator](): AsyncIterableIterator<Uint8Array>;
}

/** The line core's version, as the program's ("1.0"). */
export const version: string;

/**
 * What the input held, as the program's --report tells it; takes strip's options (`name` is
 * the report's file name). Throws as strip does.
 */
export function codeReport(
  bytes: Uint8Array | ArrayBuffer | ArrayBufferView,
  options?: StripOptions,
): CodeReport;

/**
 * The text the PC shows for CP437 bytes: each byte as its glyph (box drawing, shades, the
 * pictures of bytes 1-31 and 127; NUL as a blank). CR and LF stay line ends unless `lineEnds`
 * is false.
 */
export function cp437ToUnicode(
  bytes: Uint8Array | ArrayBuffer | ArrayBufferView,
  options?: { lineEnds?: boolean },
): string;
