#!/usr/bin/env node
// Reads pages in headless chromium as a reader meets them, for tests that
// must show that a protected page looks, copies and reads out the same.
//
//   node page-view.js CHROMIUM FOLDER POLICY PAGE...
//
// Serves FOLDER on 127.0.0.1 (a free port, this run only) with the header
// "Content-Security-Policy: POLICY", opens
// each PAGE (relative to FOLDER) with scripts on and off, and prints one
// JSON object per page: the body's innerText, the text a selection over the
// whole body copies (plain, and the HTML flavour as a paste target reads
// it), the accessible name and href of each link, the title attributes, the
// console's CSP violations, and innerText and link names with scripts off.
// The browser is driven over the DevTools protocol on a pipe; no network
// beyond the loopback server is used.
'use strict';
const http = require('http');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawn} = require('child_process');

const [chromiumPath, folder, policy, ...pages] = process.argv.slice(2);
const types = {'.html': 'text/html; charset=utf-8', '.css': 'text/css', '.js': 'text/javascript'};

// Only files below the folder, by their plain names.
const server = http.createServer((request, response) => {
    const name = path.normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = path.join(folder, name);
    if (!file.startsWith(path.resolve(folder) + path.sep) || !fs.existsSync(file)) {
        response.writeHead(404);
        response.end();
        return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                             'Content-Security-Policy': policy});
    response.end(fs.readFileSync(file));
});

// The browser's profile: a folder the caller made (and removes), or a new
// one of this run's own.
const profile = process.env.PAGE_VIEW_PROFILE ||
                fs.mkdtempSync(path.join(os.tmpdir(), 'ventle-chromium-'));
let browser;
const stop = (code) => {
    server.close();
    const done = () => {
        // The browser's helpers may still be writing there for a moment.
        try {
            if (!process.env.PAGE_VIEW_PROFILE)
                fs.rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
        } catch (error) {
            console.error('page-view: ' + error.message);
        }
        process.exit(code);
    };
    if (!browser || browser.exitCode !== null || browser.signalCode !== null)
        return done();
    browser.on('exit', done);
    browser.kill('SIGKILL');
};
// The whole run is bounded: a browser that hangs fails the test.
setTimeout(() => {
    console.error('page-view: timed out');
    stop(3);
}, 90000).unref();

