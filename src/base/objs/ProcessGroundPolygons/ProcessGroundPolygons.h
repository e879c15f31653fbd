#ifndef ProcessGroundPolygons_h
#define ProcessGroundPolygons_h

#include <memory>
#include <string>
#include <vector>

#include "ProcessPolygons.h"

namespace Orva {
  class Pvl;
  class UniversalGroundMap;

  /**
   * The average/count rasterizer of ProcessPolygons for polygons given in
   * latitude and longitude. The output pair takes its geometry either from a
   * Mapping group (the size of the new cubes follows from its ground range
   * and resolution) or from an existing cube, whose size and labels the new
   * cubes take over.
   *
   * The count cube of the parameter forms is named after the average cube:
   * its directory, "/", its base name and "-count-", so that an average cube
   * out.cub gets out-count-.cub, the cube AppendOutputCube reopens without a
   * count name.
   *
   * Each vertex goes to a sample and line of the pair through a universal
   * ground map of the pair's geometry (camera first); a vertex that does not
   * convert repeats the last one that did, or (1, 1) before any.
   */
  class ProcessGroundPolygons : public ProcessPolygons {
    public:
      ProcessGroundPolygons();
      ~ProcessGroundPolygons();

      void SetOutputCube(const std::string &avgFileName, const std::string &countFileName,
                         DidoDidributeOutput &attributes, Pvl &map, int bands);
      void SetOutputCube(const std::string &parameter, Pvl &map, int bands);
      void SetOutputCube(const std::string &avgFileName, const std::string &countFileName,
                         DidoDidributeOutput &attributes, std::string &cubeFileName);
      void SetOutputCube(const std::string &parameter, std::string &cubeFileName);
      void AppendOutputCube(std::string &cubeFileName, const std::string &avgFileName,
                            const std::string &countFileName = "");

      void Convert(std::vector<double> &lat, std::vector<double> &lon);
      void Convert(double &lat, double &lon);

      void Rasterize(std::vector<double> &lat, std::vector<double> &lon,
                     std::vector<double> &values);
      void Rasterize(std::vector<double> &lat, std::vector<double> &lon, int &band,
                     double &value);
      void Rasterize(double &lat, double &lon, int &band, double &value);

      virtual void EndProcess();

    protected:
      std::vector<double> m_convertedSamples;  //!< Samples of the last converted vertices.
      std::vector<double> m_convertedLines;    //!< Lines of the last converted vertices.

    private:
      static std::string countName(const std::string &avgFileName);

      std::unique_ptr<UniversalGroundMap> m_groundMap;  //!< The pair's geometry.
  };
}

#endif
