// The page's store keeps an unreadable text whatever its size: moved aside when there is room
// for it, or left where it was, with nothing written over it, when there is not; the warning
// says which.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PageStore, STORE_KEY } from '../../src/store';

// localStorage with a quota over the lengths of its keys and values, as browsers count it.
class QuotaStorage implements Storage {
  private readonly items = new Map<string, string>();
  constructor(private readonly quota: number) {}
  get length(): number { return this.items.size; }
  private used(): number {
    let n = 0;
    for (const [k, v] of this.items) n += k.length + v.length;
    return n;
  }
  clear(): void { this.items.clear(); }
  getItem(key: string): string | null { return this.items.get(key) ?? null; }
  key(index: number): string | null { return [...this.items.keys()][index] ?? null; }
  removeItem(key: string): void { this.items.delete(key); }
  setItem(key: string, value: string): void {
    const old = this.items.get(key);
    const after = this.used() - (old === undefined ? 0 : key.length + old.length) + key.length + value.length;
    if (after > this.quota) throw new Error('QuotaExceededError');
    this.items.set(key, value);
  }
  entries(): Record<string, string> { return Object.fromEntries(this.items); }
}

function warnings(f: () => void): string[] {
  const said: string[] = [];
  const warn = console.warn;
  console.warn = (text: string) => { said.push(text); };
  try { f(); } finally { console.warn = warn; }
  return said;
}

const ASIDE = `${STORE_KEY}.unreadable-1`;

test('an unreadable text is moved aside even when a second copy would not fit', () => {
  const damaged = `{"values": {${'x'.repeat(3000)}`;
  for (const [what, quota] of [['room for two copies', 10000], ['room for one', 4000]] as const) {
    const storage = new QuotaStorage(quota);
    storage.setItem(STORE_KEY, damaged);
    const store = new PageStore(storage);
    let key: string | null = null;
    const said = warnings(() => { key = store.keepAside(damaged, 'invalid JSON'); });
    assert.equal(key, ASIDE, what);
    assert.deepEqual(storage.entries(), { [ASIDE]: damaged }, what);
    assert.equal(said.length, 1, what);
    assert.match(said[0], /could not be read \(invalid JSON\); they were kept as "handspan\.store\.unreadable-1"/, what);
    // The app's saves go under the store's key, beside the kept text.
    assert.equal(store.write('{"values": {}}'), true, what);
    assert.equal(storage.getItem(ASIDE), damaged, what);
  }
});

test('a text that cannot be moved stays where it was and nothing replaces it', () => {
  const damaged = `{"values": {${'x'.repeat(3000)}`;
  // Room for the text under the store's key, not under the longer key beside it.
  const storage = new QuotaStorage(STORE_KEY.length + damaged.length + 5);
  storage.setItem(STORE_KEY, damaged);
  const store = new PageStore(storage);
  let key: string | null = ASIDE;
  const said = warnings(() => { key = store.keepAside(damaged, 'invalid JSON'); });
  assert.equal(key, null);
  assert.equal(said.length, 1);
  assert.match(said[0], /no room to keep them aside; they stay as "handspan\.store", unchanged/);
  assert.doesNotMatch(said[0], /were kept/);
  assert.equal(store.write('{"values": {}}'), false);
  assert.deepEqual(storage.entries(), { [STORE_KEY]: damaged });
});

test('an earlier kept text keeps its key', () => {
  const storage = new QuotaStorage(100000);
  storage.setItem(ASIDE, 'older');
  storage.setItem(STORE_KEY, '{');
  const store = new PageStore(storage);
  let key: string | null = null;
  warnings(() => { key = store.keepAside('{', 'invalid JSON'); });
  assert.equal(key, `${STORE_KEY}.unreadable-2`);
  assert.deepEqual(storage.entries(), { [ASIDE]: 'older', [`${STORE_KEY}.unreadable-2`]: '{' });
});
