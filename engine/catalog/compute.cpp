#include "catalog/compute.hpp"

#include "base/error.hpp"
#include "base/js_number.hpp"
#include "base/parse_dim.hpp"
#include "catalog/component_registry.hpp"
#include "catalog/component_type.hpp"
#include "catalog/pages.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace pf {

namespace {
std::optional<std::string> modeOfPage(const PageInfo* page, std::string_view key, const Values& vals) {
  if (!page || page->modes.empty()) return std::nullopt;
  auto it = vals.find(std::string(key) + "_mode");
  if (it != vals.end() && it->second.is_string()) {
    const auto& m = it->second.get_ref<const std::string&>();
    for (const auto& mode : page->modes)
      if (mode.id == m) return m;
  }
  return page->modes.front().id;
}
} // namespace

std::optional<std::string> modeOf(std::string_view key, const Values& vals) {
  return modeOfPage(pageOf(key), key, vals);
}

std::optional<std::vector<Field>> fieldsOfMode(std::string_view key, const std::string& mode,
                                               const CalcInput& in) {
  const ComponentType* t = componentType(key);
  if (!t || !t->fields) return std::nullopt;
  return t->fields(mode, in);
}

std::optional<std::vector<Field>> fieldsOf(std::string_view key, const CalcInput& in) {
  return fieldsOfMode(key, modeOf(key, in.vals).value_or(""), in);
}

namespace {

// Whether a text can write a number of a million or more at all: it needs seven digits in a row or an
// exponent after a digit. The text is read by a small automaton, one table step per character: its state
// is the length of the current run of digits (up to six) and whether the last characters were a number's
// digits or its point; the last state, reached by a seventh digit or a letter e after a number, stays.
constexpr unsigned char LARGE = 14;
constexpr auto LARGE_NUMBER_STEPS = [] {
  std::array<std::array<unsigned char, 256>, LARGE + 1> next{};
  for (unsigned state = 0; state <= LARGE; ++state)
    for (unsigned c = 0; c < 256; ++c) {
      const unsigned run = state % 7;
      const bool afterDigit = state >= 7 && state != LARGE;
      unsigned to = state;
      if (state == LARGE)
        to = LARGE;
      else if (c >= '0' && c <= '9')
        to = run + 1 >= 7 ? LARGE : 7 + run + 1;
      else if (afterDigit)
        to = (c | 0x20) == 'e' ? LARGE : c == '.' ? 7 : 0;
      next[state][c] = static_cast<unsigned char>(to);
    }
  return next;
}();

// The high bit of every byte of w that is an ASCII digit.
std::uint64_t digitBytes(std::uint64_t w) {
  constexpr std::uint64_t ONES = 0x0101010101010101u, HIGH = 0x8080808080808080u;
  const std::uint64_t low = w & ~HIGH; // each byte below 0x80, so the sums below carry into no neighbour
  return (low + 0x50 * ONES) & ~(low + 0x46 * ONES) & ~w & HIGH;
}

// The high bit of every byte of w equal to the byte b.
std::uint64_t bytesEqual(std::uint64_t w, unsigned char b) {
  constexpr std::uint64_t ONES = 0x0101010101010101u, LOW7 = 0x7F7F7F7F7F7F7F7Fu;
  const std::uint64_t t = w ^ (ONES * b);
  return ~(((t & LOW7) + LOW7) | t | LOW7);
}

// The n (at most 8) characters at p as one word, the first in the lowest byte, the missing ones zero: two
// loads that may overlap, within the text.
std::uint64_t shortWord(const unsigned char* p, size_t n) {
  if (n >= 4) {
    std::uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + n - 4, 4);
    return lo | (std::uint64_t{hi} << (8 * (n - 4)));
  }
  if (n >= 2) {
    std::uint16_t lo, hi;
    std::memcpy(&lo, p, 2);
    std::memcpy(&hi, p + n - 2, 2);
    return lo | (std::uint64_t{hi} << (8 * (n - 2)));
  }
  return n == 1 ? *p : 0;
}

// The automaton over a text: whether it reaches its last state.
bool readsLarge(const unsigned char* p, const unsigned char* const end) {
  unsigned state = 0;
  // Eight characters without a digit leave the first state as it is: prose is passed over a word at a time.
  for (; end - p >= 8; p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if (state == 0 && digitBytes(w) == 0) continue;
    for (int i = 0; i < 8; ++i)
      state = LARGE_NUMBER_STEPS[state][p[i]];
  }
  for (; p != end; ++p)
    state = LARGE_NUMBER_STEPS[state][*p];
  return state == LARGE;
}

// Most shown texts are short numbers, read where they are checked. Below seven characters only a letter e
// can make a large number, at seven only that or seven digits; a text with a letter e, and every longer
// one, is read by the automaton.
inline bool mayHoldLargeNumber(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  if (s.size() < 8) {
    const std::uint64_t w = shortWord(p, s.size());
    if (bytesEqual(w | 0x2020202020202020u, 'e') == 0)
      return s.size() == 7 && digitBytes(w) == 0x0080808080808080u;
  }
  return readsLarge(p, p + s.size());
}

