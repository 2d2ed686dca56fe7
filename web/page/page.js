// The page over the device path module: reads what is pasted or dropped, decides what it is,
// shows its paths through the library, and turns path texts into bytes. It sends nothing and
// keeps nothing: the input is in the address's fragment.
"use strict";

// ---- The module ---------------------------------------------------------------------------

const Library = (() => {
  const binary = Uint8Array.from(atob(ModuleBase64), (c) => c.charCodeAt(0));
  const exports = new WebAssembly.Instance(new WebAssembly.Module(binary), {}).exports;
  const utf8 = new TextEncoder();
  const fromUtf8 = new TextDecoder("utf-8");
  // Views of the memory, made again when it grows (growing replaces its buffer).
  let buffer = null;
  let bytes8 = null;
  let words32 = null;
  function views() {
    if (buffer !== exports.memory.buffer) {
      buffer = exports.memory.buffer;
      bytes8 = new Uint8Array(buffer);
      words32 = new Uint32Array(buffer);
    }
  }

  // The record each call fills (ModuleResult in web/module/module_call.h).
  function result(address) {
    views();
    const w = address >>> 2;
    return { status: words32[w], fault: words32[w + 1], offset: words32[w + 2], consumed: words32[w + 3],
             output: words32[w + 4], outputSize: words32[w + 5], canonical: words32[w + 6], canonicalSize: words32[w + 7],
             extra: words32[w + 8], extraSize: words32[w + 9] };
  }
  let inputAt = 0;
  let inputCapacity = 0;
  function reserve(size) {
    if (size > inputCapacity) {
      const capacity = Math.max(size, 256);
      inputAt = exports.input_buffer(capacity);
      if (inputAt === 0) throw new Error("the module's pool refused the input");
      inputCapacity = capacity;
    }
    views();
  }
  function put(data) {
    reserve(data.length);
    bytes8.set(data, inputAt);
  }
  const text = (at, size) => fromUtf8.decode(new Uint8Array(buffer, at, size));
  const bytes = (at, size) => bytes8.slice(at, at + size);
  function cString(at) {
    views();
    let end = at;
    while (bytes8[end] !== 0) end++;
    return fromUtf8.decode(bytes8.subarray(at, end));
  }
  const NoMemory = "out of the module's memory";

  return {
    size: binary.length,
    // Bytes to text: {text, consumed} or {fault, offset} (a byte of the path).
    // The page's most frequent call reads the record's words in place.
    pathToText(path, displayOnly, shortcuts) {
      put(path);
      const at = exports.path_to_text(path.length, (displayOnly ? 1 : 0) | (shortcuts ? 2 : 0));
      views();
      const w = at >>> 2;
      if (words32[w] === 1) return { fault: cString(exports.path_fault_name(words32[w + 1])), offset: words32[w + 2] };
      if (words32[w] !== 0) return { fault: NoMemory, offset: 0 };
      return { text: text(words32[w + 4], words32[w + 5]), consumed: words32[w + 3] };
    },
    // Many texts in one call, read as one string: jobs [{path, flags}] (flags: 1 display-only,
    // 2 shortcuts, 4 efibootmgr style) give [{text, consumed, bounds, firstNode, nodeCount}]
    // (node N's text from bounds[2 (firstNode + N)] to the next entry) or
    // [{fault, offset}] (a byte of the path), in order.
    pathsToText(jobs) {
      let size = 12 * jobs.length;
      for (const job of jobs) size += job.path.length;
      reserve(size);
      let at = 12 * jobs.length;
      const table = inputAt >>> 2;
      for (let i = 0; i < jobs.length; i++) {
        const path = jobs[i].path;
        words32[table + 3 * i] = at;
        words32[table + 3 * i + 1] = path.length;
        words32[table + 3 * i + 2] = jobs[i].flags;
        bytes8.set(path, inputAt + at);
        at += path.length;
      }
      const r = result(exports.paths_to_text(jobs.length, size));
      if (r.status !== 0) return jobs.map(() => ({ fault: NoMemory, offset: 0 }));
      const all = text(r.output, r.outputSize);
      views();
      const records = r.extra >>> 2;
      // The node places of all the texts, copied once: each text names its first and its count.
      const bounds = words32.slice(records + 8 * jobs.length, records + (r.extraSize >>> 2));
      return jobs.map((job, i) => {
        const w = records + 8 * i;
        if (words32[w] === 1 && (job.flags & 4) === 0) return { fault: cString(exports.path_fault_name(words32[w + 1])), offset: words32[w + 2] };
        if (words32[w] !== 0) return { fault: NoMemory, offset: 0 };
        return { text: all.substr(words32[w + 4], words32[w + 5]), consumed: words32[w + 3],
                 bounds, firstNode: words32[w + 6], nodeCount: words32[w + 7] };
      });
    },
    // A path text read as devpath bytes reads it, choice as DialectChoice (0 auto, 1 canonical,
    // 2 efibootmgr, 3 legacy, 4 shell): {bytes, dialect, losses: ["character N: ..."]} or
    // {fault, offset}.
    readPathText(source, choice) {
      const encoded = utf8.encode(source);
      put(encoded);
      const r = result(exports.read_path_text(encoded.length, choice));
      if (r.status === 1) return { fault: text(r.output, r.outputSize), offset: r.offset };
      if (r.status !== 0) return { fault: NoMemory, offset: 0 };
      const losses = r.consumed === 0 ? [] : text(r.canonical, r.canonicalSize).split("\n").slice(0, r.consumed);
      return { bytes: bytes(r.output, r.outputSize), dialect: ReaderNames[r.fault], losses, lossOffset: r.offset };
    },
    // Bytes that may be a boot entry, read by devpath's load-option reader: mode 0 decides what
    // they are, 1 reads a load option, 2 an efivarfs file. {kind, base, variableAttributes,
    // hasAttributes, attributes, listLength, hasDescription, descriptionEnd, listStart, listEnd,
    // optionalLocated, optionalText, optionalTextLength, fault, faultOffset, paths: [{start, end,
    // closed}]}, offsets in the input; fault null for a sound option.
    readBootBytes(data, mode) {
      put(data);
      const r = result(exports.read_boot_bytes(data.length, mode));
      if (r.status !== 0) return null;
      views();
      const w = r.extra >>> 2;
      const word = (i) => words32[w + i];
      const base = word(1);
      const paths = [];
      for (let i = 0; i < word(17); i++)
        paths.push({ start: base + word(18 + 3 * i), end: base + word(19 + 3 * i), closed: word(20 + 3 * i) === 1 });
      return { kind: BootKinds[word(0)], base, variableAttributes: word(2), hasAttributes: word(3) === 1,
               attributes: word(4), listLength: word(5), hasDescription: word(6) === 1,
               descriptionEnd: base + word(7), listStart: base + word(8), listEnd: base + word(9),
               optionalLocated: word(10) === 1, optionalText: OptionalTextKinds[word(11)], optionalTextLength: word(12),
               fault: word(13) === 0 ? null : text(word(15), word(16)), faultOffset: word(14), paths };
    },
    // The field table: kinds by "type,subtype", each {name, fields: [{name, shape, offset, width}]}.
    fields() {
      const kinds = new Map();
      const base = exports.node_field_rows();
      views();
      const view = new DataView(buffer);
      for (let i = 0; i < exports.node_field_row_count(); i++) {
        const at = base + i * 12;
        const key = view.getUint8(at) + "," + view.getUint8(at + 1);
        const row = { shape: view.getUint8(at + 2), offset: view.getUint16(at + 4, true),
                      width: view.getUint16(at + 6, true), name: cString(view.getUint32(at + 8, true)) };
        if (row.shape === 0) kinds.set(key, { name: row.name, fields: [] });
        else kinds.get(key).fields.push(row);
      }
      return kinds;
    },
  };
})();

