#ifndef ProcessPolygons_h
#define ProcessPolygons_h

#include <memory>
#include <string>
#include <vector>

#include "Process.h"

namespace geos {
  namespace geom {
    class Geometry;
  }
}

namespace Orva {
  class Brick;

  /**
   * Burns polygons given in image coordinates (x the sample, y the line, the
   * pixel at (s, l) represented by its centre) into a pair of output cubes of
   * one size: an average cube holding, per pixel and band, the mean of every
   * value rasterized onto it, and a count cube holding how many values went
   * into that mean. A pixel is filled when its centre lies inside or on the
   * polygon clipped to the image.
   *
   * The output list holds the average cube first and the count cube second.
   */
  class ProcessPolygons : public Process {
    public:
      ProcessPolygons();
      ~ProcessPolygons();

      void SetOutputCube(const std::string &avgFileName, const std::string &countFileName,
                         DidoDidributeOutput &attributes, const int ns, const int nl,
                         const int nb = 1);
      void SetOutputCube(const std::string &parameter, const int ns, const int nl,
                         const int nb = 1);
      Cube *AppendOutputCube(const std::string &avgFileName,
                             const std::string &countFileName = "");

      void Rasterize(std::vector<double> &samples, std::vector<double> &lines,
                     std::vector<double> &values);
      void Rasterize(std::vector<double> &samples, std::vector<double> &lines, int &band,
                     double &value);

      void DoWork(int mode);
      void FillPolygon(int mode);

      virtual void EndProcess();

    private:
      ProcessPolygons(const ProcessPolygons &) = delete;
      ProcessPolygons &operator=(const ProcessPolygons &) = delete;

      void setUpPair(int nb);
      geos::geom::Geometry *makePolygon() const;
      void fillPixel(int x, int y, int mode);
      void fillRun(int firstSample, int y, int sampleCount, int mode);
      Brick &runBrick(int cubeIndex, int sampleCount);

      std::vector<double> m_samples;   //!< x of each vertex, in ring order.
      std::vector<double> m_lines;     //!< y of each vertex.
      std::vector<double> m_values;    //!< Mode 0: value i goes to band i + 1.
      double m_value = 0.0;            //!< The value of a single-band rasterization.
      int m_band = 0;                  //!< The band of a single-band rasterization.
      Brick *m_average = nullptr;      //!< One pixel of the average cube (owned).
      Brick *m_count = nullptr;        //!< One pixel of the count cube (owned).
      geos::geom::Geometry *m_imagePoly = nullptr;  //!< The image rectangle (owned).
      //! Runs of 1 to 64 pixels of a line of the average (0) and count (1) cubes.
      std::vector<std::unique_ptr<Brick>> m_runBricks[2];
      std::vector<double> m_oldCounts;  //!< counts of a run before a fill
      std::vector<double> m_newCounts;  //!< counts of a run after a fill
  };
}

#endif
