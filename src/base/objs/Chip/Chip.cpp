#include "Chip.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>

#include <geos/geom/Coordinate.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Point.h>
#include <geos/util/GEOSException.h>

#include <tnt/tnt_array2d_utils.h>

#include "Camera.h"
#include "Cube.h"
#include "iException.h"
#include "iString.h"
#include "LineManager.h"
#include "PolygonTools.h"
#include "Portal.h"
#include "Projection.h"
#include "SpecialPixel.h"
#include "Statistics.h"

namespace Orva {

  namespace {

    /**
     * How the geometric load walks between a cube's pixels and the ground:
     * an image position to a planetocentric, positive-east latitude and
     * longitude in degrees, and back. Each step answers whether it succeeded.
     */
    class ChipGroundModel {
      public:
        virtual ~ChipGroundModel() {}
        virtual bool ToGround(double sample, double line, double &lat, double &lon) = 0;
        virtual bool ToImage(double lat, double lon, double &sample, double &line) = 0;
    };

    //! The ground model of a map-projected cube.
    class ProjectionGroundModel : public ChipGroundModel {
      public:
        explicit ProjectionGroundModel(Projection *proj) : m_proj(proj) {}

        bool ToGround(double sample, double line, double &lat, double &lon) override {
          if (!m_proj->SetWorld(sample, line)) return false;
          lat = m_proj->UniversalLatitude();
          lon = m_proj->UniversalLongitude();
          return true;
        }

        bool ToImage(double lat, double lon, double &sample, double &line) override {
          if (!m_proj->SetUniversalGround(lat, lon)) return false;
          sample = m_proj->WorldX();
          line = m_proj->WorldY();
          return true;
        }

      private:
        Projection *m_proj;
    };

    //! The ground model of a cube with a camera: each step must meet the target's surface.
    class CameraGroundModel : public ChipGroundModel {
      public:
        explicit CameraGroundModel(Camera *camera) : m_camera(camera) {}

        bool ToGround(double sample, double line, double &lat, double &lon) override {
          if (!m_camera->SetImage(sample, line)) return false;
          lat = m_camera->UniversalLatitude();
          lon = m_camera->UniversalLongitude();
          return true;
        }

        bool ToImage(double lat, double lon, double &sample, double &line) override {
          if (!m_camera->SetUniversalGround(lat, lon)) return false;
          sample = m_camera->Sample();
          line = m_camera->Line();
          return true;
        }

      private:
        Camera *m_camera;
    };

    std::unique_ptr<ChipGroundModel> cameraGroundModel(Camera *camera, Cube &) {
      return std::unique_ptr<ChipGroundModel>(new CameraGroundModel(camera));
    }

    /**
     * The cube's camera when one can be made, else its map projection;
     * nullptr when it has neither (the errors of both attempts stay listed).
     */
    std::unique_ptr<ChipGroundModel> groundModelOf(Cube &cube) {
      Camera *camera = NULL;
      try {
        camera = cube.getCamera();
      }
      catch (iException &) {
        camera = NULL;
      }
      if (camera) return cameraGroundModel(camera, cube);

      try {
        Projection *proj = cube.getProjection();
        if (proj) {
          iException::Clear();
          return std::unique_ptr<ChipGroundModel>(new ProjectionGroundModel(proj));
        }
      }
      catch (iException &) {
      }
      return std::unique_ptr<ChipGroundModel>();
    }
  }

  //! A 3 x 3 chip.
  Chip::Chip() : Chip(3, 3) {
  }

  /**
   * A chip of samples x lines zeros with the identity transform, cubic
   * convolution reads, the valid range (ValidMinimum, DBL_MAX) and no clip
   * polygon.
   */
  Chip::Chip(int samples, int lines) :
    p_chipSamples(0), p_chipLines(0), p_tackSample(0), p_tackLine(0),
    p_cubeTackSample(0.0), p_cubeTackLine(0.0), p_validMinimum(ValidMinimum),
    p_validMaximum(DBL_MAX), p_chipSample(0.0), p_chipLine(0.0), p_cubeSample(0.0),
    p_cubeLine(0.0), p_clipPolygon(NULL), p_readInterpolator(Interpolator::CubicConvolutionType) {
    SetSize(samples, lines);
    SetValidRange(ValidMinimum, DBL_MAX);
  }