const ReaderNames = ["auto", "canonical", "efibootmgr", "legacy", "shell"];
const BootKinds = ["path", "option", "efivarfs"]; // BootBytesKind
const OptionalTextKinds = [null, "UCS-2", "ASCII", "UTF-8"]; // OptionalTextKind
const Shape = { Integer: 1, Guid: 2, Bytes: 3, Tail: 4, TailUcs2: 5, TailAscii: 6 };
const Kinds = Library.fields();
const TypeNames = { 1: "Hardware", 2: "ACPI", 3: "Messaging", 4: "Media", 5: "BBS", 0x7f: "End" };

// ---- Small helpers ------------------------------------------------------------------------

const $ = (id) => document.getElementById(id);
function el(tag, attributes, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes || {})) {
    if (key === "class") node.className = value;
    else if (key.startsWith("data-")) node.setAttribute(key, value);
    else node[key] = value;
  }
  for (const child of children) {
    if (child !== null && child !== undefined) node.append(child);
  }
  return node;
}
const hex2 = (b) => b.toString(16).toUpperCase().padStart(2, "0");
const hexOf = (bytes) => Array.from(bytes, hex2).join("");
const offsetText = (n) => "0x" + n.toString(16).toUpperCase();
const u16 = (b, at) => b[at] | (b[at + 1] << 8);
function base64Of(bytes) {
  let s = "";
  for (const b of bytes) s += String.fromCharCode(b);
  return btoa(s);
}
function guidText(b, at) {
  const h = (from, to) => hexOf(b.slice(at + from, at + to));
  const le = (from, n) => hexOf(b.slice(at + from, at + from + n).reverse());
  return `${le(0, 4)}-${le(4, 2)}-${le(6, 2)}-${h(8, 10)}-${h(10, 16)}`;
}
// Control characters as escapes, as the tools show firmware texts (devpath's ShownText).
function shown(text, escapeBackslash) {
  let out = "";
  for (const ch of text) {
    const c = ch.codePointAt(0);
    if (ch === "\t") out += "\\t";
    else if (ch === "\n") out += "\\n";
    else if (ch === "\r") out += "\\r";
    else if (c < 0x20 || c === 0x7f) out += "\\x" + hex2(c);
    else if ((c >= 0x80 && c <= 0x9f) || c === 0x2028 || c === 0x2029 || (c >= 0x202a && c <= 0x202e) ||
             (c >= 0x2066 && c <= 0x2069) || (c >= 0xd800 && c <= 0xdfff))
      out += "\\u" + c.toString(16).toUpperCase().padStart(4, "0");
    else if (ch === "\\" && escapeBackslash) out += "\\\\";
    else out += ch;
  }
  return out;
}
function ucs2(bytes, from, to) {
  let s = "";
  for (let at = from; at + 1 < to; at += 2) s += String.fromCharCode(u16(bytes, at));
  return s;
}