// The largest magnitude among the numbers written in a shown text (each a run of digits with an optional
// sign, decimals and exponent), or 0. Reading the numbers where they stand, rather than gluing together
// every digit and letter e of the text, keeps "90° · original slant length 9.50" from reading as 90e9.
double largestNumber(const std::string& s) {
  if (!mayHoldLargeNumber(s)) return 0;
  double best = 0;
  const auto digit = [&](size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
  for (size_t i = 0; i < s.size();) {
    if (!digit(i) && !(s[i] == '.' && digit(i + 1))) {
      ++i;
      continue;
    }
    size_t j = i, whole = 0;
    bool exponent = false;
    for (; digit(j); ++j)
      if (whole > 0 || s[j] != '0') ++whole;
    if (j < s.size() && s[j] == '.')
      for (++j; digit(j);)
        ++j;
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
      size_t k = j + 1;
      if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
      if (digit(k)) {
        while (digit(k))
          ++k;
        j = k;
        exponent = true;
      }
    }
    // Six whole digits or fewer without an exponent stay below a million; only the others are read.
    if (exponent || whole > 6) {
      const double v = decimalValue(std::string_view(s).substr(i, j - i));
      if (!(v <= best)) best = v; // also takes an infinite value
    }
    i = j;
  }
  return best;
}

std::string cellText(const Cell& c) {
  if (const auto* s = std::get_if<std::string>(&c)) return *s;
  return jsNumber(std::get<double>(c));
}

bool finiteGeometry(const std::vector<DrawPrim>& prims) {
  for (const auto& p : prims) {
    // x - x is 0 for a finite x and not a number for anything else, and a sum with one not-a-number term is
    // not a number: one test per outline.
    double sum = 0;
    for (const auto& q : p.points)
      sum += (q.x - q.x) + (q.y - q.y);
    if (sum != sum) return false;
    if (p.circ && !(std::isfinite(p.circ->cx) && std::isfinite(p.circ->cy) && std::isfinite(p.circ->r)))
      return false;
  }
  return true;
}

Result cantCalculate() {
  return E("Can't calculate", "The input values are outside the valid geometric range. Please check them.");
}

} // namespace

std::optional<std::string> fieldProblem(const Field& f, const CalcInput& in) {
  if (f.isChoice() || f.type == "txt" || !f.checked) return std::nullopt;
  const Json* v = stored(in, f.id);
  if (!v) return std::nullopt;
  std::string text = v->is_string() ? jsTrim(v->get_ref<const std::string&>()) : v->dump();
  if (v->is_number()) text = jsNumber(v->get<double>());
  if (text.empty()) return f.label + " requires a valid number (e.g. 12.5 or 12 3/8)";
  const LengthReading r = readLength(std::string_view(text), in.unit);
  if (!r.otherMark.empty())
    return f.label + " carries two unit marks (\"" + r.otherMark + "\" and \"" + r.mark + "\")";
  // A mark on an angle, a count or a factor would otherwise be dropped and the number taken as it stands.
  if (!r.mark.empty() && !isLength(f)) return f.label + " takes no unit mark (\"" + r.mark + "\")";
  if (std::isnan(r.value)) return f.label + " requires a valid number (e.g. 12.5 or 12 3/8)";
  return std::nullopt;
}

namespace {

struct FieldIssue {
  std::string field, problem;
};

std::optional<FieldIssue> firstProblem(const std::vector<Field>& fields, const CalcInput& in) {
  for (const auto& f : fields)
    if (auto p = fieldProblem(f, in)) return FieldIssue{f.id, std::move(*p)};
  return std::nullopt;
}

// Whether a value is refused reads only ids and kinds, so a kept list serves as it stands; the list as shown
// is built only to word a refusal, since a label may follow the values ("Diameter", the seam mode's lap).
std::optional<FieldIssue> inputIssueOfMode(const ComponentType& type, const std::string& mode,
                                           const CalcInput& in) {
  if (type.declaredFields)
    if (const FieldList* declared = type.declaredFields(mode, in)) {
      auto problem = firstProblem(*declared, in);
      if (!problem || !type.fields) return problem;
    }
  if (!type.fields) return std::nullopt;
  return firstProblem(type.fields(mode, in), in);
}

} // namespace

std::optional<std::string> inputIssue(std::string_view key, const CalcInput& in) {
  const ComponentType* t = componentType(key);
  if (!t) return std::nullopt;
  if (auto issue = inputIssueOfMode(*t, modeOf(key, in.vals).value_or(""), in)) return issue->problem;
  return std::nullopt;
}

