// Headless Chromium driven over the DevTools protocol on --remote-debugging-pipe, with Node's
// built-ins only: messages are JSON ended by a 0 byte, written to the browser's fd 3 and read
// from its fd 4.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export class Browser {
  static async launch(executable) {
    const profile = mkdtempSync(join(tmpdir(), "procssdt-web-"));
    const child = spawn(executable, [
      "--headless=new", "--remote-debugging-pipe", "--no-sandbox", "--disable-gpu",
      "--no-first-run", "--no-default-browser-check", "--disable-extensions",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--disable-features=Translate,OptimizationHints,MediaRouter",
      `--user-data-dir=${profile}`, "about:blank",
    ], { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    const browser = new Browser(child, profile);
    await browser.send("Target.getTargets");
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = "";
    child.stderr.on("data", (chunk) => { this.stderr = (this.stderr + chunk).slice(-4000); });
    let buffered = Buffer.alloc(0);
    child.stdio[4].on("data", (chunk) => {
      buffered = Buffer.concat([buffered, chunk]);
      for (let end = buffered.indexOf(0); end >= 0; end = buffered.indexOf(0)) {
        const message = JSON.parse(buffered.subarray(0, end).toString("utf8"));
        buffered = buffered.subarray(end + 1);
        this.dispatch(message);
      }
    });
    this.exited = new Promise((resolve) => child.on("exit", resolve));
    this.exited.then(() => {
      for (const { reject } of this.pending.values()) reject(new Error(`chromium exited: ${this.stderr}`));
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (!waiting) return;
      if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      else waiting.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.child.stdio[3].write(JSON.stringify(message) + "\0");
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }

  on(listener) { this.listeners.push(listener); }

  // A new page with its own session: page.send(method, params), page.evaluate(expression).
  async newPage() {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    const browser = this;
    const page = {
      sessionId,
      requests: [],
      send: (method, params) => browser.send(method, params, sessionId),
      async evaluate(expression) {
        const { result, exceptionDetails } = await page.send("Runtime.evaluate",
          { expression, awaitPromise: true, returnByValue: true });
        if (exceptionDetails) {
          throw new Error(`in the page: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
        }
        return result.value;
      },
      // Loads Url and waits for its load event (or, for a new fragment of the same document, for
      // the navigation within it).
      async go(url) {
        const loaded = new Promise((resolve) => {
          const listener = (m) => {
            if (m.sessionId === sessionId &&
                (m.method === "Page.loadEventFired" || m.method === "Page.navigatedWithinDocument")) {
              browser.listeners.splice(browser.listeners.indexOf(listener), 1);
              resolve();
            }
          };
          browser.on(listener);
        });
        const { errorText } = await page.send("Page.navigate", { url });
        if (errorText) throw new Error(`navigating to ${url}: ${errorText}`);
        await loaded;
      },
    };
    this.on((m) => {
      if (m.sessionId === sessionId && m.method === "Network.requestWillBeSent") {
        page.requests.push(m.params.request.url);
      }
    });
    await page.send("Page.enable");
    await page.send("Network.enable");
    await page.send("Runtime.enable");
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send("Browser.close"), new Promise((r) => setTimeout(r, 5000))]);
    } catch (e) { /* exited already */ }
    const timer = setTimeout(() => this.child.kill("SIGKILL"), 5000);
    await this.exited;
    clearTimeout(timer);
    rmSync(this.profile, { recursive: true, force: true });
  }
}
