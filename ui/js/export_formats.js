// CVExportFormats: the one table of every file the application writes, its label, the fabrication modes
// that offer it, its file type and the inputs its generator needs.

function entry(e) {
  return Object.freeze({ ...e, modes: Object.freeze([...e.modes]), requires: Object.freeze([...e.requires]) });
}

const TABLE = Object.freeze([
  entry({
    id: "component-dxf", scope: "component", label: "Flat Pattern DXF", extension: "dxf", mime: "application/dxf",
    modes: ["AUTO"], action: "", hint: "", requires: ["exporter", "geometry"],
    run: (o) => o.exporter.dxf(o.geometry, o.config),
  }),
  entry({
    id: "component-svg", scope: "component", label: "Drawing SVG", extension: "svg", mime: "image/svg+xml",
    modes: ["AUTO"], action: "", hint: "", requires: ["exporter", "geometry"],
    run: (o) => o.exporter.svg(o.geometry),
  }),
  entry({
    id: "component-pdf", scope: "component", label: "Work Order PDF", extension: "pdf", mime: "application/pdf",
    modes: ["MANUAL", "AUTO"], action: "", hint: "", requires: ["makePdf"],
    run: async (o) => ({ data: await o.makePdf() }),
  }),
  entry({
    id: "component-program", scope: "component", label: "CNC Machine Program", extension: "", mime: "",
    modes: ["AUTO"], action: "machine", hint: "Program and trial run for this fitting's cut pieces", requires: ["machine"],
    run: (o) => o.machine.program(),
  }),
  entry({
    id: "nesting-dxf", scope: "nesting", label: "Nested Sheet DXF", extension: "dxf", mime: "application/dxf",
    modes: ["AUTO"], action: "dxf", hint: "For CAD / CAM software", requires: ["api", "layout"],
    run: (o) => o.api.AutoExporter.dxf(o.layout, o.config),
  }),
  entry({
    id: "nesting-program", scope: "nesting", label: "CNC Machine Program", extension: "", mime: "",
    modes: ["AUTO"], action: "layer-machine", hint: "Configure machine & feed", requires: ["api", "layout", "config"],
    run: async (o) => {
      const out = await o.api.AutoExporter.export(o.layout, o.config);
      return out && { data: out.text, extension: out.extension, mime: out.mime };
    },
  }),
  entry({
    id: "nesting-project", scope: "nesting", label: "Nesting Project JSON", extension: "json", mime: "application/json",
    modes: ["AUTO"], action: "project", hint: "Save to resume later", requires: ["layout"],
    run: async (o) => ({ data: await o.layout.serialize() }),
  }),
]);

function get(id) {
  const e = TABLE.find((x) => x.id === id);
  if (!e) throw new Error("Unknown export format: " + id);
  return e;
}

function list(scope, mode) {
  return TABLE.filter((e) => e.scope === scope && (!mode || e.modes.includes(mode)));
}

function supports(id, mode) {
  return get(id).modes.includes(mode);
}

function file(id, output) {
  const e = get(id);
  const extension = e.extension || (output && output.extension) || "";
  const mime = e.mime || (output && output.mime) || "";
  if (!extension || !mime) throw new Error("Machine program is missing its actual file format");
  return { extension, mime };
}

async function generate(id, options) {
  const e = get(id);
  const o = options || {};
  for (const name of e.requires) {
    if (o[name] === undefined || o[name] === null) throw new Error("Format is missing generation parameter: " + id + "/" + name);
  }
  const output = await e.run(o);
  if (!output || output.data === undefined || output.data === null) throw new Error("Format did not produce a file: " + id);
  const { extension, mime } = file(id, output);
  return { extension, mime, data: output.data };
}

export const CVExportFormats = Object.freeze({ get, list, supports, file, generate, entries: TABLE });