  Chip::Chip(Chip const &other) :
    p_chipSamples(other.p_chipSamples), p_chipLines(other.p_chipLines), p_buf(other.p_buf),
    p_tackSample(other.p_tackSample), p_tackLine(other.p_tackLine),
    p_cubeTackSample(other.p_cubeTackSample), p_cubeTackLine(other.p_cubeTackLine),
    p_validMinimum(other.p_validMinimum), p_validMaximum(other.p_validMaximum),
    p_chipSample(other.p_chipSample), p_chipLine(other.p_chipLine),
    p_cubeSample(other.p_cubeSample), p_cubeLine(other.p_cubeLine), p_clipPolygon(NULL),
    p_affine(other.p_affine), p_readInterpolator(other.p_readInterpolator),
    p_filename(other.p_filename) {
    if (other.p_clipPolygon) {
      p_clipPolygon = PolygonTools::CopyMultiPolygon(*other.p_clipPolygon);
    }
  }

  Chip &Chip::operator=(Chip const &other) {
    if (this == &other) return *this;
    geos::geom::MultiPolygon *polygon = NULL;
    if (other.p_clipPolygon) polygon = PolygonTools::CopyMultiPolygon(*other.p_clipPolygon);
    deleteClipPolygon();
    p_clipPolygon = polygon;
    p_chipSamples = other.p_chipSamples;
    p_chipLines = other.p_chipLines;
    p_buf = other.p_buf;
    p_tackSample = other.p_tackSample;
    p_tackLine = other.p_tackLine;
    p_cubeTackSample = other.p_cubeTackSample;
    p_cubeTackLine = other.p_cubeTackLine;
    p_validMinimum = other.p_validMinimum;
    p_validMaximum = other.p_validMaximum;
    p_chipSample = other.p_chipSample;
    p_chipLine = other.p_chipLine;
    p_cubeSample = other.p_cubeSample;
    p_cubeLine = other.p_cubeLine;
    p_affine = other.p_affine;
    p_readInterpolator = other.p_readInterpolator;
    p_filename = other.p_filename;
    return *this;
  }

  Chip::~Chip() {
    deleteClipPolygon();
  }

  void Chip::deleteClipPolygon() {
    delete p_clipPolygon;
    p_clipPolygon = NULL;
  }

  /**
   * Resizes the chip to samples x lines zeros, resets the transform to the
   * identity and moves the tack pixel to the centre. Sizes that are not
   * positive, or whose pixel count does not fit in an int, are refused
   * before anything changes.
   */
  void Chip::SetSize(int samples, int lines) {
    std::string size = iString(samples) + ", " + iString(lines);
    if (samples <= 0 || lines <= 0) {
      std::string msg = "Unable to set chip size to [" + size +
                        "].  Samples and lines must be greater than zero.";
      throw iException::Message(iException::UserError, msg, "Chip", __LINE__);
    }
    if ((long long) samples * (long long) lines > INT_MAX) {
      std::string msg = "Unable to set chip size to [" + size +
                        "].  The number of pixels must not exceed " + iString(INT_MAX) + ".";
      throw iException::Message(iException::UserError, msg, "Chip", __LINE__);
    }

    std::vector<std::vector<double> > values(lines, std::vector<double>(samples, 0.0));
    p_buf.swap(values);
    p_chipSamples = samples;
    p_chipLines = lines;
    p_affine.Identity();
    p_tackSample = (samples - 1) / 2 + 1;
    p_tackLine = (lines - 1) / 2 + 1;
  }

  //! Refuses a 1-based position outside the chip.
  void Chip::outsideChip(int sample, int line) const {
    std::string msg = "Chip position [" + iString(sample) + ", " + iString(line) +
                      "] is outside the chip of size [" + iString(p_chipSamples) + ", " +
                      iString(p_chipLines) + "]";
    throw iException::Message(iException::ProgrammerError, msg, "Chip", __LINE__);
  }

