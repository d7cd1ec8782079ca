// What the page can tell the app about the device: battery (whether the browser reports one:
// without navigator.getBattery the device counts as one without a battery), name, reachability, the decimal
// separator of the browser's language, and whether it runs as a development build (the page's
// `?dev`: the hand menu's debug panel shows). Each fact is passed on when it changes.
import type { HandspanApp, Network } from './app_module';

interface BatteryManager extends EventTarget { level: number; }

// A readable name for the device from the user agent.
export function deviceName(ua: string = navigator.userAgent): string {
  const quest = /Quest\s?(Pro|\d+S?)?/i.exec(ua);
  if (quest) return quest[0].replace(/\s+/g, ' ');
  if (/OculusBrowser/i.test(ua)) return 'Standalone Headset';
  if (/Android/i.test(ua)) return 'Android Device';
  if (/iPhone|iPad/i.test(ua)) return 'iOS Device';
  if (/Macintosh/i.test(ua)) return 'Mac';
  if (/Windows/i.test(ua)) return 'Windows PC';
  if (/Linux/i.test(ua)) return 'Linux PC';
  return 'Web Browser';
}

// The decimal separator the browser's language writes numbers with.
export function decimalSeparator(locale?: string): string {
  const parts = new Intl.NumberFormat(locale).formatToParts(1.5);
  return parts.find((p) => p.type === 'decimal')?.value ?? '.';
}

export function network(): Network {
  if (!navigator.onLine) return 'none';
  const type = (navigator as Navigator & { connection?: { type?: string } }).connection?.type;
  return type === 'cellular' ? 'carrier' : 'lan';
}

// Tells the app the device's facts now and whenever they change; returns what tells a newly
// built scene all of them again.
export function watchDevice(app: HandspanApp): () => void {
  let battery: number | undefined;
  const developmentBuild = new URLSearchParams(location.search).has('dev');
  const getBattery = (navigator as Navigator & { getBattery?: () => Promise<BatteryManager> }).getBattery;
  const hasBattery = typeof getBattery === 'function';
  // The name is read once, from the browser's own user agent: an emulated headset installed
  // later reports one of its own, which is not this device's.
  const name = deviceName();
  const all = () => app.setDevice({ name, network: network(), decimalSeparator: decimalSeparator(), battery, hasBattery, developmentBuild });
  all();
  const update = () => app.setDevice({ network: network() });
  window.addEventListener('online', update);
  window.addEventListener('offline', update);
  if (getBattery) {
    getBattery.call(navigator).then((b) => {
      battery = b.level;
      app.setDevice({ battery });
      b.addEventListener('levelchange', () => { battery = b.level; app.setDevice({ battery }); });
    }).catch(() => { /* no battery facts: the app keeps its default */ });
  }
  return all;
}
