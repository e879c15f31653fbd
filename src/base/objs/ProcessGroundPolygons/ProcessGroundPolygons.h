#ifndef ProcessGroundPolygons_h
#define ProcessGroundPolygons_h

#include <string>
#include <vector>

#include "ProcessPolygons.h"

namespace Orva {
  class Pvl;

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
   * Converting latitude and longitude to samples and lines needs the ground
   * map of the pair's geometry, which this library does not provide yet; until
   * it does, the class sets up and reopens pairs but rasterizes nothing, and
   * the image-space Rasterize of ProcessPolygons is hidden so that ground
   * coordinates cannot be burnt as samples and lines.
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

      virtual void EndProcess();

    private:
      using ProcessPolygons::Rasterize;
      static std::string countName(const std::string &avgFileName);

      std::vector<double> m_convertedSamples;  //!< Samples of the last converted vertices.
      std::vector<double> m_convertedLines;    //!< Lines of the last converted vertices.
  };
}

#endif
