// Run by `npm pack` and `npm publish` before they pack: a package without its WebAssembly
// module would install and then fail at its first import, so packing stops here instead. The
// CommonJS entry is made afresh from the ES module.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const wasm = fileURLToPath(new URL('../codewash.wasm', import.meta.url));
let bytes;
try {
  bytes = readFileSync(wasm);
} catch {
  console.error(`codewash: no ${wasm}: build it first with scripts/build-wasm.sh`);
  process.exit(1);
}
if (bytes.length < 8 || bytes.readUInt32BE(0) !== 0x0061736d) {
  console.error(`codewash: ${wasm} is no WebAssembly module: build it again with scripts/build-wasm.sh`);
  process.exit(1);
}
execFileSync(process.execPath, [fileURLToPath(new URL('build-cjs.js', import.meta.url))], {
  stdio: 'inherit',
});
