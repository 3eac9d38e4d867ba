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

const two = (n) => String(n).padStart(2, "0");

// Local time as MM-DD HH:MM; file names use its first five characters.
export function stamp(now = new Date()) {
  return `${two(now.getMonth() + 1)}-${two(now.getDate())} ${two(now.getHours())}:${two(now.getMinutes())}`;
}

export function monthDay(now = new Date()) {
  return stamp(now).slice(0, 5);
}
