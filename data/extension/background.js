// TOLVERAMIN: the only part of the extension that talks to the program, over its local
// endpoint. The token below was written in by the program for this installation; without it
// the program refuses every request.
const ENDPOINT = 'http://127.0.0.1:47811';
const TOKEN = '@TOLVERAMIN_TOKEN@';
const TEXT_MAX = 500;

function post(path, body) {
  return fetch(ENDPOINT + path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Tolveramin': '1', 'X-Tolveramin-Token': TOKEN },
    body: JSON.stringify(body),
  });
}

chrome.runtime.onMessage.addListener((message, sender, reply) => {
  if (!message || typeof message.text !== 'string') return false;
  const text = message.text.slice(0, TEXT_MAX);
  if (message.type === 'caption') {
    post('/caption', { text }).catch(() => {});
    return false;
  }
  if (message.type === 'translate') {
    const context = typeof message.context === 'string' ? message.context : null;
    post('/translate', { text, context })
      .then((response) => (response.ok ? response.json() : { translation: '' }))
      .then((answer) => {
        const translation = answer && typeof answer.translation === 'string' ? answer.translation : '';
        reply({ translation });
      })
      .catch(() => reply({ translation: '', offline: true }));
    return true;  // the reply comes later
  }
  return false;
});
