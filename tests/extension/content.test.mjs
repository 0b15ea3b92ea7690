// The content script on a player page: how captions become phrases, what it sends, and the
// dual subtitles it shows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { playerPage } from './harness.mjs';

const OFFLINE = 'Программа TOLVERAMIN не открыта';

test('captions that grow gather into one phrase, sent 900 ms after the last change', async () => {
  const page = await playerPage();
  await page.caption('Hello');        // a caption that starts a phrase waits 500 ms ...
  await page.advance(400);
  await page.caption('Hello my');     // ... one that grows it, 900 ms
  await page.advance(800);
  await page.caption('Hello my old friend');
  await page.advance(899);
  assert.deepEqual(page.captions(), []);
  await page.advance(1);
  assert.deepEqual(page.captions(), ['Hello my old friend']);
});

test('a phrase is sent at once when a word ends a sentence or 18 words are gathered', async () => {
  const cases = [
    { name: 'full stop', text: 'It is done.', sent: true },
    { name: 'full stop and closing quote', text: 'He said “stop.”', sent: true },
    { name: 'question and guillemet', text: 'Ты кто?»', sent: true },
    { name: 'ellipsis', text: 'Well…', sent: true },
    { name: 'comma', text: 'Well, then,', sent: false },
    { name: '17 words', text: Array.from({ length: 17 }, (_, i) => `w${i}`).join(' '), sent: false },
    { name: '18 words', text: Array.from({ length: 18 }, (_, i) => `w${i}`).join(' '), sent: true },
  ];
  for (const c of cases) {
    const page = await playerPage();
    await page.caption(c.text);
    assert.deepEqual(page.captions(), c.sent ? [c.text] : [], c.name);
  }
});

test('a caption that shares no trailing words starts a new phrase, sent 500 ms later', async () => {
  const page = await playerPage();
  await page.caption('one two three');
  await page.caption('something else entirely');
  assert.deepEqual(page.captions(), ['one two three'], 'the gathered phrase goes first');
  await page.advance(499);
  assert.deepEqual(page.captions(), ['one two three']);
  await page.advance(1);
  assert.deepEqual(page.captions(), ['one two three', 'something else entirely']);
});

test('a rolling caption adds only the words after its overlap with the previous one', async () => {
  const page = await playerPage();
  await page.caption('a b c d');
  await page.caption('c d e f');     // the last two words of the old caption lead the new one
  await page.caption('d e f g h');   // ... and the last run of up to six words is found
  await page.advance(900);
  assert.deepEqual(page.captions(), ['a b c d e f g h']);
});

test('a caption box that empties sends the gathered phrase at once', async () => {
  const page = await playerPage();
  await page.caption('almost there');
  await page.caption('');
  assert.deepEqual(page.captions(), ['almost there']);
  await page.advance(2000);
  assert.deepEqual(page.captions(), ['almost there'], 'sent once');
});

test('with dub off and dual subtitles on, phrases are shown and translated but not posted', async () => {
  const replies = [
    { reply: { translation: 'Привет, мир' }, line: 'Привет, мир' },
    { reply: { translation: '' }, line: '—' },
    { reply: { translation: '', offline: true }, line: OFFLINE },
    { reply: undefined, line: '—' },
  ];
  for (const r of replies) {
    const page = await playerPage({ stored: { dub: false, learn: true }, reply: () => r.reply });
    assert.ok(page.doc.documentElement.classList.contains('tolveramin-learn'));
    await page.caption('Hello world.');
    assert.deepEqual(page.captions(), []);
    assert.deepEqual(page.translations().map((m) => [m.text, m.context]), [['Hello world.', null]]);
    const panel = page.panel();
    assert.ok(panel && panel.parentNode === page.doc.querySelector('#movie_player'));
    assert.equal(panel.querySelector('.line.orig').textContent, 'Hello world.');
    await page.advance(0);
    assert.equal(panel.querySelector('.line.tr').textContent, r.line);
  }
});

test('page and program texts are placed as text, never as markup', async () => {
  const hostile = '<img src=x onerror="window.hit=1">';
  const page = await playerPage({ stored: { learn: true }, reply: () => ({ translation: '<b>bold</b><script>1</script>' }) });
  await page.caption(`${hostile} end.`);
  await page.advance(0);
  const panel = page.panel();
  assert.equal(panel.querySelectorAll('img, b, script').length, 0);
  assert.equal(panel.querySelector('.line.orig').textContent, `${hostile} end.`);
  assert.equal(panel.querySelector('.line.tr').textContent, '<b>bold</b><script>1</script>');
  assert.equal(page.window.hit, undefined);
});

