"""Reads an exported drawing with third-party readers and reports what they saw, as one JSON object.

    export_check.py FILE...   one report per file, in order, as a JSON list:
      *.dxf  ezdxf: audit result, header units, entity counts per layer, arc and circle radii, extents per
             layer
      *.svg  the standard XML parser: root size, viewBox, layer groups and their elements

Run with Debian's python3 (the one that has python3-ezdxf). A file the reader refuses is reported with
"ok": false and the reader's message, never as an exception trace, so the C++ side can show it.
"""

import json
import sys


def check_dxf(path):
    import ezdxf
    from ezdxf import bbox
    from ezdxf.lldxf.encoding import decode_dxf_unicode

    out = {"ok": False}
    with open(path, "rb") as f:
        raw = f.read()
    non_ascii = [i for i, b in enumerate(raw) if b > 0x7E or (b < 0x20 and b not in (0x0D, 0x0A))]
    out["asciiOnly"] = not non_ascii
    try:
        doc = ezdxf.readfile(path)
    except Exception as e:  # the reader's own refusal is the finding
        out["error"] = "%s: %s" % (type(e).__name__, e)
        return out
    auditor = doc.audit()
    out["errors"] = [str(getattr(e, "message", e)) for e in auditor.errors]
    out["fixes"] = [str(getattr(f, "message", f)) for f in auditor.fixes]
    out["version"] = doc.dxfversion
    out["insunits"] = doc.header.get("$INSUNITS", None)
    out["measurement"] = doc.header.get("$MEASUREMENT", None)
    msp = doc.modelspace()
    counts = {}
    types = {}
    by_layer = {}
    radii = {}
    texts = []
    for e in msp:
        layer = e.dxf.layer
        counts[layer] = counts.get(layer, 0) + 1
        key = layer + ":" + e.dxftype()
        types[key] = types.get(key, 0) + 1
        if e.dxftype() in ("ARC", "CIRCLE"):
            radii.setdefault(key, []).append(e.dxf.radius)
        by_layer.setdefault(layer, []).append(e)
        if e.dxftype() == "TEXT":
            # as a CAD program shows it: the \U+XXXX escapes taken as characters
            texts.append(decode_dxf_unicode(e.dxf.text))
    out["counts"] = counts
    out["types"] = types
    out["radii"] = radii
    out["texts"] = texts
    extents = {}
    geometry = []
    for layer, entities in by_layer.items():
        shapes = [e for e in entities if e.dxftype() != "TEXT"]
        geometry.extend(shapes)
        if shapes:
            ext = bbox.extents(shapes)
            extents[layer] = [ext.extmin.x, ext.extmin.y, ext.extmax.x, ext.extmax.y]
    out["extents"] = extents
    if geometry:
        ext = bbox.extents(geometry)
        out["geometryExtents"] = [ext.extmin.x, ext.extmin.y, ext.extmax.x, ext.extmax.y]
    out["ok"] = True
    return out


def check_svg(path):
    import xml.etree.ElementTree as ET

    ns = "{http://www.w3.org/2000/svg}"
    out = {"ok": False}
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        out["error"] = "ParseError: %s" % e
        return out
    out["root"] = root.tag
    out["width"] = root.get("width")
    out["height"] = root.get("height")
    view_box = root.get("viewBox")
    out["viewBox"] = [float(v) for v in view_box.split()] if view_box else None
    title = root.find(ns + "title")
    out["title"] = title.text if title is not None else None
    layers = {}
    dashed = {}
    texts = []
    for g in root.iter(ns + "g"):
        name = g.get("data-layer")
        if name is None:
            continue
        layers[name] = len(g.findall(ns + "path")) + len(g.findall(ns + "text"))
        dashed[name] = g.get("stroke-dasharray")
        texts.extend(t.text or "" for t in g.findall(ns + "text"))
    out["layers"] = layers
    out["dashes"] = dashed
    out["texts"] = texts
    out["ok"] = True
    return out


def main():
    reports = []
    for path in sys.argv[1:]:
        if path.endswith(".dxf"):
            reports.append(check_dxf(path))
        elif path.endswith(".svg"):
            reports.append(check_svg(path))
        else:
            reports.append({"ok": False, "error": "not a .dxf or .svg file: " + path})
    print(json.dumps(reports))
    return 0


if __name__ == "__main__":
    sys.exit(main())
