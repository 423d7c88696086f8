// The package against the program: the same bytes and the same failure code as `codewash -o -`
// over the examples, the real display files beside the repository and inputs made to fail or
// to stretch the line reader, for every option set, under one fixed clock and environment.
// CODEWASH_NATIVE names another program, CODEWASH_CORPUS another folder of display files.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { CodewashError, codeReport, cp437ToUnicode, strip } from '../src/codewash.js';
import { confined } from '../tools/fixed-clock.js';

const repo = fileURLToPath(new URL('../..', import.meta.url));
const native = resolve(repo, process.env.CODEWASH_NATIVE ?? 'build/codewash');
const clock = '1994-12-21 13:05:00';  // without "@": the clock stands still
const now = new Date(1994, 11, 21, 13, 5, 0);
const baseEnv = { PATH: '/usr/bin:/bin', TZ: 'UTC', USER: 'SYSOP', BBS: 'BRAMBLE' };

const corpus = resolve(repo, process.env.CODEWASH_CORPUS ?? '../shared/corpus');
const scratch = mkdtempSync(join(tmpdir(), 'codewash-native-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

// What the program reads besides its own folder: itself and the inputs.
const visible = [native, join(repo, 'examples'), corpus].filter((path) => existsSync(path));

function runNative([command, ...args]) {
  const [bwrap, argv] = confined(clock, command, args, { root: scratch, visible });
  const run = spawnSync(bwrap, argv, {
    env: baseEnv, maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'pipe'],
  });
  assert.equal(run.error, undefined, `cannot run ${command}: ${run.error}`);
  return { status: run.status, stdout: new Uint8Array(run.stdout), stderr: run.stderr };
}

// The runs of `commands`, as many at a time as there are processors.
async function runEach(commands) {
  const start = ([command, ...args]) => new Promise((done, fail) => {
    const [bwrap, argv] = confined(clock, command, args, { root: scratch, visible });
    const child = spawn(bwrap, argv, { env: baseEnv, stdio: ['ignore', 'pipe', 'pipe'] });
    const stdout = [];
    const stderr = [];
    child.stdout.on('data', (chunk) => stdout.push(chunk));
    child.stderr.on('data', (chunk) => stderr.push(chunk));
    child.on('error', fail);
    child.on('close', (status) => done({
      status, stdout: new Uint8Array(Buffer.concat(stdout)), stderr: Buffer.concat(stderr),
    }));
  });
  const results = [];
  let next = 0;
  const worker = async () => {
    while (next < commands.length) {
      const k = next++;
      results[k] = await start(commands[k]);
    }
  };
  await Promise.all(Array.from({ length: availableParallelism() }, worker));
  return results;
}

// The program's last "codewash:" line on standard error, its bytes read as the PC shows them
// (a line end as its glyph, ◙).
function failureLine(stderr) {
  const lines = cp437ToUnicode(stderr, { lineEnds: false }).split('\u25d9');
  return lines.filter((line) => line.startsWith('codewash: ')).at(-1);
}

// True when the program's failure line for `file` gives `cause`; the program alone knows how
// it read the file, and may say so after it.
function saysAsProgram(stderr, file, cause) {
  const line = failureLine(stderr);
  const said = `codewash: ${file}: ${cause}`;
  return line === said || line === `${said} (LF line ends? try --lf)`;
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
  folder(corpus);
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

test('the package writes what the program writes', { timeout: 300000 }, async (t) => {
  assert.ok(existsSync(native), `no program at ${native}: build it first (or set CODEWASH_NATIVE)`);
  const env = nativeEnv();
  assert.ok(env.includes('USER=SYSOP'), `the fixed clock's environment: ${env}`);
  let runs = 0;
  let failing = 0;
  const differ = [];
  const worded = [];
  const cases = [];
  for (const file of inputs()) {
    for (const front of fronts) {
      for (const words of wordSets) cases.push({ file, front, words, tail: [file, ...words].join(';') });
    }
  }
  const ran = await runEach(cases.map(({ front, tail }) => [native, ...front.args, '-o', '-', tail]));
  const read = new Map();
  for (const [k, { file, front, words, tail }] of cases.entries()) {
    if (!read.has(file)) read.set(file, readFileSync(file));
    const input = read.get(file);
    const expected = ran[k];
    let status = 0;
    let output;
    let cause;
    try {
      // The program names the page after the file as the command line read it, in capitals.
      output = strip(input, { ...front.options, words, now, env, name: file.toUpperCase() });
    } catch (error) {
      if (!(error instanceof CodewashError)) throw error;
      status = error.status;
      output = error.output;
      cause = error.cause;
    }
    runs += 1;
    if (status !== 0) failing += 1;
    if (status !== expected.status || Buffer.compare(output, expected.stdout) !== 0) {
      differ.push(`${front.args.join(' ')} ${tail}: code ${status} against ${expected.status}`);
    }
    // A failure in the program's words.
    if (status !== 0 && !saysAsProgram(expected.stderr, file, cause)) {
      const line = failureLine(expected.stderr);
      worded.push(`${front.args.join(' ')} ${tail}: ${JSON.stringify(cause)} against ${JSON.stringify(line)}`);
    }
  }
  assert.deepEqual(differ, [], `${differ.length} of ${runs} runs differ`);
  assert.deepEqual(worded, [], `${worded.length} of ${failing} failures are worded otherwise`);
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
        assert.throws(() => codeReport(input, { ...options, words, now, env }), (error) => {
          assert.ok(error instanceof CodewashError);
          assert.equal(error.status, expected.status);
          assert.ok(saysAsProgram(expected.stderr, file, error.cause), error.cause);
          return true;
        });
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
