/*
 * Reads the instrument values of a MOC image from its label and derives gain, offset, line times
 * and the map between image samples and detectors. Construction reads, validates and then
 * computes, in that order, since each step uses values set by the one before. The wide-angle gain
 * and offset table is read later, when Gain or Offset is first called for such an image. NAIF
 * kernels are loaded just while clock texts are converted, through a guard object that also
 * unloads them when an error is thrown.
 */
#include "MocLabels.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <utility>

#include "AlphaCube.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "iTime.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using std::string;

namespace Orva {
  namespace {
    //! NAIF code of Mars Global Surveyor.
    const int mgsCode = -94;

    //! Narrow-angle images starting before this time carry an unsummed gain.
    char const *const preMappingCutoff = "1999-04-03T01:00:40.441";

    //! Length of one record of the wide-angle gain and offset table.
    const int wagoRecordLength = 35;

    /**
     * The wide-angle variable summing modes: runs of (detectors per sample,
     * last sample of the run), samples counted from 1.
     */
    std::vector<std::pair<int, int>> const &summingRuns(int mode) {
      // The tables are static so that the returned reference stays valid after the call and they
      // are built once.
      static std::vector<std::pair<int, int>> const mode13 = {
        {1, 164}, {2, 211}, {3, 234}, {4, 258}, {5, 276}, {6, 288}, {7, 302}, {8, 313},
        {9, 323}, {10, 335}, {11, 341}, {12, 356}, {13, 412}, {12, 427}, {11, 433},
        {10, 445}, {9, 455}, {8, 466}, {7, 480}, {6, 492}, {5, 510}, {4, 534}, {3, 557},
        {2, 604}, {1, 768}};
      static std::vector<std::pair<int, int>> const mode27 = {
        {1, 49}, {2, 72}, {3, 88}, {4, 100}, {5, 109}, {6, 113}, {7, 120}, {8, 126},
        {9, 131}, {10, 136}, {11, 140}, {12, 141}, {13, 145}, {14, 149}, {15, 152},
        {16, 155}, {17, 157}, {18, 159}, {19, 162}, {20, 165}, {21, 168}, {22, 170},
        {23, 171}, {24, 174}, {25, 178}, {26, 183}, {27, 201}, {26, 206}, {25, 210},
        {24, 213}, {23, 214}, {22, 216}, {21, 219}, {20, 222}, {19, 225}, {18, 227},
        {17, 229}, {16, 232}, {15, 235}, {14, 239}, {13, 243}, {12, 244}, {11, 248},
        {10, 253}, {9, 258}, {8, 264}, {7, 271}, {6, 275}, {5, 284}, {4, 296}, {3, 312},
        {2, 335}, {1, 384}};
      // Any mode other than 13 gets the table of mode 27, so callers must ask for these two modes
      // only.
      return mode == 13 ? mode13 : mode27;
    }

    //! First and last table detector of every sample of a variable summing mode.
    void summingTable(int mode, std::vector<int> &start, std::vector<int> &end) {
      start.clear();
      end.clear();
      int detector = 0;
      int sample = 1;
      // Detectors are counted from 0 and handed out without gaps. In mode 13, samples 1 to 164
      // take one detector each, 0 to 163; sample 165 starts the run of two and covers 164 and 165,
      // and sample 166 covers 166 and 167.
      for (auto const &run : summingRuns(mode)) {
        for (; sample <= run.second; sample++) {
          start.push_back(detector);
          detector += run.first;
          end.push_back(detector - 1);
        }
      }
    }

    //! Throws the toolkit's pending error, if any, clearing it.
    void checkNaif() {
      NaifStatus::CheckErrors(true);
    }

    /**
     * The label's leap-second and spacecraft-clock kernels, loaded for the
     * life of the object. Every failure of the toolkit is thrown with the
     * error cleared, and the kernels are unloaded on every path.
     */
    class ClockKernels {
      public:
        ClockKernels(string const &lsk, string const &sclk) : m_lsk(lsk), m_sclk(sclk) {
          try {
            // An error left pending by earlier toolkit calls is thrown before anything is loaded,
            // so it isn't mistaken for a failure of these kernels.
            checkNaif();
            furnsh_c(m_lsk.c_str());
            checkNaif();
            furnsh_c(m_sclk.c_str());
            checkNaif();
          }
          catch (...) {
            // The destructor doesn't run for an object whose constructor throws, so the kernels
            // have to be unloaded here.
            release();
            throw;
          }
        }

