#ifndef MocLabels_h
#define MocLabels_h

#include <map>
#include <string>
#include <vector>

namespace Orva {
  class Pvl;

  /**
   * The label of a Mars Orbiter Camera image: the narrow-angle camera
   * ("MOC-NA"), or the wide-angle camera ("MOC-WA") with the "RED" or "BLUE"
   * filter.
   *
   * The constructor reads and checks the label and derives the line timing,
   * the ephemeris times of the first and last line (from the label's
   * leap-second and spacecraft-clock kernels), the label gain and offset and
   * the maps between image samples and detectors. A label that fails any of
   * this is rejected with "Labels do not appear contain a valid MOC
   * instrument" above the detail.
   *
   * Gain(line) and Offset(line) give the values in effect at a line; for a
   * wide-angle image they come from the highest version of the calibration
   * table "$mgs/calibration/MGSC_????_wago.tab", read on first use.
   *
   * Kernels are loaded only for the duration of a call: each call unloads
   * what it loaded and leaves no toolkit error pending.
   */
  class MocLabels {
    public:
      MocLabels(Pvl &lab);
      MocLabels(std::string const &file);

      std::string const &InstrumentId() const { return p_instID; }
      int FirstLineSample() const { return p_startingSample; }
      int CrosstrackSumming() const { return p_crosstrackSumming; }
      int DowntrackSumming() const { return p_downtrackSumming; }
      //! Milliseconds; summed over the downtrack summing for narrow-angle images.
      double ExposureDuration() const { return p_exposureDuration; }
      double FocalPlaneTemperature() const { return p_focalPlaneTemperature; }
      std::string const &SpacecraftClockCount() const { return p_clockCount; }
      int OrbitNumber() const { return p_orbitNumber; }
      std::string const &GainModeId() const { return p_gainModeId; }
      int OffsetModeId() const { return p_offsetModeId; }
      std::string const &StartTime() const { return p_startTime; }
      std::string const &DataQuality() const { return p_dataQuality; }
      std::string const &FilterName() const { return p_filter; }

      bool NarrowAngle() const { return p_mocNA; }
      bool WideAngleRed() const { return p_mocRedWA; }
      bool WideAngleBlue() const { return p_mocBlueWA; }

      //! Seconds per image line.
      double LineRate() const { return p_lineRate; }
      double StartEphemerisTime() const { return p_etStart; }
      double EndEphemerisTime() const { return p_etEnd; }
      double EphemerisTime(double line) const;

      //! The gain and offset of the label (the table's values at no line).
      double LabelGain() const { return p_gain; }
      double LabelOffset() const { return p_offset; }
      int ImageSamples() const { return p_nsamples; }
      int ImageLines() const { return p_nlines; }

      double Gain(int line);
      double Offset(int line);

      double Sample(int detector) const;
      int StartDetector(int sample) const;
      int EndDetector(int sample) const;

      //! One entry of the wide-angle gain and offset table, ordered by time.
      struct WAGO {
        double et;
        double gain;
        double offset;
        bool operator<(WAGO const &other) const { return et < other.et; }
        bool operator==(WAGO const &other) const { return et == other.et; }
      };

    private:
      void Init(Pvl &lab);
      void InitGainMaps();
      void ReadLabels(Pvl &lab);
      void ValidateLabels();
      void Compute();
      void InitDetectorMaps();
      void InitWago();
      int detectorCount() const;

      std::string p_instID;
      int p_startingSample = 0;
      int p_crosstrackSumming = 0;
      int p_downtrackSumming = 0;
      double p_exposureDuration = 0.0;
      double p_focalPlaneTemperature = 0.0;
      std::string p_clockCount;
      int p_orbitNumber = 0;
      std::string p_gainModeId;
      int p_offsetModeId = 0;
      std::string p_startTime;
      std::string p_dataQuality;
      std::string p_filter;
      int p_nsamples = 0;
      int p_nlines = 0;
      //! Kernel file names as the label gives them, expanded at each load.
      std::string p_lsk;
      std::string p_sclk;

      bool p_mocNA = false;
      bool p_mocRedWA = false;
      bool p_mocBlueWA = false;
      double p_lineRate = 0.0;
      double p_etStart = 0.0;
      double p_etEnd = 0.0;
      double p_gain = 0.0;
      double p_offset = 0.0;

      std::map<std::string, double> p_gainMapNA;
      std::map<std::string, double> p_gainMapWA;

      //! Room of the maps: the wide-angle camera's detector count.
      static const int mapRoom = 3456;
      std::vector<int> p_startDetector;
      std::vector<int> p_endDetector;
      std::vector<double> p_sample;

      bool p_wagoLoaded = false;
      std::vector<WAGO> p_wagos;
  };
}

#endif
