/*
 * Measures how two map-projected cubes relate where their rectangles intersect, and reports the
 * result as PVL. The constructor does the measuring: it validates its input, intersects the cube
 * edges in projection coordinates, converts the shared rectangle to pixel ranges in both cubes,
 * and reads matching lines into one statistics object per band. The other methods work from these
 * stored results and do not read the cubes again. Without a shared rectangle the constructor
 * returns early and raises no error, so callers find out through HasOverlap.
 */
#include "OverlapStatistics.h"

#include <memory>

#include "Brick.h"
#include "Cube.h"
#include "iException.h"
#include "iString.h"
#include "Progress.h"
#include "Projection.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  namespace {
    //! v + 0.5 truncated toward zero: the pixel holding a world coordinate.
    int pixelOf(double v) {
      // Pixel n spans n - 0.5 to n + 0.5, so 4.49 gives 4 while 4.5 gives 5: a coordinate on the
      // boundary belongs to the next pixel.
      return static_cast<int>(v + 0.5);
    }
  }

  OverlapStatistics::OverlapStatistics(Cube &x, Cube &y, std::string progressMsg,
                                       double sampPercent)
      : p_bandCount(0), p_samplingPercent(sampPercent), p_width(0), p_height(0),
        p_firstStartSample(0), p_firstEndSample(0), p_secondStartSample(0),
        p_secondEndSample(0), p_firstStartLine(0), p_firstEndLine(0), p_secondStartLine(0),
        p_secondEndLine(0), p_minValidCount(0) {
    // The negated range also rejects NaN, which fails both comparisons.
    if (!(sampPercent > 0.0 && sampPercent <= 100.0)) {
      throw iException::Message(iException::ProgrammerError,
                                "The sampling percent must be a decimal (0.0, 100.0]",
                                "OverlapStatistics", __LINE__);
    }

    p_firstFile = Filename(x.getFilename());
    p_secondFile = Filename(y.getFilename());
    std::string names = "[" + p_firstFile.Name() + "] and [" + p_secondFile.Name() + "]";

    if (x.getBandCount() != y.getBandCount()) {
      throw iException::Message(iException::UserError,
                                "Number of bands do not match between cubes " + names,
                                "OverlapStatistics", __LINE__);
    }
    p_bandCount = x.getBandCount();
    // Filled before the early returns below, so GetBandStatistics can hand out empty statistics
    // for a valid band even when the cubes do not overlap.
    p_bandStatistics.assign(p_bandCount, MultivariateStatistics());

    Projection *projX = x.getProjection();
    Projection *projY = y.getProjection();
    // Equal projections are what lets one line offset and one width serve both cubes in the read
    // loop; on different grids the paired pixels would not cover the same ground.
    if (*projX != *projY) {
      throw iException::Message(iException::ProgrammerError,
                                "Mapping groups do not match between cubes " + names,
                                "OverlapStatistics", __LINE__);
    }

    // The outer edges of each cube in projection coordinates.
    double left1 = projX->ToProjectionX(0.5);
    double right1 = projX->ToProjectionX(x.getSampleCount() + 0.5);
    double top1 = projX->ToProjectionY(0.5);
    double bottom1 = projX->ToProjectionY(x.getLineCount() + 0.5);
    double left2 = projY->ToProjectionX(0.5);
    double right2 = projY->ToProjectionX(y.getSampleCount() + 0.5);
    double top2 = projY->ToProjectionY(0.5);
    double bottom2 = projY->ToProjectionY(y.getLineCount() + 0.5);

    // Strict comparisons keep cubes that merely share an edge apart. Projection Y grows upward, so
    // the top is the larger value. Returning here leaves width, height and pixel ranges at 0.
    if (!(right2 > left1 && right1 > left2 && top2 > bottom1 && top1 > bottom2)) return;

    double left = std::max(left1, left2);
    double bottom = std::max(bottom1, bottom2);
    double right = std::min(right1, right2);
    double top = std::min(top1, top2);

    p_firstStartSample = pixelOf(projX->ToWorldX(left));
    // A right edge at 4.5 gives sample 5, one past the last sample of a 4-sample cube. Two
    // identical cubes of that size therefore get samples 1 to 5 and a width of 5.
    p_firstEndSample = pixelOf(projX->ToWorldX(right));
    p_secondStartSample = pixelOf(projY->ToWorldX(left));
    p_secondEndSample = pixelOf(projY->ToWorldX(right));
    // Both bricks use this width from the first cube; the second cube's end positions go into the
    // report and do not steer the reading.
    p_width = p_firstEndSample - p_firstStartSample + 1;
    if (p_width <= 0) {
      p_width = 0;
      return;
    }

    p_firstStartLine = pixelOf(projX->ToWorldY(top));
    p_firstEndLine = pixelOf(projX->ToWorldY(bottom));
    p_secondStartLine = pixelOf(projY->ToWorldY(top));
    p_secondEndLine = pixelOf(projY->ToWorldY(bottom));
    p_height = p_firstEndLine - p_firstStartLine + 1;

    // Turns the percentage into a line step: 100 gives 1, 50 gives 2, and 30 gives 3.83, cut to 3.
    // Because of the rounding, 70 also gives 1 and reads the full height.
    int inc = static_cast<int>(100.0 / sampPercent + 0.5);

    Progress progress;
    progress.SetText(progressMsg);
    int linesPerBand = p_height / inc + (p_height % inc != 0 ? 1 : 0);
    progress.SetMaximumSteps(p_bandCount * linesPerBand);
    progress.CheckStatus();

    for (int band = 1; band <= p_bandCount; band++) {
      Brick first(p_width, 1, 1, x.getPixelType());
      Brick second(p_width, 1, 1, y.getPixelType());
      for (int l = 0; l < p_height;) {
        first.SetBasePosition(p_firstStartSample, p_firstStartLine + l, band);
        second.SetBasePosition(p_secondStartSample, p_secondStartLine + l, band);
        x.read(first);
        y.read(second);
        p_bandStatistics[band - 1].AddData(first.DoubleBuffer(), second.DoubleBuffer(),
                                           static_cast<unsigned int>(p_width));
        int next = l + inc;
        // Pulls an overshooting step back to the last line, so that line is read whatever the
        // step. The second condition lets the loop end: once l is the last line, next stays beyond
        // the height.
        if (next > p_height - 1 && l != p_height - 1) {
          next = p_height - 1;
          progress.AddSteps(1);
        }
        progress.CheckStatus();
        l = next;
      }
    }
  }

  // Judges by valid pairs and not by geometry, so a shared rectangle without a single valid pair
  // counts as no overlap.
  bool OverlapStatistics::HasOverlap() const {
    for (MultivariateStatistics const &stats : p_bandStatistics) {
      if (stats.ValidPixels() > 0) return true;
    }
    return false;
  }

  MultivariateStatistics OverlapStatistics::GetBandStatistics(int band) const {
    if (band < 1 || band > p_bandCount) {
      throw iException::Message(iException::ProgrammerError,
                                "Band [" + iString(band) + "] is not a band of the overlap of [" +
                                p_firstFile.Name() + "] and [" + p_secondFile.Name() + "]",
                                "OverlapStatistics", __LINE__);
    }
    return p_bandStatistics[band - 1];
  }

  // Builds the report from the stored statistics. Bands without valid pairs add no values, so a
  // value's position in Covariance or Average is not a band number; the LinearRegression keywords
  // carry theirs in the name. An iException raised outside the regression step is replaced by the
  // trivial overlap message.
  PvlObject OverlapStatistics::toPvl() const {
    try {
      PvlObject o("OverlapStatistics");
      PvlGroup g1("File1");
      PvlGroup g2("File2");

      PvlKeyword validOverlap("ValidOverlap");
      PvlKeyword covariance("Covariance");
      PvlKeyword correlation("Correlation");
      PvlKeyword valid("ValidPixels");
      PvlKeyword invalid("InvalidPixels");
      PvlKeyword total("TotalPixels");
      PvlKeyword average1("Average"), deviation1("StandardDeviation"), variance1("Variance");
      PvlKeyword average2("Average"), deviation2("StandardDeviation"), variance2("Variance");
      std::vector<PvlKeyword> regressions;

      for (int band = 1; band <= p_bandCount; band++) {
        MultivariateStatistics const &stats = p_bandStatistics[band - 1];
        if (stats.ValidPixels() <= 0) continue;
        long long count = stats.ValidPixels();
        // The comparison is strict, so with the initial minimum of 0 a band that gets this far is
        // marked true.
        validOverlap.AddValue(count > static_cast<long long>(p_minValidCount) ? "true" : "false");
        covariance.AddValue(iString(stats.Covariance(), 14));
        correlation.AddValue(iString(stats.Correlation(), 14));
        valid.AddValue(iString(count));
        invalid.AddValue(iString(static_cast<long long>(stats.InvalidPixels())));
        total.AddValue(iString(static_cast<long long>(stats.TotalPixels())));

        Statistics xs = stats.X();
        Statistics ys = stats.Y();
        average1.AddValue(iString(xs.Average(), 14));
        deviation1.AddValue(iString(xs.StandardDeviation(), 14));
        variance1.AddValue(iString(xs.Variance(), 14));
        average2.AddValue(iString(ys.Average(), 14));
        deviation2.AddValue(iString(ys.StandardDeviation(), 14));
        variance2.AddValue(iString(ys.Variance(), 14));

        PvlKeyword regression("LinearRegression" + iString(band));
        // A fit that fails, as when the first cube is constant, leaves the keyword in the report
        // without values. Clear drops the recorded error so that it does not linger after a
        // successful report.
        try {
          double a, b;
          stats.LinearRegression(a, b);
          regression.AddValue(iString(a, 14));
          regression.AddValue(iString(b, 14));
        }
        catch (iException &) {
          iException::Clear();
        }
        regressions.push_back(regression);
      }

      o.AddKeyword(PvlKeyword("File1", p_firstFile.Name()));
      o.AddKeyword(PvlKeyword("File2", p_secondFile.Name()));
      o.AddKeyword(PvlKeyword("Width", iString(p_width)));
      o.AddKeyword(PvlKeyword("Height", iString(p_height)));
      o.AddKeyword(PvlKeyword("SamplingPercent", iString(p_samplingPercent, 14)));
      o.AddKeyword(validOverlap);
      o.AddKeyword(covariance);
      o.AddKeyword(correlation);
      o.AddKeyword(valid);
      o.AddKeyword(invalid);
      o.AddKeyword(total);
      for (PvlKeyword const &r : regressions) o.AddKeyword(r);

      g1.AddKeyword(PvlKeyword("StartSample", iString(p_firstStartSample)));
      g1.AddKeyword(PvlKeyword("EndSample", iString(p_firstEndSample)));
      g1.AddKeyword(PvlKeyword("StartLine", iString(p_firstStartLine)));
      g1.AddKeyword(PvlKeyword("EndLine", iString(p_firstEndLine)));
      g1.AddKeyword(average1);
      g1.AddKeyword(deviation1);
      g1.AddKeyword(variance1);
      g2.AddKeyword(PvlKeyword("StartSample", iString(p_secondStartSample)));
      g2.AddKeyword(PvlKeyword("EndSample", iString(p_secondEndSample)));
      g2.AddKeyword(PvlKeyword("StartLine", iString(p_secondStartLine)));
      g2.AddKeyword(PvlKeyword("EndLine", iString(p_secondEndLine)));
      g2.AddKeyword(average2);
      g2.AddKeyword(deviation2);
      g2.AddKeyword(variance2);
      o.AddGroup(g1);
      o.AddGroup(g2);
      return o;
    }
    catch (iException &) {
      throw iException::Message(iException::UserError,
                                "Trivial overlap between [" + p_firstFile.Name() + "] and [" +
                                p_secondFile.Name() + "]", "OverlapStatistics", __LINE__);
    }
  }

  std::ostream &operator<<(std::ostream &os, OverlapStatistics &stats) {
    // The report is complete before anything is written, so if toPvl throws, the stream has
    // received nothing.
    PvlObject o = stats.toPvl();
    os << o << std::endl;
    return os;
  }
}