// ---- What the input is --------------------------------------------------------------------

// Text as bytes: a hexdump -C or xxd dump, hexadecimal with any separators, or base64. Returns
// {bytes, form} or {error}.
function textToBytes(source) {
  const text = source.replace(/^\uFEFF/, "").trim();
  if (text === "") return { error: "" };
  const lines = text.split(/\r?\n/).filter((l) => l.trim() !== "");
  // hexdump -C: "00000000  02 01 0c 00 ...  |....|"; xxd: "00000000: 0201 0c00 ...  ....".
  const hexdump = /^([0-9a-fA-F]{6,16})\s+((?:[0-9a-fA-F]{2}\s{1,2}){1,16})\s*(\|.*\|)?\s*$/;
  const xxd = /^([0-9a-fA-F]{6,16}):\s+((?:[0-9a-fA-F]{2,4}\s)+)\s*(.*)$/;
  const dumpOf = (pattern, form) => {
    if (!lines.every((l) => pattern.test(l + " ") || /^[0-9a-fA-F]{6,16}\s*$/.test(l))) return null;
    const out = [];
    for (const l of lines) {
      const m = pattern.exec(l + " ");
      if (!m) continue;
      const at = parseInt(m[1], 16);
      const digits = m[2].replace(/\s+/g, "");
      if (at !== out.length) return { error: `${form}: the line at offset ${offsetText(at)} does not follow the one before` };
      for (let i = 0; i + 1 < digits.length; i += 2) out.push(parseInt(digits.substr(i, 2), 16));
    }
    return { bytes: Uint8Array.from(out), form };
  };
  if (lines.some((l) => /\|.*\|\s*$/.test(l)) || lines.every((l) => /^[0-9a-fA-F]{6,16}\s{2}/.test(l))) {
    const dump = dumpOf(hexdump, "a hexdump -C dump");
    if (dump) return dump;
  }
  if (lines.every((l) => /^[0-9a-fA-F]{6,16}:/.test(l))) {
    const dump = dumpOf(xxd, "an xxd dump");
    if (dump) return dump;
  }
  // Hexadecimal: digits with white space, ":", "-", ",", ";", "0x" or "\x" before bytes, braces.
  const stripped = text.replace(/0x|\\x/gi, " ").replace(/[\s:,;\-{}[\]]+/g, "");
  if (/^[0-9a-fA-F]+$/.test(stripped)) {
    if (stripped.length % 2 !== 0) return { error: `hexadecimal text with an odd number of digits (${stripped.length})` };
    // Words of one digit between separators ("0x1, 0x2") are bytes too: pad them.
    const words = text.replace(/0x|\\x/gi, " ").split(/[\s:,;\-{}[\]]+/).filter((w) => w !== "");
    const digits = words.every((w) => w.length % 2 === 0) ? stripped : words.map((w) => w.padStart(2, "0")).join("");
    const out = new Uint8Array(digits.length / 2);
    for (let i = 0; i < out.length; i++) out[i] = parseInt(digits.substr(i * 2, 2), 16);
    return { bytes: out, form: "hexadecimal text" };
  }
  const compact = text.replace(/\s+/g, "");
  if (/^[A-Za-z0-9+/]+={0,2}$/.test(compact) && compact.length % 4 === 0) {
    try {
      return { bytes: Uint8Array.from(atob(compact), (c) => c.charCodeAt(0)), form: "base64" };
    } catch (e) { /* not base64 after all */ }
  }
  const bad = text.search(/[^0-9a-fA-F\s:,;\-{}[\]xX\\]/);
  return { error: `neither hexadecimal, a hexdump -C or xxd dump, nor base64: character ${bad} ("${text[bad]}") fits none` };
}

