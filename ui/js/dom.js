// Small DOM builders. Every text that reaches the page goes in through textContent or an attribute, never
// through markup parsing, so a note, a name or an error text can never become elements.

export function el(tag, attrs, ...children) {
  const node = document.createElement(tag);
  setAttrs(node, attrs);
  append(node, children);
  return node;
}

export function setAttrs(node, attrs) {
  if (!attrs) return node;
  for (const [k, v] of Object.entries(attrs)) {
    if (v === undefined || v === null || v === false) continue;
    if (k === "class") node.className = v;
    else if (k === "text") node.textContent = String(v);
    else if (k === "dataset") Object.assign(node.dataset, v);
    else if (k === "style" && typeof v === "object") Object.assign(node.style, v);
    else if (k.startsWith("on") && typeof v === "function") node.addEventListener(k.slice(2), v);
    else if (k === "value") node.value = v;
    else if (k === "checked" || k === "disabled" || k === "hidden" || k === "selected" || k === "open")
      node[k] = !!v;
    else node.setAttribute(k, v === true ? "" : String(v));
  }
  return node;
}

export function append(node, children) {
  for (const c of children.flat(Infinity)) {
    if (c === undefined || c === null || c === false) continue;
    node.append(c instanceof Node ? c : document.createTextNode(String(c)));
  }
  return node;
}

export function clear(node) {
  while (node.firstChild) node.removeChild(node.firstChild);
  return node;
}

export function bold(text) {
  return el("b", null, text);
}

// Rich tips carry only bold spans and line breaks; they are rebuilt from a tiny token list instead of being
// parsed as markup ("<b>" / "</b>" / "<br>" are the only tags recognised, everything else stays text).
export function richText(text) {
  const frag = document.createDocumentFragment();
  let target = frag;
  for (const part of String(text ?? "").split(/(<\/?b>|<br\s*\/?>)/i)) {
    const tag = part.toLowerCase().replace(/\s+/g, "");
    if (tag === "<b>") {
      const b = document.createElement("b");
      frag.append(b);
      target = b;
    } else if (tag === "</b>") target = frag;
    else if (tag === "<br>" || tag === "<br/>") frag.append(document.createElement("br"));
    else if (part) target.append(document.createTextNode(part));
  }
  return frag;
}

const SVG_NS = "http://www.w3.org/2000/svg";

// An attribute's name begins after white space, a slash or the quote that closed the value before it, and
// no character reference spells one: a text with no "on" in such a place and no "href" anywhere has no event
// attribute and no address, and its elements' attributes need not be looked at one by one (on a drawing,
// most of the time it takes to put it on the page).
const MAYBE_ACTIVE = /[\s/"']on|href/i;

// Figures arrive as SVG text from the engine. They are parsed in an inert template (the HTML parser, about
// three times as fast as the XML one on a figure, and nothing in a template runs, loads or fires) and stripped
// of anything active (scripts, foreign content, event attributes, script addresses) before they are put in
// the page. Only a text that is one svg element is taken: markup that breaks out of it is left behind.
export function svgFromText(source) {
  const text = String(source ?? "");
  const template = document.createElement("template");
  template.innerHTML = text;
  const content = template.content;
  const root = content.firstElementChild;
  if (!root || root.namespaceURI !== SVG_NS || root.localName !== "svg" || content.childElementCount !== 1) return null;
  for (const node of content.childNodes) if (node !== root && (node.nodeType !== Node.TEXT_NODE || node.data.trim())) return null;
  for (const bad of Array.from(root.querySelectorAll("script, foreignObject, iframe, object, embed"))) bad.remove();
  if (!MAYBE_ACTIVE.test(text)) return document.adoptNode(root);
  const walk = [root, ...root.querySelectorAll("*")];
  for (const node of walk) {
    for (const attr of Array.from(node.attributes)) {
      const name = attr.name.toLowerCase();
      if (name.startsWith("on")) node.removeAttribute(attr.name);
      else if (name === "href" || name === "xlink:href") {
        const value = attr.value.trim().toLowerCase();
        if (!value.startsWith("#") && !value.startsWith("data:image/")) node.removeAttribute(attr.name);
      }
    }
  }
  return document.adoptNode(root);
}

export function svgEl(tag, attrs) {
  const node = document.createElementNS(SVG_NS, tag);
  for (const [k, v] of Object.entries(attrs || {})) node.setAttribute(k, String(v));
  return node;
}

export function nextFrame(fn) {
  if (typeof requestAnimationFrame === "function") return requestAnimationFrame(() => fn());
  return setTimeout(fn, 16);
}
