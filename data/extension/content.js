// TOLVERAMIN: reads the player's captions, gathers them into phrases and hands each phrase
// to the program (to be dubbed) and, with dual subtitles on, shows it with its translation
// in the player. Every text from the page or the program is placed with textContent.
(() => {
  'use strict';

  const CHECK_MS = 1000;       // how often the page is looked at
  const RUN_MAX = 6;           // longest word run matched against the previous caption
  const GROW_MS = 900;         // a phrase that grows is sent this long after the last change
  const NEW_MS = 500;          // ... and one that a new caption started, this long
  const FLUSH_WORDS = 18;      // this many gathered words are sent at once
  const TEXT_MAX = 500;
  const REPLAY_BACK = 0.4;     // seconds before the phrase that its replay starts
  const TIP_ABOVE = 40;        // pixels between a word and its tip
  const OFFLINE = 'Программа TOLVERAMIN не открыта';

  const options = { dub: true, learn: false, pause: false };
  let observed = null;
  let observer = null;
  let prev = [];
  let buffer = [];
  let timer = null;
  let captionsTriedFor = null;
  let phraseStart = null;
  let pageUrl = location.href;
  let panel = null;
  let tip = null;
  let shownText = null;
  let styled = false;

  const player = () => document.querySelector('#movie_player') || document.querySelector('.html5-video-player');
  const video = () => document.querySelector('video');
  const words = (element) => (element.innerText ?? element.textContent ?? '')
    .replace(/\s+/g, ' ').trim().split(' ').filter((w) => w !== '');
  const endsSentence = (word) => /[.!?…]["»”)]?$/.test(word);

  function applyOptions() {
    document.documentElement.classList.toggle('tolveramin-learn', Boolean(options.learn));
    if (!options.learn) removeDual();
  }

  function removeDual() {
    if (panel) panel.remove();
    if (tip) tip.remove();
    panel = null;
    tip = null;
    shownText = null;
  }

  function send(message) {
    try {
      chrome.runtime.sendMessage(message, () => void chrome.runtime.lastError);
    } catch (e) { /* the extension was reloaded: nothing to send to */ }
  }

  function askTranslation(text, context) {
    return new Promise((resolve) => {
      try {
        chrome.runtime.sendMessage({ type: 'translate', text, context }, (reply) => {
          void chrome.runtime.lastError;
          resolve(reply && typeof reply === 'object' ? reply : { translation: '' });
        });
      } catch (e) {
        resolve({ translation: '' });
      }
    });
  }

  function flush() {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    const text = buffer.join(' ').trim().slice(0, TEXT_MAX);
    const start = phraseStart;
    buffer = [];
    phraseStart = null;
    if (text === '') return;
    if (options.dub) send({ type: 'caption', text });
    if (options.learn) showPhrase(text, start);
  }

  async function showPhrase(text, start) {
    show(text, start);
    const v = video();
    if (options.pause && v && !v.paused) v.pause();
    const reply = await askTranslation(text, null);
    let translation = typeof reply.translation === 'string' ? reply.translation : '';
    if (translation === '' && reply.offline) translation = OFFLINE;
    if (shownText === text && panel) {
      const line = panel.querySelector('.line.tr');
      if (line) line.textContent = translation === '' ? '—' : translation;
    }
  }

  function addStyle() {
    if (styled) return;
    styled = true;
    const style = document.createElement('style');
    style.textContent = `
.tolveramin-dual{position:absolute;left:50%;transform:translateX(-50%);bottom:9%;max-width:86%;z-index:60;text-align:center;font-family:system-ui,sans-serif;pointer-events:auto}
.tolveramin-dual .line{display:inline-block;background:rgba(8,8,16,.78);border-radius:8px;padding:4px 12px;margin:2px 0}
.tolveramin-dual .orig{color:#fff;font-size:22px}
.tolveramin-dual .orig span{cursor:pointer;border-radius:4px;padding:0 1px}
.tolveramin-dual .orig span:hover{background:rgba(180,138,248,.45)}
.tolveramin-dual .tr{color:#ffe27a;font-size:20px}
.tolveramin-dual .bar{margin-top:4px}
.tolveramin-dual .bar button{background:rgba(8,8,16,.78);color:#fff;font-size:13px;border:none;border-radius:6px;padding:3px 9px;margin:0 3px}
.tolveramin-tip{position:absolute;z-index:61;background:#1c1830;color:#fff;font:15px system-ui,sans-serif;border-radius:8px;padding:6px 10px;box-shadow:0 4px 16px rgba(0,0,0,.5)}
.tolveramin-learn .ytp-caption-window-container{opacity:0!important}`;
    (document.head || document.documentElement).appendChild(style);
  }

  function show(text, start) {
    const host = player();
    if (!host) return;
    addStyle();
    if (!panel) {
      panel = document.createElement('div');
      panel.className = 'tolveramin-dual';
      // Clicks on the subtitles must not reach the player, which would pause the video.
      panel.addEventListener('click', (event) => event.stopPropagation());
    }
    if (panel.parentNode !== host) host.appendChild(panel);
    panel.replaceChildren();
    shownText = text;

    const orig = document.createElement('div');
    orig.className = 'line orig';
    text.split(' ').forEach((word, i) => {
      if (i > 0) orig.appendChild(document.createTextNode(' '));
      const span = document.createElement('span');
      span.textContent = word;
      span.addEventListener('click', () => clickWord(span, text));
      orig.appendChild(span);
    });
    const line = document.createElement('div');
    line.className = 'line tr';
    line.textContent = '…';
    const bar = document.createElement('div');
    bar.className = 'bar';
    const replay = document.createElement('button');
    replay.textContent = '⟲ ещё раз';
    replay.title = 'Повторить фразу';
    replay.addEventListener('click', () => {
      const v = video();
      if (start === null || !v) return;
      v.currentTime = Math.max(0, start - REPLAY_BACK);
      v.play();
    });
    bar.appendChild(replay);
    panel.append(orig, document.createElement('br'), line, bar);
  }

  async function clickWord(span, phrase) {
    const word = span.textContent.replace(/^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu, '');
    if (word === '') return;
    const host = player();
    if (!host) return;
    if (tip) tip.remove();
    const box = document.createElement('div');
    box.className = 'tolveramin-tip';
    box.textContent = word + ' …';
    const at = span.getBoundingClientRect();
    const base = host.getBoundingClientRect();
    box.style.left = `${at.left - base.left}px`;
    box.style.top = `${at.top - base.top - TIP_ABOVE}px`;
    host.appendChild(box);
    tip = box;
    const v = video();
    if (v && !v.paused) v.pause();
    const reply = await askTranslation(word, phrase);
    const translation = typeof reply.translation === 'string' ? reply.translation : '';
    box.textContent = translation === '' ? OFFLINE : `${word} — ${translation}`;
  }

  function onCaptionChange() {
    const now = words(observed);
    if (now.length === 0) {
      flush();
      prev = [];
      return;
    }
    let fresh = null;
    for (let k = Math.min(RUN_MAX, prev.length); k >= 1 && fresh === null; k--) {
      const run = prev.slice(prev.length - k);
      for (let at = now.length - k; at >= 0; at--) {
        if (run.every((w, i) => now[at + i] === w)) {
          fresh = now.slice(at + k);
          break;
        }
      }
    }
    let delay = GROW_MS;
    if (fresh === null) {
      flush();
      fresh = now;
      delay = NEW_MS;
    }
    prev = now;
    if (fresh.length === 0) return;
    if (buffer.length === 0) {
      const v = video();
      phraseStart = v ? v.currentTime : null;
    }
    buffer.push(...fresh);
    if (endsSentence(buffer[buffer.length - 1]) || buffer.length >= FLUSH_WORDS) {
      flush();
    } else {
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(flush, delay);
    }
  }

  function visible(element) {
    return element.offsetParent !== null || element.getClientRects().length > 0;
  }

  function check() {
    if (location.href !== pageUrl) {
      pageUrl = location.href;
      removeDual();
    }
    const box = document.querySelector('.ytp-caption-window-container');
    if (box && box !== observed) {
      if (observer) observer.disconnect();
      observed = box;
      observer = new MutationObserver(onCaptionChange);
      observer.observe(box, { subtree: true, childList: true, characterData: true });
      prev = [];
      buffer = [];
    }
    const button = document.querySelector('.ytp-subtitles-button');
    if (button && visible(button) && captionsTriedFor !== location.href) {
      captionsTriedFor = location.href;
      if (button.getAttribute('aria-pressed') === 'false') button.click();
    }
  }

  document.addEventListener('click', (event) => {
    if (tip && !tip.contains(event.target)) {
      tip.remove();
      tip = null;
    }
  });
  chrome.storage.local.get({ ...options }, (stored) => {
    Object.assign(options, stored);
    applyOptions();
  });
  chrome.storage.onChanged.addListener((changes) => {
    for (const [key, change] of Object.entries(changes))
      if (key in options) options[key] = change.newValue;
    applyOptions();
  });
  setInterval(check, CHECK_MS);
  check();
})();
