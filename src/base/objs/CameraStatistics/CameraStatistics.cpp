/*
 * Walks a camera over a grid of image positions and condenses the geometry found there into twelve
 * running statistics, which can then be written as a Pvl report. Each constructor funnels into
 * init, which allocates the accumulators and drives addStats from grid point to grid point, band
 * after band. The object keeps only the accumulators, the increments and the file name, never the
 * camera, so toPvl works after the camera is gone. Sampling moves the caller's camera and leaves
 * it on the last band, sample and line visited.
 */
#include "CameraStatistics.h"

#include "Camera.h"
#include "Cube.h"
#include "iException.h"
#include "iString.h"
#include "Progress.h"
#include "PvlGroup.h"
#include "SpecialPixel.h"
#include "Statistics.h"

namespace Orva {

  //! Samples the camera; the report names no file.
  CameraStatistics::CameraStatistics(Camera *camera, int sinc, int linc)
      : m_sinc(1), m_linc(1) {
    init(camera, sinc, linc, "");
  }

  //! Samples the camera; the report names filename.
  CameraStatistics::CameraStatistics(Camera *camera, int sinc, int linc, std::string filename)
      : m_sinc(1), m_linc(1) {
    init(camera, sinc, linc, filename);
  }

  /**
   * Opens the cube read-only, samples its camera and closes it again (with
   * its camera) before returning.
   */
  CameraStatistics::CameraStatistics(std::string filename, int sinc, int linc)
      : m_sinc(1), m_linc(1) {
    // The cube lives only in this constructor, and getCamera's result is used only before close;
    // nothing kept in the object refers to either.
    Cube cube;
    cube.open(filename, "r");
    init(cube.getCamera(), sinc, linc, filename);
    cube.close();
  }

  CameraStatistics::~CameraStatistics() {
    releaseStatistics();
  }

  /**
   * Stores the parameters and samples the grid of every band (band 1 only
   * for a band-independent camera). An increment below 1 would never
   * advance and is refused.
   */
  void CameraStatistics::init(Camera *camera, int sinc, int linc, std::string filename) {
    // No constructor initialises these pointers, so they get their first value here, ahead of the
    // throw below.
    m_latStat = m_lonStat = m_resStat = m_sampleResStat = m_lineResStat = 0;
    m_aspectRatioStat = m_phaseStat = m_emissionStat = m_incidenceStat = 0;
    m_localSolarTimeStat = m_localRadiusStat = m_northAzimuthStat = 0;
    // The check also has to precede the step count further down, which divides by linc.
    if (sinc < 1 || linc < 1) {
      throw iException::Message(iException::UserError,
                                "The sample and line increments must be at least 1, not [" +
                                iString(sinc) + "] and [" + iString(linc) + "]",
                                "CameraStatistics", __LINE__);
    }
    m_filename = filename;
    m_sinc = sinc;
    m_linc = linc;

    // A new quantity needs a matching entry in four places: here, in releaseStatistics, in
    // addStats and in the table of toPvl.
    m_latStat = new Statistics();
    m_lonStat = new Statistics();
    m_resStat = new Statistics();
    m_sampleResStat = new Statistics();
    m_lineResStat = new Statistics();
    m_aspectRatioStat = new Statistics();
    m_phaseStat = new Statistics();
    m_emissionStat = new Statistics();
    m_incidenceStat = new Statistics();
    m_localSolarTimeStat = new Statistics();
    m_localRadiusStat = new Statistics();
    m_northAzimuthStat = new Statistics();

    // A constructor that fails runs no destructor: release the statistics here.
    try {
      int bands = camera->IsBandIndependent() ? 1 : camera->Bands();
      int samples = camera->Samples();
      int lines = camera->Lines();

      Progress progress;
      progress.SetMaximumSteps(((lines - 2) / linc + 2) * bands);
      // This call comes before any line is sampled; walkLine then makes one more per grid line.
      progress.CheckStatus();

      // The loop stops short of the last sample, which is then added exactly once whether or not
      // the stride lands on it: sinc 4 gives 1, 5, 9 for 9 samples and 1, 5, 9, 10 for 10. With a
      // single sample the loop body never runs.
      auto walkLine = [&](int line) {
        for (int sample = 1; sample < samples; sample += sinc) addStats(camera, sample, line);
        int last = samples;
        addStats(camera, last, line);
        progress.CheckStatus();
      };

      // All bands feed the same twelve accumulators, so a band-dependent camera contributes its
      // grid once per band. Lines follow the pattern of the samples, with the last one walked
      // separately.
      for (int band = 1; band <= bands; band++) {
        camera->SetBand(band);
        for (int line = 1; line < lines; line += linc) walkLine(line);
        walkLine(lines);
      }
    }
    catch (...) {
      releaseStatistics();
      throw;
    }
  }

