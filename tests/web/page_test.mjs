// The page in a real browser (Debian's headless Chromium over the DevTools protocol) against the
// devpath tool: the same texts for every corpus path (canonical, display-only and efibootmgr
// style), the same bytes or refusal for every text of the dialect table in each reader, faults
// at their offsets with the tool's messages, hovering that highlights bytes, a page that works
// from file:// and from a local server without a request leaving it, and a screenshot of a
// decoded boot entry kept in the build folder. Exit 77 (skipped, with the reason) without
// Chromium.
//
// node page_test.mjs --chromium PATH --page DIR --devpath PATH --corpus FILE --forms PROGRAM
//                    --artifacts DIR
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { Browser } from "../../testing/cdp_browser.mjs";

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
for (const name of ["chromium", "page", "devpath", "corpus", "forms", "artifacts"]) {
  if (!options[name]) {
    console.error(`page_test: --${name} is missing`);
    process.exit(2);
  }
}
if (!existsSync(options.chromium)) {
  console.log(`page_test: skipped: no Chromium at ${options.chromium} (apt-get install chromium, or ./dev setup)`);
  process.exit(77);
}

let passed = 0;
let failed = 0;
function check(name, ok, detail = "") {
  if (process.env.PAGE_TEST_TRACE) console.log("check", name);
  if (ok) passed++;
  else {
    failed++;
    console.log(`FAIL ${name}${detail ? ": " + detail : ""}`);
  }
}

// The tool's output, and its message without the "devpath: INPUT: " before it.
function devpath(...args) {
  const run = spawnSync(options.devpath, args, { encoding: "utf8" });
  return { status: run.status, out: run.stdout.replace(/\n$/, ""),
           message: run.stderr.split("\n")[0].replace(/^devpath: [^:]+: /, "") };
}

const corpus = readFileSync(options.corpus, "utf8").split("\n").filter((l) => l.trim() !== "" && !l.startsWith("#"));
const pageUrl = pathToFileURL(resolve(options.page, "index.html")).href;
mkdirSync(options.artifacts, { recursive: true });

// Sets the paste field (or the path text field) and returns what the page shows.
const show = (page, field, value) => page.evaluate(`(() => {
  const input = document.getElementById(${JSON.stringify(field)});
  input.value = ${JSON.stringify(value)};
  input.dispatchEvent(new Event("input", { bubbles: true }));
  const text = (id) => { const e = document.getElementById(id); return e ? e.textContent : null; };
  return { canonical: text("canonical-0"), display: text("display-0"), efibootmgr: text("efibootmgr-0"), fault: text("fault-0"),
           taken: text("taken"), faultRow: text("decoded") && (document.querySelector("tr.faultrow") || {}).textContent,
           hex: text("encode-hex"), encodeFault: text("encode-fault"), caret: text("encode-caret"),
           dialect: text("encode-dialect"), inputFault: text("input-fault") };
})()`);

