import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

test('the type declarations compile against their uses', () => {
  const js = fileURLToPath(new URL('..', import.meta.url));
  const run = spawnSync('tsc', ['--noEmit', '--strict', '--target', 'es2022', '--module', 'es2022',
    '--moduleResolution', 'node', 'test/types.ts'], { cwd: js, encoding: 'utf8' });
  assert.equal(run.error, undefined, `tsc: ${run.error} (scripts/install-deps.sh wasm installs it)`);
  assert.equal(run.status, 0, run.stdout + run.stderr);
});
