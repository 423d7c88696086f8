// Runs the native program under a fixed clock by preloading libfaketime itself: the faketime
// wrapper fails with "sem_open: File exists" once /dev/shm holds the files a killed run left
// under a process id that comes round again. A program preloaded this way and ending normally
// takes its own /dev/shm files away.
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

export function faketimeLibrary() {
  for (const arch of readdirSync('/usr/lib')) {
    const path = join('/usr/lib', arch, 'faketime', 'libfaketime.so.1');
    if (existsSync(path)) return path;
  }
  throw new Error('libfaketime.so.1 not found: install Debian\'s libfaketime');
}

// `clock` as FAKETIME takes it: "@..." starts the clock there, without "@" it stands still.
export function spawnAtClock(clock, command, args, options = {}) {
  const env = { ...options.env, LD_PRELOAD: faketimeLibrary(), FAKETIME: clock };
  return spawnSync(command, args, { ...options, env });
}

// `command` at `clock` under a root of its own, the folder `root`, as bwrap's command line: a
// failing run appends to the error log at the root, and the machine's "/" is to be left as it
// was. The run sees /usr, /etc, `root` and, read-only, the paths in `visible`; `root` may be
// any folder the caller takes away.
export function confined(clock, command, args, { root, visible = [], cwd = root }) {
  const binds = ['--bind', root, '/', '--ro-bind', '/usr', '/usr', '--symlink', 'usr/bin', '/bin',
    '--symlink', 'usr/lib', '/lib', '--symlink', 'usr/lib64', '/lib64', '--ro-bind', '/etc', '/etc',
    '--dev', '/dev', '--proc', '/proc'];
  for (const path of visible) binds.push('--ro-bind', path, path);
  binds.push('--bind', root, root, '--chdir', cwd);
  // The clock is set inside, for the program alone.
  const clocked = [`LD_PRELOAD=${faketimeLibrary()}`, `FAKETIME=${clock}`];
  return ['/usr/bin/bwrap', [...binds, '--', '/usr/bin/env', ...clocked, command, ...args]];
}
