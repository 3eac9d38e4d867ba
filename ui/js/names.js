// File names offered to the save dialog or the browser download.

// The host refuses a file name longer than this many bytes of UTF-8, extension included.
export const NAME_BYTES_MAX = 180;
export const NAME_CHARS_MAX = 60;

const utf8 = new TextEncoder();

function characters(text) {
  if (typeof Intl !== "undefined" && Intl.Segmenter) {
    return Array.from(new Intl.Segmenter(undefined, { granularity: "grapheme" }).segment(text), (s) => s.segment);
  }
  return Array.from(text);
}

// Separators and control characters become "_", white space runs become "_", then the name is cut to
// 60 characters — never inside a character (a surrogate pair or a combined glyph stays whole) and never
// so long that name plus `ext` exceed the host's byte limit.
export function safeName(text, ext = "") {
  const cleaned = String(text ?? "")
    .replace(/[\\/:*?"<>|\r\n\t]+/g, "_")
    .replace(/\s+/g, "_");
  let budget = NAME_BYTES_MAX - utf8.encode(ext).length;
  let out = "";
  let codePoints = 0;
  for (const ch of characters(cleaned)) {
    const n = Array.from(ch).length;
    const bytes = utf8.encode(ch).length;
    if (codePoints + n > NAME_CHARS_MAX || bytes > budget) break;
    out += ch;
    codePoints += n;
    budget -= bytes;
  }
  return out;
}

// A work order's file name a shop can read and sort: the fitting's short name (before its bracketed list of
// variants), the configuration in use, "WO" and the number, in words joined by single hyphens —
// "90-Tee-Concentric-WO-CV-261230-008". Only letters and digits of any script are kept.
export function workOrderFileName(model, no) {
  const short = String(model.name || "").replace(/\s*\(.*$/, "");
  const mode = (model.modes || []).find((o) => o.id === model.mode);
  const words = [short, mode ? mode.title : "", "WO", no].join(" ");
  const name = words.replace(/[^\p{L}\p{N}]+/gu, "-").replace(/^-+|-+$/g, "");
  return safeName(name, ".pdf");
}

const two = (n) => String(n).padStart(2, "0");

// Local time as MM-DD HH:MM; file names use its first five characters.
export function stamp(now = new Date()) {
  return `${two(now.getMonth() + 1)}-${two(now.getDate())} ${two(now.getHours())}:${two(now.getMinutes())}`;
}

export function monthDay(now = new Date()) {
  return stamp(now).slice(0, 5);
}
