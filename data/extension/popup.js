// TOLVERAMIN: the three options of the extension, kept in its local storage.
const DEFAULTS = { dub: true, learn: false, pause: false };

chrome.storage.local.get(DEFAULTS, (stored) => {
  for (const id of Object.keys(DEFAULTS)) {
    const box = document.getElementById(id);
    box.checked = Boolean(stored[id]);
    box.addEventListener('change', () => chrome.storage.local.set({ [id]: box.checked }));
  }
});
