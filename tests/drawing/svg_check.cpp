/*
 * Parses the SVG anew with libxml2 on each call and walks the tree for the wanted elements. Doc
 * frees the tree on return, so results are copied into std::string first. Unparsable input gives
 * an empty list, so an empty list alone does not prove that the SVG is well-formed.
 */
#include "svg_check.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <functional>
#include <memory>

namespace pf::test {

namespace {
struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

Doc parse(const std::string& svg) {
  return Doc(xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "drawing.svg", "UTF-8",
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

// Visits a node before its children and then its siblings, which yields document order.
void walk(xmlNode* n, const std::function<void(xmlNode*)>& fn) {
  for (; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE) fn(n);
    walk(n->children, fn);
  }
}

// Takes ownership of s: the text is copied before xmlFree, and null becomes an empty string.
std::string str(xmlChar* s) {
  std::string r = s ? reinterpret_cast<const char*>(s) : "";
  xmlFree(s);
  return r;
}
} // namespace

bool parsesAsXml(const std::string& svg, std::string* why) {
  Doc d = parse(svg);
  if (!d && why) {
    // The parse options silence printing only; libxml2 still keeps the last error.
    const xmlError* e = xmlGetLastError();
    *why = e && e->message ? e->message : "unknown XML error";
  }
  return d != nullptr;
}

std::vector<std::string> attrValues(const std::string& svg, const std::string& elem,
                                    const std::string& attr) {
  std::vector<std::string> out;
  Doc d = parse(svg);
  if (!d) return out;
  walk(xmlDocGetRootElement(d.get()), [&](xmlNode* n) {
    if (elem == reinterpret_cast<const char*>(n->name)) {
      xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(attr.c_str()));
      if (v) out.push_back(str(v));
    }
  });
  return out;
}

std::vector<std::string> elemTexts(const std::string& svg, const std::string& elem) {
  std::vector<std::string> out;
  Doc d = parse(svg);
  if (!d) return out;
  walk(xmlDocGetRootElement(d.get()), [&](xmlNode* n) {
    if (elem == reinterpret_cast<const char*>(n->name)) out.push_back(str(xmlNodeGetContent(n)));
  });
  return out;
}

} // namespace pf::test
