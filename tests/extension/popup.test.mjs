// The pop-up: its three options, shown from storage and stored one by one on change.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
// Debian's node-jsdom, found through NODE_PATH (/usr/share/nodejs), which only require() reads.
const { JSDOM } = createRequire(import.meta.url)('jsdom');
import { fakeChrome, settle, source } from './harness.mjs';

async function popup(stored) {
  const dom = new JSDOM(source('popup.html').replace('<script src="popup.js"></script>', ''), { runScripts: 'outside-only' });
  const chrome = fakeChrome({ stored });
  dom.window.chrome = chrome;
  dom.window.eval(source('popup.js'));
  await settle();
  const box = (id) => dom.window.document.getElementById(id);
  return { dom, chrome, box };
}

test('the options show their stored values, or the defaults', async () => {
  for (const [stored, expected] of [
    [{}, { dub: true, learn: false, pause: false }],
    [{ dub: false, pause: true }, { dub: false, learn: false, pause: true }],
  ]) {
    const { box } = await popup(stored);
    assert.deepEqual({ dub: box('dub').checked, learn: box('learn').checked, pause: box('pause').checked }, expected);
  }
});

test('a change stores only that option', async () => {
  const { box, chrome, dom } = await popup({});
  box('learn').checked = true;
  box('learn').dispatchEvent(new dom.window.Event('change'));
  assert.deepEqual(JSON.parse(JSON.stringify(chrome.storageSets)), [{ learn: true }]);
});
