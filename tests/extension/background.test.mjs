// The service worker: the only part that talks to the program, and what it replies to the
// content script in each case.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serviceWorker } from './harness.mjs';

const json = (status, body) => ({ ok: status >= 200 && status < 300, status, json: async () => (typeof body === 'string' ? JSON.parse(body) : body) });

test('a caption is posted to the endpoint with the guard header, the token and the text cut to 500', async () => {
  const worker = serviceWorker(() => json(204, {}));
  const [returned, reply] = await worker.message({ type: 'caption', text: 'x'.repeat(600) });
  assert.equal(returned, false);
  assert.equal(reply, undefined);
  assert.equal(worker.requests.length, 1);
  const { url, init } = worker.requests[0];
  assert.equal(url, 'http://127.0.0.1:47811/caption');
  assert.equal(init.method, 'POST');
  assert.deepEqual({ ...init.headers }, {
    'Content-Type': 'application/json', 'X-Tolveramin': '1', 'X-Tolveramin-Token': 'the-token',
  });
  assert.deepEqual(JSON.parse(init.body), { text: 'x'.repeat(500) });
});

test('a failed caption post is dropped quietly', async () => {
  const worker = serviceWorker(() => Promise.reject(new TypeError('Failed to fetch')));
  const [returned] = await worker.message({ type: 'caption', text: 'hi' });
  assert.equal(returned, false);
});

test('translation replies for every answer of the program', async () => {
  const cases = [
    { name: 'a translation', respond: () => json(200, { translation: 'привет' }), reply: { translation: 'привет' } },
    { name: 'unavailable', respond: () => json(503, { translation: '' }), reply: { translation: '' } },
    { name: 'refused', respond: () => json(403, {}), reply: { translation: '' } },
    { name: 'no translation member', respond: () => json(200, {}), reply: { translation: '' } },
    { name: 'a number', respond: () => json(200, { translation: 5 }), reply: { translation: '' } },
    { name: 'unreadable JSON', respond: () => json(200, '{nope'), reply: { translation: '', offline: true } },
    { name: 'program not running', respond: () => Promise.reject(new TypeError('Failed to fetch')),
      reply: { translation: '', offline: true } },
  ];
  for (const c of cases) {
    const worker = serviceWorker(c.respond);
    const [returned, reply] = await worker.message({ type: 'translate', text: 'hi', context: 'say hi' });
    assert.equal(returned, true, `${c.name}: the reply comes later`);
    assert.deepEqual(JSON.parse(JSON.stringify(reply)), c.reply, c.name);
    assert.equal(worker.requests[0].url, 'http://127.0.0.1:47811/translate');
  }
});

test('the context is passed as a string or as null', async () => {
  for (const [context, sent] of [['the phrase', 'the phrase'], [null, null], [undefined, null], [7, null]]) {
    const worker = serviceWorker(() => json(200, { translation: '' }));
    await worker.message({ type: 'translate', text: 'word', context });
    assert.deepEqual(JSON.parse(worker.requests[0].init.body), { text: 'word', context: sent });
  }
});

test('messages without a text are ignored', async () => {
  for (const message of [undefined, null, {}, { type: 'caption', text: 5 }, { type: 'translate' }, { type: 'other', text: 'x' }]) {
    const worker = serviceWorker(() => json(204, {}));
    const [returned, reply] = await worker.message(message);
    assert.equal(returned, false);
    assert.equal(reply, undefined);
    assert.equal(worker.requests.length, 0, JSON.stringify(message));
  }
});