  //! Sets every pixel to the value.
  void Chip::SetAllValues(double const &value) {
    for (std::vector<double> &row : p_buf) row.assign(row.size(), value);
  }

  //! Sets the valid range; the minimum must be below the maximum.
  void Chip::SetValidRange(double minimum, double maximum) {
    if (!(minimum < maximum)) {
      std::string msg = "Unable to set valid chip range to [" + iString(minimum, 14) + ", " +
                        iString(maximum, 14) + "].  First parameter must be smaller than the second.";
      throw iException::Message(iException::ProgrammerError, msg, "Chip", __LINE__);
    }
    p_validMinimum = minimum;
    p_validMaximum = maximum;
  }

  //! True when at least the percentage of the pixels lies in the valid range.
  bool Chip::IsValid(double percentage) {
    long long validCount = 0;
    for (std::vector<double> const &row : p_buf) {
      for (double v : row) {
        if (v >= p_validMinimum && v <= p_validMaximum) validCount++;
      }
    }
    double validPercent = 100.0 * (double) validCount /
                          ((double) p_chipSamples * (double) p_chipLines);
    return percentage <= validPercent;
  }

  /**
   * Ties the tack pixel to a cube position: the transform becomes a plain
   * translation, one chip pixel per cube pixel.
   */
  void Chip::TackCube(double cubeSample, double cubeLine) {
    p_cubeTackSample = cubeSample;
    p_cubeTackLine = cubeLine;
    p_affine.Identity();
    p_affine.Translate(cubeSample, cubeLine);
  }

  //! Sets the chip position and computes its cube position.
  void Chip::SetChipPosition(double sample, double line) {
    p_chipSample = sample;
    p_chipLine = line;
    p_affine.Compute(sample - p_tackSample, line - p_tackLine);
    p_cubeSample = p_affine.xp();
    p_cubeLine = p_affine.yp();
  }

  //! Sets the cube position and computes its chip position.
  void Chip::SetCubePosition(double sample, double line) {
    p_cubeSample = sample;
    p_cubeLine = line;
    p_affine.ComputeInverse(sample, line);
    p_chipSample = p_affine.x() + p_tackSample;
    p_chipLine = p_affine.y() + p_tackLine;
  }

  /**
   * Whether a cube position lies within the chip's extent around the cube
   * tack, bounds included; only the cube tack and the size count.
   */
  bool Chip::IsInsideChip(double cubeSample, double cubeLine) {
    int halfSamples = (p_chipSamples - 1) / 2;
    int halfLines = (p_chipLines - 1) / 2;
    return cubeSample >= p_cubeTackSample - halfSamples &&
           cubeSample <= p_cubeTackSample + halfSamples &&
           cubeLine >= p_cubeTackLine - halfLines &&
           cubeLine <= p_cubeTackLine + halfLines;
  }

  //! Keeps a deep copy of the clip polygon (cube sample as x, cube line as y).
  void Chip::SetClipPolygon(geos::geom::MultiPolygon const &clipPolygon) {
    geos::geom::MultiPolygon *copy = PolygonTools::CopyMultiPolygon(clipPolygon);
    deleteClipPolygon();
    p_clipPolygon = copy;
  }

  /**
   * Fills target, keeping its size, with the pixels of this chip centred on
   * (sample, line); pixels beyond this chip are Null. The target takes this
   * chip's transform and valid range, and its tack pixel moves so that its
   * offsets map to the cube positions of the pixels they came from.
   */
  void Chip::fillFrom(Chip &source, int sample, int line, Chip &target) {
    target.p_tackSample = (target.p_chipSamples - 1) / 2 + 1;
    target.p_tackLine = (target.p_chipLines - 1) / 2 + 1;
    for (int i = 1; i <= target.p_chipLines; i++) {
      int sourceLine = line + i - target.p_tackLine;
      std::vector<double> &row = target.p_buf[i - 1];
      bool lineInside = sourceLine >= 1 && sourceLine <= source.p_chipLines;
      for (int j = 1; j <= target.p_chipSamples; j++) {
        int sourceSample = sample + j - target.p_tackSample;
        if (lineInside && sourceSample >= 1 && sourceSample <= source.p_chipSamples) {
          row[j - 1] = source.p_buf[sourceLine - 1][sourceSample - 1];
        }
        else {
          row[j - 1] = Null;
        }
      }
    }
    target.p_affine = source.p_affine;
    target.p_validMinimum = source.p_validMinimum;
    target.p_validMaximum = source.p_validMaximum;
    target.p_tackSample += source.p_tackSample - sample;
    target.p_tackLine += source.p_tackLine - line;
  }

