// A stream's life: adapters for WHATWG and Node.js streams, freeing by Symbol.dispose, and
// memory given back by a stream that is dropped unfinished.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createReadStream, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pipeline } from 'node:stream/promises';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { CodewashError, strip, Stripper, transform, transformStream } from '../src/codewash.js';

const bytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
const scratch = mkdtempSync(join(tmpdir(), 'codewash-streams-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

const input = bytes(`${'@X1Fline \xb0 @X07end\r\n'.repeat(5000)}last`);
const failing = bytes('one\r\ntwo\r\nA@DELAY:1\r\nnever\r\n');

// The chunks of `data`, of sizes that cut lines and CR LFs anywhere.
function* chunks(data) {
  for (let at = 0, size = 1; at < data.length; at += size, size = (size * 7 + 3) % 4093 + 1) {
    yield data.subarray(at, at + size);
  }
}

test('transformStream: the same bytes as strip, in any chunks', async () => {
  for (const options of [{}, { format: 'utf8' }, { format: 'html', name: 'IN.PCB' }]) {
    const out = [];
    await ReadableStream.from(chunks(input)).pipeThrough(transformStream(options))
      .pipeTo(new WritableStream({ write(chunk) { out.push(chunk); } }));
    assert.deepEqual(Buffer.concat(out), Buffer.from(strip(input, options)), JSON.stringify(options));
  }
});

test('transformStream: a failing line errors the stream after the lines before it', async () => {
  const out = [];
  await assert.rejects(
    ReadableStream.from(chunks(failing)).pipeThrough(transformStream())
      .pipeTo(new WritableStream({ write(chunk) { out.push(chunk); } })),
    (error) => error instanceof CodewashError && error.status === 5 &&
      error.cause === 'delay code @DELAY:1 lacks its two digits');
  assert.equal(Buffer.concat(out).toString('latin1'), 'one\r\ntwo\r\n');
});

test('transform: a file piped through it gives what strip gives', async () => {
  const file = join(scratch, 'in.pcb');
  writeFileSync(file, input);
  const out = [];
  const piped = createReadStream(file, { highWaterMark: 1000 }).pipe(transform({ format: 'utf8' }));
  for await (const chunk of piped) out.push(chunk);
  assert.deepEqual(Buffer.concat(out), Buffer.from(strip(input, { format: 'utf8' })));

  const failed = [];
  writeFileSync(file, failing);
  await assert.rejects(
    pipeline(createReadStream(file), transform(), async function* take(source) {
      for await (const chunk of source) failed.push(chunk);
    }),
    (error) => error instanceof CodewashError && error.code === 'CODEWASH_CODE_NOT_APPLICABLE' &&
      error.message.includes('delay code @DELAY:1 lacks its two digits'));
  assert.equal(Buffer.concat(failed).toString('latin1'), 'one\r\ntwo\r\n');
});

test('Stripper: Symbol.dispose frees it', () => {
  const stream = new Stripper();
  assert.equal(typeof stream[Symbol.dispose], 'function');
  stream[Symbol.dispose]();
  assert.throws(() => stream.feed(bytes('x')), /finished or freed/);
});

test('Stripper: streams dropped unfinished give their memory back', { timeout: 120000 }, () => {
  // Far more streams than the module's memory holds at once (about 16,000 of these): each is
  // dropped after a piece, and the collector frees them.
  const module = fileURLToPath(new URL('../src/codewash.js', import.meta.url));
  const script = `
    const { Stripper } = await import(${JSON.stringify(module)});
    const piece = new Uint8Array(128 * 1024).fill(65);
    for (let n = 0; n < 40000; ++n) {
      new Stripper({ format: 'html' }).feed(piece);
      if (n % 1000 === 999) {
        globalThis.gc();
        await new Promise((done) => setImmediate(done));
      }
    }
    console.log('40000 streams');
  `;
  const run = spawnSync(process.execPath, ['--expose-gc', '--input-type=module', '-e', script],
    { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  assert.equal(run.stdout.trim(), '40000 streams');
});
