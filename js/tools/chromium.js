// Headless Chromium driven over its DevTools pipe, and a file server on the loopback address,
// for the demo page's test and picture. Needs no package: Chromium is found on PATH (or named
// by CHROMIUM), and every wait has a deadline.
import { spawn } from 'node:child_process';
import { accessSync, constants, createReadStream, mkdtempSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { delimiter, extname, join, normalize, resolve, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.json': 'application/json',
};

/** Serves the files under `root` on 127.0.0.1; resolves to { url, close }. */
export async function serve(root) {
  const base = resolve(root);
  const server = createServer((request, response) => {
    const path = normalize(join(base, decodeURIComponent(new URL(request.url, 'http://x').pathname)));
    let file = path;
    try {
      if (!(path === base || path.startsWith(base + sep))) throw new Error('outside');
      if (statSync(file).isDirectory()) file = join(file, 'index.html');
      statSync(file);
    } catch {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((done) => server.close(done)),
  };
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (scripts/install-deps.sh wasm installs it), or set CHROMIUM');
}

/**
 * Starts headless Chromium with a fresh profile; resolves to { page, close }, where
 * page.send(method, params) sends a DevTools command to one blank page and page.until(event)
 * waits for one of its events.
 */
export async function openChromium({ width = 1000, height = 800 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'codewash-chromium-'));
  const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-quic', `--user-data-dir=${profile}`,
    '--remote-debugging-pipe', `--window-size=${width},${height}`, '--hide-scrollbars'];
  // Chromium's sandbox refuses root; users run it sandboxed.
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const browser = spawn(findChromium(), [...flags, 'about:blank'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  let log = '';
  browser.stderr.on('data', (data) => { log = (log + data).slice(-4000); });
  const [toBrowser, fromBrowser] = [browser.stdio[3], browser.stdio[4]];

  let nextId = 1;
  const waiting = new Map();  // id -> { done, fail }
  const listeners = new Set();
  let buffered = Buffer.alloc(0);
  let exited = null;
  const failAll = (error) => {
    for (const { fail } of waiting.values()) fail(error);
    waiting.clear();
    for (const listener of listeners) listener.fail(error);
  };
  browser.on('exit', (code, signal) => {
    exited = new Error(`chromium ended (${code ?? signal}): ${log}`);
    failAll(exited);
  });
  browser.on('error', (error) => { exited = error; failAll(error); });
  fromBrowser.on('data', (data) => {
    buffered = Buffer.concat([buffered, data]);
    for (let end; (end = buffered.indexOf(0)) >= 0;) {
      const message = JSON.parse(buffered.subarray(0, end).toString('utf8'));
      buffered = buffered.subarray(end + 1);
      if (message.id !== undefined && waiting.has(message.id)) {
        const { done, fail } = waiting.get(message.id);
        waiting.delete(message.id);
        if (message.error) fail(new Error(`${message.error.message} ${message.error.data ?? ''}`));
        else done(message.result);
      } else if (message.method) {
        for (const listener of listeners) listener.hear(message);
      }
    }
  });

  const deadline = (promise, ms, what) => {
    let timer;
    const late = new Promise((_, fail) => {
      timer = setTimeout(() => fail(new Error(`${what}: no answer in ${ms} ms; ${log}`)), ms);
    });
    return Promise.race([promise, late]).finally(() => clearTimeout(timer));
  };
  const send = (method, params = {}, sessionId) => {
    if (exited) return Promise.reject(exited);
    const id = nextId++;
    const answer = new Promise((done, fail) => waiting.set(id, { done, fail }));
    toBrowser.write(`${JSON.stringify({ id, method, params, sessionId })}\0`);
    return deadline(answer, 30000, method);
  };
  const until = (method, sessionId, ms = 30000) => {
    let listener;
    const heard = new Promise((done, fail) => {
      listener = {
        hear: (message) => {
          if (message.method === method && message.sessionId === sessionId) done(message.params);
        },
        fail,
      };
      listeners.add(listener);
    });
    return deadline(heard, ms, method).finally(() => listeners.delete(listener));
  };

  const close = async () => {
    if (!exited) {
      const gone = new Promise((done) => browser.once('exit', done));
      send('Browser.close').catch(() => {});
      await deadline(gone, 10000, 'Browser.close').catch(() => browser.kill('SIGKILL'));
    }
    rmSync(profile, { recursive: true, force: true });
  };
  try {
    const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
    const page = {
      send: (method, params) => send(method, params, sessionId),
      until: (method, ms) => until(method, sessionId, ms),
      /** The value of a page expression, awaited when it is a promise. */
      async evaluate(expression) {
        const { result, exceptionDetails } = await page.send('Runtime.evaluate',
          { expression, awaitPromise: true, returnByValue: true });
        if (exceptionDetails) {
          throw new Error(`in the page: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
        }
        return result.value;
      },
      /** Loads `url` and waits for its load event. */
      async go(url) {
        await page.send('Page.enable');
        const loaded = page.until('Page.loadEventFired');
        await page.send('Page.navigate', { url });
        await loaded;
      },
      /** Polls `expression` until it is true; fails after `ms`. */
      async waitFor(expression, ms = 30000) {
        const end = Date.now() + ms;
        while (!(await page.evaluate(expression))) {
          if (Date.now() > end) throw new Error(`the page never had ${expression}`);
          await new Promise((done) => setTimeout(done, 20));
        }
      },
    };
    await page.send('Emulation.setDeviceMetricsOverride',
      { width, height, deviceScaleFactor: 1, mobile: false });
    return { page, close };
  } catch (error) {
    await close();
    throw error;
  }
}
