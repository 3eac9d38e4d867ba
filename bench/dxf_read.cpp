// DXF reading throughput on a generated drawing of about 50 MB (mixed LINE, ARC, CIRCLE and LWPOLYLINE,
// written the way common CAD programs write R12: right-aligned group codes, CRLF line ends), read side by
// side by this system's importer (strict decoding + parse with every check) and by Debian's dxflib.
// The file is generated into the temporary folder when the program starts and removed when it ends.
#include "geometry/dxf_reader.hpp"

#include <benchmark/benchmark.h>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

// This is 52,428,800 bytes, so the file_MB counter, which divides by a million, shows a little
// over 52. generate() checks the size before each entity, so the text ends past this mark by at
// most one entity and the closing pairs.
constexpr std::size_t TARGET_BYTES = 50u * 1024 * 1024;

class Writer {
public:
  // Writes one group as two lines, code then value. Codes are padded to three places: 0 becomes
  // two blanks and "0", 10 becomes one blank and "10". The test on n keeps the unsigned
  // subtraction from wrapping for codes longer than three digits.
  void pair(int code, std::string_view value) {
    char buf[8];
    const auto r = std::to_chars(buf, buf + sizeof buf, code);
    const std::size_t n = static_cast<std::size_t>(r.ptr - buf);
    out_.append(n < 3 ? 3 - n : 0, ' ');
    out_.append(buf, n);
    out_ += "\r\n";
    out_ += value;
    out_ += "\r\n";
  }
  // Fixed notation with six decimals never yields an exponent, so 0.0 is written as 0.000000. The
  // buffer is ample for the coordinates made here, which stay in the thousands.
  void pair(int code, double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    pair(code, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
  }
  std::string& text() { return out_; }

private:
  std::string out_;
};

// A small deterministic generator so that every run reads the same drawing.
class Lcg {
public:
  // The shift leaves 53 bits, as many as a double holds exactly, and the divisor is 2^53, so the
  // fraction runs from 0 up to but not including 1. The multiplication is meant to wrap at 64
  // bits.
  double next(double lo, double hi) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + (hi - lo) * static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }

private:
  std::uint64_t state_ = 42;
};

std::string generate() {
  Writer w;
  Lcg rnd;
  w.pair(0, "SECTION");
  w.pair(2, "HEADER");
  w.pair(9, "$ACADVER");
  w.pair(1, "AC1009");
  w.pair(9, "$INSUNITS");
  // In DXF, unit code 4 stands for millimetres.
  w.pair(70, "4");
  w.pair(0, "ENDSEC");
  w.pair(0, "SECTION");
  w.pair(2, "ENTITIES");
  for (std::size_t i = 0; w.text().size() < TARGET_BYTES; ++i) {
    // x is drawn before y on every compiler. Two draws as arguments of one call would have no
    // fixed order, and the drawing could then differ between builds.
    const double x = rnd.next(0, 3000), y = rnd.next(0, 1500);
    switch (i % 4) {
    case 0:
      w.pair(0, "LINE");
      w.pair(8, "CUT");
      w.pair(10, x);
      w.pair(20, y);
      w.pair(30, 0.0);
      w.pair(11, x + rnd.next(-100, 100));
      w.pair(21, y + rnd.next(-100, 100));
      w.pair(31, 0.0);
      break;
    case 1:
      w.pair(0, "ARC");
      w.pair(8, "CUT");
      w.pair(10, x);
      w.pair(20, y);
      w.pair(40, rnd.next(1, 50));
      w.pair(50, rnd.next(0, 360));
      w.pair(51, rnd.next(0, 360));
      break;
    case 2:
      w.pair(0, "CIRCLE");
      w.pair(8, "MARK");
      w.pair(10, x);
      w.pair(20, y);
      w.pair(40, rnd.next(1, 50));
      break;
    default:
      w.pair(0, "LWPOLYLINE");
      w.pair(8, "CUT");
      w.pair(90, "6");
      w.pair(70, "1");
      // The number of turns must match the vertex count of 6 written under code 90.
      for (int v = 0; v < 6; ++v) {
        w.pair(10, x + rnd.next(0, 200));
        w.pair(20, y + rnd.next(0, 200));
        // Vertices 1, 3 and 5 get a bulge, so curved and straight segments alternate. A bulge of 1
        // or -1 is a half circle, the largest arc this range allows.
        if (v % 2) w.pair(42, rnd.next(-1, 1));
      }
    }
  }
  w.pair(0, "ENDSEC");
  w.pair(0, "EOF");
  // text() returns a reference to a member, so without the move the return would copy the whole
  // drawing.
  return std::move(w.text());
}

