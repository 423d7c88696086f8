// The packed package, installed as a user installs it: it holds what it needs and loads by
// its name, with its types.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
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
});
