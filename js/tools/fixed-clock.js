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
