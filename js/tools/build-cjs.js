// Makes the package's CommonJS entry, src/codewash.cjs, from the ES module src/codewash.js:
// the same code, with the WebAssembly module compiled synchronously from the file beside the
// package (Node allows that; a browser needs the module's top-level await) and the exports as
// module.exports. The types go along as src/codewash.d.cts.
//   node tools/build-cjs.js [FOLDER]   (default: the package's src/)
import { copyFileSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const src = fileURLToPath(new URL('../src/', import.meta.url));
const out = process.argv[2] ?? src;
const esm = readFileSync(join(src, 'codewash.js'), 'utf8');

const load = /\/\/ <load>\n[\s\S]*?\/\/ <\/load>\n/;
if (!load.test(esm)) throw new Error('build-cjs: codewash.js has no <load> ... </load> part');
const names = [];
let cjs = esm.replace(load, `const instance = new WebAssembly.Instance(
  new WebAssembly.Module(require('node:fs').readFileSync(require('node:path').join(__dirname, '..', 'codewash.wasm'))),
  moduleImports());
`).replace(/^export (const|class|function) (\w+)/gm, (_, kind, name) => {
  names.push(name);
  return `${kind} ${name}`;
});
// What would not run as CommonJS must all have been in the parts replaced.
for (const left of [/^export /m, /^import /m, /import\.meta/, /^(const .*= )?await /m]) {
  if (left.test(cjs)) throw new Error(`build-cjs: codewash.js still has ${left} outside <load>`);
}
cjs = `'use strict';\n// Made from codewash.js by tools/build-cjs.js: change that file, not this one.\n${cjs}
module.exports = { ${names.join(', ')} };
`;
writeFileSync(join(out, 'codewash.cjs'), cjs);
copyFileSync(join(src, 'codewash.d.ts'), join(out, 'codewash.d.cts'));
console.log(`${join(out, 'codewash.cjs')}: ${names.join(', ')}`);
