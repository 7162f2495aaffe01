// Loads one page in headless Chromium and says when its first paint, its
// DOMContentLoaded and its load event came, and the most memory the
// browser's processes took meanwhile (the sum of their proportional set
// sizes, sampled every 250 ms). Stops the browser at the load event, or when
// it passes a time or memory bound, so that a page too large for the machine
// cannot take it down.
// Usage: node --experimental-websocket bench/browser_load.js URL [SECONDS] [MAX_GB]
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const url = process.argv[2];
const limitS = Number(process.argv[3] || 300);
const maxGb = Number(process.argv[4] || 10);
if (!url) {
  console.error('usage: browser_load.js URL [SECONDS] [MAX_GB]');
  process.exit(2);
}
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tabulon-chromium-'));
const port = 9300 + Math.floor(Math.random() * 500);
const browser = spawn('chromium', ['--headless=new', '--no-sandbox', '--disable-gpu',
  '--no-first-run', `--user-data-dir=${profile}`, `--remote-debugging-port=${port}`,
  'about:blank'], { stdio: 'ignore' });

// The browser and all its descendants.
function tree(root) {
  const parent = new Map();
  for (const p of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(p)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
      parent.set(Number(p), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch (e) { /* gone */ }
  }
  const all = [root];
  for (let i = 0; i < all.length; ++i)
    for (const [pid, ppid] of parent) if (ppid === all[i]) all.push(pid);
  return all;
}
function pssKb(pid) {
  try {
    const m = /Pss:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
    return m ? Number(m[1]) : 0;
  } catch (e) { return 0; }
}
let peakKb = 0;
const sampler = setInterval(() => {
  const kb = tree(browser.pid).reduce((sum, pid) => sum + pssKb(pid), 0);
  peakKb = Math.max(peakKb, kb);
  if (kb > maxGb * 1024 * 1024) finish(`stopped: over ${maxGb} GB`);
}, 250);

const seen = {};
let done = false;
function finish(why) {
  if (done) return;
  done = true;
  clearInterval(sampler);
  const s = (name) => (seen[name] === undefined ? '-' : (seen[name] / 1000).toFixed(1) + ' s');
  console.log(`first paint ${s('firstPaint')}, DOMContentLoaded ${s('DOMContentLoaded')}, ` +
              `load ${s('load')}, peak memory ${(peakKb / 1024 / 1024).toFixed(2)} GB` +
              (why ? ` (${why})` : ''));
  browser.kill('SIGKILL');
  setTimeout(() => { fs.rmSync(profile, { recursive: true, force: true }); process.exit(0); }, 500);
}
setTimeout(() => finish(`stopped after ${limitS} s`), limitS * 1000);

async function target() {
  for (let i = 0; i < 100; ++i) {
    try {
      const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      const page = list.find((t) => t.type === 'page');
      if (page) return page.webSocketDebuggerUrl;
    } catch (e) { /* not up yet */ }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('no page target');
}

(async () => {
  const ws = new WebSocket(await target());
  let id = 0;
  const send = (method, params = {}) => ws.send(JSON.stringify({ id: ++id, method, params }));
  // Lifecycle events of every loader as they come; those of the page's own
  // loader (Page.navigate's answer names it) are the ones told.
  const events = new Map();
  let loader;
  const tell = () => {
    for (const [name, at] of events.get(loader) || []) seen[name] = at;
    if (seen.load !== undefined && !asked) {
      asked = true;
      send('Runtime.evaluate', {
        expression: 'document.characterSet + " " + document.getElementsByTagName("tr").length + ' +
                    '" rows, first paint by the page " + (performance.getEntriesByType("paint")' +
                    '.map((e) => (e.startTime / 1000).toFixed(1) + " s")[0] || "-")'
      });
    }
  };
  let asked = false;
  let navigated;
  ws.onmessage = (m) => {
    const msg = JSON.parse(m.data);
    if (msg.method === 'Page.lifecycleEvent' && navigated !== undefined) {
      const list = events.get(msg.params.loaderId) || [];
      if (!list.some(([name]) => name === msg.params.name))
        list.push([msg.params.name, Date.now() - navigated]);
      events.set(msg.params.loaderId, list);
      tell();
    }
    if (msg.id === navigateId && msg.result) {
      loader = msg.result.loaderId;
      tell();
    }
    if (msg.result && msg.result.result && typeof msg.result.result.value === 'string')
      finish(msg.result.result.value);
  };
  let navigateId;
  ws.onopen = () => {
    send('Page.enable');
    send('Page.setLifecycleEventsEnabled', { enabled: true });
    setTimeout(() => {
      navigated = Date.now();
      send('Page.navigate', { url });
      navigateId = id;
    }, 500);
  };
})().catch((e) => { console.error(String(e)); finish('error'); });
