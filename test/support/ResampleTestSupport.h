#ifndef ResampleTestSupport_h
#define ResampleTestSupport_h
// Helpers of the resampling tests: whole bands of cubes as arrays, raw
// float64 files, and the independent results of test/support/ResamplePeers.py
// (GDAL, numpy, scipy) run with /usr/bin/python3.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <QProcess>
#include <QStringList>

#include "Cube.h"
#include "LineManager.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlObject.h"
#include "SpecialPixel.h"

namespace OrvaTest {

  //! Band b of a closed cube, sample fastest.
  inline std::vector<double> readBand(const std::string &path, int band = 1) {
    Orva::Cube cube;
    cube.open(path);
    std::vector<double> values;
    Orva::LineManager line(cube);
    for (int l = 1; l <= cube.getLineCount(); l++) {
      line.SetLine(l, band);
      cube.read(line);
      for (int i = 0; i < line.size(); i++) values.push_back(line[i]);
    }
    return values;
  }

  //! The StartByte of a closed cube's pixels.
  inline int startByte(const std::string &path) {
    Orva::Cube cube;
    cube.open(path);
    return (int) cube.getLabel()->FindObject("OrvaCube").FindObject("Core")["StartByte"][0]
        .ToInteger();
  }

  inline void writeRaw(const std::string &path, const std::vector<double> &values) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(values.data()),
              (std::streamsize) (values.size() * sizeof(double)));
  }

  inline std::vector<double> readRaw(const std::string &path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::vector<double>();
    std::vector<double> values((size_t) in.tellg() / sizeof(double));
    in.seekg(0);
    in.read(reinterpret_cast<char *>(values.data()),
            (std::streamsize) (values.size() * sizeof(double)));
    return values;
  }

  /**
   * Runs ResamplePeers.py with the arguments (the last one the result file)
   * and returns the result; fails the test when the script fails.
   */
  inline std::vector<double> peer(const std::vector<std::string> &args) {
    QStringList list;
    list << QString::fromStdString(sourceDir() + "/test/support/ResamplePeers.py");
    for (const std::string &a : args) list << QString::fromStdString(a);
    QProcess proc;
    proc.start("/usr/bin/python3", list);
    bool ran = proc.waitForFinished(120000);
    EXPECT_TRUE(ran && proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0)
        << proc.errorString().toStdString() << "\n"
        << proc.readAllStandardError().toStdString();
    return readRaw(args.back());
  }

  /**
   * Compares our values with a peer's where the peer has one (not NaN) and
   * returns how many were compared; ours must then not be special. Besides
   * the tolerance, a relative difference is allowed for the rounding of Real
   * (float) pixels: by default one rounding, more for a peer that computes in
   * float itself.
   */
  inline int expectNearWherePeer(const std::vector<double> &ours,
                                 const std::vector<double> &theirs, double tolerance,
                                 int ns, double relative = 1.2e-7) {
    EXPECT_EQ(ours.size(), theirs.size());
    int compared = 0;
    for (size_t i = 0; i < ours.size() && i < theirs.size(); i++) {
      if (std::isnan(theirs[i])) continue;
      compared++;
      if (Orva::IsSpecial(ours[i]) || !(std::fabs(ours[i] - theirs[i]) <= tolerance + std::fabs(theirs[i]) * relative)) {
        ADD_FAILURE() << "at sample " << i % ns + 1 << ", line " << i / ns + 1 << ": "
                      << ours[i] << " against " << theirs[i];
        return compared;
      }
    }
    return compared;
  }
}

#endif