  //! A new samples x lines sub-chip centred on the chip position (sample, line).
  Chip Chip::Extract(int samples, int lines, int sample, int line) {
    if (samples > p_chipSamples || lines > p_chipLines) {
      std::string msg = "Cannot extract sub-chip of size [" + iString(samples) + ", " +
                        iString(lines) + "] from chip of size [" + iString(p_chipSamples) +
                        ", " + iString(p_chipLines) + "]";
      throw iException::Message(iException::ProgrammerError, msg, "Chip", __LINE__);
    }
    Chip chipped(samples, lines);
    fillFrom(*this, sample, line, chipped);
    return chipped;
  }

  //! Fills target, keeping its size, centred on the chip position (sample, line).
  void Chip::Extract(int sample, int line, Chip &target) {
    fillFrom(*this, sample, line, target);
  }

  /**
   * Resamples this chip into target through an affine: a target offset
   * from its tack maps through the affine to an offset from this chip's
   * tack, read bilinearly (Null beyond this chip). The target's transform
   * becomes this transform applied after the affine, so its pixels keep the
   * cube positions of the values they were read from.
   */
  void Chip::Extract(Chip &target, Affine &affine) {
    Interpolator interp(Interpolator::BiLinearType);
    double window[4];
    for (int l = 1; l <= target.p_chipLines; l++) {
      for (int s = 1; s <= target.p_chipSamples; s++) {
        affine.Compute(s - target.p_tackSample, l - target.p_tackLine);
        double sourceSample = p_tackSample + affine.xp();
        double sourceLine = p_tackLine + affine.yp();
        double firstSample = std::floor(sourceSample - interp.HotSample());
        double firstLine = std::floor(sourceLine - interp.HotLine());
        for (int r = 0; r < 2; r++) {
          for (int c = 0; c < 2; c++) {
            double ws = firstSample + c;
            double wl = firstLine + r;
            window[2 * r + c] = (ws >= 1 && ws <= p_chipSamples && wl >= 1 && wl <= p_chipLines) ?
                                p_buf[(int) wl - 1][(int) ws - 1] : Null;
          }
        }
        target.p_buf[l - 1][s - 1] = interp.Interpolate(sourceSample, sourceLine, window);
      }
    }
    target.p_validMinimum = p_validMinimum;
    target.p_validMaximum = p_validMaximum;
    target.p_filename = p_filename;

    // A target offset goes through the given affine to a source offset, then
    // through this chip's transform to the cube.
    Affine combined(TNT::matmult(p_affine.Forward(), affine.Forward()));
    target.p_affine = combined;
    affine.Compute(0.0, 0.0);
    target.p_cubeTackSample = p_cubeTackSample + affine.xp();
    target.p_cubeTackLine = p_cubeTackLine + affine.yp();
    target.p_chipSample = target.p_tackSample;
    target.p_chipLine = target.p_tackLine;
    target.p_cubeSample = target.p_cubeTackSample;
    target.p_cubeLine = target.p_cubeTackLine;
  }

  //! New statistics of every pixel within the valid range; the caller owns them.
  Orva::Statistics *Chip::Statistics() {
    Orva::Statistics *stats = new Orva::Statistics();
    stats->SetValidRange(p_validMinimum, p_validMaximum);
    for (std::vector<double> const &row : p_buf) stats->AddData(row.data(), row.size());
    return stats;
  }

  //! Writes the chip as a one-band cube, row 1 as cube line 1.
  void Chip::Write(std::string const &filename) {
    Cube cube;
    cube.setDimensions(p_chipSamples, p_chipLines, 1);
    cube.create(filename);
    LineManager line(cube);
    for (int i = 1; i <= p_chipLines; i++) {
      line.SetLine(i, 1);
      for (int j = 0; j < p_chipSamples; j++) line[j] = p_buf[i - 1][j];
      cube.write(line);
    }
    cube.close(false);
  }