// A file's bytes that are hexadecimal or dump text, as `devpath text` reads a file: printable
// text of which nothing but hex digits and separators stands outside a dump's text column.
function looksLikeText(bytes) {
  if (bytes.length === 0) return false;
  for (const b of bytes) {
    if (!(b === 9 || b === 10 || b === 13 || (b >= 0x20 && b < 0x7f))) return false;
  }
  return true;
}

// Walks a device path's nodes as the library's NodeWalker does: whole nodes until the end node,
// or the place where the bytes stop being a path.
function walk(bytes, from, to) {
  const nodes = [];
  let at = from;
  while (true) {
    if (at === to) return { nodes, end: at, fault: "missing end" };
    if (to - at < 4) return { nodes, end: at, fault: "header" };
    const length = u16(bytes, at + 2);
    if (length < 4 || at + length > to) return { nodes, end: at, fault: "length" };
    nodes.push({ offset: at, type: bytes[at], subType: bytes[at + 1], length });
    at += length;
    if (bytes[at - length] === 0x7f && bytes[at - length + 1] === 0xff) return { nodes, end: at, fault: null };
  }
}

// ---- Showing a path -----------------------------------------------------------------------

function fieldValue(bytes, node, field) {
  const start = node.offset + field.offset;
  const stop = field.width === 0 ? node.offset + node.length : start + field.width;
  const slice = bytes.slice(start, stop);
  switch (field.shape) {
    case Shape.Integer: {
      let v = 0n;
      for (let i = slice.length - 1; i >= 0; i--) v = (v << 8n) | BigInt(slice[i]);
      return "0x" + v.toString(16).toUpperCase() + (v > 9n ? ` (${v})` : "");
    }
    case Shape.Guid: return guidText(bytes, start);
    case Shape.TailUcs2: return `"${shown(ucs2(bytes, start, stop).replace(/\0+$/, ""), false)}"`;
    case Shape.TailAscii: return `"${shown(String.fromCharCode(...slice).replace(/\0+$/, ""), false)}"`;
    default: return slice.length ? hexOf(slice) : "(none)";
  }
}

// The fields of a node that lie inside it, header first; a kind without a table row is a
// header and data.
function nodeFields(node) {
  const kind = Kinds.get(node.type + "," + node.subType);
  const fields = [{ name: "Header", shape: Shape.Bytes, offset: 0, width: 4 }];
  for (const f of kind ? kind.fields : [{ name: "Data", shape: Shape.Tail, offset: 4, width: 0 }]) {
    if (f.offset >= node.length && !(f.width === 0 && f.offset === node.length)) continue;
    if (f.width !== 0 && f.offset + f.width > node.length) continue;
    fields.push(f);
  }
  return { name: kind ? kind.name : `Type ${offsetText(node.type)}`, fields };
}

let highlightOwner = null;
function clearHighlight() {
  if (!highlightOwner) return;
  for (const e of highlightOwner.querySelectorAll(".hl")) e.classList.remove("hl");
}
// Marks node Node (and field Field of it, when given) in the text, the table and the byte map.
function highlight(root, node, field) {
  clearHighlight();
  highlightOwner = root;
  for (const e of root.querySelectorAll(`[data-node="${node}"]`)) {
    if (e.classList.contains("b")) {
      if (field === undefined || e.dataset.field === String(field)) e.classList.add("hl");
    } else if (e.classList.contains("node") || e.tagName === "TR") {
      e.classList.add("hl");
    } else if (e.tagName === "LI" && field !== undefined && e.dataset.field === String(field)) {
      e.classList.add("hl");
    }
  }
}
function hoverable(root, target) {
  const on = () => highlight(root, +target.dataset.node,
                             target.dataset.field === undefined ? undefined : +target.dataset.field);
  target.addEventListener("mouseover", on);
  target.addEventListener("focus", on);
}

// A path's text with each node's piece in a span of its own, at the places the module gave
// (what lies between them, "/", stays plain text). Node i of the walk is node i of the places;
// the end-of-path node has no text.
function textBlock(root, label, result, id) {
  const block = el("div", { class: "text mono", id });
  let at = 0;
  for (let i = 0; i < result.nodeCount; i++) {
    const start = result.bounds[2 * (result.firstNode + i)];
    const end = result.bounds[2 * (result.firstNode + i) + 1];
    if (start > at) block.append(result.text.substring(at, start));
    const span = el("span", { class: "node", tabIndex: 0, "data-node": i }, result.text.substring(start, end));
    hoverable(root, span);
    block.append(span);
    at = end;
  }
  if (at < result.text.length) block.append(result.text.substring(at));
  return el("div", { class: "out" }, el("h4", {}, label), block);
}

const Columns = () => (matchMedia("(max-width: 40rem)").matches ? 8 : 16);

