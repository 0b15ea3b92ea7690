// Runs the extension's scripts as the browser would, with the browser's parts made by hand:
// a jsdom page, a fake `chrome` that records every message, and timers on a hand-moved clock.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';
import { createRequire } from 'node:module';
// Debian's node-jsdom, found through NODE_PATH (/usr/share/nodejs), which only require() reads.
const { JSDOM } = createRequire(import.meta.url)('jsdom');

const here = dirname(fileURLToPath(import.meta.url));
export const extensionDir = join(here, '..', '..', 'data', 'extension');
export const source = (name) => readFileSync(join(extensionDir, name), 'utf8');

// Timers that run only when the test moves time on.
export class FakeClock {
  constructor() { this.now = 0; this.timers = new Map(); this.next = 1; }
  setTimeout(fn, ms = 0) { const id = this.next++; this.timers.set(id, { fn, at: this.now + ms, every: 0 }); return id; }
  setInterval(fn, ms) { const id = this.next++; this.timers.set(id, { fn, at: this.now + ms, every: ms }); return id; }
  clear(id) { this.timers.delete(id); }
  advance(ms) {
    const end = this.now + ms;
    for (;;) {
      let due = null;
      for (const [id, t] of this.timers) if (t.at <= end && (!due || t.at < due[1].at)) due = [id, t];
      if (!due) break;
      const [id, t] = due;
      this.now = t.at;
      if (t.every) t.at += t.every; else this.timers.delete(id);
      t.fn();
    }
    this.now = end;
  }
}

// Lets mutation observers, message replies and awaited promises run.
export const settle = () => new Promise((resolve) => setImmediate(resolve));

// A fake `chrome` for a content script or pop-up: messages are recorded; a translation
// request is answered with `reply(message)` (undefined: no reply at all).
export function fakeChrome({ stored = {}, reply = () => ({ translation: '' }) } = {}) {
  const sent = [];
  const changeListeners = [];
  const storage = { ...stored };
  const chrome = {
    sent,
    storageSets: [],
    runtime: {
      lastError: undefined,
      sendMessage(message, callback) {
        sent.push(JSON.parse(JSON.stringify(message)));  // messages cross as JSON, as in the browser
        if (message.type === 'translate') queueMicrotask(() => callback && callback(reply(message)));
        else if (callback) queueMicrotask(() => callback(undefined));
      },
    },
    storage: {
      local: {
        get(defaults, callback) { queueMicrotask(() => callback({ ...defaults, ...storage })); },
        set(values) { Object.assign(storage, values); chrome.storageSets.push(values); },
      },
      onChanged: { addListener(fn) { changeListeners.push(fn); } },
    },
    // Changes options as the pop-up does in another page.
    change(values) {
      const changes = {};
      for (const [k, v] of Object.entries(values)) { changes[k] = { newValue: v, oldValue: storage[k] }; storage[k] = v; }
      for (const fn of changeListeners) fn(changes, 'local');
    },
  };
  return chrome;
}

const PLAYER = `<!doctype html><html><head></head><body>
<div id="movie_player" class="html5-video-player">
  <video></video>
  <div class="ytp-caption-window-container"><span class="segment"></span></div>
  <button class="ytp-subtitles-button" aria-pressed="false"></button>
</div></body></html>`;

// A player page with the content script running in it.
export async function playerPage({ stored, reply, html = PLAYER, url = 'https://www.youtube.com/watch?v=one' } = {}) {
  const dom = new JSDOM(html, { url, runScripts: 'outside-only' });
  const { window } = dom;
  const clock = new FakeClock();
  window.setTimeout = (fn, ms) => clock.setTimeout(fn, ms);
  window.clearTimeout = (id) => clock.clear(id);
  window.setInterval = (fn, ms) => clock.setInterval(fn, ms);
  window.clearInterval = (id) => clock.clear(id);
  const chrome = fakeChrome({ stored, reply });
  window.chrome = chrome;
  const video = window.document.querySelector('video');
  const media = { time: 0, paused: false, plays: 0, pauses: 0 };
  if (video) {
    Object.defineProperty(video, 'currentTime', { get: () => media.time, set: (t) => { media.time = t; } });
    Object.defineProperty(video, 'paused', { get: () => media.paused });
    video.play = () => { media.paused = false; media.plays++; };
    video.pause = () => { media.paused = true; media.pauses++; };
  }
  window.eval(source('content.js'));
  await settle();
  const doc = window.document;
  const page = {
    window, doc, clock, chrome, media,
    captions: () => chrome.sent.filter((m) => m.type === 'caption').map((m) => m.text),
    translations: () => chrome.sent.filter((m) => m.type === 'translate'),
    // The player's caption box now shows `text`.
    async caption(text) {
      doc.querySelector('.ytp-caption-window-container .segment').textContent = text;
      await settle();
    },
    async advance(ms) { clock.advance(ms); await settle(); },
    panel: () => doc.querySelector('.tolveramin-dual'),
    tip: () => doc.querySelector('.tolveramin-tip'),
  };
  return page;
}

// The service worker in a context of its own, with `fetch` answered by `respond(url, init)`.
export function serviceWorker(respond) {
  const listeners = [];
  const requests = [];
  const context = {
    chrome: { runtime: { onMessage: { addListener: (fn) => listeners.push(fn) } } },
    fetch: async (url, init) => { requests.push({ url, init }); return respond(url, init); },
    JSON,
  };
  vm.createContext(context);
  vm.runInContext(source('background.js').replace('@TOLVERAMIN_TOKEN@', 'the-token'), context);
  return {
    requests,
    // Sends a message as a content script does; gives [returned value, reply or undefined].
    async message(message) {
      let reply;
      const returned = listeners[0](message, {}, (r) => { reply = r; });
      for (let i = 0; i < 5; i++) await settle();
      return [returned, reply];
    },
  };
}