  /**
   * Shrinks a point rectangle by a quarter of its sample span and a third of
   * its line span on each side, at least one pixel each.
   */
  std::vector<int> Chip::MovePoints(int startSample, int startLine, int endSample,
                                    int endLine) {
    int sampleMove = (endSample - startSample) / 4;
    int lineMove = (endLine - startLine) / 3;
    if (sampleMove < 1) sampleMove = 1;
    if (lineMove < 1) lineMove = 1;
    return {startSample + sampleMove, startLine + lineMove,
            endSample - sampleMove, endLine - lineMove};
  }

  /**
   * True when the smallest angle of the triangle of the three points has a
   * sine below sin(tolerance degrees). Points that coincide form no triangle
   * and count as colinear.
   */
  bool Chip::PointsColinear(double x0, double y0, double x1, double y1, double x2, double y2,
                            double tolerance) {
    const double pi = 3.141592653589793;
    double ax = x1 - x0, ay = y1 - y0;
    double bx = x2 - x1, by = y2 - y1;
    double cx = x0 - x2, cy = y0 - y2;
    auto sine = [](double px, double py, double qx, double qy) {
      double lengths = std::sqrt(px * px + py * py) * std::sqrt(qx * qx + qy * qy);
      if (lengths == 0.0) return 0.0;
      return std::fabs(px * qy - py * qx) / lengths;
    };
    double smallest = std::min(sine(ax, ay, bx, by),
                               std::min(sine(bx, by, cx, cy), sine(cx, cy, ax, ay)));
    return std::sin(tolerance * pi / 180.0) > smallest;
  }

  /**
   * Loads the chip around its cube tack: a chip offset is scaled, rotated
   * by rotation degrees and moved to the cube tack.
   */
  void Chip::Load(Cube &cube, double rotation, double scale, int band) {
    p_affine.Identity();
    p_affine.Scale(scale);
    p_affine.Rotate(rotation);
    p_affine.Translate(p_cubeTackSample, p_cubeTackLine);
    Read(cube, band);
  }

  /**
   * Loads the chip through a given transform; the chip position becomes the
   * tack pixel. The clip polygon is dropped unless keepClipPolygon is true.
   */
  void Chip::Load(Cube &cube, Affine const &affine, bool const &keepClipPolygon, int band) {
    p_affine = affine;
    SetChipPosition(p_tackSample, p_tackLine);
    if (!keepClipPolygon) deleteClipPolygon();
    Read(cube, band);
  }