test('the replay button seeks to 0.4 s before the phrase, never below zero', async () => {
  for (const [start, expected] of [[0.2, 0], [5, 4.6]]) {
    const page = await playerPage({ stored: { learn: true } });
    page.media.time = start;
    await page.caption('Once more.');
    page.media.time = 9;
    page.media.paused = true;
    page.panel().querySelector('.bar button').click();
    assert.ok(Math.abs(page.media.time - expected) < 1e-9, `start ${start}`);
    assert.equal(page.media.plays, 1);
  }
});

test('pause after each phrase pauses a playing video only with dual subtitles on', async () => {
  for (const [stored, pauses] of [[{ learn: true, pause: true }, 1], [{ learn: false, pause: true }, 0]]) {
    const page = await playerPage({ stored });
    await page.caption('Stop here.');
    assert.equal(page.media.pauses, pauses, JSON.stringify(stored));
  }
});

test('a clicked word is translated with its phrase as context and shown in a tip', async () => {
  const page = await playerPage({
    stored: { learn: true },
    reply: (m) => ({ translation: m.text === 'friend' ? 'друг' : 'фраза' }),
  });
  await page.caption('Hello, «friend»!');
  await page.advance(0);
  const word = [...page.panel().querySelectorAll('.line.orig span')].find((s) => s.textContent === '«friend»!');
  word.click();
  assert.equal(page.tip().textContent, 'friend …');
  assert.equal(page.media.pauses, 1);
  await page.advance(0);
  assert.equal(page.tip().textContent, 'friend — друг');
  assert.deepEqual(page.translations().at(-1), { type: 'translate', text: 'friend', context: 'Hello, «friend»!' });
  assert.equal(page.doc.querySelectorAll('.tolveramin-tip').length, 1);

  page.doc.body.click();
  assert.equal(page.tip(), null, 'a click elsewhere closes the tip');
});

test('a word tip says the program is not open when no translation comes', async () => {
  const page = await playerPage({ stored: { learn: true }, reply: () => ({ translation: '', offline: true }) });
  await page.caption('Bonjour.');
  await page.advance(0);
  page.panel().querySelector('.line.orig span').click();
  await page.advance(0);
  assert.equal(page.tip().textContent, OFFLINE);
  // Only punctuation: nothing to translate.
  await page.caption('— …');
  await page.advance(0);
  const before = page.translations().length;
  page.panel().querySelector('.line.orig span').click();
  assert.equal(page.translations().length, before);
});

test('captions are switched on once per video, and a new video clears the dual subtitles', async () => {
  const page = await playerPage({ stored: { learn: true } });
  const button = page.doc.querySelector('.ytp-subtitles-button');
  let clicks = 0;
  button.addEventListener('click', () => { clicks++; });
  button.getClientRects = () => [{ width: 10, height: 10 }];  // jsdom lays nothing out
  await page.advance(1000);
  assert.equal(clicks, 1);
  await page.advance(3000);
  assert.equal(clicks, 1, 'the user may switch them off again');
  await page.caption('First video.');
  assert.ok(page.panel());

  page.window.history.pushState({}, '', '/watch?v=two');
  await page.advance(1000);
  assert.equal(page.panel(), null);
  assert.equal(clicks, 2);
});

test('turning dual subtitles off removes the panel and the learn class', async () => {
  const page = await playerPage({ stored: { learn: true } });
  await page.caption('Shown.');
  assert.ok(page.panel());
  page.chrome.change({ learn: false });
  assert.equal(page.panel(), null);
  assert.equal(page.doc.documentElement.classList.contains('tolveramin-learn'), false);
});

test('a new caption box replaces the observed one and starts a fresh phrase', async () => {
  const page = await playerPage();
  await page.advance(600);            // its send would be due at 1100 ms, after the check at 1000
  await page.caption('old words here');
  const box = page.doc.querySelector('.ytp-caption-window-container');
  const fresh = box.cloneNode(false);
  fresh.innerHTML = '<span class="segment"></span>';
  box.replaceWith(fresh);
  await page.advance(500);            // the page check finds the new box
  await page.advance(1000);
  await page.caption('new words');
  await page.advance(900);
  assert.deepEqual(page.captions(), ['new words']);
});
