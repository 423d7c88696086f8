import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { CodewashError, codeReport, cp437ToUnicode, strip, Stripper, version } from '../src/codewash.js';

const bytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
const text = (data) => String.fromCharCode(...data);
const now = new Date(1994, 11, 21, 13, 5, 9);

test('strip: what a line becomes', async (t) => {
  const cases = [
    { name: 'a plain line keeps its CR LF', input: 'Hello\r\n', output: 'Hello\r\n' },
    { name: 'a last line without its end gets one', input: 'Hello', output: 'Hello\r\n' },
    { name: 'colour codes go', input: '@X1FBlue@X07 sky\r\n', output: 'Blue sky\r\n' },
    { name: 'the first Ctrl-Z ends the input', input: 'one\r\n\x1atwo\r\n', output: 'one\r\n' },
    { name: 'an empty input gives nothing', input: '', output: '' },
    { name: 'a bare LF is no line end', input: 'a\nb\r\n', output: 'a\nb\r\n' },
    { name: 'with lf a bare LF ends a line', input: 'a\nb\r\n', options: { lf: true }, output: 'a\r\nb\r\n' },
    { name: 'RBLANK drops a line left blank', input: '@X1F\r\nx\r\n', options: { words: ['RBLANK'] }, output: 'x\r\n' },
    { name: 'without RBLANK it stays', input: '@X1F\r\nx\r\n', output: '\r\nx\r\n' },
    { name: 'words in any case, or as a command tail', input: 'Ab\r\n', options: { words: ';upcase' }, output: 'AB\r\n' },
    { name: 'LOCASE', input: 'Ab\r\n', options: { words: ['LOCASE'] }, output: 'ab\r\n' },
    { name: 'the clock codes read now', input: '@SYSDATE@ @SYSTIME@\r\n', options: { now }, output: '12-21-94 13:05\r\n' },
    { name: 'the environment is empty unless given', input: '[@ENV=USER@]\r\n', output: '[]\r\n' },
    { name: 'env as an object', input: '[@ENV=USER@]\r\n', options: { env: { USER: 'sysop' } }, output: '[SYSOP]\r\n' },
    { name: 'env as strings, the last one wins', input: '[@ENV=USER@]\r\n', options: { env: ['USER=a', 'USER=b'] }, output: '[B]\r\n' },
    { name: 'an unknown code stays without allCodes', input: '@NOSUCH@\r\n', output: '@NOSUCH@\r\n' },
    { name: 'an upload line is dropped', input: 'FILE.ZIP  1000 01-01-94 X\r\n              | Uploaded by: Someone\r\n', output: 'FILE.ZIP  1000 01-01-94 X\r\n' },
    { name: 'high bytes pass through', input: '\xb0\xdb\xfe\r\n', output: '\xb0\xdb\xfe\r\n' },
  ];
  for (const { name, input, options, output } of cases) {
    await t.test(name, () => assert.equal(text(strip(bytes(input), options)), output));
  }
});

test('strip: another board\'s codes, with the macros kept or mapped', async (t) => {
  const input = bytes('@X1EOn @BOARDNAME@, @USER@\r\n');
  const cases = [
    { format: 'pipe', macros: 'map', output: '|14|17On |BN, @USER@\r\n' },
    { format: 'ctrl-a', macros: 'keep', output: '\x01Y\x01H\x014On @BOARDNAME@, @USER@\r\n' },
    { format: 'pcboard', output: '@X1EOn Tobe\'s Place, Tobin Vale\r\n' },
    { format: 'text', macros: 'keep', output: 'On @BOARDNAME@, @USER@\r\n' },
  ];
  for (const { format, macros, output } of cases) {
    await t.test(`${format} ${macros ?? ''}`, () => {
      assert.equal(text(strip(input, { format, macros })), output);
    });
  }
  assert.throws(() => strip(input, { macros: 'fill' }), TypeError);
});

