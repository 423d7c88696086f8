// Draws the demo page with examples/WELCOME.PCB opened, as a PNG for the README.
//   node js/tools/demo-picture.js OUTPUT.png
import { writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { openChromium, serve } from './chromium.js';

const js = fileURLToPath(new URL('..', import.meta.url));
const output = process.argv[2];
if (!output) throw new Error('usage: node js/tools/demo-picture.js OUTPUT.png');

const server = await serve(js);
const { page, close } = await openChromium({ width: 900, height: 560 });
try {
  await page.go(`${server.url}/demo/index.html?now=1994-12-21T13:05:00`);
  await page.waitFor("document.body.dataset.state === 'ready'");
  const { root } = await page.send('DOM.getDocument');
  const { nodeId } = await page.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#file' });
  await page.send('DOM.setFileInputFiles', { nodeId, files: [resolve(js, '../examples/WELCOME.PCB')] });
  await page.waitFor("document.body.dataset.state === 'done'");
  const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
  writeFileSync(output, Buffer.from(data, 'base64'));
} finally {
  await close();
  await server.close();
}