const browser = await Browser.launch(options.chromium);
try {
  const page = await browser.newPage();
  // Offline: whatever the page asked of a network would fail, and is recorded besides.
  await page.send("Network.emulateNetworkConditions", { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await page.send("Emulation.setDeviceMetricsOverride", { width: 1100, height: 900, deviceScaleFactor: 1, mobile: false });
  await page.go(pageUrl);
  check("the page loads its module", (await page.evaluate(`document.getElementById("module-size").textContent`)).includes("bytes"));

  // Every corpus path: the page's canonical and display-only texts are the tool's, byte for byte.
  let corpusChecked = 0;
  for (const text of corpus) {
    const hex = devpath("bytes", text).out;
    const canonical = devpath("text", hex).out;
    const display = devpath("text", "--display-only", hex).out;
    const efibootmgr = devpath("text", "--style", "efibootmgr", hex).out;
    const shown = await show(page, "input", hex);
    check(`canonical text of ${text}`, shown.canonical === canonical, `page ${JSON.stringify(shown.canonical)}, devpath ${JSON.stringify(canonical)}`);
    check(`display-only text of ${text}`, shown.display === display, `page ${JSON.stringify(shown.display)}, devpath ${JSON.stringify(display)}`);
    check(`efibootmgr style of ${text}`, shown.efibootmgr === efibootmgr, `page ${JSON.stringify(shown.efibootmgr)}, devpath ${JSON.stringify(efibootmgr)}`);
    corpusChecked++;
  }
  check("the corpus has paths", corpusChecked >= 15, `${corpusChecked} paths`);

  // The same bytes in other spellings of the input.
  const sample = devpath("bytes", corpus[0]).out;
  const expected = devpath("text", sample).out;
  const dump = execFileSync("xxd", [], { input: Buffer.from(sample, "hex") }).toString();
  const hexdump = execFileSync("hexdump", ["-C"], { input: Buffer.from(sample, "hex") }).toString();
  for (const [form, input, said] of [
    ["xxd dump", dump, "xxd"], ["hexdump -C dump", hexdump, "hexdump -C"],
    ["base64", Buffer.from(sample, "hex").toString("base64"), "base64"],
    ["hex with separators", sample.match(/../g).join(":").toLowerCase(), "hexadecimal"]]) {
    const shown = await show(page, "input", input);
    check(`${form} decodes`, shown.canonical === expected, JSON.stringify(shown));
    check(`${form} is named`, (shown.taken || "").includes(said), shown.taken);
  }

  // Faults at their byte offset with the tool's message.
  for (const hex of ["01010200", "0101060000", "01010600001F", "01010600001F7FFF08000000"]) {
    const tool = devpath("text", hex);
    const shown = await show(page, "input", hex);
    check(`fault of ${hex}`, tool.status === 1 && shown.fault === tool.message, `page ${shown.fault}, devpath ${tool.message}`);
    check(`fault row of ${hex}`, (shown.faultRow || "").includes(tool.message), shown.faultRow);
  }

  // Path texts to bytes as devpath bytes gives them, in each reader: every text of the dialect
  // table, canonical texts, and texts whose canonical reading changes a parameter. The page and
  // the tool must agree on the bytes and the reader, or on the message and the caret's column.
  const forms = execFileSync(options.forms, { encoding: "utf8" }).trim().split("\n").map((l) => JSON.parse(l));
  check("the dialect table has rows", forms.length >= 40, `${forms.length} rows`);
  const texts = [...forms.map((f) => f.text), corpus[1], "Pci(0x1F,0x2,0x3)", "PciRoot(0x0)/Bogus(1)",
                 "MAC(00:11:22:33:44:55,1)", "Acpi(PNP0A03FF,0)", "PciRoot(0x0)/Pci(0x100,0x0)", "  PciRoot(0)/Pci(31,2)\n",
                 "Pci(0x1,0x0)/\u{1F600}"];
  const readers = [["auto", "auto"], ["canonical", "canonical"], ["efibootmgr", "0"], ["legacy", "1"], ["shell", "2"]];
  const readText = (text, value, lenient) => page.evaluate(`(() => {
    document.getElementById("dialect").value = ${JSON.stringify(value)};
    document.getElementById("lenient").checked = ${lenient};
    const input = document.getElementById("pathtext");
    input.value = ${JSON.stringify(text)};
    input.dispatchEvent(new Event("input", { bubbles: true }));
    const text = (id) => { const e = document.getElementById(id); return e ? e.textContent : null; };
    return { hex: text("encode-hex"), fault: text("encode-fault"), caret: text("encode-caret"), dialect: text("encode-dialect") };
  })()`);
  let agreed = 0;
  for (const text of texts) {
    for (const [word, value] of readers) {
      const tool = spawnSync(options.devpath, ["bytes", "--dialect", word, "--", text], { encoding: "utf8" });
      const lines = tool.stderr.trimEnd().split("\n");
      const shown = await readText(text, value, false);
      const name = `${JSON.stringify(text)} --dialect ${word}`;
      if (tool.status === 0) {
        const readAs = /read as (\S+) text/.exec(tool.stderr);
        const ok = shown.hex === tool.stdout.trim() && (shown.dialect || "").startsWith(`Read as ${readAs ? readAs[1] : "canonical"} text`);
        check(`bytes of ${name}`, ok, `page ${shown.hex} (${shown.dialect}; ${shown.fault}), devpath ${tool.stdout.trim()} (${tool.stderr.trim()})`);
        agreed += ok ? 1 : 0;
      } else {
        // devpath: INPUT: character N: message, the text, then the caret two columns in.
        const message = lines[0].replace(/^devpath: [^:]+: /, "");
        const caret = lines.find((l, i) => i > 0 && /^\s*\^$/.test(l));
        const column = caret ? caret.indexOf("^") - 2 : -1;
        const pageColumn = shown.caret ? shown.caret.split("\n").pop().indexOf("^") : -2;
        const ok = tool.status === 1 && shown.fault === message && (column < 0 || pageColumn === column);
        check(`refusal of ${name}`, ok, `page ${shown.fault} (caret at ${pageColumn}), devpath ${lines[0]} (caret at ${column}, exit ${tool.status})`);
        agreed += ok ? 1 : 0;
      }
    }
  }
  check("every reading was compared", agreed === texts.length * readers.length, `${agreed} of ${texts.length * readers.length}`);
  // --lenient takes what the meaning check refuses, with the tool's bytes.
  {
    const text = "Pci(0x1F,0x2,0x3)";
    const tool = devpath("bytes", "--lenient", text);
    const shown = await readText(text, "auto", true);
    check("--lenient accepts a dropped parameter", tool.status === 0 && shown.hex === tool.out, `page ${shown.hex} (${shown.fault}), devpath ${tool.out}`);
    await readText("", "auto", false);
  }

  // Hovering a field highlights its bytes: the NVMe node's NamespaceId of the first corpus path.
  await show(page, "input", sample);
  const hover = await page.evaluate(`(() => {
    const item = [...document.querySelectorAll("li[data-field]")].find((e) => e.textContent.startsWith("NamespaceId"));
    item.dispatchEvent(new MouseEvent("mouseover", { bubbles: true }));
    const node = +item.dataset.node;
    const row = document.querySelectorAll("table.nodes tbody tr")[node];
    return { bytes: [...document.querySelectorAll(".bytemap .b.hl")].map((e) => +e.dataset.offset),
             nodeOffset: parseInt(row.cells[0].textContent, 16),
             text: [...document.querySelectorAll("#canonical-0 .node.hl")].map((e) => e.textContent) };
  })()`);
  check("hovering a field highlights its bytes", JSON.stringify(hover.bytes) === JSON.stringify([0, 1, 2, 3].map((i) => hover.nodeOffset + 4 + i)), JSON.stringify(hover));
  check("hovering a field highlights its node's text", hover.text.length === 1 && hover.text[0].startsWith("NVMe("), JSON.stringify(hover.text));
  // ... and a byte its field, by keyboard too.
  await page.evaluate(`document.querySelector(".bytemap").focus()`);
  for (let i = 0; i < 14; i++) {
    await page.send("Input.dispatchKeyEvent", { type: "keyDown", key: "ArrowRight", code: "ArrowRight", windowsVirtualKeyCode: 39 });
    await page.send("Input.dispatchKeyEvent", { type: "keyUp", key: "ArrowRight", code: "ArrowRight", windowsVirtualKeyCode: 39 });
  }
  const keyed = await page.evaluate(`[...document.querySelectorAll("li.hl")].map((e) => e.textContent)`);
  check("the arrow keys reach a byte and highlight its field", keyed.length === 1 && keyed[0].startsWith("Header"), JSON.stringify(keyed));

  // A boot entry as efivarfs holds it, from a file: the screenshot.
  const description = Buffer.from("debian\0", "utf16le");
  const path = Buffer.from(sample, "hex");
  const option = Buffer.concat([Buffer.from([1, 0, 0, 0, path.length & 0xff, path.length >> 8]), description, path, Buffer.from("quiet splash", "utf16le")]);
  const variable = Buffer.concat([Buffer.from([7, 0, 0, 0]), option]);
  const fragment = new URLSearchParams({ file: variable.toString("base64"), name: "Boot0001-8be4df61-93ca-11d2-aa0d-00e098032b8c" }).toString();
  await page.go("about:blank");
  await page.go(pageUrl + "#" + fragment);
  const entry = await page.evaluate(`({ taken: document.getElementById("taken").textContent,
    description: document.getElementById("description").textContent,
    optionalText: document.getElementById("optional-text").textContent,
    canonical: document.getElementById("canonical-0").textContent })`);
  check("a Boot#### file is read as efivarfs", entry.taken.includes("efivarfs"), entry.taken);
  check("its description", entry.description === '"debian"', entry.description);
  check("its optional data as text", entry.optionalText === '"quiet splash"  (UCS-2)', entry.optionalText);
  check("its path", entry.canonical === expected, entry.canonical);
  // Load options read as devpath boot reads them, from a file named as a variable (efivarfs)
  // or, raw, as --raw does: the same kind, attribute words, description, optional data and its
  // text, paths and fault (byte and message). Damaged raw options are read with "Read as".
  {
    const folder = mkdtempSync(join(tmpdir(), "page-options-"));
    // An empty root for -v, which would otherwise read this machine's disks.
    const noMachine = join(folder, "no_machine");
    mkdirSync(noMachine);
    try {
      const u16 = (n) => [n & 0xff, n >> 8];
      const u32 = (n) => [n & 0xff, (n >> 8) & 0xff, (n >> 16) & 0xff, n >>> 24];
      const optionOf = (attributes, description, paths, data, listLength) => {
        const list = Buffer.concat(paths);
        return Buffer.concat([Buffer.from([...u32(attributes), ...u16(listLength ?? list.length)]),
                              Buffer.from(description + "\0", "utf16le"), list, data]);
      };
      const second = Buffer.from(devpath("bytes", corpus[1]).out, "hex");
      const variable = (word, option) => Buffer.concat([Buffer.from(u32(word)), option]);
      const cut = Buffer.concat([path.subarray(0, path.length - 4)]);
      const Case = (name, bytes, raw, kind, readAs) => ({ name, bytes, raw, kind, readAs });
      const cases = [
        Case("UCS-2 optional data", variable(7, optionOf(1, "debian", [path], Buffer.from("quiet splash\0", "utf16le"))), false, "efivarfs"),
        Case("ASCII optional data", variable(7, optionOf(1, "Linux", [path], Buffer.from("root=/dev/sda1 ro\0"))), false, "efivarfs"),
        Case("UTF-8 optional data", variable(0x27, optionOf(0x101, "Shell", [path], Buffer.from("\u00fcn\u00efcode \u2713"))), false, "efivarfs"),
        Case("binary optional data", variable(7, optionOf(0, "Windows Boot Manager", [path], Buffer.from([1, 2, 3, 0xff]))), false, "efivarfs"),
        Case("two paths, other bits", variable(0x87, optionOf(0x8000010b, "two\tpaths \\", [path, second], Buffer.alloc(0))), false, "efivarfs"),
        Case("a file of 2 bytes", Buffer.from([7, 0]), false, "efivarfs"),
        Case("an unclosed description", variable(7, Buffer.from([1, 0, 0, 0, 4, 0, 0x41, 0, 0x42])), false, "efivarfs"),
        Case("a list length past the data", variable(7, optionOf(1, "x", [path], Buffer.alloc(0), path.length + 9)), false, "efivarfs"),
        Case("a list length of 0", variable(7, optionOf(1, "x", [path], Buffer.alloc(0), 0)), false, "efivarfs"),
        Case("a path cut short", variable(7, optionOf(1, "x", [cut], Buffer.from("ab"))), false, "efivarfs"),
        Case("a node length below 4", variable(7, optionOf(1, "x", [Buffer.from([1, 1, 2, 0])], Buffer.alloc(0))), false, "efivarfs"),
        Case("a raw option", optionOf(1, "raw", [path], Buffer.from("a\0", "utf16le")), true, "option"),
        Case("a raw option, list past the data", optionOf(1, "raw", [path], Buffer.alloc(0), 0x400), true, "option", "option"),
        Case("a raw option of 3 bytes", Buffer.from([1, 0, 0]), true, "option", "option"),
        Case("a raw option, node past the list", optionOf(1, "raw", [path], Buffer.alloc(8), path.length - 2), true, "option", "option"),
      ];
      for (const c of cases) {
        const file = join(folder, c.raw ? "option.bin" : "Boot0001-8be4df61-93ca-11d2-aa0d-00e098032b8c");
        writeFileSync(file, c.bytes);
        const flags = c.raw ? ["--raw"] : [];
        const json = JSON.parse(spawnSync(options.devpath, ["boot", "--json", ...flags, file], { encoding: "utf8" }).stdout).entries[0];
        const listing = spawnSync(options.devpath, ["boot", "-v", "--root", noMachine, ...flags, file], { encoding: "utf8" }).stdout.split("\n");
        const line = (label) => {
          const found = listing.map((l) => new RegExp(`^  ${label} +(.*)$`).exec(l)).find((m) => m);
          return found ? found[1] : null;
        };
        const heading = listing.map((l) => /^\S+  (".*")$/.exec(l)).find((m) => m);
        const tool = { variable: line("variable"), attributes: line("attributes"), description: heading ? heading[1] : null,
                       optional: line("optional"), asText: line("as text"), fault: line("error"),
                       paths: (json.paths || []).map((p) => p.text) };
        const params = new URLSearchParams({ file: c.bytes.toString("base64"), name: c.raw ? "option.bin" : "Boot0001-8be4df61-93ca-11d2-aa0d-00e098032b8c" });
        if (c.readAs) params.set("as", c.readAs);
        await page.go("about:blank");
        await page.go(pageUrl + "#" + params.toString());
        const shown = await page.evaluate(`(() => {
          const text = (id) => { const e = document.getElementById(id); return e ? e.textContent : null; };
          const paths = [];
          for (let i = 0; text("canonical-" + i) !== null || text("fault-" + i) !== null; i++) paths.push(text("canonical-" + i));
          return { kind: document.getElementById("taken").dataset.kind, variable: text("variable-attributes"), attributes: text("attributes"),
                   description: text("description"), optional: text("optional-data"), asText: text("optional-text"),
                   fault: text("option-fault"), paths };
        })()`);
        {
          check(`kind of ${c.name}`, shown.kind === c.kind, `page ${shown.kind}`);
          for (const key of ["variable", "attributes", "description", "optional", "asText", "fault"])
            check(`${key} of ${c.name}`, shown[key] === tool[key], `page ${JSON.stringify(shown[key])}, devpath ${JSON.stringify(tool[key])}`);
          check(`paths of ${c.name}`, JSON.stringify(shown.paths) === JSON.stringify(tool.paths), `page ${JSON.stringify(shown.paths)}, devpath ${JSON.stringify(tool.paths)}`);
        }
      }
      // Pasted, the bytes are what they are: the clean variable file, the raw option, the path.
      for (const [name, bytes, kind] of [["a variable file", cases[0].bytes, "efivarfs"], ["a raw option", cases[11].bytes, "option"],
                                         ["a path", path, "path"], ["a damaged variable file", cases[8].bytes, "path"]]) {
        await page.go("about:blank");
        await page.go(pageUrl + "#" + new URLSearchParams({ in: bytes.toString("hex") }).toString());
        const taken = await page.evaluate(`document.getElementById("taken").dataset.kind`);
        check(`pasted, ${name} is read as ${kind}`, taken === kind, `page ${taken}`);
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
    await page.go("about:blank");
    await page.go(pageUrl + "#" + fragment);
  }
  // The mouse over the HD node's PartitionStart, for the picture.
  const box = await page.evaluate(`(() => {
    const item = [...document.querySelectorAll("li[data-field]")].find((e) => e.textContent.startsWith("PartitionStart"));
    item.scrollIntoView({ block: "center" });
    const r = item.getBoundingClientRect();
    return { x: r.left + 20, y: r.top + r.height / 2 };
  })()`);
  await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: box.x, y: box.y });
  const marked = await page.evaluate(`document.querySelectorAll(".bytemap .b.hl").length`);
  check("the mouse over a field highlights its 8 bytes", marked === 8, `${marked} bytes`);
  const shot = await page.send("Page.captureScreenshot", { format: "png", captureBeyondViewport: true });
  writeFileSync(join(options.artifacts, "boot-entry.png"), Buffer.from(shot.data, "base64"));
  // The decoded part alone, smaller, as the README shows it (docs/web-page.png is one of these).
  const clip = await page.evaluate(`(() => {
    const r = document.getElementById("decoded").getBoundingClientRect();
    return { x: r.left + scrollX, y: r.top + scrollY, width: r.width, height: Math.min(r.height, 1400) };
  })()`);
  const small = await page.send("Page.captureScreenshot", { format: "png", captureBeyondViewport: true, clip: { ...clip, scale: 0.7 } });
  writeFileSync(join(options.artifacts, "boot-entry-small.png"), Buffer.from(small.data, "base64"));

  // At a phone's width nothing runs off the side.
  await page.send("Emulation.setDeviceMetricsOverride", { width: 375, height: 800, deviceScaleFactor: 2, mobile: true });
  await page.go("about:blank");
  await page.go(pageUrl + "#" + fragment);
  const width = await page.evaluate(`document.documentElement.scrollWidth`);
  check("reads at a phone's width", width <= 375, `${width} px wide`);
  const phone = await page.send("Page.captureScreenshot", { format: "png", captureBeyondViewport: true });
  writeFileSync(join(options.artifacts, "boot-entry-phone.png"), Buffer.from(phone.data, "base64"));

  const outside = page.requests.filter((url) => !/^(file|data|about):/.test(url));
  check("no request leaves the page", outside.length === 0, outside.join(", "));

  // From a local server the page works as well, and asks nothing but that server.
  const server = spawn("python3", ["-u", "-m", "http.server", "--bind", "127.0.0.1", "0", "--directory", resolve(options.page)],
                       { stdio: ["ignore", "pipe", "pipe"] });
  try {
    const port = await new Promise((ok, fail) => {
      let seen = "";
      const timer = setTimeout(() => fail(new Error(`http.server said: ${seen}`)), 20000);
      server.stdout.on("data", (chunk) => {
        seen += chunk;
        const m = /port (\d+)/.exec(seen);
        if (m) { clearTimeout(timer); ok(+m[1]); }
      });
    });
    const served = await browser.newPage();
    const origin = `http://127.0.0.1:${port}`;
    await served.go(`${origin}/index.html#in=${sample}`);
    const text = await served.evaluate(`document.getElementById("canonical-0").textContent`);
    check("the page works from python3 -m http.server", text === expected, text);
    const elsewhere = served.requests.filter((url) => !url.startsWith(origin + "/") && !/^(data|about):/.test(url));
    check("served, it asks only its server", elsewhere.length === 0, elsewhere.join(", "));
  } finally {
    server.kill();
  }
} finally {
  await browser.close();
}

console.log(`screenshots: ${join(options.artifacts, "boot-entry.png")}, boot-entry-small.png, boot-entry-phone.png`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