        ~ClockKernels() {
          // Errors of unloading are cleared rather than thrown, because the destructor may run
          // while another exception is on its way.
          if (!m_closed) release();
        }

        ClockKernels(ClockKernels const &) = delete;
        ClockKernels &operator=(ClockKernels const &) = delete;

        //! Ephemeris time of a clock text of the spacecraft.
        double et(string const &clock) const {
          // The spacecraft clock conversion needs both kernels, so this works only between
          // construction and close.
          double et = 0.0;
          scs2e_c(mgsCode, clock.c_str(), &et);
          checkNaif();
          return et;
        }

        //! Unloads both kernels, throwing an error of the unloading.
        void close() {
          // Set before the first unload, so that the destructor doesn't unload a second time if
          // this method throws.
          m_closed = true;
          unload_c(m_lsk.c_str());
          try {
            checkNaif();
          }
          catch (...) {
            // The second kernel is still unloaded when the first one fails, and then the first
            // error goes on to the caller.
            unload(m_sclk);
            throw;
          }
          unload_c(m_sclk.c_str());
          checkNaif();
        }

      private:
        //! Unloads both kernels and clears whatever error they leave.
        void release() {
          m_closed = true;
          unload(m_lsk);
          unload(m_sclk);
        }

        //! Unloads one kernel whatever the error state was before.
        static void unload(string const &file) {
          // In the toolkit's RETURN error mode a pending error makes routines return at once, so
          // it is cleared first; the second reset drops an error of the unloading itself.
          reset_c();
          unload_c(file.c_str());
          reset_c();
        }

        string m_lsk;
        string m_sclk;
        bool m_closed = false;
    };

    string intText(int value) {
      return iString(value);
    }
  }

  MocLabels::MocLabels(Pvl &lab) {
    Init(lab);
  }

  MocLabels::MocLabels(std::string const &file) {
    Pvl lab(file);
    Init(lab);
  }

  void MocLabels::Init(Pvl &lab) {
    // The gain maps must be filled before Compute, which looks up the label's gain mode in them.
    InitGainMaps();
    try {
      ReadLabels(lab);
      ValidateLabels();
      Compute();
    }
    catch (iException &) {
      // An iException from any of the three steps ends in this one general message; exceptions of
      // other types pass through unchanged.
      throw iException::Message(iException::PvlError,
          "Labels do not appear contain a valid MOC instrument", "MocLabels", __LINE__);
    }
  }

  void MocLabels::InitGainMaps() {
    // The two cameras share some keys with different factors, so the map must be chosen by camera:
    // "8A" is 23.386 here and 1.412 in the wide-angle map. Keys are matched as exact text.
    p_gainMapNA = {
      {"F2", 1.0}, {"D2", 1.456}, {"B2", 2.076}, {"92", 2.935}, {"72", 4.15}, {"52", 5.866},
      {"32", 8.292}, {"12", 11.73}, {"EA", 7.968}, {"CA", 11.673}, {"AA", 16.542},
      {"8A", 23.386}, {"6A", 33.067}, {"4A", 46.74}, {"2A", 66.071}, {"0A", 93.465}};
    p_gainMapWA = {
      {"9A", 1.0}, {"8A", 1.412}, {"7A", 2.002}, {"6A", 2.832}, {"5A", 4.006}, {"4A", 5.666},
      {"3A", 8.014}, {"2A", 11.34}, {"1A", 16.03}, {"0A", 22.67}, {"96", 16.03},
      {"86", 22.634}, {"76", 32.092}, {"66", 45.397}, {"56", 64.216}, {"46", 90.826},
      {"36", 128.464}, {"26", 181.78}, {"16", 256.961}, {"06", 363.4}};
  }