  void CameraStatistics::releaseStatistics() {
    // Holding the addresses of the members lets the loop reset them as well as delete them, so a
    // repeated call only deletes null pointers, which does nothing.
    Statistics **all[] = {&m_latStat, &m_lonStat, &m_resStat, &m_sampleResStat, &m_lineResStat,
                          &m_aspectRatioStat, &m_phaseStat, &m_emissionStat, &m_incidenceStat,
                          &m_localSolarTimeStat, &m_localRadiusStat, &m_northAzimuthStat};
    for (Statistics **s : all) {
      delete *s;
      *s = 0;
    }
  }

  //! Adds the quantities at one grid point when it meets the target.
  void CameraStatistics::addStats(Camera *camera, int &sample, int &line) {
    camera->SetImage(sample, line);
    // A position off the target adds to none of the statistics, so all twelve cover the same set
    // of points.
    if (!camera->HasIntersection()) return;

    m_latStat->AddData(camera->UniversalLatitude());
    m_lonStat->AddData(camera->UniversalLongitude());
    m_resStat->AddData(camera->PixelResolution());
    m_sampleResStat->AddData(camera->SampleResolution());
    m_lineResStat->AddData(camera->LineResolution());
    m_phaseStat->AddData(camera->PhaseAngle());
    m_emissionStat->AddData(camera->EmissionAngle());
    m_incidenceStat->AddData(camera->IncidenceAngle());
    m_localSolarTimeStat->AddData(camera->LocalSolarTime());
    m_localRadiusStat->AddData(camera->LocalRadius().GetMeters());
    m_northAzimuthStat->AddData(camera->NorthAzimuth());
    // The ratio is taken point by point, so its average is the mean of the ratios and not the
    // ratio of the two mean resolutions.
    m_aspectRatioStat->AddData(camera->LineResolution() / camera->SampleResolution());
  }

  //! One statistic as a keyword; "NULL" without unit when it is undefined.
  PvlKeyword CameraStatistics::constructKeyword(std::string keyname, double value,
                                                std::string unit) const {
    // Undefined results are recognised by lying below ValidMinimum, the lower bound of ordinary
    // pixel values.
    if (value < ValidMinimum) return PvlKeyword(keyname, "NULL");
    return PvlKeyword(keyname, iString(value), unit);
  }

  //! The report: the sampling parameters and one group per quantity, with no End line.
  Pvl CameraStatistics::toPvl() const {
    PvlGroup parameters("User Parameters");
    if (!m_filename.empty()) parameters.AddKeyword(PvlKeyword("Filename", m_filename));
    parameters.AddKeyword(PvlKeyword("Linc", iString(m_linc)));
    parameters.AddKeyword(PvlKeyword("Sinc", iString(m_sinc)));

    // The prefix is separate from the group name because the angle groups shorten it: PhaseAngle
    // holds PhaseMinimum. The ending of the maximum is a column too, since the AspectRatio group
    // uses its own spelling, which the tests expect.
    struct Quantity {
      const char *group;
      const char *prefix;
      const char *maximum;
      Statistics const *stats;
      const char *unit;
    };
    Quantity const quantities[] = {
      {"Latitude", "Latitude", "Maximum", m_latStat, ""},
      {"Longitude", "Longitude", "Maximum", m_lonStat, ""},
      {"SampleResolution", "SampleResolution", "Maximum", m_sampleResStat, "meters/pixel"},
      {"LineResolution", "LineResolution", "Maximum", m_lineResStat, "meters/pixel"},
      {"Resolution", "Resolution", "Maximum", m_resStat, "meters/pixel"},
      {"AspectRatio", "AspectRatio", "Maximun", m_aspectRatioStat, ""},
      {"PhaseAngle", "Phase", "Maximum", m_phaseStat, ""},
      {"EmissionAngle", "Emission", "Maximum", m_emissionStat, ""},
      {"IncidenceAngle", "Incidence", "Maximum", m_incidenceStat, ""},
      {"LocalSolarTime", "LocalSolarTime", "Maximum", m_localSolarTimeStat, "hours"},
      {"LocalRadius", "LocalRadius", "Maximum", m_localRadiusStat, ""},
      {"NorthAzimuth", "NorthAzimuth", "Maximum", m_northAzimuthStat, ""},
    };

    Pvl pvl;
    pvl.SetTerminator("");
    pvl.AddGroup(parameters);
    // Table order is group order in the report, and the four keywords keep a fixed order; the
    // tests address both by index.
    for (Quantity const &q : quantities) {
      PvlGroup group(q.group);
      std::string prefix = q.prefix;
      group.AddKeyword(constructKeyword(prefix + "Minimum", q.stats->Minimum(), q.unit));
      group.AddKeyword(constructKeyword(prefix + q.maximum, q.stats->Maximum(), q.unit));
      group.AddKeyword(constructKeyword(prefix + "Average", q.stats->Average(), q.unit));
      group.AddKeyword(constructKeyword(prefix + "StandardDeviation",
                                        q.stats->StandardDeviation(), q.unit));
      pvl.AddGroup(group);
    }
    return pvl;
  }
}