function byteMap(root, bytes, from, to, nodes, faultAt) {
  const map = el("div", { class: "bytemap mono", tabIndex: 0, role: "grid",
                          ariaLabel: "The path's bytes; arrow keys move from byte to byte" });
  const owner = new Map(); // byte offset -> [node, field]
  nodes.forEach((n, i) => {
    const { fields } = nodeFields(n);
    for (let at = n.offset; at < n.offset + n.length; at++) owner.set(at, [i, 0]);
    fields.forEach((f, j) => {
      const stop = f.width === 0 ? n.offset + n.length : n.offset + f.offset + f.width;
      for (let at = n.offset + f.offset; at < stop; at++) owner.set(at, [i, j]);
    });
  });
  const cells = [];
  const columns = Columns();
  for (let at = from; at < to; at++) {
    if ((at - from) % columns === 0) map.append(el("span", { class: "addr" }, offsetText(at - from)));
    const cell = el("span", { class: "b" }, hex2(bytes[at]));
    cell.dataset.offset = at - from;
    const own = owner.get(at);
    if (own) {
      const [i, j] = own;
      cell.classList.add("n" + (i % 6), i % 2 ? "odd" : "even");
      if (at === nodes[i].offset) cell.classList.add("start");
      if (j === 0) cell.classList.add("hdr");
      cell.dataset.node = i;
      cell.dataset.field = j;
      hoverable(root, cell);
      cell.title = `node ${i + 1}, ${nodeFields(nodes[i]).fields[j].name}, byte ${offsetText(at - from)}`;
    } else {
      cell.classList.add(faultAt !== null && at - from >= faultAt ? "bad" : "rest");
      cell.title = `byte ${offsetText(at - from)}, outside the path's nodes`;
    }
    map.append(cell);
    cells.push(cell);
  }
  // Keyboard: the arrows move a cursor over the bytes, which highlights as the mouse does.
  let cursor = -1;
  map.addEventListener("keydown", (event) => {
    const step = { ArrowRight: 1, ArrowLeft: -1, ArrowDown: columns, ArrowUp: -columns, Home: -Infinity, End: Infinity }[event.key];
    if (step === undefined || cells.length === 0) return;
    event.preventDefault();
    if (cursor >= 0) cells[cursor].classList.remove("cur");
    cursor = Math.min(cells.length - 1, Math.max(0, cursor < 0 ? 0 : cursor + step));
    const cell = cells[cursor];
    cell.classList.add("cur");
    if (cell.dataset.node !== undefined) highlight(root, +cell.dataset.node, +cell.dataset.field);
    else clearHighlight();
    map.setAttribute("aria-label", cell.title);
  });
  return map;
}

function nodeTable(root, bytes, from, nodes, fault) {
  const body = el("tbody");
  nodes.forEach((n, i) => {
    const { name, fields } = nodeFields(n);
    const list = el("ul");
    fields.forEach((f, j) => {
      const item = el("li", { tabIndex: 0, "data-node": i, "data-field": j },
                      el("span", { class: "mono" }, `${f.name} = ${fieldValue(bytes, n, f)}`));
      item.title = `bytes ${offsetText(n.offset - from + f.offset)}–${offsetText((f.width === 0 ? n.offset + n.length : n.offset + f.offset + f.width) - from - 1)}`;
      hoverable(root, item);
      list.append(item);
    });
    const row = el("tr", { "data-node": i },
      el("td", { class: "mono" }, offsetText(n.offset - from)),
      el("td", { class: "mono" }, `${offsetText(n.type)} ${TypeNames[n.type] || ""}`),
      el("td", { class: "mono" }, offsetText(n.subType)),
      el("td", { class: "mono" }, String(n.length)),
      el("td", {}, name),
      el("td", {}, list));
    body.append(row);
  });
  if (fault) {
    body.append(el("tr", { class: "faultrow" },
      el("td", { class: "mono" }, offsetText(fault.offset)),
      el("td", { colSpan: 5 }, `byte ${offsetText(fault.offset)}: ${fault.fault}`)));
  }
  const head = el("thead", {}, el("tr", {}, ...["Offset", "Type", "Subtype", "Length", "Name", "Fields"].map((h) => el("th", { scope: "col" }, h))));
  return el("div", { class: "table-wrap" }, el("table", { class: "nodes" }, head, body));
}

// The texts the page shows of each path of Bytes ([{start, end}]), made in one call: canonical,
// display-only and efibootmgr style.
function pathTexts(bytes, paths) {
  const jobs = [];
  for (const p of paths) {
    const path = bytes.subarray(p.start, p.end);
    jobs.push({ path, flags: 0 }, { path, flags: 1 }, { path, flags: 4 });
  }
  const texts = Library.pathsToText(jobs);
  return paths.map((p, i) => ({ canonical: texts[3 * i], display: texts[3 * i + 1], efibootmgr: texts[3 * i + 2] }));
}

