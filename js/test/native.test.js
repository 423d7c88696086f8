// The package against the program: the same bytes and the same failure code as `codewash -o -`
// over the examples, the real display files beside the repository and inputs made to fail or
// to stretch the line reader, for every option set, under one fixed clock and environment.
// CODEWASH_NATIVE names another program, CODEWASH_CORPUS another folder of display files.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { CodewashError, codeReport, strip } from '../src/codewash.js';
import { spawnAtClock } from '../tools/fixed-clock.js';

const repo = fileURLToPath(new URL('../..', import.meta.url));
const native = resolve(repo, process.env.CODEWASH_NATIVE ?? 'build/codewash');
const clock = '1994-12-21 13:05:00';  // without "@": the clock stands still
const now = new Date(1994, 11, 21, 13, 5, 0);
const baseEnv = { PATH: '/usr/bin:/bin', TZ: 'UTC', USER: 'SYSOP', BBS: 'BRAMBLE' };

const scratch = mkdtempSync(join(tmpdir(), 'codewash-native-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

function runNative([command, ...args]) {
  const run = spawnAtClock(clock, command, args, {
    cwd: scratch, env: baseEnv, maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'ignore'],
  });
  assert.equal(run.error, undefined, `cannot run ${command}: ${run.error}`);
  return { status: run.status, stdout: new Uint8Array(run.stdout) };
}

// The environment the program sees: the preload adds its own variables.
const nativeEnv = () =>
  new TextDecoder().decode(runNative(['/usr/bin/env']).stdout).split('\n').filter(Boolean);

function inputs() {
  const files = [];
  const folder = (dir) => {
    if (!existsSync(dir)) return;
    for (const name of readdirSync(dir).sort()) {
      if (name !== 'README.md') files.push(join(dir, name));
    }
  };
  folder(join(repo, 'examples'));
  folder(resolve(repo, process.env.CODEWASH_CORPUS ?? '../shared/corpus'));
  const made = {
    'fails-on-delay.pcb': 'first\r\n@X1Fsecond\r\nA@DELAY:1\r\nnever\r\n',
    'fails-on-position.pcb': 'first\r\nabcdefghij@POS:05@x\r\nnever\r\n',
    'ctrl-z.pcb': 'kept @USER@\r\n\x1adropped\r\n',
    'line-ends.pcb': 'lf\nonly\ncr\rcr lf\r\n\r\nlf cr\n\rlast without end',
    'nul-and-ff.pcb': 'a\0b\r\n\fform @X0Afeed\r\n\0\r\n',
    'blank-and-case.pcb': '   \r\n@X07\r\n\tTab\r\nMiXeD @BOARDNAME@\r\n|bar| line\r\n',
    'clock-and-env.pcb': '@SYSDATE@ @SYSTIME@ @ENV=USER@ @ENV=BBS@ @ENV=TZ@ @ENV=NONE@\r\n',
    'long-line.pcb': `${'@X1Fword '.repeat(5000)}\r\n`,
    'empty.pcb': '',
    'with-sauce.pcb': `art @X1Fhere\r\n\x1aSAUCE00${' '.repeat(121)}`,
  };
  for (const [name, content] of Object.entries(made)) {
    const path = join(scratch, name);
    writeFileSync(path, Buffer.from(content, 'latin1'));
    files.push(path);
  }
  return files;
}

// The option words as the command line takes them: the words after ";", two at most.
const wordSets = [[], ['RBLANK'], ['UPCASE'], ['LOCASE'], ['LOCASE', 'RBLANK'], ['RBLANK', 'UPCASE']];
const fronts = [
  { args: [], options: {} },
  { args: ['--lf'], options: { lf: true } },
  { args: ['--all-codes'], options: { allCodes: true } },
  { args: ['--all-codes', '--lf'], options: { allCodes: true, lf: true } },
  { args: ['--format=utf8'], options: { format: 'utf8' } },
  { args: ['--format=ansi', '--lf'], options: { format: 'ansi', lf: true } },
  { args: ['--format=ansi', '--ice', '--all-codes'], options: { format: 'ansi', ice: true, allCodes: true } },
  { args: ['--format=html'], options: { format: 'html' } },
  { args: ['--format=html-fragment', '--ice'], options: { format: 'html-fragment', ice: true } },
];

test('the package writes what the program writes', { timeout: 300000 }, (t) => {
  assert.ok(existsSync(native), `no program at ${native}: build it first (or set CODEWASH_NATIVE)`);
  const env = nativeEnv();
  assert.ok(env.includes('USER=SYSOP'), `the fixed clock's environment: ${env}`);
  let runs = 0;
  let failing = 0;
  const differ = [];
  for (const file of inputs()) {
    const input = readFileSync(file);
    for (const front of fronts) {
      for (const words of wordSets) {
        const tail = [file, ...words].join(';');
        const expected = runNative([native, ...front.args, '-o', '-', tail]);
        let status = 0;
        let output;
        try {
          // The program names the page after the file as the command line read it, in capitals.
          output = strip(input, { ...front.options, words, now, env, name: file.toUpperCase() });
        } catch (error) {
          if (!(error instanceof CodewashError)) throw error;
          status = error.status;
          output = error.output;
        }
        runs += 1;
        if (status !== 0) failing += 1;
        if (status !== expected.status || Buffer.compare(output, expected.stdout) !== 0) {
          differ.push(`${front.args.join(' ')} ${tail}: code ${status} against ${expected.status}`);
        }
      }
    }
  }
  assert.deepEqual(differ, [], `${differ.length} of ${runs} runs differ`);
  t.diagnostic(`${runs} runs, ${failing} failing, 0 differ`);
  assert.ok(failing > 0, 'some runs fail, so failures are compared too');
  assert.ok(runs >= 12 * fronts.length * wordSets.length);
});

test('the package reports what the program reports', { timeout: 300000 }, (t) => {
  const env = nativeEnv();
  const reportFile = join(scratch, 'report.json');
  const sets = [
    { args: [], options: {} },
    { args: ['--all-codes'], words: ['RBLANK'], options: { allCodes: true } },
    { args: ['--lf'], words: ['UPCASE'], options: { lf: true } },
  ];
  let runs = 0;
  const differ = [];
  for (const file of inputs()) {
    const input = readFileSync(file);
    for (const { args, words = [], options } of sets) {
      rmSync(reportFile, { force: true });
      const tail = [file, ...words].join(';');
      const expected = runNative([native, ...args, `--report=${reportFile}`, '-o', '-', tail]);
      if (expected.status !== 0) {
        assert.throws(() => codeReport(input, { ...options, words, now, env }), CodewashError);
        continue;
      }
      const report = codeReport(input, { ...options, words, now, env, name: file.toUpperCase() });
      runs += 1;
      const wanted = JSON.parse(readFileSync(reportFile, 'utf8'));
      if (JSON.stringify(report) !== JSON.stringify(wanted)) differ.push(`${args.join(' ')} ${tail}`);
    }
  }
  assert.deepEqual(differ, [], `${differ.length} of ${runs} reports differ`);
  t.diagnostic(`${runs} reports, 0 differ`);
});