  /**
   * Loads the chip so that it covers the ground of matchChip, a chip loaded
   * from matchChipCube: corners of a shrinking rectangle of this chip are
   * mapped through the match chip and both cubes' ground models into this
   * chip's cube, an affine is solved over the points found, scaled, and its
   * tack pixel put on the cube tack.
   */
  void Chip::Load(Cube &cube, Chip &matchChip, Cube &matchChipCube, double scale, int band) {
    std::unique_ptr<ChipGroundModel> matchGround = groundModelOf(matchChipCube);
    if (!matchGround) {
      std::string msg = "Can not geom chip.  ";
      msg += "Match chip cube [" + matchChipCube.getFilename() +
             "] is not a camera or map projection";
      throw iException::Message(iException::UserError, msg, "Chip", __LINE__);
    }
    std::unique_ptr<ChipGroundModel> chipGround = groundModelOf(cube);
    if (!chipGround) {
      std::string msg = "Can not geom chip.  ";
      msg += "Chip cube [" + cube.getFilename() + "] is not a camera or map projection";
      throw iException::Message(iException::UserError, msg, "Chip", __LINE__);
    }

    std::vector<double> x(4, 0.0), y(4, 0.0), xp(4, 0.0), yp(4, 0.0);
    const int lastSample = p_chipSamples - 1;
    const int lastLine = p_chipLines - 1;
    for (size_t k = 0; k < x.size();) {
      int startSample = 1, startLine = 1, endSample = lastSample, endLine = lastLine;
      bool accepted = false;
      while (startSample >= 1 && startSample <= lastSample && endSample >= 1 &&
             endSample <= lastSample && startLine >= 1 && startLine <= lastLine &&
             endLine >= 1 && endLine <= lastLine) {
        int sample = (k < 2) ? startSample : endSample;
        int line = (k % 2 == 0) ? startLine : endLine;
        matchChip.SetChipPosition(matchChip.TackSample() + sample - p_tackSample,
                                  matchChip.TackLine() + line - p_tackLine);
        double lat = 0.0, lon = 0.0, cubeSample = 0.0, cubeLine = 0.0;
        bool found = matchGround->ToGround(matchChip.CubeSample(), matchChip.CubeLine(),
                                           lat, lon) &&
                     chipGround->ToImage(lat, lon, cubeSample, cubeLine);
        if (found) {
          x[k] = sample - p_tackSample;
          y[k] = line - p_tackLine;
          xp[k] = cubeSample;
          yp[k] = cubeLine;
          if (k < 2) {
            accepted = true;
          }
          else {
            double tolerance = (x.size() == 3) ? 2.0 : 1.0;
            accepted = !PointsColinear(xp[0], yp[0], xp[1], yp[1], xp[k], yp[k], tolerance);
          }
        }
        if (accepted) break;
        std::vector<int> moved = MovePoints(startSample, startLine, endSample, endLine);
        startSample = moved[0];
        startLine = moved[1];
        endSample = moved[2];
        endLine = moved[3];
      }

      if (accepted) {
        k++;
      }
      else {
        x.erase(x.begin() + k);
        y.erase(y.begin() + k);
        xp.erase(xp.begin() + k);
        yp.erase(yp.begin() + k);
      }
    }

    if (x.size() < 3) {
      std::string msg = "Cannot find enough points to perform Affine transformation.  ";
      msg += "Unable to load chip from [" + cube.getFilename() + "] to match chip from [" +
             matchChipCube.getFilename() + "].";
      throw iException::Message(iException::UserError, msg, "Chip", __LINE__);
    }

    Affine affine;
    affine.Solve(x.data(), y.data(), xp.data(), yp.data(), (int) x.size());
    affine.Scale(scale);
    affine.Compute(0.0, 0.0);
    affine.Translate(p_cubeTackSample - affine.xp(), p_cubeTackLine - affine.yp());
    p_affine = affine;
    Read(cube, band);
  }

  /**
   * Reads every chip pixel from the cube band through the transform with the
   * read interpolator: Null outside the cube and outside the clip polygon.
   * The chip position is left at (samples, lines).
   */
  void Chip::Read(Cube &cube, int band) {
    Interpolator interp(p_readInterpolator);
    Portal portal(interp.Samples(), interp.Lines(), cube.getPixelType(), interp.HotSample(),
                  interp.HotLine());
    const double maxSample = cube.getSampleCount() + 0.5;
    const double maxLine = cube.getLineCount() + 0.5;
    for (int l = 1; l <= p_chipLines; l++) {
      for (int s = 1; s <= p_chipSamples; s++) {
        SetChipPosition(s, l);
        double cs = p_cubeSample;
        double cl = p_cubeLine;
        double value = Null;
        // Written so that a position that is not a number counts as outside.
        bool inside = cs >= 0.5 && cl >= 0.5 && cs <= maxSample && cl <= maxLine;
        if (inside && p_clipPolygon) {
          try {
            std::unique_ptr<geos::geom::Point> point(
                globalFactory.createPoint(geos::geom::Coordinate(cs, cl)));
            inside = point->within(p_clipPolygon);
          }
          catch (geos::util::GEOSException const &e) {
            std::string msg = std::string("Unable to test the clip polygon: ") + e.what();
            throw iException::Message(iException::ProgrammerError, msg, "Chip", __LINE__);
          }
        }
        if (inside) {
          portal.SetPosition(cs, cl, band);
          cube.read(portal);
          value = interp.Interpolate(cs, cl, portal.DoubleBuffer());
        }
        p_buf[l - 1][s - 1] = value;
      }
    }
    p_filename = cube.getFilename();
  }
}
