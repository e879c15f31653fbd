#ifndef CameraStatistics_h
#define CameraStatistics_h

#include <string>

#include "Pvl.h"
#include "PvlKeyword.h"

namespace Orva {
  class Camera;
  class Statistics;

  /**
   * Statistics of twelve geometric quantities (latitude, longitude,
   * resolutions, aspect ratio, photometric angles, local solar time, local
   * radius and north azimuth) over a regular grid of image positions of a
   * camera. All sampling happens at construction; toPvl reports minimum,
   * maximum, average and standard deviation of each quantity.
   *
   * The grid of each band takes every sinc-th sample and linc-th line from
   * the first, and always the last sample and line.
   */
  class CameraStatistics {
    public:
      CameraStatistics(Camera *camera, int sinc, int linc);
      CameraStatistics(Camera *camera, int sinc, int linc, std::string filename);
      CameraStatistics(std::string filename, int sinc, int linc);
      virtual ~CameraStatistics();

      CameraStatistics(CameraStatistics const &) = delete;
      CameraStatistics &operator=(CameraStatistics const &) = delete;

      void init(Camera *camera, int sinc, int linc, std::string filename);
      void addStats(Camera *camera, int &sample, int &line);
      PvlKeyword constructKeyword(std::string keyname, double value, std::string unit) const;
      Pvl toPvl() const;

      const Statistics *getLatStat() const { return m_latStat; }
      const Statistics *getLonStat() const { return m_lonStat; }
      const Statistics *getResStat() const { return m_resStat; }
      const Statistics *getSampleResStat() const { return m_sampleResStat; }
      const Statistics *getLineResStat() const { return m_lineResStat; }
      const Statistics *getAspectRatioStat() const { return m_aspectRatioStat; }
      const Statistics *getPhaseStat() const { return m_phaseStat; }
      const Statistics *getEmissionStat() const { return m_emissionStat; }
      const Statistics *getIncidenceStat() const { return m_incidenceStat; }
      const Statistics *getLocalSolarTimeStat() const { return m_localSolarTimeStat; }
      const Statistics *getLocalRaduisStat() const { return m_localRadiusStat; }
      const Statistics *getNorthAzimuthStat() const { return m_northAzimuthStat; }

    private:
      void releaseStatistics();

      std::string m_filename;
      int m_sinc;
      int m_linc;
      Statistics *m_latStat;
      Statistics *m_lonStat;
      Statistics *m_resStat;
      Statistics *m_sampleResStat;
      Statistics *m_lineResStat;
      Statistics *m_aspectRatioStat;
      Statistics *m_phaseStat;
      Statistics *m_emissionStat;
      Statistics *m_incidenceStat;
      Statistics *m_localSolarTimeStat;
      Statistics *m_localRadiusStat;
      Statistics *m_northAzimuthStat;
  };
}

#endif
