/*
 * Writes small calibration files into temporary directories and checks which lines CisscalFile
 * returns, before and after a rewind, and when opening or reading fails. Most checks go through
 * dataLines, which reads to the end of the file.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CisscalFile.h"
#include "iException.h"
#include "OrvaTestSupport.h"

using namespace Orva;

namespace {
  std::vector<std::string> dataLines(CisscalFile &file) {
    std::vector<std::string> lines;
    // The seed text proves that the final GetLine clears its argument, even for an empty file
    // where the loop body never runs.
    std::string line = "unchanged";
    while (file.GetLine(line)) lines.push_back(line);
    EXPECT_EQ("", line);
    return lines;
  }
}

TEST(CisscalFile, ReturnsTheLinesAfterTheMarker) {
  struct Case {
    const char *name;
    const char *text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
    {"own line", "header\n# note\n\\begindata\n1 2 3\n\n# kept\n  4 5  \n", {"1 2 3", "", "# kept", "  4 5  "}},
    {"mid line", "text \\begindata more\nA\nB\n", {"A", "B"}},
    {"first marker only", "\\begindata\n\\begindata\nx\n", {"\\begindata", "x"}},
    {"carriage return kept", "\\begindata\r\na\r\n", {"a\r"}},
    {"no marker", "a\nb\nc\n", {}},
    {"wrong case", "\\BeginData\n1\n", {}},
    {"last line without line feed", "\\begindata\n1\n2", {"1"}},
    {"empty", "", {}},
  };
  for (const Case &c : cases) {
    OrvaTest::TempDir dir;
    OrvaTest::writeFile(dir.file("cal.tab"), c.text);
    CisscalFile file(dir.file("cal.tab"));
    EXPECT_EQ(c.lines, dataLines(file)) << c.name;
  }
}

TEST(CisscalFile, TheMarkerSurvivesARewind) {
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("cal.tab"), "head\n\\begindata\n7\n");
  CisscalFile file(dir.file("cal.tab"));
  EXPECT_EQ(std::vector<std::string>{"7"}, dataLines(file));
  file.Rewind();
  // The same object must be reused, since it holds the marker state; a new one would return just
  // "7".
  EXPECT_EQ((std::vector<std::string>{"head", "\\begindata", "7"}), dataLines(file));
}

TEST(CisscalFile, ExtensionAndOpenErrors) {
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("cal.tab"), "\\begindata\nv\n");
  CisscalFile file(dir.file("cal"), "input", "tab");
  EXPECT_EQ(std::vector<std::string>{"v"}, dataLines(file));

  EXPECT_FALSE(OrvaTest::errorsOf([&] { CisscalFile missing(dir.file("none.tab")); }).empty());

  // GetLine checks that the file is open before reading, so a closed file raises an error instead
  // of returning the false of end of file.
  file.Close();
  std::string line;
  EXPECT_FALSE(OrvaTest::errorsOf([&] { file.GetLine(line); }).empty());
}