test('strip: the coloured formats', async (t) => {
  const decode = (data) => new TextDecoder().decode(data);
  const input = bytes('@X1EHi@X07 \xb0&<\r\nnext\r\n');
  const cases = [
    { name: 'utf8: Unicode, LF ends', format: 'utf8', output: 'Hi \u2591&<\nnext\n' },
    { name: 'ansi: a colour run and a reset at the line end', format: 'ansi',
      output: '\x1b[0;1;33;44mHi\x1b[0m \u2591&<\nnext\n' },
    { name: 'html-fragment: spans, entities', format: 'html-fragment',
      match: /<span style="color:#ffff55;background:#0000aa">Hi<\/span> \u2591&amp;&lt;\nnext\n<\/pre>/ },
    { name: 'html: a page titled by the name without its folders', format: 'html', file: 'C:\\BBS\\A&B.PCB',
      match: /^<!DOCTYPE html>[^]*<title>A&amp;B\.PCB<\/title>[^]*<\/html>\n$/ },
  ];
  for (const { name, format, file, output, match } of cases) {
    await t.test(name, () => {
      const shown = decode(strip(input, { format, name: file }));
      if (output !== undefined) assert.equal(shown, output);
      if (match !== undefined) assert.match(shown, match);
    });
  }
  await t.test('a failing line leaves the lines before it, without the page end', () => {
    assert.throws(() => strip(bytes('@X1Fok\r\nA@DELAY:1\r\n'), { format: 'html' }), (error) => {
      assert.match(decode(error.output), /ok<\/span>\n$/);
      return true;
    });
  });
});

test('codeReport: what the input held', () => {
  const report = codeReport(bytes('a@X1Fb @USER@ @NOSUCH@ @X19\r\n\r\n\x1atail'),
    { name: 'IN.PCB', words: ['RBLANK'] });
  assert.equal(report.file, 'IN.PCB');
  assert.equal(report.lines_in, 2);
  assert.equal(report.lines_out, 1);
  assert.equal(report.removed.colour, 1);
  assert.equal(report.removed.macro, 1);
  assert.deepEqual(report.left, { all_codes: { '@X19': 1 }, unknown: { '@NOSUCH@': 1 } });
  assert.equal(report.ctrl_z_with_bytes_after, true);
  assert.equal(report.sauce, false);
  assert.throws(() => codeReport(bytes('A@DELAY:1\r\n'), { name: 'NEWS.PCB' }), {
    name: 'CodewashError', status: 5, cause: 'delay code @DELAY:1 lacks its two digits',
    message: 'codewash: NEWS.PCB: delay code @DELAY:1 lacks its two digits (failure code 5)',
  });
});

test('strip: without a moment, the clock codes show the local clock', () => {
  const shown = (moment) => {
    const two = (n) => String(n).padStart(2, '0');
    return `${two(moment.getMonth() + 1)}-${two(moment.getDate())}-${two(moment.getFullYear() % 100)}`;
  };
  const before = shown(new Date());
  const date = text(strip(bytes('@SYSDATE@\r\n'))).trimEnd();
  assert.ok([before, shown(new Date())].includes(date), date);
  assert.match(text(strip(bytes('@SYSTIME@\r\n'))), /^\d\d:\d\d\r\n$/);
});

