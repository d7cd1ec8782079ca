// Exports rooms of the emulated headset as the page has them, through its own WebXR path (plane
// detection and mesh detection of the emulator's captured rooms, passed to the app), in the
// simulator's room form:
//
//   node hosts/web/tests/browser/export_rooms.mjs [NAME...]   (default: living_room meeting_room)
//
// writes tests/data/rooms/NAME.json for each of the emulator's captures named. The page must be
// built (make web).
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { REPO, enterAR, frames, launch, serve, shutdown } from './harness.mjs';

const names = process.argv.slice(2);
const rooms = names.length ? names : ['living_room', 'meeting_room'];
const out = join(REPO, 'tests/data/rooms');
mkdirSync(out, { recursive: true });
try {
  const url = await serve();
  const browser = await launch();
  for (const name of rooms) {
    const context = await browser.newContext({ viewport: { width: 640, height: 400 }, serviceWorkers: 'block' });
    const page = await context.newPage();
    await page.goto(`${url}?room=${encodeURIComponent(name)}`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.handspan !== undefined, null, { timeout: 30000 });
    await enterAR(page);
    // Until two readings a few frames apart agree (every plane and mesh has been passed).
    let text = '', last = null;
    for (let tries = 0; tries < 50 && text !== last; ++tries) {
      last = text;
      await frames(page, 5);
      text = await page.evaluate(() => window.handspan.shell.room.text());
    }
    const room = JSON.parse(text);
    if (!room.planes.length) throw new Error(`${name}: the page reports no planes`);
    const file = join(out, `${name}.json`);
    writeFileSync(file, text);
    const triangles = room.meshes.reduce((n, m) => n + m.triangles.length / 3, 0);
    console.log(`${file}: ${room.planes.length} planes, ${room.meshes.length} meshes (${triangles} triangles), ${text.length} bytes`);
    await context.close();
  }
} finally {
  await shutdown();
}