// One device path of Bytes[From, To): its texts (pathTexts), nodes and byte map, or its fault.
function showPath(bytes, from, to, index, texts) {
  const root = el("div", { class: "path" });
  const path = bytes.slice(from, to);
  const { canonical, display, efibootmgr } = texts;
  const walked = walk(path, 0, path.length);
  const nodes = walked.nodes;
  if (canonical.fault !== undefined) {
    root.append(el("p", { class: "fault", id: `fault-${index}` },
                   `byte ${offsetText(canonical.offset)}: ${canonical.fault}`));
  } else {
    root.append(textBlock(root, "Canonical text", canonical, `canonical-${index}`));
    root.append(textBlock(root, "Display-only text", display, `display-${index}`));
    root.append(el("div", { class: "out" }, el("h4", {}, "efibootmgr style"),
      el("div", { class: "text mono", id: `efibootmgr-${index}` }, efibootmgr.text)));
    if (canonical.consumed < path.length) {
      root.append(el("p", { class: "note" }, `byte ${offsetText(canonical.consumed)}: ${path.length - canonical.consumed} bytes after the end-of-path node ignored`));
    }
  }
  const fault = canonical.fault !== undefined ? canonical : null;
  root.append(el("h4", {}, "Nodes"), nodeTable(root, path, 0, nodes, fault));
  root.append(el("h4", {}, "Bytes"),
              el("p", { class: "legend" }, "Each node is shaded, and underlined solid or dotted in turn; a bar marks its first byte, " +
                 "its header is in italics, bytes past a fault are hatched. Hover or focus a byte, a field or a node's text."),
              byteMap(root, path, 0, path.length, nodes, fault ? fault.offset : null));
  root.addEventListener("mouseleave", clearHighlight);
  return root;
}

// ---- Bytes to text: the whole input -------------------------------------------------------

// The words devpath boot -v gives the two attribute words.
function attributeWords(value) {
  let words = value & 1 ? "active, " : "inactive, ";
  if (value & 2) words += "force-reconnect, ";
  if (value & 8) words += "hidden, ";
  const category = value & 0x1f00;
  words += "category " + (category === 0 ? "boot" : category === 0x100 ? "app" : offsetText(category));
  const other = (value & ~0x1f0b) >>> 0;
  if (other !== 0) words += `, other bits ${offsetText(other)}`;
  return words;
}
function variableWords(value) {
  const words = ["NV", "BS", "RT", "HR", "AW", "AT", "AP", "EA"].filter((w, bit) => value & (1 << bit));
  const other = (value & ~0xff) >>> 0;
  if (other !== 0) words.push(`other bits ${offsetText(other)}`);
  return words.length === 0 ? "none" : words.join(", ");
}
const word32 = (value) => "0x" + value.toString(16).toUpperCase().padStart(8, "0");