test('strip: a failing line throws its code and cause with the lines before it', async (t) => {
  const cases = [
    {
      name: 'a delay too near the end', input: 'before\r\nA@DELAY:1\r\nafter\r\n',
      cause: 'delay code @DELAY:1 lacks its two digits',
    },
    {
      name: 'a position left of its column', input: 'before\r\nabcdefghij@POS:05@x\r\nafter\r\n',
      cause: 'position code @POS:05@ stands left of its column',
    },
    {
      name: 'a quoted code shows its bytes as the PC does', input: 'before\r\nA@DELAY:\x82\x01',
      cause: 'delay code @DELAY:\u00e9\u263a lacks its two digits',
    },
    {
      name: 'a named input is named first', input: 'before\r\nA@DELAY:1\r\n', options: { name: 'NEWS.PCB' },
      cause: 'delay code @DELAY:1 lacks its two digits', named: 'NEWS.PCB: ',
    },
  ];
  for (const { name, input, options, cause, named = '' } of cases) {
    await t.test(name, () => {
      assert.throws(() => strip(bytes(input), options), (error) => {
        assert.ok(error instanceof CodewashError);
        // Node's way: a string code, the program's failure code as the status.
        assert.equal(error.code, 'CODEWASH_CODE_NOT_APPLICABLE');
        assert.equal(error.status, 5);
        assert.equal(error.cause, cause);
        assert.equal(error.message, `codewash: ${named}${cause} (failure code 5)`);
        assert.equal(text(error.output), 'before\r\n');
        return true;
      });
    });
  }
});

test('strip: bad arguments are TypeErrors', async (t) => {
  const cases = [
    { name: 'a string input', input: 'text' },
    { name: 'an unknown word', options: { words: ['ENCRIPT'] } },
    { name: 'an unknown option', options: { allcodes: true } },
    { name: 'options that are no object', options: 'RBLANK' },
    { name: 'a word that is no string', options: { words: [1] } },
    { name: 'an invalid date', options: { now: new Date(NaN) } },
    { name: 'a date that is a string', options: { now: '12-21-1994' } },
    { name: 'an env that is a string', options: { env: 'USER=x' } },
    { name: 'an unknown format', options: { format: 'pdf' } },
    { name: 'a name that is no string', options: { format: 'html', name: 1 } },
    { name: 'a NUL in env', options: { env: ['USER=a\0b'] } },
  ];
  for (const { name, input = bytes('x\r\n'), options } of cases) {
    await t.test(name, () => assert.throws(() => strip(input, options), TypeError));
  }
});

test('strip: takes any view of the bytes and leaves them unchanged', () => {
  const buffer = new ArrayBuffer(16);
  const view = new Uint8Array(buffer, 4, 8);
  view.set(bytes('@X1Fab\r\n'));
  assert.equal(text(strip(buffer.slice(4, 12))), 'ab\r\n');
  assert.equal(text(strip(new DataView(buffer, 4, 8))), 'ab\r\n');
  assert.equal(text(strip(view)), 'ab\r\n');
  assert.equal(text(view), '@X1Fab\r\n');
});

test('strip: a large input, and calls that do not disturb each other', () => {
  const line = 'Some text with @X1Fa code and @USER@ in it\r\n';
  const input = bytes(line.repeat(50000));
  const first = strip(input);
  assert.equal(first.length, 'Some text with a code and Tobin Vale in it\r\n'.length * 50000);
  assert.throws(() => strip(bytes('A@DELAY:1\r\n')), CodewashError);
  for (let k = 0; k < 5; ++k) assert.deepEqual(strip(input), first);
});

test('cp437ToUnicode: the glyphs the PC shows', async (t) => {
  const cases = [
    { name: 'ASCII stays', input: 'Az~', output: 'Az~' },
    { name: 'NUL shows blank', input: '\0', output: ' ' },
    { name: 'control bytes are pictures', input: '\x01\x03\x7f', output: '\u263a\u2665\u2302' },
    { name: 'shades and boxes', input: '\xb0\xb1\xb2\xc9\xcd\xbb', output: '\u2591\u2592\u2593\u2554\u2550\u2557' },
    { name: 'letters and no-break space', input: '\x80\x81\xe1\xff', output: '\u00c7\u00fc\u00df\u00a0' },
    { name: 'line ends stay', input: 'a\r\nb', output: 'a\r\nb' },
    { name: 'or become glyphs', input: 'a\r\nb', options: { lineEnds: false }, output: 'a\u266a\u25d9b' },
  ];
  for (const { name, input, options, output } of cases) {
    await t.test(name, () => assert.equal(cp437ToUnicode(bytes(input), options), output));
  }
  await t.test('all 256 bytes are one character each, none a control but the line ends', () => {
    const all = cp437ToUnicode(Uint8Array.from({ length: 256 }, (_, k) => k), { lineEnds: false });
    assert.equal(all.length, 256);
    assert.doesNotMatch(all, /[\u0000-\u001f\u007f-\u009f]/);
  });
});

