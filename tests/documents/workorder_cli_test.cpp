// `plyforge workorder` end to end: the real program, its files read by qpdf, pdfinfo and pdftoppm, and the
// numbering kept in the user's database between runs.
#include "doc_test_support.hpp"
#include "documents/work_order_numbering.hpp"
#include "support/test_paths.hpp"

#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;

// Runs of one test share the data folder inside dir_, which is how the number sequence carries
// over from one process to the next. Separate folders per test let each of them expect its first
// number to be 001.
class WorkOrderCli : public ::testing::Test {
protected:
  void SetUp() override {
    // One folder per test: ctest runs the tests of a suite in parallel processes.
    dir_ = pf::test::scratchDir(std::string("workorder_cli_") +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The expected numbers use the local calendar day. tm_year counts from 1900 and tm_mon from 0,
    // hence the two corrections.
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    today_ = pf::documents::workOrderDay(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  }

  // The arguments are pasted in as they are, so a value with blanks must bring its own single
  // quotes. --data-dir is added to every run to keep the numbering inside the test folder.
  pf::test::CommandResult run(const std::string& args) {
    return pf::test::runCommand("'" + pf::test::plyforgeProgram().string() + "' workorder " + args +
                                " --data-dir '" + (dir_ / "data").string() + "'");
  }
  std::string out(const std::string& name) { return "'" + (dir_ / name).string() + "'"; }
  std::string info(const std::string& name) { return pf::test::runCommand("pdfinfo " + out(name)).output; }

  fs::path dir_;
  std::string today_;
};

} // namespace

TEST_F(WorkOrderCli, WritesALetterPdfWithThePrintedFlatPattern) {
  auto r = run("t1 --unit in --set t1_n=16 --note 'Unit 3 Steam Header' --out " + out("tee.pdf"));
  ASSERT_EQ(r.status, 0) << r.output;
  auto check = pf::test::runCommand("qpdf --check " + out("tee.pdf"));
  EXPECT_EQ(check.status, 0) << check.output;
  std::string i = info("tee.pdf");
  EXPECT_TRUE(std::regex_search(i, std::regex("Pages:\\s+1\n"))) << i;
  // US Letter is 8.5 x 11 inches, which at 72 points per inch is 612 x 792.
  EXPECT_TRUE(std::regex_search(i, std::regex("Page size:\\s+612 x 792 pts"))) << i;
  EXPECT_NE(i.find("cut work order CV-" + today_ + "-001"), std::string::npos) << i;
  // The flat-pattern box (below the header, the note and the inputs) holds the printed drawing.
  auto png = pf::test::runCommand("pdftoppm -gray -r 50 -singlefile " + out("tee.pdf") + " " + out("tee"));
  ASSERT_EQ(png.status, 0) << png.output;
  // -gray makes pdftoppm write a PGM, and -singlefile keeps a page number out of its name, so the
  // file is exactly tee.pgm.
  const pf::test::GreyImage img = pf::test::readPgm(dir_ / "tee.pgm");
  const int w = img.w, h = img.h;
  const std::vector<unsigned char>& px = img.px;
  // Turns millimetres on the page into pixels. 279.4 mm is the 11 inch page height, about 550
  // pixels at 50 dpi, so 60 mm lands on row 118. Pixels are square, so the same scale serves x.
  auto mm = [&](double v) { return static_cast<int>(v / 279.4 * h); };
  size_t dark = 0;
  for (int y = mm(60); y < mm(110); ++y)
    for (int x = mm(20); x < mm(196); ++x)
      dark += px[static_cast<size_t>(y) * w + x] < 160;
  // The sampled box is roughly 98 rows by 346 columns, so 300 dark pixels are under one percent of
  // it: enough to tell thin lines from an empty box.
  EXPECT_GT(dark, 300u);
}

TEST_F(WorkOrderCli, NumbersFollowTheDayAndSkipTypedOnes) {
  struct Step {
    std::string args, number;
  };
  // The order of the steps matters, because each one continues from the numbers used before it.
  // After 003 the typed 005 moves the sequence on, so the next number is 006 and 004 is never
  // given out.
  const std::vector<Step> steps = {
      {"", "CV-" + today_ + "-001"},
      {"", "CV-" + today_ + "-002"},
      {"--no ' JOB-77 '", "JOB-77"}, // typed, trimmed, does not move the sequence
      {"", "CV-" + today_ + "-003"},
      {"--no CV-" + today_ + "-005", "CV-" + today_ + "-005"}, // typed of today's form raises it
      {"", "CV-" + today_ + "-006"},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    std::string name = "n" + std::to_string(i) + ".pdf";
    auto r = run("t1 " + steps[i].args + " --out " + out(name));
    ASSERT_EQ(r.status, 0) << r.output;
    // The line break in the searched text ends the number, so a longer one that merely starts the
    // same does not pass.
    EXPECT_NE(info(name).find("cut work order " + steps[i].number + "\n"), std::string::npos)
        << steps[i].number;
  }
}

TEST_F(WorkOrderCli, FailuresWriteNothingAndUseNoNumber) {
  // An existing file at the output path shows that a failed run leaves the earlier content alone.
  std::ofstream(dir_ / "keep.pdf") << "previous";
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  // Bad measurements, whether unreadable or impossible together, end with status 1; an unknown
  // field or fitting key ends with status 2.
  const std::vector<Case> cases = {
      {"t1 --set t1_Cm=abc", 1, "requires a valid number"},
      {"t1 --set t1_Cm=100 --set t1_Cb=200", 1, "Branch circumference cannot exceed main circumference."},
      {"t1 --set nope=1", 2, "is not a field of t1"},
      {"zz", 2, "There is no fitting with the key"},
  };
  for (const auto& c : cases) {
    auto r = run(c.args + " --out " + out("keep.pdf"));
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    std::ifstream f(dir_ / "keep.pdf");
    std::string kept((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(kept, "previous") << c.args;
  }
  // This input is valid and the run fails only on writing the file, so it checks that a number is
  // not used up by a work order that could not be saved.
  auto r = run("t1 --out " + out("missing-folder/x.pdf"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Cannot write"), std::string::npos) << r.output;
  // None of the failures above consumed a number.
  r = run("t1 --out " + out("first.pdf"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(info("first.pdf").find("CV-" + today_ + "-001"), std::string::npos);
  // Nor did any of them leave a temporary file behind.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_))
    names.insert(e.path().filename().string());
  // Comparing the complete listing also shows that the failed write did not create missing-folder.
  EXPECT_EQ(names, (std::set<std::string>{"data", "first.pdf", "keep.pdf"}));
}
