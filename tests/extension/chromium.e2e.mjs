// The extension in a real browser against the real program: Debian's headless Chromium loads
// the extension, a caption appears on a local player page, and the program's endpoint takes
// it and writes it to its log. The page is served on loopback; the extension's copy is
// pointed at it and at the program's port (the test program listens on a free one).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { source } from './harness.mjs';

const binaryDir = process.env.TOLVERAMIN_BINARY_DIR;
const CAPTION = 'Hello from the browser.';
const PAGE = `<!doctype html><html><body>
<div id="movie_player"><video></video><div class="ytp-caption-window-container"><span class="segment"></span></div></div>
<script>setTimeout(() => { document.querySelector('.segment').textContent = ${JSON.stringify(CAPTION)}; }, 1000);</script>
</body></html>`;

const freePort = () => new Promise((resolve, reject) => {
  const s = net.createServer();
  s.once('error', reject);
  s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
});

// Polls `check` until it gives a value, at most `seconds` (a bound against a hang).
async function waitFor(what, check, seconds = 40) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > until) throw new Error(`gave up waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

const connects = (port) => new Promise((resolve) => {
  const s = net.connect(port, '127.0.0.1', () => { s.destroy(); resolve(true); });
  s.on('error', () => resolve(false));
});

test('a caption on a page reaches the running program through the extension', { timeout: 90_000 }, async (t) => {
  assert.ok(binaryDir, 'TOLVERAMIN_BINARY_DIR names the build');
  const root = mkdtempSync(join(tmpdir(), 'tolveramin-chromium-'));
  const dirs = Object.fromEntries(['home', 'config', 'data', 'cache', 'profile', 'extension'].map((d) => {
    const p = join(root, d); mkdirSync(p); return [d, p];
  }));
  const children = [];
  t.after(async () => {
    // Chromium's helpers share its process group; the program ends its own voice server.
    for (const { child, group } of children) {
      if (child.exitCode !== null || child.signalCode !== null) continue;
      const exited = new Promise((r) => child.once('exit', r));
      try { process.kill(group ? -child.pid : child.pid, 'SIGTERM'); } catch { /* already gone */ }
      await Promise.race([exited, new Promise((r) => setTimeout(r, 10_000).unref())]);
    }
    rmSync(root, { recursive: true, force: true });
  });

  const port = await freePort();
  const program = spawn(join(binaryDir, 'bin', 'tolveramin'), [], {
    env: { ...process.env, HOME: dirs.home, XDG_CONFIG_HOME: dirs.config, XDG_DATA_HOME: dirs.data,
           XDG_CACHE_HOME: dirs.cache, TOLVERAMIN_BROWSER_CAPTIONS_PORT: String(port), OMP_THREAD_LIMIT: '1' },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  children.push({ child: program, group: false });
  const tokenFile = join(dirs.data, 'TOLVERAMIN', 'browser-extension.token');
  await waitFor('the program to listen', async () => existsSync(tokenFile) && (await connects(port)));

  // The extension as the program writes it, pointed at this run's port and page.
  const token = readFileSync(tokenFile, 'utf8').trim();
  for (const name of ['background.js', 'content.js', 'popup.html', 'popup.js'])
    writeFileSync(join(dirs.extension, name), source(name).replace('@TOLVERAMIN_TOKEN@', token).replace('47811', String(port)));
  const manifest = JSON.parse(source('manifest.json'));
  manifest.host_permissions = [`http://127.0.0.1:${port}/*`];
  manifest.content_scripts[0].matches.push('http://127.0.0.1/*');
  writeFileSync(join(dirs.extension, 'manifest.json'), JSON.stringify(manifest));

  const pages = http.createServer((req, res) => { res.writeHead(200, { 'Content-Type': 'text/html' }); res.end(PAGE); });
  await new Promise((r) => pages.listen(0, '127.0.0.1', r));
  t.after(() => { pages.closeAllConnections(); pages.close(); });

  const flags = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${dirs.profile}`,
    `--disable-extensions-except=${dirs.extension}`, `--load-extension=${dirs.extension}`];
  // Chromium refuses to start as root with its sandbox; CI runs as root.
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const browser = spawn('chromium', [...flags, `http://127.0.0.1:${pages.address().port}/watch`],
    { stdio: 'ignore', detached: true });
  children.unshift({ child: browser, group: true });

  const log = join(dirs.data, 'TOLVERAMIN', 'diagnostics.log');
  const line = await waitFor('the caption in the program\'s log', () =>
    existsSync(log) && readFileSync(log, 'utf8').split('\n').find((l) => l.includes('browser captions: caption of')));
  assert.match(line, new RegExp(`browser captions: caption of ${CAPTION.length} characters`));
});
