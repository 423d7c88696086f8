// The package's strip call on one file: the best processor seconds of a few calls (steadier
// than the wall clock on a busy machine) and the bytes out.
//   node js/tools/bench.js FILE [REPEATS]
import { readFileSync } from 'node:fs';

import { strip } from '../src/codewash.js';

const [file, repeats = '5'] = process.argv.slice(2);
const input = readFileSync(file);
const now = new Date(1994, 11, 20, 13, 5, 0);
let best = Infinity;
let size = 0;
for (let k = 0; k < Number(repeats); ++k) {
  const start = process.cpuUsage();
  size = strip(input, { now }).length;
  const { user, system } = process.cpuUsage(start);
  const took = (user + system) / 1e6;
  best = Math.min(best, took);
}
console.log(`${best.toFixed(4)} ${size}`);
