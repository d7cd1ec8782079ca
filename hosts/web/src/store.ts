// The preference store's text in localStorage, under one key prefix. The app writes the whole
// text on each save (the simulator's file format); a text the app cannot read is kept aside
// under another key, reported once on the console, and the app starts empty.
export const STORE_PREFIX = 'handspan.';
export const STORE_KEY = `${STORE_PREFIX}store`;

export class PageStore {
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
    if (!this.storage) return false;
    try {
      this.storage.setItem(STORE_KEY, text);
      return true;
    } catch {
      return false;  // full, or refused
    }
  }

  // Moves the unreadable text to a key of its own and says so once; returns that key.
  keepAside(text: string, fault: string): string {
    let n = 1;
    while (this.storage && this.storage.getItem(`${STORE_KEY}.unreadable-${n}`) !== null) ++n;
    const key = `${STORE_KEY}.unreadable-${n}`;
    try {
      this.storage?.setItem(key, text);
      this.storage?.removeItem(STORE_KEY);
    } catch {
      // kept where it was: the next save replaces it, as the app starts empty anyway
    }
    console.warn(`Handspan: the stored preferences could not be read (${fault}); they were kept as "${key}" and the app starts empty.`);
    return key;
  }
}
