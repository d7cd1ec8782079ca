import { createRequire } from 'module'; globalThis.require = createRequire(import.meta.url); globalThis.__dirname = new URL('.', import.meta.url).pathname;
// A check of the WebAssembly build under node: node smoke.mjs BUILD_DIR (from `make wasm`).
const dir = new URL(`file://${(await import('path')).resolve(process.argv[2] || 'build-web/wasm')}/`);
const { default: createModule } = await import(new URL('handspan.mjs', dir));
const wasmBinary = (await import('fs')).readFileSync(new URL('handspan.wasm', dir));
const m = await createModule({ wasmBinary });
const cstr = (t) => { const n = m.lengthBytesUTF8(t) + 1; const p = m._malloc(n); m.stringToUTF8(t, p, n); return p; };
// A whole document crosses as a pointer and its length in bytes.
const doc = (t) => [cstr(t), m.lengthBytesUTF8(t)];
let saved = null;
m.handspanStoreWrite = (text) => { saved = text; return true; };
// A later run's store (the tutorial done), so that the tools measure from the first frame.
m._hs_create(...doc('{"values": {"tutorialComplete": {"type": "int", "value": 1}}}'));
const input = () => new Float32Array(m.HEAPF32.buffer, m._hs_input(), 54);
const setPose = (at, p, q = [0, 0, 0, 1]) => { const a = input(); a.set([...p, ...q], at); };
setPose(0, [0, 1.6, 0]);
setPose(7, [-0.2, 1.2, 0.3]);
setPose(23, [0, 1, 0.5]);
// The pose block's head: its entries and the objects the app reports moved.
const changes = () => { const c = JSON.parse(m.UTF8ToString(m._hs_changes())); const head = new Uint32Array(m.HEAPF32.buffer, m._hs_poses(), 2); c.poses = head[0]; c.moved = { length: head[1] }; return c; };
let first = changes();
console.log('initial objects', first.created.length, 'poses', first.poses);
const frame = (down = 0) => { input()[30] = down; m._hs_step(1 / 72); input()[30] = 0; return changes(); };
let c = frame();
console.log('frame 1: created', c.created.length, 'moved', c.moved.length, 'changed', c.changed.length);
c = frame(8192);  // trigger on the right controller
console.log('press: created', c.created.map(o => o.path).filter(p => p.endsWith('Tape')));
setPose(23, [1.5, 1, 0.5]);
c = frame();
const label = c.changed.find(o => o.path === 'Tools/OneDimension/Tape/FrontCanvas/Label');
console.log('stretched: label', label && label.label.text, 'marks created', c.created.filter(o => o.path.includes('Sections/Section')).length);
c = frame(8192);
c = frame();
console.log('still frame: created', c.created.length, 'moved', c.moved.length, 'changed', c.changed.length, 'destroyed', c.destroyed.length);
const t0 = performance.now(); for (let i = 0; i < 300; ++i) frame(); console.log('per frame while the menu settles, ms', ((performance.now() - t0) / 300).toFixed(4));
c = frame();
console.log('after settling: created', c.created.length, 'moved', c.moved.length, 'changed', c.changed.length);
const t1 = performance.now(); for (let i = 0; i < 300; ++i) frame(); console.log('per settled still frame ms', ((performance.now() - t1) / 300).toFixed(4));
const dump = JSON.parse(m.UTF8ToString(m._hs_dump(0)));
const controls = JSON.parse(m.UTF8ToString(m._hs_controls()));
console.log('dump: tapes', dump.measurements.tapes.map(t => t.labels[0]), 'controls', controls.length);
if (!label || label.label.text !== '1.5 m' || c.moved.length || c.changed.length ||
    dump.measurements.tapes.length !== 1 || controls.length < 20 || first.poses !== first.created.length) {
  console.error('the WebAssembly build does not measure as the native one');
  process.exit(1);
}
const call = (name, args) => m.UTF8ToString(m._hs_call(cstr(name), cstr(JSON.stringify(args))));
console.log('call refused:', call('OneDimension.EnableMultiMeasuring', ['x']));
console.log('call:', JSON.stringify(call('MenuScript.ChangeMeasuringMode', ['area'])), 'save:', JSON.stringify(m.UTF8ToString(m._hs_save())), 'store saved', saved !== null && JSON.parse(saved).values.measuringMode);
console.log('bad session', m.UTF8ToString(m._hs_session(...doc('{"events": [{"at": 1, "press": ["right.nose"]}]}'))));
// A session played by the player in the WebAssembly; the commands for the emulated devices are
// counted, not applied (a node host has no emulator).
console.log('session', m.UTF8ToString(m._hs_session(...doc('{"until": 0.5, "events": [{"at": 0.1, "pose": {"right": {"position": [0, 1, 0.5]}}}, {"at": 0.2, "call": "MenuScript.ChangeMeasuringMode", "args": ["angle"]}, {"at": 0.3, "dump": "angle"}]}'))));
console.log('begin', JSON.stringify(m.UTF8ToString(m._hs_play_begin())));
let commands = 0, over = '';
for (let i = 0; i < 200 && !over; ++i) {
  commands += JSON.parse(m.UTF8ToString(m._hs_play_before(1 / 72))).length;
  m._hs_step(1 / 72);
  over = m.UTF8ToString(m._hs_play_after());
}
const played = over ? JSON.parse(over).report : null;
const mode = (d) => d.components.find((c) => c.type === 'MenuScript').fields.currentMode;
console.log('played: commands', commands, 'dumps', played && played.dumps.map((d) => `${d.label}: ${mode(d)}`), 'final', played && played.final.label);
if (!played || played.dumps.length !== 1 || mode(played.dumps[0]) !== 'angle' || commands < 6) {
  console.error('the WebAssembly player does not play as the native one');
  process.exit(1);
}
console.log('damaged store:', m.UTF8ToString(m._hs_create(...doc('{"values": {"x": '))));
