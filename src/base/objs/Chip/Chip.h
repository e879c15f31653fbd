#ifndef Chip_h
#define Chip_h

#include <string>
#include <vector>

#include "Affine.h"
#include "Interpolator.h"

namespace geos {
  namespace geom {
    class MultiPolygon;
  }
}

namespace Orva {
  class Cube;
  class Statistics;

  /**
   * A small block of samples x lines double pixels taken from one band of a
   * cube, tied to cube positions through an affine transform.
   *
   * Chip coordinates are 1-based. The tack pixel, ((samples - 1) / 2 + 1,
   * (lines - 1) / 2 + 1) in integer division, stands for the tie point; the
   * affine maps a chip offset from the tack pixel to a cube (sample, line).
   * The chip owns its values, its affine and its clip polygon; copies are
   * deep.
   */
  class Chip {
    public:
      Chip();
      Chip(int samples, int lines);
      Chip(Chip const &other);
      Chip &operator=(Chip const &other);
      virtual ~Chip();

      void SetSize(int samples, int lines);

      //! Chip width in pixels.
      int Samples() const { return p_chipSamples; }
      //! Chip height in pixels.
      int Lines() const { return p_chipLines; }

      /**
       * The value at the 1-based position (sample, line); a PROGRAMMER ERROR
       * outside the chip.
       */
      double GetValue(int sample, int line) const {
        if (sample < 1 || sample > p_chipSamples || line < 1 || line > p_chipLines) {
          outsideChip(sample, line);
        }
        return p_buf[line - 1][sample - 1];
      }

      //! Sets the value at the 1-based position (sample, line); checked as GetValue.
      void SetValue(int sample, int line, double const &value) {
        if (sample < 1 || sample > p_chipSamples || line < 1 || line > p_chipLines) {
          outsideChip(sample, line);
        }
        p_buf[line - 1][sample - 1] = value;
      }
      void SetAllValues(double const &value);

      void SetValidRange(double minimum, double maximum);
      //! Lower bound of the valid range.
      double GetValidMinimum() const { return p_validMinimum; }
      //! Upper bound of the valid range.
      double GetValidMaximum() const { return p_validMaximum; }
      bool IsValid(double percentage);

      void TackCube(double cubeSample, double cubeLine);
      //! The chip sample that stands for the tie point.
      int TackSample() const { return p_tackSample; }
      //! The chip line that stands for the tie point.
      int TackLine() const { return p_tackLine; }
      //! The cube sample the tack pixel is tied to.
      double CubeTackSample() const { return p_cubeTackSample; }
      //! The cube line the tack pixel is tied to.
      double CubeTackLine() const { return p_cubeTackLine; }

      void SetChipPosition(double sample, double line);
      void SetCubePosition(double sample, double line);
      //! The current chip sample.
      double ChipSample() const { return p_chipSample; }
      //! The current chip line.
      double ChipLine() const { return p_chipLine; }
      //! The cube sample of the current chip position.
      double CubeSample() const { return p_cubeSample; }
      //! The cube line of the current chip position.
      double CubeLine() const { return p_cubeLine; }

      bool IsInsideChip(double cubeSample, double cubeLine);

      //! The transform from chip offsets to cube positions.
      Affine GetTransform() const { return p_affine; }
      //! Replaces the transform; the chip and cube positions are not recomputed.
      void SetTransform(Affine const &affine) { p_affine = affine; }

      //! The interpolator used when reading from a cube.
      Interpolator::interpType GetReadInterpolator() const { return p_readInterpolator; }
      //! Sets the interpolator used when reading from a cube.
      void SetReadInterpolator(Interpolator::interpType const &type) {
        p_readInterpolator = type;
      }

      void SetClipPolygon(geos::geom::MultiPolygon const &clipPolygon);
      //! The clip polygon in cube coordinates, or nullptr; the chip keeps it.
      geos::geom::MultiPolygon const *GetClipPolygon() const { return p_clipPolygon; }

      //! The cube the chip was last loaded from; empty before a load.
      std::string Filename() const { return p_filename; }

      Chip Extract(int samples, int lines, int sample, int line);
      void Extract(int sample, int line, Chip &target);
      void Extract(Chip &target, Affine &affine);

      Orva::Statistics *Statistics();

      void Write(std::string const &filename);

      std::vector<int> MovePoints(int startSample, int startLine, int endSample, int endLine);
      bool PointsColinear(double x0, double y0, double x1, double y1, double x2, double y2,
                          double tolerance);

      void Load(Cube &cube, double rotation = 0.0, double scale = 1.0, int band = 1);
      void Load(Cube &cube, Affine const &affine, bool const &keepClipPolygon = true,
                int band = 1);
      void Load(Cube &cube, Chip &matchChip, Cube &matchChipCube, double scale = 1.0,
                int band = 1);

    private:
      void Read(Cube &cube, int band);
      [[noreturn]] void outsideChip(int sample, int line) const;
      void fillFrom(Chip &source, int sample, int line, Chip &target);
      void deleteClipPolygon();

      int p_chipSamples;                   //!< chip width
      int p_chipLines;                     //!< chip height
      std::vector<std::vector<double> > p_buf;  //!< lines rows of samples values
      int p_tackSample;                    //!< tack pixel sample
      int p_tackLine;                      //!< tack pixel line
      double p_cubeTackSample;             //!< cube sample of the tack pixel
      double p_cubeTackLine;               //!< cube line of the tack pixel
      double p_validMinimum;               //!< lower bound of valid values
      double p_validMaximum;               //!< upper bound of valid values
      double p_chipSample;                 //!< current chip sample
      double p_chipLine;                   //!< current chip line
      double p_cubeSample;                 //!< cube sample of the current position
      double p_cubeLine;                   //!< cube line of the current position
      geos::geom::MultiPolygon *p_clipPolygon;  //!< owned clip area, or nullptr
      Affine p_affine;                     //!< chip offset -> cube position
      Interpolator::interpType p_readInterpolator;  //!< interpolator of cube reads
      std::string p_filename;              //!< cube of the last load
  };
}

#endif