struct BenchFile {
  std::filesystem::path path = std::filesystem::temp_directory_path() / "plyforge_bench_dxf_read.dxf";
  std::size_t size = 0;
  BenchFile() {
    const std::string text = generate();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before anyone reads it. Binary mode keeps the CRLF ends as written.
    std::ofstream(path, std::ios::binary) << text;
    size = text.size();
  }
  ~BenchFile() {
    // The error code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  // A copy would delete the file in its own destructor while the other object still names it.
  BenchFile(const BenchFile&) = delete;
  BenchFile& operator=(const BenchFile&) = delete;
};

// The drawing is generated on the first call and removed at program exit. Every benchmark calls
// this ahead of its loop, so the generation is never timed.
const BenchFile& benchFile() {
  static const BenchFile f;
  return f;
}

std::string readBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string s(std::filesystem::file_size(p), '\0');
  in.read(s.data(), static_cast<std::streamsize>(s.size()));
  return s;
}

// Keeps what dxflib reports, as an importer would.
class Collector : public DL_CreationAdapter {
public:
  std::size_t entities = 0;
  std::vector<double> values;
  void addLine(const DL_LineData& d) override { keep({d.x1, d.y1, d.x2, d.y2}); }
  void addArc(const DL_ArcData& d) override { keep({d.cx, d.cy, d.radius, d.angle1, d.angle2}); }
  void addCircle(const DL_CircleData& d) override { keep({d.cx, d.cy, d.radius}); }
  void addPolyline(const DL_PolylineData& d) override { keep({static_cast<double>(d.flags)}); }
  // Vertices are stored but not counted, so a polyline is one entity however many points it has.
  void addVertex(const DL_VertexData& d) override { values.insert(values.end(), {d.x, d.y, d.bulge}); }

private:
  void keep(std::initializer_list<double> v) {
    ++entities;
    values.insert(values.end(), v);
  }
};

void BM_ReadDxf_Plyforge(benchmark::State& state) {
  const BenchFile& f = benchFile();
  std::size_t entities = 0;
  for (auto _ : state) {
    // Reading the file is part of the timed work because dxflib's in() also opens the file itself,
    // which keeps both figures on the same footing.
    const pf::geo::DxfDocument doc = pf::geo::parseDxfR12(pf::geo::decodeDxfBytes(readBytes(f.path)));
    entities = doc.entities.size();
    benchmark::DoNotOptimize(doc.entities.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.size));
  state.counters["entities"] = static_cast<double>(entities);
  state.counters["file_MB"] = static_cast<double>(f.size) / 1e6;
}

void BM_ReadDxf_Dxflib(benchmark::State& state) {
  const BenchFile& f = benchFile();
  std::size_t entities = 0;
  for (auto _ : state) {
    // A new collector and parser each time make every pass grow its storage from empty, as a first
    // import does.
    Collector c;
    DL_Dxf dxf;
    if (!dxf.in(f.path.string(), &c)) throw std::runtime_error("dxflib could not open the file");
    entities = c.entities;
    benchmark::DoNotOptimize(c.values.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.size));
  state.counters["entities"] = static_cast<double>(entities);
}

// The two stages of the importer on their own, to see where the time goes.
void BM_DecodeDxf(benchmark::State& state) {
  // The file is loaded before the loop, so disk time stays out of this stage.
  const std::string bytes = readBytes(benchFile().path);
  for (auto _ : state)
    benchmark::DoNotOptimize(pf::geo::decodeDxfBytes(bytes).size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_ParseDxf(benchmark::State& state) {
  const std::string text = pf::geo::decodeDxfBytes(readBytes(benchFile().path));
  for (auto _ : state)
    benchmark::DoNotOptimize(pf::geo::parseDxfR12(text).entities.size());
  // The rate is based on the decoded text's length, not on the file's size.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

} // namespace

BENCHMARK(BM_ReadDxf_Plyforge)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ReadDxf_Dxflib)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DecodeDxf)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ParseDxf)->Unit(benchmark::kMillisecond)->MinTime(2);
