// The demo page in headless Chromium: a chosen file and a dropped one show the program's own
// plain text, in the board's colours or without them, the options change it as the program's
// words do, "write as" hands over the program's file in another board's codes, and a failing
// file shows the lines before the failure with its code and cause.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { cp437ToUnicode } from '../src/codewash.js';
import { openChromium, serve } from '../tools/chromium.js';
import { confined } from '../tools/fixed-clock.js';

const js = fileURLToPath(new URL('..', import.meta.url));
const repo = resolve(js, '..');
const native = resolve(repo, process.env.CODEWASH_NATIVE ?? 'build/codewash');
const welcome = join(repo, 'examples/WELCOME.PCB');
const scratch = mkdtempSync(join(tmpdir(), 'codewash-demo-'));

// The program at the page's moment with no environment, under a root of its own.
function runNative(args) {
  const [bwrap, argv] = confined('1994-12-21 13:05:00', native, args,
    { root: scratch, visible: [repo, native] });
  const run = spawnSync(bwrap, argv, { env: { TZ: 'UTC' }, stdio: ['ignore', 'pipe', 'ignore'] });
  assert.equal(run.error, undefined);
  return run;
}

// What the program writes for `tail`, at the page's moment and with no environment.
function nativeText(tail) {
  const run = runNative(['-o', '-', tail]);
  return { status: run.status, text: cp437ToUnicode(run.stdout).replaceAll('\r\n', '\n') };
}

let server;
let browser;
let page;
before(async () => {
  assert.ok(existsSync(native), `no program at ${native}: build it first (or set CODEWASH_NATIVE)`);
  server = await serve(js);
  browser = await openChromium();
  page = browser.page;
});
after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

async function load() {
  await page.go(`${server.url}/demo/index.html?now=1994-12-21T13:05:00`);
  await page.waitFor("document.body.dataset.state === 'ready'");
}

async function choose(path) {
  await page.evaluate("document.body.dataset.state = 'choosing'");
  const { root } = await page.send('DOM.getDocument');
  const { nodeId } = await page.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#file' });
  await page.send('DOM.setFileInputFiles', { nodeId, files: [path] });
  await page.waitFor("document.body.dataset.state === 'done'");
}

const shown = () => page.evaluate("document.querySelector('#output pre').textContent");
const statusLine = () => page.evaluate("document.getElementById('status').textContent");

// The colours the page shows where a text stands: its first rendered occurrence.
const coloursOf = (text) => page.evaluate(`(() => {
  const walker = document.createTreeWalker(document.getElementById('output'), NodeFilter.SHOW_TEXT);
  for (let node; (node = walker.nextNode());) {
    if (node.data.includes(${JSON.stringify(text)})) {
      const style = getComputedStyle(node.parentElement);
      return style.color + ' on ' + style.backgroundColor;
    }
  }
  return 'not shown';
})()`);

const tick = async (name) => {
  await page.evaluate("document.body.dataset.state = 'ticking'");
  await page.evaluate(`document.querySelector('input[name=${name}]').click()`);
  await page.waitFor("document.body.dataset.state === 'done'");
};

test('a chosen file shows the program\'s plain text in the board\'s colours', { timeout: 120000 }, async () => {
  await load();
  await choose(welcome);
  const expected = nativeText(welcome);
  assert.equal(expected.status, 0);
  assert.ok(expected.text.includes('\u2550'), 'the example has box drawing to show');
  assert.equal(await shown(), expected.text);
  const lines = expected.text.split('\n').length - 1;
  assert.match(await statusLine(), new RegExp(`^WELCOME\\.PCB: \\d+ bytes, ${lines} lines of plain text$`));
  // The title row is bright white on blue, the double line under it yellow on black.
  assert.equal(await coloursOf('Welcome to Tobe'), 'rgb(255, 255, 255) on rgb(0, 0, 170)');
  assert.equal(await coloursOf('\u2550\u2550\u2550'), 'rgb(255, 255, 85) on rgb(0, 0, 0)');

  // Without the colours: the same text, grey.
  await tick('colours');
  assert.equal(await shown(), expected.text);
  assert.equal(await coloursOf('Welcome to Tobe'), 'rgb(170, 170, 170) on rgb(0, 0, 0)');
  await tick('colours');

  // A ticked option strips again as the word does.
  await tick('RBLANK');
  assert.equal(await shown(), nativeText(`${welcome};RBLANK`).text);
});

test('a dropped file shows the same', { timeout: 120000 }, async () => {
  await load();
  const bytes = readFileSync(welcome).toString('base64');
  await page.evaluate(`(() => {
    const bytes = Uint8Array.from(atob('${bytes}'), (c) => c.charCodeAt(0));
    const data = new DataTransfer();
    data.items.add(new File([bytes], 'WELCOME.PCB'));
    document.getElementById('drop').dispatchEvent(
      new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  })()`);
  await page.waitFor("document.body.dataset.state === 'done'");
  assert.equal(await shown(), nativeText(welcome).text);
});

test('the sample shows at once, and a page opened from a file says what to do', { timeout: 120000 }, async () => {
  await load();
  await page.evaluate("document.body.dataset.state = 'choosing'");
  await page.evaluate("document.getElementById('sample').click()");
  await page.waitFor("document.body.dataset.state === 'done'");
  const sample = join(js, 'demo/sample.pcb');
  assert.equal(await shown(), nativeText(sample).text);
  assert.match(await statusLine(), /^SAMPLE\.PCB: \d+ bytes, \d+ lines of plain text$/);

  await page.go(`file://${join(js, 'demo/index.html')}`);
  await page.waitFor("document.body.dataset.state === 'file'");
  assert.match(await statusLine(), /serve the js\/ folder/);
});

test('write as gives the program\'s file in another board\'s codes', { timeout: 120000 }, async () => {
  await load();
  await choose(welcome);
  // The link's file, as the page hands it over, instead of a download.
  await page.evaluate(`(() => {
    window.saved = [];
    URL.createObjectURL = (blob) => { window.saved.push(blob); return 'blob:kept'; };
    URL.revokeObjectURL = () => {};
    HTMLAnchorElement.prototype.click = function () { window.saved.push(this.download); };
  })()`);
  for (const [dialect, macros, name] of [['pipe', 'keep', 'WELCOME.pip'], ['ctrl-a', 'map', 'WELCOME.msg']]) {
    await page.evaluate(`(() => {
      const migrate = document.getElementById('migrate');
      migrate.elements.dialect.value = '${dialect}';
      migrate.elements.macros.value = '${macros}';
      window.saved = [];
      document.getElementById('download').click();
    })()`);
    const [bytes, saved] = await page.evaluate(
      'window.saved[0].arrayBuffer().then((b) => [[...new Uint8Array(b)], window.saved[1]])');
    const run = runNative([`--format=${dialect}`, `--macros=${macros}`, '-o', '-', welcome]);
    assert.equal(run.status, 0);
    assert.deepEqual(Buffer.from(bytes), run.stdout, dialect);
    assert.equal(saved, name);
  }
});

test('a failing file shows the lines before it, the code and its cause', { timeout: 120000 }, async () => {
  const failing = join(scratch, 'FAILS.PCB');
  writeFileSync(failing, Buffer.from('@X1Fkept\r\nA@DELAY:1\r\nnever\r\n', 'latin1'));
  await load();
  await choose(failing);
  const expected = nativeText(failing);
  assert.equal(expected.status, 5);
  assert.equal(await shown(), expected.text);
  assert.match(await statusLine(), /stopped with code 5 .*delay code @DELAY:1 lacks its two digits/);
});
