// The WebAssembly module against the native build, per path of the corpus of real machines'
// paths (tests/data/device_paths.txt), bytes to canonical text, side by side in one run:
//   native      devicepath_path_bench's BM_DevicePathToText_BarePool (DevicePathToText over a
//               pool of malloc and free), run from here
//   module      the same call inside the module, its input already in the module's memory
//   glue        the same with the page's steps, in Node: the bytes copied in, the call, the
//               UTF-8 read back into a JavaScript string
//   glue corpus the page's steps for the corpus in one paths_to_text call, in Node: the job
//               table and the bytes copied in, one string for all the texts, one cut of it a path
//   page        the page itself in headless Chromium (when PAGE and CHROMIUM are given and
//               Chromium is there): its own Library.pathToText over the same bytes, one path
//               a call
//   corpus      the same, the corpus's paths in one call of Library.pathsToText, as the page
//               decodes an input: one string made of the module's output for all of them
//   kind        what the page does once per input beside its texts: Library.readBootBytes, the
//               module deciding whether the bytes are an efivarfs file, a load option or a path
// Paths are taken in turn; each figure is the best of 15 rounds of at least 0.1 s (the native
// one the best of 15 repetitions), so that a busy machine's pauses fall out of it.
//
// node path_decode_bench.mjs devpath.wasm devicepath_path_bench device_paths.txt [PAGE CHROMIUM]
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { Browser } from "../../testing/cdp_browser.mjs";

const [modulePath, nativeBench, corpusPath, pageDir, chromium] = process.argv.slice(2);
if (!corpusPath) {
  console.error("usage: node path_decode_bench.mjs devpath.wasm devicepath_path_bench device_paths.txt [PAGE CHROMIUM]");
  process.exit(2);
}

const { exports } = new WebAssembly.Instance(new WebAssembly.Module(readFileSync(modulePath)), {});
const encoder = new TextEncoder();
const decoder = new TextDecoder();
const resultOf = (address) => new Uint32Array(exports.memory.buffer, address, 8);

// The corpus's bytes, made by the module's own parser.
const paths = readFileSync(corpusPath, "utf8").split("\n").filter((l) => l.trim() !== "" && !l.startsWith("#")).map((text) => {
  const utf8 = encoder.encode(text);
  new Uint8Array(exports.memory.buffer).set(utf8, exports.input_buffer(utf8.length));
  const r = resultOf(exports.text_to_path(utf8.length));
  if (r[0] !== 0) throw new Error(`the corpus text ${text} did not parse`);
  return new Uint8Array(exports.memory.buffer).slice(r[4], r[4] + r[5]);
});
const largest = Math.max(...paths.map((p) => p.length));

function best(body) {
  let bestNs = Infinity;
  for (let round = 0; round < 15; round++) {
    let count = 0;
    const start = process.hrtime.bigint();
    let elapsed = 0n;
    while (elapsed < 100_000_000n) {
      for (let i = 0; i < 1000; i++) body(count++ % paths.length);
      elapsed = process.hrtime.bigint() - start;
    }
    bestNs = Math.min(bestNs, Number(elapsed) / count);
  }
  return bestNs;
}