server.listen(0, '127.0.0.1', () => {
    const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync', '--remote-debugging-pipe',
                  '--user-data-dir=' + profile, 'about:blank'];
    if (process.geteuid && process.geteuid() === 0)
        args.unshift('--no-sandbox');
    browser = spawn(chromiumPath, args, {stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe']});
    run(server.address().port).then(() => stop(0), (error) => {
        console.error('page-view: ' + (error && error.stack || error));
        stop(1);
    });
});

// The protocol: JSON messages ended by a NUL byte on fds 3 (to) and 4 (from).
let nextId = 1;
const waiting = new Map();
const listeners = [];
function connect() {
    let buffer = Buffer.alloc(0);
    browser.stdio[4].on('data', (chunk) => {
        buffer = Buffer.concat([buffer, chunk]);
        for (let end; (end = buffer.indexOf(0)) >= 0; buffer = buffer.subarray(end + 1)) {
            const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
            if (message.id && waiting.has(message.id)) {
                const {resolve, reject} = waiting.get(message.id);
                waiting.delete(message.id);
                message.error ? reject(new Error(JSON.stringify(message.error))) : resolve(message.result);
            } else {
                listeners.forEach((listen) => listen(message));
            }
        }
    });
}
function send(method, params = {}, sessionId) {
    const id = nextId++;
    browser.stdio[3].write(JSON.stringify({id, method, params, sessionId}) + '\0');
    return new Promise((resolve, reject) => waiting.set(id, {resolve, reject}));
}
function nextEvent(method, sessionId) {
    return new Promise((resolve) => {
        const listen = (message) => {
            if (message.method === method && message.sessionId === sessionId) {
                listeners.splice(listeners.indexOf(listen), 1);
                resolve(message.params);
            }
        };
        listeners.push(listen);
    });
}

async function evaluate(expression, session) {
    const result = await send('Runtime.evaluate', {expression, returnByValue: true}, session);
    return result.result.value;
}

// What the browser puts on the clipboard for a selection over the whole
// body, as the text/html flavour: copied as a user's copy command copies it,
// read back through the clipboard the page may read, and parsed as a paste
// target parses it: its text (references decoded, tags taken out), the
// decoy elements it carries and its links' targets, percent escapes decoded.
async function copiedHtml(session, origin) {
    await send('Browser.grantPermissions',
               {origin, permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite']});
    await send('Emulation.setFocusEmulationEnabled', {enabled: true}, session);
    const result = await send('Runtime.evaluate', {
        expression: `(async () => {
            const range = document.createRange();
            range.selectNodeContents(document.body);
            const selection = getSelection();
            selection.removeAllRanges();
            selection.addRange(range);
            if (!document.execCommand('copy'))
                return null;
            for (const item of await navigator.clipboard.read()) {
                if (!item.types.includes('text/html'))
                    continue;
                const html = await (await item.getType('text/html')).text();
                const pasted = new DOMParser().parseFromString(html, 'text/html');
                return {text: pasted.body.textContent,
                        decoys: pasted.querySelectorAll('.vc-h').length,
                        hrefs: [...pasted.links].map((a) => decodeURIComponent(a.href))};
            }
            return null;
        })()`,
        awaitPromise: true, userGesture: true, returnByValue: true}, session);
    if (result.exceptionDetails)
        throw new Error(JSON.stringify(result.exceptionDetails));
    return result.result.value;
}

async function linkNames(session) {
    const {nodes} = await send('Accessibility.getFullAXTree', {}, session);
    return nodes.filter((node) => node.role && node.role.value === 'link' && !node.ignored)
        .map((node) => node.name ? node.name.value : '');
}

// Opens the page in a fresh tab; with scripts off the page's own scripts
// never run, while the protocol still reads the document.
async function open(url, scripts) {
    const {targetId} = await send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await send('Target.attachToTarget', {targetId, flatten: true});
    const violations = [];
    listeners.push((message) => {
        if (message.sessionId !== sessionId)
            return;
        const text = message.method === 'Log.entryAdded' ? message.params.entry.text
                   : message.method === 'Runtime.consoleAPICalled'
                       ? message.params.args.map((a) => a.value).join(' ') : '';
        if (/Content Security Policy|Refused to/i.test(text))
            violations.push(text);
    });
    await send('Page.enable', {}, sessionId);
    await send('Log.enable', {}, sessionId);
    await send('Runtime.enable', {}, sessionId);
    await send('Accessibility.enable', {}, sessionId);
    if (!scripts)
        await send('Emulation.setScriptExecutionDisabled', {value: true}, sessionId);
    const loaded = nextEvent('Page.loadEventFired', sessionId);
    await send('Page.navigate', {url}, sessionId);
    await loaded;
    // Deferred scripts have run at load; one more turn lets their handlers settle.
    await new Promise((resolve) => setTimeout(resolve, 100));
    return {targetId, sessionId, violations};
}

async function run(port) {
    connect();
    for (const page of pages) {
        const url = `http://127.0.0.1:${port}/${page}`;
        const on = await open(url, true);
        const view = {
            page,
            innerText: await evaluate('document.body.innerText', on.sessionId),
            copied: await evaluate(`(() => {
                const range = document.createRange();
                range.selectNodeContents(document.body);
                const selection = getSelection();
                selection.removeAllRanges();
                selection.addRange(range);
                return selection.toString();
            })()`, on.sessionId),
            links: await linkNames(on.sessionId),
            // As a mail program is handed them, percent escapes decoded.
            hrefs: await evaluate('[...document.links].map((a) => decodeURIComponent(a.href))',
                                  on.sessionId),
            // As the page holds them now, after its scripts ran.
            targets: await evaluate("[...document.links].map((a) => a.getAttribute('href'))",
                                    on.sessionId),
            titles: await evaluate("[...document.querySelectorAll('[title]')].map((e) => e.title)",
                                   on.sessionId),
        };
        // The page's own, before the test parses the copied HTML in it (its
        // style attributes are reported under the policy).
        view.violations = [...on.violations];
        const html = await copiedHtml(on.sessionId, `http://127.0.0.1:${port}`);
        view.copiedHtmlText = html && html.text;
        view.copiedHtmlDecoys = html && html.decoys;
        view.copiedHtmlHrefs = html && html.hrefs;
        await send('Target.closeTarget', {targetId: on.targetId});
        const off = await open(url, false);
        view.innerTextWithoutScripts = await evaluate('document.body.innerText', off.sessionId);
        view.linksWithoutScripts = await linkNames(off.sessionId);
        await send('Target.closeTarget', {targetId: off.targetId});
        console.log(JSON.stringify(view));
    }
}