  void MocLabels::ReadLabels(Pvl &lab) {
    PvlGroup const &inst = lab.FindGroup("Instrument", Pvl::Traverse);
    p_instID = inst.FindKeyword("InstrumentId")[0];
    p_startingSample = inst.FindKeyword("FirstLineSample")[0].ToInteger();
    p_crosstrackSumming = inst.FindKeyword("CrosstrackSumming")[0].ToInteger();
    p_downtrackSumming = inst.FindKeyword("DowntrackSumming")[0].ToInteger();
    p_exposureDuration = inst.FindKeyword("LineExposureDuration")[0].ToDouble();
    p_focalPlaneTemperature = inst.FindKeyword("FocalPlaneTemperature")[0].ToDouble();
    p_clockCount = inst.FindKeyword("SpacecraftClockCount")[0];
    // The orbit number is optional and stays 0 without its keyword; the data quality text below
    // likewise falls back to "Unknown".
    p_orbitNumber = 0;
    if (inst.HasKeyword("OrbitNumber")) {
      p_orbitNumber = inst.FindKeyword("OrbitNumber")[0].ToInteger();
    }
    p_gainModeId = inst.FindKeyword("GainModeId")[0];
    p_offsetModeId = inst.FindKeyword("OffsetModeId")[0].ToInteger();
    p_startTime = inst.FindKeyword("StartTime")[0];

    p_dataQuality = "Unknown";
    PvlGroup const &archive = lab.FindGroup("Archive", Pvl::Traverse);
    if (archive.HasKeyword("DataQualityDesc")) {
      p_dataQuality = archive.FindKeyword("DataQualityDesc")[0];
    }

    PvlGroup const &bandBin = lab.FindGroup("BandBin", Pvl::Traverse);
    p_filter = bandBin.FindKeyword("FilterName")[0];

    AlphaCube alpha(lab);
    // These counts decide how many samples the detector maps hold and which line gives the end
    // time.
    p_nsamples = alpha.AlphaSamples();
    p_nlines = alpha.AlphaLines();

    PvlGroup const &kernels = lab.FindGroup("Kernels", Pvl::Traverse);
    p_lsk = kernels.FindKeyword("LeapSecond")[0];
    p_sclk = kernels.FindKeyword("SpacecraftClock")[0];
  }

  void MocLabels::ValidateLabels() {
    // The flags are cleared first, and a label that passes has exactly one of them set. The filter
    // name matters only for the wide-angle instrument.
    p_mocNA = false;
    p_mocRedWA = false;
    p_mocBlueWA = false;

    if (p_instID == "MOC-NA") p_mocNA = true;
    if (p_instID == "MOC-WA") {
      if (p_filter == "RED") p_mocRedWA = true;
      if (p_filter == "BLUE") p_mocBlueWA = true;
    }

    if (!p_mocNA && !p_mocRedWA && !p_mocBlueWA) {
      throw iException::Message(iException::PvlError,
          "InstrumentID [" + p_instID + "] and/or FilterName [" + p_filter +
          "] are inappropriate for the MOC camera", "MocLabels", __LINE__);
    }

    string camera = p_mocNA ? "MOC-NA" : "MOC-WA";
    int highest = p_mocNA ? 8 : 127;
    std::pair<char const *, int> const summings[] = {
      {"CrosstrackSumming", p_crosstrackSumming}, {"DowntrackSumming", p_downtrackSumming}};
    // Holding both values at 1 or more is what lets Compute divide by the downtrack summing and
    // gives each sample at least one detector. The upper limit is 8 for narrow angle and 127 for
    // wide angle.
    for (auto const &summing : summings) {
      if (summing.second < 1 || summing.second > highest) {
        throw iException::Message(iException::PvlError,
            camera + " keyword [" + summing.first + "] must be between " +
            "1 and " + intText(highest) + ", but is [" + intText(summing.second) + "]",
            "MocLabels", __LINE__);
      }
    }
  }

