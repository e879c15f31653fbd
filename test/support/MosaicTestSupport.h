#ifndef MosaicTestSupport_h
#define MosaicTestSupport_h
// Helpers of the mosaic and rasterization tests: a running program whose
// parameter TO names the mosaic or output cube, cubes with label groups, and
// whole bands read back.

#include <string>
#include <vector>

#include "Cube.h"
#include "LineManager.h"
#include "ProcessTestCubes.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace OrvaTest {

  inline const char *mosaicProgramXml() {
    return
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<application name=\"mosaictest\">\n"
      "  <brief>Mosaic test</brief>\n"
      "  <description>Names the mosaic.</description>\n"
      "  <category><item>Test</item></category>\n"
      "  <history><change name=\"Test Author\" date=\"2026-01-01\">First.</change></history>\n"
      "  <groups>\n"
      "    <group name=\"Files\">\n"
      "      <parameter name=\"TO\">\n"
      "        <type>cube</type><fileMode>output</fileMode><pixelType>real</pixelType>\n"
      "        <brief>The mosaic</brief>\n"
      "      </parameter>\n"
      "    </group>\n"
      "  </groups>\n"
      "</application>\n";
  }

  //! A running program "mosaictest" whose parameter TO is the given cube name.
  class MosaicProgram : public RunningApplication {
    public:
      MosaicProgram(const std::string &dir, const std::string &to)
          : RunningApplication(dir, "mosaictest", mosaicProgramXml(), {"TO=" + to}) {}
  };

  //! A keyword of several values.
  inline Orva::PvlKeyword keyword(const std::string &name, const std::vector<std::string> &values) {
    Orva::PvlKeyword k(name);
    for (const std::string &v : values) k.AddValue(v);
    return k;
  }

  //! Puts the groups into the OrvaCube object of a closed cube.
  inline void addGroups(const std::string &path, const std::vector<Orva::PvlGroup> &groups) {
    Orva::Cube cube;
    cube.open(path, "rw");
    for (const Orva::PvlGroup &g : groups) cube.putGroup(g);
    cube.close();
  }

  //! Every pixel of one band of a closed cube, line after line.
  inline std::vector<double> readBand(const std::string &path, int band) {
    Orva::Cube cube;
    cube.open(path);
    Orva::LineManager line(cube);
    std::vector<double> values;
    for (int l = 1; l <= cube.getLineCount(); l++) {
      line.SetLine(l, band);
      cube.read(line);
      for (int i = 0; i < line.size(); i++) values.push_back(line[i]);
    }
    return values;
  }

  //! A pixel value as text: the special pixel's name, or the number.
  inline std::string pixelText(double v) {
    if (Orva::IsNullPixel(v)) return "Null";
    if (Orva::IsLrsPixel(v)) return "Lrs";
    if (Orva::IsLisPixel(v)) return "Lis";
    if (Orva::IsHisPixel(v)) return "His";
    if (Orva::IsHrsPixel(v)) return "Hrs";
    char text[40];
    snprintf(text, sizeof text, "%.6g", v);
    return text;
  }
}

#endif
