#ifndef ProcessMapMosaic_h
#define ProcessMapMosaic_h

#include <string>

#include "ProcessMosaic.h"

namespace Orva {
  class Buffer;
  class DidoDidributeOutput;
  class FileList;
  class PvlGroup;

  /**
   * Builds a mosaic of map-projected cubes. The mosaic is created filled with
   * Null from a Mapping group, an x/y extent or a list of inputs (or an
   * existing one is opened), and each input is placed where its projection
   * puts it, with the options of ProcessMosaic. Inputs in an equatorial
   * cylindrical projection are placed at every whole turn of longitude that
   * starts inside the mosaic.
   */
  class ProcessMapMosaic : public ProcessMosaic {
    public:
      ProcessMapMosaic();
      virtual ~ProcessMapMosaic();

      Cube *SetOutputCube(const std::string &inputFile, PvlGroup mapping,
                          DidoDidributeOutput &attributes, const std::string &mosaicFile);
      Cube *SetOutputCube(const std::string &mosaicFile);
      Cube *SetOutputCube(const std::string &inputFile, double xMin, double xMax, double yMin,
                          double yMax, double minLatitude, double maxLatitude,
                          double minLongitude, double maxLongitude, int bands,
                          DidoDidributeOutput &attributes, const std::string &mosaicFile);
      Cube *SetOutputCube(FileList &inputs, DidoDidributeOutput &attributes,
                          const std::string &mosaicFile);
      Cube *SetOutputCube(FileList &inputs, double minLatitude, double maxLatitude,
                          double minLongitude, double maxLongitude,
                          DidoDidributeOutput &attributes, const std::string &mosaicFile);

      bool StartProcess(std::string inputFile);

      static void FillNull(Buffer &buffer);

    private:
      using ProcessMosaic::StartProcess;

      void createMosaic(const std::string &templateFile, bool withAttributes, int imageBands,
                        bool allPropagations, DidoDidributeOutput &attributes,
                        const std::string &mosaicFile, int samples, int lines,
                        PvlGroup &mapping);
      Cube *openMosaic(const std::string &mosaicFile);

      bool m_createMosaic;  //!< The SetOutputCube forms create and initialize the file.
  };
}

#endif