  void MocLabels::Compute() {
    // The line rate has to be taken before the exposure is multiplied below, or the summing would
    // count twice. With summing 2 and an exposure of 0.5 the rate is 0.001 seconds per line, and
    // the narrow-angle exposure then becomes 1.0.
    p_lineRate = p_downtrackSumming * p_exposureDuration / 1000.0;

    if (p_mocNA && p_downtrackSumming != 1) {
      p_exposureDuration = p_downtrackSumming * p_exposureDuration;
    }

    std::map<string, double> const &gains = p_mocNA ? p_gainMapNA : p_gainMapWA;
    auto gain = gains.find(p_gainModeId);
    if (gain == gains.end()) {
      throw iException::Message(iException::PvlError,
          "Invalid value for keyword GainModeId [" + p_gainModeId + "]", "MocLabels", __LINE__);
    }
    p_gain = gain->second;

    // The offset mode is scaled by 5, as are the offsets read in InitWago, so the two can stand in
    // for each other.
    p_offset = p_offsetModeId * 5;

    if (p_mocNA && p_downtrackSumming != 1) {
      iTime start(p_startTime);
      iTime cutoff(preMappingCutoff);
      // A toolkit error pending after the two times are built is thrown before they are compared.
      checkNaif();
      if (start < cutoff) {
        // The gain is divided by the summing and replaced by the nearest one in the map. For mode
        // "52" with summing 2 the target is 5.866 / 2 = 2.933, so 2.935 is chosen. On a tie the
        // earlier key wins, since the comparison is strict.
        double target = p_gain / p_downtrackSumming;
        double best = std::numeric_limits<double>::max();
        bool found = false;
        double newGain = p_gain;
        for (auto const &entry : p_gainMapNA) {
          double difference = std::fabs(target - entry.second);
          if (difference < best) {
            best = difference;
            newGain = entry.second;
            found = true;
          }
        }
        if (!found) {
          throw iException::Message(iException::PvlError,
              "Could not find new gain for pre-mapping narrow angle image", "MocLabels", __LINE__);
        }
        p_gain = newGain;
      }
    }

    // The maps are built before the kernels are loaded, so a label that doesn't fit the camera is
    // rejected without touching them.
    InitDetectorMaps();

    ClockKernels kernels(Filename(p_lsk).Expanded(), Filename(p_sclk).Expanded());
    p_etStart = kernels.et(p_clockCount);
    // EphemerisTime builds on p_etStart and p_lineRate, so both must be set by now. The result is
    // the time at the centre of the last line.
    p_etEnd = EphemerisTime(p_nlines);
    // Closed explicitly so that an error of unloading is thrown; the destructor would clear it
    // silently.
    kernels.close();
  }

  double MocLabels::EphemerisTime(double line) const {
    return p_etStart + (line - 0.5) * p_lineRate;
  }

  int MocLabels::detectorCount() const {
    // The count depends on the camera flag, so it holds only once ValidateLabels has run.
    return p_mocNA ? 2048 : 3456;
  }