// What the input is read as: decided by the module, or chosen (ReadAs's values are its modes).
const ReadAs = { decide: 0, option: 1, efivarfs: 2 };
// A file named as a Boot#### or Driver#### variable is read as one, faults and all, as
// devpath boot FILE reads it.
const VariableFileName = /^(Boot|Driver)[0-9A-F]{4}-[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$/;

function decode(bytes, form, fileName) {
  const out = $("decoded");
  out.replaceChildren();
  const choice = $("read-as").value;
  const mode = choice === "path" ? -1 : choice !== "decide" ? ReadAs[choice]
             : fileName !== undefined && VariableFileName.test(fileName) ? ReadAs.efivarfs : ReadAs.decide;
  const o = mode < 0 ? { kind: "path" } : Library.readBootBytes(bytes, mode);
  const kinds = { efivarfs: "an efivarfs file (attribute word, then a load option)", option: "a load option",
                  path: "a device path" };
  $("taken").textContent = `Read ${form} of ${bytes.length} bytes as ${kinds[o.kind]}.`;
  $("taken").dataset.kind = o.kind;
  if (o.kind === "path") {
    const [texts] = pathTexts(bytes, [{ start: 0, end: bytes.length }]);
    out.append(el("h3", {}, "Device path"), showPath(bytes, 0, bytes.length, 0, texts));
    return;
  }
  // As devpath boot -v shows an entry: the fields read before the fault, then the fault.
  const facts = el("dl", { class: "facts", id: "option" });
  const fact = (name, value, id) => facts.append(el("dt", {}, name), el("dd", { id }, value));
  const fileWhole = !(o.kind === "efivarfs" && bytes.length < 4);
  if (o.kind === "efivarfs" && fileWhole) fact("Variable attributes", `${word32(o.variableAttributes)}: ${variableWords(o.variableAttributes)}`, "variable-attributes");
  if (o.hasAttributes) fact("Attributes", `${word32(o.attributes)}: ${attributeWords(o.attributes)}`, "attributes");
  if (o.hasDescription) {
    fact("Description", `"${shown(ucs2(bytes, o.base + 6, o.descriptionEnd), true)}"`, "description");
    fact("File-path list", `${o.listLength} bytes, ${o.paths.length} path${o.paths.length === 1 ? "" : "s"}`, "list");
  }
  if (o.optionalLocated) {
    const data = bytes.subarray(o.listEnd);
    fact("Optional data", data.length === 0 ? "none" : `${offsetText(data.length)} bytes: ${hexOf(data)}`, "optional-data");
    if (o.optionalText !== null) {
      const at = data.subarray(0, o.optionalTextLength);
      const text = o.optionalText === "UCS-2" ? ucs2(at, 0, at.length) : new TextDecoder().decode(at);
      fact("As text", `"${shown(text, true)}"  (${o.optionalText})`, "optional-text");
    }
  }
  if (o.fault !== null) fact("Fault", `byte ${offsetText(o.faultOffset)}: ${o.fault}`, "option-fault");
  out.append(el("h3", {}, "Load option"), facts);
  // A path cut short by the fault is shown with an end node after its whole nodes, as devpath
  // shows it.
  const shownPaths = o.paths.map((p) => {
    if (p.closed) return { bytes, start: p.start, end: p.end };
    const closed = new Uint8Array(p.end - p.start + 4);
    closed.set(bytes.subarray(p.start, p.end));
    closed.set([0x7f, 0xff, 0x04, 0x00], p.end - p.start);
    return { bytes: closed, start: 0, end: closed.length };
  });
  const texts = shownPaths.map((p) => pathTexts(p.bytes, [p])[0]);
  o.paths.forEach((p, i) => {
    const cut = p.closed ? "" : `, cut short: ${p.end - p.start} valid bytes, shown with an end node`;
    out.append(el("h3", {}, `Path ${i + 1} (bytes ${offsetText(p.start - o.base)}–${offsetText(p.end - o.base - 1)} of the option${cut})`),
               showPath(shownPaths[i].bytes, shownPaths[i].start, shownPaths[i].end, i, texts[i]));
  });
}

let lastFile = null; // {name, bytes}: a dropped or opened file, as the fragment holds it
function decodeInput() {
  $("taken").textContent = "";
  $("decoded").replaceChildren();
  if (lastFile) {
    if (looksLikeText(lastFile.bytes)) {
      const read = textToBytes(new TextDecoder().decode(lastFile.bytes));
      if (read.error === undefined) return decode(read.bytes, `the file ${lastFile.name}, ${read.form},`, lastFile.name);
    }
    return decode(lastFile.bytes, `the file ${lastFile.name}`, lastFile.name);
  }
  const read = textToBytes($("input").value);
  if (read.error !== undefined) {
    if (read.error) $("decoded").append(el("p", { class: "fault", id: "input-fault" }, read.error));
    return;
  }
  decode(read.bytes, read.form);
}

// ---- Text to bytes ------------------------------------------------------------------------

// --dialect as devpath reads it, in the module (auto: the canonical reader, and where it refuses
// or changes a written parameter, each dialect). Choice: "auto", "canonical" or a dialect's
// number. Astral characters are refused here, as UCS-2 has none.
function readPathText(source, choice) {
  // devpath names such a character by its byte in the UTF-8 it was given, and shows no caret.
  const astral = source.search(/[\u{10000}-\u{10FFFF}]/u);
  if (astral >= 0)
    return { fault: "a character above U+FFFF, which UCS-2 cannot hold", byte: new TextEncoder().encode(source.slice(0, astral)).length };
  const zero = source.indexOf("\0");
  if (zero >= 0) return { fault: "a 0 character cannot stand in a path text", offset: zero };
  const reader = choice === "auto" ? 0 : choice === "canonical" ? 1 : 2 + +choice;
  return Library.readPathText(source, reader);
}

function encode() {
  const out = $("encoded");
  out.replaceChildren();
  const source = $("pathtext").value;
  if (source.trim() === "") return;
  let r = readPathText(source, $("dialect").value);
  const lenient = $("lenient").checked;
  // A canonical reading that changed a written parameter is refused, as devpath refuses it.
  if (r.fault === undefined && r.losses.length > 0 && !lenient)
    r = { fault: r.losses[0].replace(/^character \d+: /, "") + " (--lenient accepts it)", offset: r.lossOffset };
  if (r.byte !== undefined) {
    out.append(el("p", { class: "fault", id: "encode-fault" }, `byte ${offsetText(r.byte)}: ${r.fault}`));
    return;
  }
  if (r.fault !== undefined) {
    out.append(el("p", { class: "fault", id: "encode-fault" }, `character ${r.offset}: ${r.fault}`),
               el("pre", { class: "caret", id: "encode-caret" }, source + "\n" + " ".repeat(r.offset) + "^"));
    return;
  }
  const lines = [];
  for (let i = 0; i < r.bytes.length; i += 12)
    lines.push("  " + Array.from(r.bytes.slice(i, i + 12), (b) => "0x" + hex2(b)).join(", ") + ",");
  const block = (label, id, text) => el("div", { class: "out" }, el("h4", {}, label), el("pre", { id, class: "mono" }, text));
  const canonical = Library.pathToText(r.bytes, false, false).text;
  out.append(el("p", { id: "encode-dialect", class: "note" },
                `Read as ${r.dialect} text, ${r.bytes.length} bytes.` + (r.dialect !== "canonical" ? ` Canonical: ${canonical}` : "")),
             ...r.losses.map((loss) => el("p", { class: "fault warning" }, loss.replace(/^(character \d+: )/, "$1warning: "))),
             block("Hexadecimal", "encode-hex", hexOf(r.bytes)),
             block("C array", "encode-c", `const uint8_t DevicePath[${r.bytes.length}] = {\n${lines.join("\n")}\n};`),
             block("Base64", "encode-base64", base64Of(r.bytes)));
}

// ---- The fragment -------------------------------------------------------------------------

function saveFragment() {
  const params = new URLSearchParams();
  if (lastFile) {
    params.set("file", base64Of(lastFile.bytes));
    params.set("name", lastFile.name);
  } else if ($("input").value.trim() !== "") {
    params.set("in", $("input").value);
  }
  if ($("pathtext").value.trim() !== "") params.set("text", $("pathtext").value);
  if ($("dialect").value !== "auto") params.set("dialect", $("dialect").value);
  if ($("lenient").checked) params.set("lenient", "1");
  if ($("read-as").value !== "decide") params.set("as", $("read-as").value);
  const fragment = params.toString();
  history.replaceState(null, "", fragment ? "#" + fragment : location.pathname + location.search);
}

function loadFragment() {
  const params = new URLSearchParams(location.hash.slice(1));
  lastFile = null;
  if (params.has("file")) {
    try {
      lastFile = { name: params.get("name") || "file", bytes: Uint8Array.from(atob(params.get("file")), (c) => c.charCodeAt(0)) };
    } catch (e) { lastFile = null; }
  }
  $("input").value = lastFile ? "" : params.get("in") || "";
  $("input").placeholder = lastFile ? `(the file ${lastFile.name}: type here to replace it)` : "02 01 0C 00 D0 41 03 0A 00 00 00 00 7F FF 04 00";
  $("pathtext").value = params.get("text") || "";
  $("dialect").value = ["canonical", "0", "1", "2"].includes(params.get("dialect")) ? params.get("dialect") : "auto";
  $("lenient").checked = params.get("lenient") === "1";
  $("read-as").value = ["efivarfs", "option", "path"].includes(params.get("as")) ? params.get("as") : "decide";
  decodeInput();
  encode();
}

function takeFile(file) {
  if (!file) return;
  if (file.size > 1 << 20) {
    $("taken").textContent = `The file ${file.name} has ${file.size} bytes; the page reads at most 1 MiB.`;
    return;
  }
  file.arrayBuffer().then((buffer) => {
    lastFile = { name: file.name, bytes: new Uint8Array(buffer) };
    $("input").value = "";
    $("input").placeholder = `(the file ${file.name}: type here to replace it)`;
    decodeInput();
    saveFragment();
  });
}

$("input").addEventListener("input", () => { lastFile = null; decodeInput(); saveFragment(); });
$("pathtext").addEventListener("input", () => { encode(); saveFragment(); });
$("dialect").addEventListener("change", () => { encode(); saveFragment(); });
$("lenient").addEventListener("change", () => { encode(); saveFragment(); });
$("read-as").addEventListener("change", () => { decodeInput(); saveFragment(); });
$("file").addEventListener("change", (event) => takeFile(event.target.files[0]));
$("clear").addEventListener("click", () => {
  lastFile = null;
  $("input").value = "";
  $("file").value = "";
  $("input").placeholder = "02 01 0C 00 D0 41 03 0A 00 00 00 00 7F FF 04 00";
  decodeInput();
  saveFragment();
});
const area = $("input");
area.addEventListener("dragover", (event) => { event.preventDefault(); area.classList.add("dragging"); });
area.addEventListener("dragleave", () => area.classList.remove("dragging"));
area.addEventListener("drop", (event) => {
  event.preventDefault();
  area.classList.remove("dragging");
  if (event.dataTransfer.files.length > 0) takeFile(event.dataTransfer.files[0]);
  else { area.value = event.dataTransfer.getData("text/plain"); lastFile = null; decodeInput(); saveFragment(); }
});
addEventListener("hashchange", loadFragment);
matchMedia("(max-width: 40rem)").addEventListener("change", decodeInput);
$("module-size").textContent = `devpath.wasm, ${Library.size} bytes, embedded in module.js`;
loadFragment();
