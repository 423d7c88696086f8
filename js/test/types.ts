// Compiled by types.test.js, never run: the declarations accept the package's real uses and
// refuse wrong ones.
import {
  CodewashError, codeReport, cp437ToUnicode, strip, Stripper, transform, transformStream, version,
} from '../src/codewash.js';

const input: Uint8Array = new Uint8Array([64, 88, 49, 70]);
const plain: Uint8Array = strip(input, {
  words: ['RBLANK', 'upcase'],
  allCodes: true,
  lf: false,
  now: new Date(),
  env: { USER: 'SYSOP' },
});
strip(input.buffer, { words: ';RBLANK', env: ['USER=SYSOP'] });
strip(new DataView(input.buffer));
const page: string = new TextDecoder().decode(strip(input, { format: 'html', ice: true, name: 'A' }));
const unknown: number = codeReport(input, { name: 'IN.PCB' }).left.unknown['@NOSUCH@'] ?? 0;
const stream = new Stripper({ format: 'utf8' });
const pieces: Uint8Array[] = [stream.feed(input), stream.finish()];
const named: string = version;
const shown: string = cp437ToUnicode(plain, { lineEnds: false });

try {
  strip(input);
} catch (error) {
  if (error instanceof CodewashError) {
    const code: number = error.status;
    const named: 'CODEWASH_CODE_NOT_APPLICABLE' | 'CODEWASH_OUT_OF_MEMORY' | 'CODEWASH_FAILURE' =
      error.code;
    console.log(named);
    const before: Uint8Array = error.output;
    const why: string = error.cause;
    console.log(why.length, stream.errorText.length);
    console.log(code, before, shown, page, unknown, pieces, named);
  }
}

const web: TransformStream<Uint8Array, Uint8Array> = transformStream({ format: 'utf8' });
const node = transform({ words: ['RBLANK'] });
node.on('data', (chunk: Uint8Array) => console.log(chunk.length, web));

// @ts-expect-error the code is a string now, the number its status
export const status: number = new CodewashError().code;
// @ts-expect-error the stream's failure is read, never set
stream.errorText = '';
// @ts-expect-error a string is no bytes
strip('text');
// @ts-expect-error the clock is a Date
strip(input, { now: '12-21-1994' });
// @ts-expect-error allCodes is a switch
strip(input, { allCodes: 'yes' });
// @ts-expect-error an unknown option
strip(input, { colour: true });
// @ts-expect-error a report is no bytes
export const wrong: Uint8Array = codeReport(input);
// @ts-expect-error an unknown format
strip(input, { format: 'pdf' });
