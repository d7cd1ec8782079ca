// The preference store's text in localStorage, under one key prefix. The app writes the whole
// text on each save (the simulator's file format); a text the app cannot read is moved aside
// under another key, reported once on the console, and the app starts empty. A text that cannot
// be moved aside stays where it is, and nothing is written over it.
export const STORE_PREFIX = 'handspan.';
export const STORE_KEY = `${STORE_PREFIX}store`;

export class PageStore {
  // Set while an unreadable text that could not be moved aside holds the store's key.
  private guarded = false;

  constructor(private readonly storage: Storage | null = PageStore.localStorageOrNull()) {}

  private static localStorageOrNull(): Storage | null {
    try {
      return window.localStorage;
    } catch {
      return null;  // storage turned off for this page
    }
  }

  read(): string | null {
    try {
      return this.storage?.getItem(STORE_KEY) ?? null;
    } catch {
      return null;
    }
  }

  write(text: string): boolean {
    if (!this.storage || this.guarded) return false;
    try {
      this.storage.setItem(STORE_KEY, text);
      return true;
    } catch {
      return false;  // full, or refused
    }
  }

  // Moves the unreadable text under the store's key to a key of its own and says so once;
  // returns that key, or null when the text could not be moved (it then stays under the store's
  // key, the warning says so, and every later write is refused so that none replaces it).
  keepAside(text: string, fault: string): string | null {
    const key = this.freeAsideKey();
    const where = key === null ? 'stayed' : this.move(text, key);
    const unread = `Handspan: the stored preferences could not be read (${fault})`;
    if (where === 'moved') {
      console.warn(`${unread}; they were kept as "${key}" and the app starts empty.`);
      return key;
    }
    if (where === 'stayed') {
      this.guarded = true;
      console.warn(`${unread} and there is no room to keep them aside; they stay as "${STORE_KEY}", unchanged, and the app starts empty without saving.`);
    } else {
      console.warn(`${unread} and could not be kept: the page's storage took back their room while they were moved. The app starts empty.`);
    }
    return null;
  }

  private freeAsideKey(): string | null {
    if (!this.storage) return null;
    try {
      let n = 1;
      while (this.storage.getItem(`${STORE_KEY}.unreadable-${n}`) !== null) ++n;
      return `${STORE_KEY}.unreadable-${n}`;
    } catch {
      return null;
    }
  }

  // Puts `text` under `key` and takes it from the store's key. A second copy may not fit in the
  // page's quota (a large text): then the store's key is emptied first, which makes the room, and
  // when even that fails the text goes back where it was.
  private move(text: string, key: string): 'moved' | 'stayed' | 'lost' {
    const storage = this.storage!;
    try {
      storage.setItem(key, text);
      storage.removeItem(STORE_KEY);
      return 'moved';
    } catch {
      // no room for a second copy
    }
    try {
      storage.removeItem(STORE_KEY);
      storage.setItem(key, text);
      return 'moved';
    } catch {
      try {
        storage.removeItem(key);
        storage.setItem(STORE_KEY, text);
        return 'stayed';
      } catch {
        return 'lost';  // another page of the site took the room meanwhile
      }
    }
  }
}