  /**
   * The first and last detector of every image sample and the sample
   * coordinate of every detector. A label whose samples or detector ranges do
   * not fit the camera is rejected, so no map is written outside its room.
   */
  void MocLabels::InitDetectorMaps() {
    int c = p_crosstrackSumming;
    int f = p_startingSample;
    int n = p_nsamples;
    bool variable = (c == 13 || c == 27) && !p_mocNA;

    std::vector<int> tableStart, tableEnd;
    int room = mapRoom;
    if (variable) {
      summingTable(c, tableStart, tableEnd);
      // A variable mode has room for as many samples as its table lists, 768 for mode 13 and 384
      // for mode 27; this check also keeps the table lookups below in bounds.
      room = static_cast<int>(tableStart.size());
    }
    if (n < 0 || n > room) {
      throw iException::Message(iException::PvlError,
          "MOC image of [" + intText(n) + "] samples exceeds the [" + intText(room) +
          "] samples possible with keyword [CrosstrackSumming] of [" + intText(c) + "]",
          "MocLabels", __LINE__);
    }

    // The ranges are collected in local vectors, and the members are replaced only after every
    // sample has passed the check.
    std::vector<int> start(n), end(n);
    int detectors = detectorCount();
    for (int s = 1; s <= n; s++) {
      // The wider type keeps a very large FirstLineSample from overflowing before the range check
      // can reject it.
      long long a, b;
      if (variable) {
        a = static_cast<long long>(tableStart[s - 1]) + f - 1;
        b = static_cast<long long>(tableEnd[s - 1]) + f - 1;
      }
      else {
        // FirstLineSample counts from 1 and detectors from 0, hence the minus 1. With a first
        // sample of 1 and summing 2, sample 3 covers detectors 4 and 5.
        a = static_cast<long long>(f) - 1 + static_cast<long long>(s - 1) * c;
        b = a + c - 1;
      }
      if (a < 0 || b >= detectors) {
        throw iException::Message(iException::PvlError,
            "MOC keyword [FirstLineSample] of [" + intText(f) + "] puts sample [" + intText(s) +
            "] outside the [" + intText(detectors) + "] detectors of the camera",
            "MocLabels", __LINE__);
      }
      start[s - 1] = static_cast<int>(a);
      end[s - 1] = static_cast<int>(b);
    }

    p_startDetector = std::move(start);
    p_endDetector = std::move(end);
    // Detectors that no image sample covers keep -1.
    p_sample.assign(detectors, -1.0);
    for (int s = 1; s <= n; s++) {
      int a = p_startDetector[s - 1];
      int b = p_endDetector[s - 1];
      for (int d = a; d <= b; d++) {
        // A sample reaches half a unit to either side of its number, and its detectors divide that
        // width evenly. If sample 3 covers detectors 4 and 5, they get 2.75 and 3.25; a detector
        // alone in its sample gets the whole number.
        p_sample[d] = (s - 0.5) + (d - a + 0.5) / (b - a + 1);
      }
    }
  }

  double MocLabels::Sample(int detector) const {
    // Detectors are numbered from 0. One inside the camera but outside the image passes this check
    // and returns -1.
    if (detector < 0 || detector >= detectorCount()) {
      throw iException::Message(iException::ProgrammerError,
          "Out of array bounds in MocLabels::Sample", "MocLabels", __LINE__);
    }
    return p_sample[detector];
  }

  int MocLabels::StartDetector(int sample) const {
    // Samples are numbered from 1, so the lookup subtracts 1; both detector maps hold exactly
    // p_nsamples entries.
    if (sample < 1 || sample > p_nsamples) {
      throw iException::Message(iException::ProgrammerError,
          "Out of array bounds in MocLabels::StartDetector", "MocLabels", __LINE__);
    }
    return p_startDetector[sample - 1];
  }

  int MocLabels::EndDetector(int sample) const {
    if (sample < 1 || sample > p_nsamples) {
      throw iException::Message(iException::ProgrammerError,
          "Out of array bounds in MocLabels::EndDetector", "MocLabels", __LINE__);
    }
    return p_endDetector[sample - 1];
  }

  double MocLabels::Gain(int line) {
    if (p_mocNA) return p_gain;
    // Offset tests the same flag, so whichever of the two is called first loads the table for
    // both.
    if (!p_wagoLoaded) InitWago();
    double t = EphemerisTime(line);
    // Searching from the back finds the latest entry that isn't after the line, which requires
    // ascending times. With entries at 100 and 200, a line at 150 uses the one at 100. A line
    // before all entries uses the label's gain.
    for (auto entry = p_wagos.rbegin(); entry != p_wagos.rend(); ++entry) {
      if (entry->et <= t) return entry->gain;
    }
    return p_gain;
  }

  double MocLabels::Offset(int line) {
    if (p_mocNA) return p_offset;
    if (!p_wagoLoaded) InitWago();
    double t = EphemerisTime(line);
    for (auto entry = p_wagos.rbegin(); entry != p_wagos.rend(); ++entry) {
      if (entry->et <= t) return entry->offset;
    }
    return p_offset;
  }

