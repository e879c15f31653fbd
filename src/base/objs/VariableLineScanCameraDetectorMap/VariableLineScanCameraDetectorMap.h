#ifndef VariableLineScanCameraDetectorMap_h
#define VariableLineScanCameraDetectorMap_h

#include <vector>

#include "LineRateChange.h"
#include "LineScanCameraDetectorMap.h"

namespace Orva {

  /**
   * The detector map of a line-scan camera whose line rate changes during the
   * observation. The periods are the caller's vector, in ascending order of
   * line and time; the map keeps its address and reads it at every call, so
   * the vector must outlive the map.
   */
  class VariableLineScanCameraDetectorMap : public LineScanCameraDetectorMap {
    public:
      VariableLineScanCameraDetectorMap(Camera *parent,
                                        std::vector<LineRateChange> &lineRates);
      virtual ~VariableLineScanCameraDetectorMap();

      virtual bool SetParent(const double sample, const double line);
      virtual bool SetDetector(const double sample, const double line);

    private:
      std::vector<LineRateChange> *p_rateChanges;  //!< the caller's periods (not owned)
  };
}

#endif