test('strip: line ends and codes are found at every offset and copies of every length', () => {
  // Lines of every length up to two search blocks and more, a code at every offset in them,
  // between runs of unchanged lines of every length.
  let input = '';
  let output = '';
  for (let before = 0; before < 140; before += 1) {
    const after = (before * 7) % 90;
    input += `${'x'.repeat(before)}@X1F${'y'.repeat(after)}\r\n`;
    output += `${'x'.repeat(before)}${'y'.repeat(after)}\r\n`;
    const plain = `${'p'.repeat(before % 29)}\r\n`.repeat(before % 5);
    input += plain;
    output += plain;
  }
  assert.equal(text(strip(bytes(input))), output);
});

test('Stripper: a stream in pieces of any size gives what one call gives', async (t) => {
  const corpus = readFileSync(new URL('../../examples/FILES.PCB', import.meta.url));
  const input = new Uint8Array([...corpus, ...bytes('last @X1Fline without end')]);
  const cases = [
    { name: 'text', options: {} },
    { name: 'html with options', options: { format: 'html', words: ['RBLANK'], name: 'FILES.PCB' } },
    { name: 'bare LFs', options: { lf: true, format: 'ansi' } },
  ];
  for (const { name, options } of cases) {
    await t.test(name, () => {
      const whole = strip(input, options);
      for (const piece of [1, 2, 3, 7, 64, 1000]) {
        const stream = new Stripper(options);
        const parts = [];
        for (let at = 0; at < input.length; at += piece) parts.push(stream.feed(input.subarray(at, at + piece)));
        parts.push(stream.finish());
        assert.equal(Buffer.concat(parts).toString('latin1'), Buffer.from(whole).toString('latin1'), `pieces of ${piece}`);
      }
    });
  }
});

test('Stripper: a failure sticks, a finished stream takes nothing', () => {
  const stream = new Stripper();
  assert.equal(text(stream.feed(bytes('one\r\ntw'))), 'one\r\n');
  assert.equal(stream.errorText, '');
  assert.throws(() => stream.feed(bytes('o\r\nA@DELAY:1\r\nthree\r\n')), (error) => {
    assert.ok(error instanceof CodewashError);
    assert.equal(error.status, 5);
    assert.equal(text(error.output), 'two\r\n');
    return true;
  });
  const cause = 'delay code @DELAY:1 lacks its two digits';
  assert.equal(stream.errorText, cause);
  // Every later call says the same, and the text outlives the stream.
  assert.throws(() => stream.feed(bytes('more\r\n')), { name: 'CodewashError', cause });
  assert.throws(() => stream.finish(), { name: 'CodewashError', cause });
  stream.free();
  assert.equal(stream.errorText, cause);

  // A last line without its end fails in finish(), which frees the stream.
  const last = new Stripper();
  assert.equal(text(last.feed(bytes('abcdefghij@POS:05@x'))), '');
  assert.throws(() => last.finish(), CodewashError);
  assert.equal(last.errorText, 'position code @POS:05@ stands left of its column');

  const done = new Stripper();
  assert.equal(text(done.finish()), '');
  assert.throws(() => done.feed(bytes('x')), /finished or freed/);
  assert.throws(() => new Stripper({ words: ['NOPE'] }), TypeError);
});

test('version: the line core\'s, as the program\'s', () => {
  assert.match(version, /^\d+\.\d+/);
});
