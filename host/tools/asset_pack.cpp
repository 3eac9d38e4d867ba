// Build step: packs every file below the interface folder into a generated C++ asset table.
//
//   asset_pack OUT.cpp UI_DIR [--extra /PATH=FILE]... [--injected FILE]...
//
// Each file is compressed with Brotli (22-bit window) and served by its path below UI_DIR with a leading "/".
// Files below UI_DIR/assets/ get a content hash in their served name ("/assets/startup-0123abcd4567.js"), and
// every mention of the plain name in an HTML file is rewritten to the hashed one. The SHA-256 hash source of
// every inline script of every HTML file, and of every script the host injects (--injected), goes into the
// table for the Content-Security-Policy. "/source.sha256" stamps the packed sources.
#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/hex.hpp"
#include "host/tools/inline_scripts.hpp"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string sha256Hex(const std::string& data) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), d);
  return pf::lowerHex(std::string_view(reinterpret_cast<const char*>(d), sizeof d));
}

std::string brotli(const std::string& data) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 16, '\0');
  size_t outSize = out.size();
  if (!BrotliEncoderCompress(9, 22, BROTLI_MODE_GENERIC, data.size(),
                             reinterpret_cast<const uint8_t*>(data.data()), &outSize,
                             reinterpret_cast<uint8_t*>(out.data())))
    throw std::runtime_error("Brotli compression failed");
  out.resize(outSize);
  return out;
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
    s.replace(pos, from.size(), to);
}

std::string cString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\')
      out += '\\', out += static_cast<char>(c);
    else if (c >= 0x20 && c < 0x7f)
      out += static_cast<char>(c);
    else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

struct Entry {
  std::string path;
  std::string content;
};

} // namespace

int main(int argc, char** argv) {
  try {
    if (argc < 3) {
      std::cerr << "usage: asset_pack OUT.cpp UI_DIR [--extra /PATH=FILE]... [--injected FILE]...\n";
      return 2;
    }
    fs::path out = argv[1];
    fs::path root = argv[2];
    std::vector<Entry> entries;
    std::vector<std::string> injected;
    for (int i = 3; i + 1 < argc; i += 2) {
      std::string flag = argv[i], value = argv[i + 1];
      if (flag == "--extra") {
        auto eq = value.find('=');
        if (eq == std::string::npos || value[0] != '/') throw std::runtime_error("--extra needs /PATH=FILE");
        entries.push_back({value.substr(0, eq), readFile(value.substr(eq + 1))});
      } else if (flag == "--injected") {
        injected.push_back(readFile(value));
      } else {
        throw std::runtime_error("unknown option " + flag);
      }
    }

    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
      std::string name = it->path().filename().string();
      if (name.empty() || name[0] == '.' || name.back() == '~') {
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file()) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());

    std::map<std::string, std::string> renamed; // plain served name -> hashed served name
    for (const auto& f : files) {
      std::string rel = "/" + fs::relative(f, root).generic_string();
      std::string content = readFile(f);
      if (rel.rfind("/assets/", 0) == 0) {
        fs::path p(rel);
        std::string hashed = p.parent_path().generic_string() + "/" + p.stem().string() + "-" +
                             sha256Hex(content).substr(0, 12) + p.extension().string();
        renamed[rel] = hashed;
        rel = hashed;
      }
      entries.push_back({rel, std::move(content)});
    }

    std::vector<std::string> hashes;
    std::string stamp;
    for (auto& e : entries) {
      if (e.path.size() > 5 && e.path.substr(e.path.size() - 5) == ".html") {
        for (const auto& [from, to] : renamed)
          replaceAll(e.content, from, to);
        for (const auto& script : pf::assets::inlineScripts(e.content))
          hashes.push_back(pf::assets::cspHashSource(script));
      }
      stamp += e.path + '\n' + sha256Hex(e.content) + '\n';
    }
    for (const auto& s : injected)
      hashes.push_back(pf::assets::cspHashSource(s));
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    entries.push_back({"/source.sha256", sha256Hex(stamp) + "\n"});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });
    for (size_t i = 1; i < entries.size(); ++i)
      if (entries[i].path == entries[i - 1].path)
        throw std::runtime_error("two assets share the path " + entries[i].path);

    std::ostringstream cpp;
    cpp << "// Generated by host/tools/asset_pack from the interface folder. Do not edit.\n"
        << "#include \"host/asset_table.hpp\"\n\nnamespace pf::assets {\nnamespace {\n";
    for (size_t i = 0; i < entries.size(); ++i) {
      std::string packed = brotli(entries[i].content);
      cpp << "const unsigned char A" << i << "[] = {";
      for (size_t k = 0; k < packed.size(); ++k)
        cpp << (k % 24 == 0 ? "\n" : "") << static_cast<unsigned>(static_cast<unsigned char>(packed[k]))
            << ',';
      cpp << "};\n";
    }
    cpp << "const AssetEntry TABLE[] = {\n";
    for (size_t i = 0; i < entries.size(); ++i)
      cpp << "  {" << cString(entries[i].path) << ", {A" << i << ", sizeof A" << i << "}, "
          << entries[i].content.size() << "},\n";
    cpp << "};\nconst std::string_view HASHES[] = {\n";
    for (const auto& h : hashes)
      cpp << "  " << cString(h) << ",\n";
    if (hashes.empty()) cpp << "  \"\",\n";
    cpp << "};\nconst std::string_view INJECTED[] = {\n";
    for (const auto& s : injected)
      cpp << "  " << cString(s) << ",\n";
    if (injected.empty()) cpp << "  \"\",\n";
    cpp << "};\n} // namespace\n\n"
        << "std::span<const AssetEntry> builtInAssets() { return TABLE; }\n"
        << "std::span<const std::string_view> builtInScriptHashes() { return std::span(HASHES)"
        << (hashes.empty() ? ".first(0)" : "") << "; }\n"
        << "std::span<const std::string_view> builtInInjectedScripts() { return std::span(INJECTED)"
        << (injected.empty() ? ".first(0)" : "") << "; }\n"
        << "} // namespace pf::assets\n";

    // Written whole: a half-written table must never be compiled.
    fs::path tmp = out;
    tmp += ".tmp";
    {
      std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
      o << cpp.str();
      o.flush();
      if (!o) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, out);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "asset_pack: " << e.what() << "\n";
    return 1;
  }
}
