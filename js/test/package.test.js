// The packed package, installed as a user installs it: it holds what it needs and loads by
// its name, with its types, from CommonJS and ES modules and from TypeScript built as either.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, cpSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

test('the packed package installs and loads by its name', { timeout: 120000 }, (t) => {
  const js = fileURLToPath(new URL('..', import.meta.url));
  const scratch = mkdtempSync(join(tmpdir(), 'codewash-pack-'));
  t.after(() => rmSync(scratch, { recursive: true, force: true }));
  copyFileSync(join(js, '../LICENSE'), join(js, 'LICENSE'));
  const npm = (args, cwd) => execFileSync('npm', [...args, '--no-audit', '--no-fund', '--offline'],
    { cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  npm(['pack', '--pack-destination', scratch], js);
  const [tarball] = readdirSync(scratch).filter((name) => name.endsWith('.tgz'));
  assert.match(tarball, /^codewash-\d+\.\d+\.\d+\.tgz$/);

  const user = join(scratch, 'user');
  execFileSync('mkdir', [user]);
  writeFileSync(join(user, 'package.json'), '{"name": "user", "private": true}');
  npm(['install', '--no-save', join(scratch, tarball)], user);
  const installed = readdirSync(join(user, 'node_modules/codewash')).sort();
  assert.deepEqual(installed, ['LICENSE', 'README.md', 'codewash.wasm', 'package.json', 'src']);
  const shown = execFileSync('node', ['--input-type=module', '-e', `
    import { strip, cp437ToUnicode } from 'codewash';
    process.stdout.write(cp437ToUnicode(strip(new Uint8Array([64, 88, 49, 70, 0xb0, 65]))));
  `], { cwd: user, encoding: 'utf8' });
  assert.equal(shown, '\u2591A\r\n');

  // The same from CommonJS and from an ES module, and from TypeScript compiled either way.
  // A@DELAY:1, which fails.
  const failing = 'new Uint8Array([65, 64, 68, 69, 76, 65, 89, 58, 49])';
  const use = (from) => `
    ${from}
    process.stdout.write(cp437ToUnicode(strip(new Uint8Array([64, 88, 49, 70, 0xb0, 65]))));
    try { strip(${failing}); } catch (error) { process.stdout.write(error.cause); }`;
  writeFileSync(join(user, 'use.cjs'), use("const { strip, cp437ToUnicode } = require('codewash');"));
  writeFileSync(join(user, 'use.mjs'), use("import { strip, cp437ToUnicode } from 'codewash';"));
  for (const file of ['use.cjs', 'use.mjs']) {
    assert.equal(execFileSync('node', [file], { cwd: user, encoding: 'utf8' }),
      '\u2591A\r\ndelay code @DELAY:1 lacks its two digits', file);
  }
  // No @types/node here: the program prints with console.log.
  const ts = `import { strip, cp437ToUnicode, CodewashError } from 'codewash';
    console.log(cp437ToUnicode(strip(new Uint8Array([64, 88, 49, 70, 0xb0, 65]))));
    const code: string | undefined = new CodewashError().code;
    console.log(code !== undefined);
    try {
      strip(${failing});
    } catch (error) {
      const cause: string = error instanceof CodewashError ? error.cause : '';
      console.log(cause);
    }`;
  const compiled = [
    { name: 'main.ts', flags: ['--module', 'commonjs', '--moduleResolution', 'node'] },
    { name: 'main.cts', flags: ['--module', 'nodenext', '--moduleResolution', 'nodenext'] },
    { name: 'main.mts', flags: ['--module', 'nodenext', '--moduleResolution', 'nodenext'] },
  ];
  for (const { name, flags } of compiled) {
    writeFileSync(join(user, name), ts);
    const run = spawnSync('tsc', ['--strict', '--target', 'es2022', ...flags, '--outDir', 'out', name],
      { cwd: user, encoding: 'utf8' });
    assert.equal(run.status, 0, `${name}: ${run.stdout}${run.stderr}`);
    const built = join('out', name.replace(/ts$/, 'js'));
    assert.equal(execFileSync('node', [built], { cwd: user, encoding: 'utf8' }),
      '\u2591A\r\n\ntrue\ndelay code @DELAY:1 lacks its two digits\n', name);
  }
});

test('packing stops without the WebAssembly module', { timeout: 60000 }, (t) => {
  const js = fileURLToPath(new URL('..', import.meta.url));
  const copy = mkdtempSync(join(tmpdir(), 'codewash-nowasm-'));
  t.after(() => rmSync(copy, { recursive: true, force: true }));
  for (const part of ['package.json', 'src', 'tools']) cpSync(join(js, part), join(copy, part), { recursive: true });
  const run = spawnSync('npm', ['pack', '--offline', '--dry-run'], { cwd: copy, encoding: 'utf8' });
  assert.notEqual(run.status, 0);
  assert.match(run.stderr, /no .*codewash\.wasm: build it first with scripts\/build-wasm\.sh/);
});