  /**
   * Loads the entries of the wide-angle table around the image's time span:
   * the last one before the image starts, every one during it and the first
   * one after it ends. A load that fails leaves the list empty.
   */
  void MocLabels::InitWago() {
    // Set before the work starts, so the load is tried once; after a failure, later calls of Gain
    // and Offset use the label's values.
    p_wagoLoaded = true;

    ClockKernels kernels(Filename(p_lsk).Expanded(), Filename(p_sclk).Expanded());

    Filename table("$mgs/calibration/MGSC_????_wago.tab");
    table.HighestVersion();

    string sequence;
    std::ifstream in(table.Expanded().c_str(), std::ios::in | std::ios::binary);
    if (in) {
      char buffer[4096];
      // The last block is usually short, which makes read fail although bytes arrived, so the loop
      // goes by gcount. A file of 5000 bytes gives blocks of 4096 and 904, then 0 ends it.
      while (in.read(buffer, sizeof buffer), in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); i++) {
          // Without line ends, record r starts at r * 35 whichever style of line end the file
          // uses.
          if (buffer[i] != '\n' && buffer[i] != '\r') sequence.push_back(buffer[i]);
        }
      }
      // A file that cannot be read (a directory, say) counts as an empty one.
      if (in.bad()) sequence.clear();
    }
    // An incomplete record at the end is left out by the integer division: 80 characters give 2
    // records. A table that can't be opened gives 0, and the list stays empty.
    int records = static_cast<int>(sequence.size() / wagoRecordLength);

    auto clockTime = [&](int record) {
      return kernels.et(sequence.substr(record * wagoRecordLength + 8, 15));
    };

    int first = -1;
    int lo = 1;
    int hi = records - 1;
    // This binary search needs the table in ascending time order. It stops at whichever record it
    // first meets strictly inside the image's span; if it meets none, the list stays empty and the
    // label's values apply.
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      double t = clockTime(mid);
      if (p_etStart < t && t < p_etEnd) {
        first = mid;
        break;
      }
      if (t < p_etStart) lo = mid + 1;
      else hi = mid - 1;
    }

    std::vector<WAGO> wagos;
    if (first >= 0) {
      // Back to the last record before the image starts, but not past record 0.
      while (first > 0) {
        first--;
        if (clockTime(first) < p_etStart) break;
      }
      // On to the first record after the image ends, but not past the last record.
      int last = first;
      while (last < records - 1) {
        last++;
        if (clockTime(last) > p_etEnd) break;
      }

      for (int record = first; record <= last; record++) {
        iString text = sequence.substr(record * wagoRecordLength, wagoRecordLength);

        iString filter = text.Token(",");
        filter.Remove("\"");
        filter.Trim(" ");
        // Records of the other wide-angle filter are skipped before their clock and gain are
        // converted.
        if (filter == "RED" && p_mocBlueWA) continue;
        if (filter == "BLUE" && p_mocRedWA) continue;

        iString clock = text.Token(",");
        clock.Remove("\"");
        clock.Trim(" ");
        WAGO entry;
        entry.et = kernels.et(clock);

        // Token takes each field off the front of the text, so the fields must be read in this
        // order: filter, clock, gain, and what remains is the offset.
        iString gainId = text.Token(",");
        gainId.Remove("\"");
        gainId.Trim(" ");
        auto gain = p_gainMapWA.find(gainId);
        if (gain == p_gainMapWA.end()) {
          // One unknown gain mode abandons the whole load; the guard object unloads the kernels as
          // the exception leaves.
          throw iException::Message(iException::ProgrammerError,
              "Invalid GainModeId [" + gainId + "] in wago table", "MocLabels", __LINE__);
        }
        entry.gain = gain->second;

        text.Remove("\"");
        text.ConvertWhiteSpace();
        text.Trim(" ");
        entry.offset = text.ToDouble() * 5.0;

        wagos.push_back(entry);
      }
      // std::unique drops only neighbouring duplicates, so the list must be sorted first.
      std::stable_sort(wagos.begin(), wagos.end());
      wagos.erase(std::unique(wagos.begin(), wagos.end()), wagos.end());
    }

    // Unloading comes before the list is stored, so an error here leaves p_wagos as it was.
    kernels.close();
    p_wagos = std::move(wagos);
  }
}
