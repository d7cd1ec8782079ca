// The preference store's text in localStorage, under one key prefix, and the kept measurements'
// text under another key of the same prefix. The app writes the whole text on each save (the
// simulator's file format); a text the app cannot read is moved aside under another key,
// reported once on the console, and the app starts without it. A text that cannot be moved aside
// stays where it is, and nothing is written over it.
export const STORE_PREFIX = 'handspan.';
export const STORE_KEY = `${STORE_PREFIX}store`;
export const KEPT_KEY = `${STORE_PREFIX}measurements`;

// What an entry holds, for the warnings: its key, what it is, and how the app starts without it.
export interface Entry { key: string; what: string; without: string; }
export const PREFERENCES: Entry = { key: STORE_KEY, what: 'the stored preferences', without: 'the app starts empty' };
export const KEPT_MEASUREMENTS: Entry = {
  key: KEPT_KEY, what: 'the kept measurements', without: 'the app starts without them',
};

export class PageStore {
  // Set while an unreadable text that could not be moved aside holds the entry's key.
  private guarded = false;

  constructor(
    private readonly storage: Storage | null = PageStore.localStorageOrNull(),
    private readonly entry: Entry = PREFERENCES,
  ) {}

  private static localStorageOrNull(): Storage | null {
    try {
      return window.localStorage;
    } catch {
      return null;  // storage turned off for this page
    }
  }

  read(): string | null {
    try {
      return this.storage?.getItem(this.entry.key) ?? null;
    } catch {
      return null;
    }
  }

  write(text: string): boolean {
    if (!this.storage || this.guarded) return false;
    try {
      this.storage.setItem(this.entry.key, text);
      return true;
    } catch {
      return false;  // full, or refused
    }
  }

  // Moves the unreadable text under the entry's key to a key of its own and says so once;
  // returns that key, or null when the text could not be moved (it then stays under the entry's
  // key, the warning says so, and every later write is refused so that none replaces it).
  keepAside(text: string, fault: string): string | null {
    const key = this.freeAsideKey();
    const where = key === null ? 'stayed' : this.move(text, key);
    const { what, without } = this.entry;
    const unread = `Handspan: ${what} could not be read (${fault})`;
    const Without = without.charAt(0).toUpperCase() + without.slice(1);
    if (where === 'moved') {
      console.warn(`${unread}; they were kept as "${key}" and ${without}.`);
      return key;
    }
    if (where === 'stayed') {
      this.guarded = true;
      console.warn(`${unread} and there is no room to keep them aside; they stay as "${this.entry.key}", unchanged, and ${without} without saving.`);
    } else {
      console.warn(`${unread} and could not be kept: the page's storage took back their room while they were moved. ${Without}.`);
    }
    return null;
  }

  private freeAsideKey(): string | null {
    if (!this.storage) return null;
    try {
      let n = 1;
      while (this.storage.getItem(`${this.entry.key}.unreadable-${n}`) !== null) ++n;
      return `${this.entry.key}.unreadable-${n}`;
    } catch {
      return null;
    }
  }

  // Puts `text` under `key` and takes it from the entry's key. A second copy may not fit in the
  // page's quota (a large text): then the entry's key is emptied first, which makes the room, and
  // when even that fails the text goes back where it was.
  private move(text: string, key: string): 'moved' | 'stayed' | 'lost' {
    const storage = this.storage!;
    const own = this.entry.key;
    try {
      storage.setItem(key, text);
      storage.removeItem(own);
      return 'moved';
    } catch {
      // no room for a second copy
    }
    try {
      storage.removeItem(own);
      storage.setItem(key, text);
      return 'moved';
    } catch {
      try {
        storage.removeItem(key);
        storage.setItem(own, text);
        return 'stayed';
      } catch {
        return 'lost';  // another page of the site took the room meanwhile
      }
    }
  }
}