let sink = 0;
let buffer = null;
let bytes8 = null;
let words32 = null;
// One input block for both: the module keeps the larger one asked, at one address.
let tableSize = 12 * paths.length;
for (const path of paths) tableSize += path.length;
const batchInput = exports.input_buffer(Math.max(tableSize, largest));
const input = exports.input_buffer(largest);
const glue = best((i) => {
  const path = paths[i];
  if (buffer !== exports.memory.buffer) {
    buffer = exports.memory.buffer;
    bytes8 = new Uint8Array(buffer);
    words32 = new Uint32Array(buffer);
  }
  bytes8.set(path, input);
  const r = exports.path_to_text(path.length, 0) >>> 2;
  sink += decoder.decode(new Uint8Array(exports.memory.buffer, words32[r + 4], words32[r + 5])).length;
});
// The corpus in one call, as the page's Library.pathsToText makes it: a table of three words a
// path (offset, size, flags), the paths after it; the texts cut from one string.
// best() counts a path a call: the call for the corpus's first path decodes them all.
const batch = best((i) => {
  if (i !== 0) return;
  let words = new Uint32Array(exports.memory.buffer);
  const bytes = new Uint8Array(exports.memory.buffer);
  let at = 12 * paths.length;
  for (let p = 0; p < paths.length; p++) {
    words[(batchInput >>> 2) + 3 * p] = at;
    words[(batchInput >>> 2) + 3 * p + 1] = paths[p].length;
    words[(batchInput >>> 2) + 3 * p + 2] = 0;
    bytes.set(paths[p], batchInput + at);
    at += paths[p].length;
  }
  const r = exports.paths_to_text(paths.length, tableSize) >>> 2;
  words = new Uint32Array(exports.memory.buffer);
  const all = decoder.decode(new Uint8Array(exports.memory.buffer, words[r + 4], words[r + 5]));
  const records = words[r + 8] >>> 2;
  for (let p = 0; p < paths.length; p++) sink += all.substr(words[records + 8 * p + 4], words[records + 8 * p + 5]).length;
});
const module = best((i) => {
  const path = paths[i];
  new Uint8Array(exports.memory.buffer, input, path.length).set(path);
  sink += resultOf(exports.path_to_text(path.length, 0))[5];
});

// The page's own code in Chromium, the same loop and rounds.
let page = null;
if (pageDir && chromium && existsSync(chromium)) {
  const browser = await Browser.launch(chromium);
  try {
    const tab = await browser.newPage();
    await tab.go(pathToFileURL(resolve(pageDir, "index.html")).href);
    page = await tab.evaluate(`(() => {
      const paths = ${JSON.stringify(paths.map((p) => Array.from(p)))}.map((p) => Uint8Array.from(p));
      const jobs = paths.map((path) => ({ path, flags: 0 }));
      let sink = 0;
      // Paths decoded per round of Body, which decodes Count of them.
      const best = (count, body) => {
        let bestNs = Infinity;
        for (let round = 0; round < 15; round++) {
          let done = 0;
          const start = performance.now();
          let elapsed = 0;
          while (elapsed < 100) {
            for (let i = 0; i < 1000; i += count) { body(done); done += count; }
            elapsed = performance.now() - start;
          }
          bestNs = Math.min(bestNs, elapsed * 1e6 / done);
        }
        return bestNs;
      };
      const single = best(1, (i) => { sink += Library.pathToText(paths[i % paths.length], false, false).text.length; });
      const corpus = best(paths.length, () => { for (const r of Library.pathsToText(jobs)) sink += r.text.length; });
      const kind = best(1, (i) => { sink += Library.readBootBytes(paths[i % paths.length], 0).kind.length; });
      return sink > 0 ? { single, corpus, kind } : null;
    })()`);
  } finally {
    await browser.close();
  }
}

const report = JSON.parse(execFileSync(nativeBench, ["--benchmark_filter=BM_DevicePathToText_BarePool$",
  "--benchmark_format=json", "--benchmark_repetitions=15", "--benchmark_min_time=0.1"], { encoding: "utf8" }));
const native = Math.min(...report.benchmarks.filter((b) => b.run_type === "iteration").map((b) => 1e9 / b.items_per_second));

const format = (ns) => ns.toFixed(0).padStart(7) + " ns";
const ratio = (ns) => `${(ns / native).toFixed(2)}x native`;
console.log(`corpus: ${paths.length} paths; module ${readFileSync(modulePath).length} bytes`);
console.log(`native  DevicePathToText, bare pool        ${format(native)} per path`);
console.log(`module  path_to_text (Node)                ${format(module)} per path  ${ratio(module)}`);
console.log(`glue    copy in, call, string (Node)       ${format(glue)} per path  ${ratio(glue)}`);
console.log(`glue    the corpus in one call (Node)      ${format(batch)} per path  ${ratio(batch)}`);
if (page !== null) {
  console.log(`page    Library.pathToText (Chromium)      ${format(page.single)} per path  ${ratio(page.single)}`);
  console.log(`corpus  Library.pathsToText (Chromium)     ${format(page.corpus)} per path  ${ratio(page.corpus)}`);
  console.log(`kind    Library.readBootBytes (Chromium)   ${format(page.kind)} per input (once beside its texts)`);
} else console.log("page    not measured: no Chromium given or found");
if (sink === 0) console.log("(nothing decoded)");
