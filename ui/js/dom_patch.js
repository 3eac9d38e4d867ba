// Brings a node on the page in line with a freshly built one, changing only what differs: the browser then
// restyles and repaints the few attributes and texts a keystroke changed instead of a whole new subtree,
// and nodes the user is working with (an open table, a focused row) stay where they are.
//
// Two elements are taken for the same one only when tag and class agree: a button of another class is
// another button with other listeners, so it replaces the old one instead of taking over its listeners.
// The open state of <details> belongs to the user and is never patched.

function sameKind(a, b) {
  if (a.nodeType !== b.nodeType || a.nodeName !== b.nodeName) return false;
  if (a.nodeType !== Node.ELEMENT_NODE) return true;
  return (a.getAttribute("class") || "") === (b.getAttribute("class") || "");
}

function patchAttributes(live, next) {
  const keepOpen = live.nodeName === "DETAILS";
  const have = live.attributes;
  for (let i = have.length - 1; i >= 0; i--) {
    const attr = have[i];
    if (keepOpen && attr.name === "open") continue;
    if (!next.hasAttributeNS(attr.namespaceURI, attr.localName)) live.removeAttributeNS(attr.namespaceURI, attr.localName);
  }
  const want = next.attributes;
  for (let i = 0; i < want.length; i++) {
    const attr = want[i];
    if (keepOpen && attr.name === "open") continue;
    if (live.getAttributeNS(attr.namespaceURI, attr.localName) !== attr.value) live.setAttributeNS(attr.namespaceURI, attr.name, attr.value);
  }
}

// Makes `live`'s children match `next`'s, moving the new nodes over where they differ; `next` is used up.
export function patchChildren(live, next) {
  const have = Array.from(live.childNodes);
  const want = Array.from(next.childNodes);
  const n = Math.min(have.length, want.length);
  for (let i = 0; i < n; i++) patchNode(have[i], want[i]);
  for (let i = n; i < have.length; i++) have[i].remove();
  for (let i = n; i < want.length; i++) live.append(want[i]);
}

// Patches `live` into `next`'s form, or puts `next` in its place; returns the node now on the page.
export function patchNode(live, next) {
  if (!sameKind(live, next)) {
    live.replaceWith(next);
    return next;
  }
  if (live.nodeType === Node.TEXT_NODE || live.nodeType === Node.COMMENT_NODE) {
    if (live.data !== next.data) live.data = next.data;
    return live;
  }
  // Most of a drawing or a table is the same after a keystroke; the browser compares a subtree natively.
  if (live.nodeType === Node.ELEMENT_NODE && !live.isEqualNode(next)) {
    patchAttributes(live, next);
    patchChildren(live, next);
  }
  return live;
}