std::optional<Result> tooMany(double value, double max, const std::string& name) {
  if (!(value > max)) return std::nullopt;
  return E(name + " is too large", name + " max " + jsNumber(max) + ", you entered " + jsNumber(value) +
                                       ". Probably a typo in the number of digits.");
}

namespace {
// Whether any shown text of the result can write a million or more at all: the texts are read once by the
// automaton alone before any is read in full.
bool anyMayHoldLargeNumber(const Result& r) {
  for (const auto& k : r.key)
    if (!(k.unit && k.unit->ends_with("²")) &&
        (mayHoldLargeNumber(k.name) || mayHoldLargeNumber(k.desc) || mayHoldLargeNumber(k.value)))
      return true;
  for (const auto& l : r.list)
    if (mayHoldLargeNumber(l.label) || mayHoldLargeNumber(l.detail) || mayHoldLargeNumber(l.value) ||
        (l.value2 && mayHoldLargeNumber(*l.value2)))
      return true;
  const auto inTable = [](const Table& t) {
    for (const auto& row : t.rows)
      for (const auto& c : row)
        if (const auto* d = std::get_if<double>(&c)) {
          if (std::fabs(*d) > HUGE_V || std::isnan(*d)) return true;
        } else if (mayHoldLargeNumber(std::get<std::string>(c))) {
          return true;
        }
    return false;
  };
  for (const auto& t : r.tables)
    if (inTable(t)) return true;
  return r.table && inTable(*r.table);
}
} // namespace

std::optional<Result> hugeOut(const Result& r) {
  if (!anyMayHoldLargeNumber(r)) return std::nullopt;
  auto check = [](const std::string& text) -> std::optional<Result> {
    if (largestNumber(text) > HUGE_V)
      return E("Number is unreasonably large",
               "\"" + text +
                   "\" is larger than a kilometer; you probably typed an extra 0. Please check your input.");
    return std::nullopt;
  };
  for (const auto& k : r.key) {
    // An area is a length squared: a disc 1.2 m across already covers more than a million mm².
    if (k.unit && k.unit->ends_with("²")) continue;
    for (const auto* t : {&k.name, &k.desc, &k.value})
      if (auto e = check(*t)) return e;
  }
  for (const auto& l : r.list) {
    for (const auto* t : {&l.label, &l.detail, &l.value})
      if (auto e = check(*t)) return e;
    if (l.value2)
      if (auto e = check(*l.value2)) return e;
  }
  auto tableCheck = [&](const Table& t) -> std::optional<Result> {
    for (const auto& row : t.rows)
      for (const auto& c : row)
        if (const auto* d = std::get_if<double>(&c)) {
          if (std::fabs(*d) > HUGE_V || std::isnan(*d))
            if (auto e = check(cellText(c))) return e;
        } else if (auto e = check(std::get<std::string>(c))) {
          return e;
        }
    return std::nullopt;
  };
  for (const auto& t : r.tables)
    if (auto e = tableCheck(t)) return e;
  if (r.table)
    if (auto e = tableCheck(*r.table)) return e;
  return std::nullopt;
}

Result failureResult(const std::exception& e) {
  const auto* user = dynamic_cast<const UserError*>(&e);
  switch (user ? user->code() : ErrorCode::Failure) {
  case ErrorCode::MarkNotch:
    return E("Marked notch does not fit the current stock edge", e.what());
  case ErrorCode::NotWholeNumber:
    return E(WHOLE_NUMBER_FAILURE,
             "Copies, gores, holes and view index cannot be decimals. Please edit your input.");
  case ErrorCode::Failure:
    break;
  }
  return cantCalculate();
}

Result calcOutput(std::string_view key, const CalcInput& in) {
  const CalcInput& input = in;
  // Every page is a registered type's: the type is looked up once for both.
  const ComponentType* type = componentType(key);
  const PageInfo* page = type ? &type->page : nullptr;
  if (!page)
    return E("Unknown fitting",
             "There is no fitting with the key \"" + std::string(key) + "\" in the catalog.");
  if (!type->run)
    return E("Fitting not available yet",
             "The " + page->name +
                 " cannot be calculated in this version yet; no drawing or file is produced for it.");
  try {
    const std::string mode = modeOfPage(page, key, input.vals).value_or("");
    if (auto issue = inputIssueOfMode(*type, mode, input))
      return E("Parameters are incomplete",
               issue->problem + "; complete them to generate drawings and deliverable files.",
               {issue->field});
    Result r = type->run(mode, input);
    if (!r.ok()) return r;
    if (auto huge = hugeOut(r)) return *huge;
    // A value that is not a number in the outline would end up in an export or on a cutting table.
    bool finite = finiteGeometry(r.cutGeo) && finiteGeometry(r.nestingGeo);
    for (const auto& p : r.cutPieces)
      finite = finite && finiteGeometry(p.geo);
    if (!finite) return cantCalculate();
    return r;
  } catch (const std::exception& e) {
    return failureResult(e);
  } catch (...) {
    return cantCalculate();
  }
}

} // namespace pf
