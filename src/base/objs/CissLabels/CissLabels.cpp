/*
 * Reads the Cassini ISS keywords of a Pvl label into members and derives the anti-blooming flag,
 * the narrow-angle flag and the two filter indices from them. Both constructors go through Init,
 * which reads first and derives second, and turns a failure of either step into one PVL error.
 */
#include "CissLabels.h"

#include <map>

#include "iException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using std::string;

namespace Orva {
  namespace {
    //! Filter indices by name; both wheels share the range 0 to 35.
    std::map<string, int> const &filter1Indices() {
      // Built once, on the first call. The wheels need separate tables because a name can stand on
      // both with different indices: RED is 6 here and 30 on the second wheel.
      static std::map<string, int> const indices = {
        {"UV1", 0}, {"UV2", 1}, {"BL1", 3}, {"RED", 6}, {"IR2", 8}, {"IR4", 10},
        {"CL1", 17}, {"HAL", 19}, {"IRP0", 20}, {"P0", 21}, {"P60", 22}, {"P120", 23},
        {"IR3", 24}, {"IR5", 25}, {"CB3", 26}, {"MT3", 27}, {"CB2", 28}, {"MT2", 29}};
      return indices;
    }

    std::map<string, int> const &filter2Indices() {
      static std::map<string, int> const indices = {
        {"UV3", 2}, {"BL2", 4}, {"GRN", 5}, {"IR1", 7}, {"IR3", 9}, {"CB1", 11},
        {"CB2", 12}, {"CB3", 13}, {"MT1", 14}, {"MT2", 15}, {"MT3", 16}, {"CL2", 18},
        {"RED", 30}, {"BL1", 31}, {"VIO", 32}, {"HAL", 33}, {"IRP90", 34}, {"IRP0", 35}};
      return indices;
    }

    // Takes only the first value of a keyword, even if it holds several.
    iString first(PvlGroup const &group, char const *name) {
      return group.FindKeyword(name)[0];
    }
  }

  CissLabels::CissLabels(Pvl &lab) {
    Init(lab);
  }

  CissLabels::CissLabels(std::string const &file) {
    Pvl lab(file);
    Init(lab);
  }

  //! Reads and derives everything; any failure becomes one PVL error after the detail is printed.
  void CissLabels::Init(Pvl &lab) {
    try {
      // This has to come first: the next call works on the flag, instrument and filter names
      // stored here.
      ReadLabels(lab);
      ComputeImgProperties();
    }
    catch (iException &) {
      iException::Report(true);
      throw iException::Message(iException::PvlError,
          "Labels do not appear contain a valid Cassini ISS instrument", "CissLabels", __LINE__);
    }
  }

  void CissLabels::ReadLabels(Pvl &lab) {
    PvlGroup const &inst = lab.FindGroup("Instrument", Pvl::Traverse);
    p_ABflag = first(inst, "AntiBloomingStateFlag");
    p_biasStripMean = first(inst, "BiasStripMean").ToDouble();
    p_compressionRatio = first(inst, "CompressionRatio");
    p_compressionType = first(inst, "CompressionType");
    p_dataConversionType = first(inst, "DataConversionType");
    p_delayedReadoutFlag = first(inst, "DelayedReadoutFlag");
    p_exposureDuration = first(inst, "ExposureDuration").ToDouble();
    p_flightSoftwareVersionId = first(inst, "FlightSoftwareVersionId");
    p_gainModeId = first(inst, "GainModeId").ToInteger();
    p_gainState = first(inst, "GainState").ToInteger();
    p_instrumentDataRate = first(inst, "InstrumentDataRate").ToDouble();
    p_instrumentModeId = first(inst, "InstrumentModeId");
    p_instrumentId = first(inst, "InstrumentId");
    p_readoutCycleIndex = first(inst, "ReadoutCycleIndex");
    p_readoutOrder = first(inst, "ReadoutOrder").ToInteger();
    p_shutterModeId = first(inst, "ShutterModeId");
    p_summingMode = first(inst, "SummingMode").ToInteger();
    p_frontOpticsTemp = first(inst, "OpticsTemperature").ToDouble();

    PvlGroup const &archive = lab.FindGroup("Archive", Pvl::Traverse);
    p_imageNumber = first(archive, "ImageNumber").ToDouble();

    PvlGroup const &bandBin = lab.FindGroup("BandBin", Pvl::Traverse);
    iString filters = first(bandBin, "FilterName");
    p_filter.clear();
    // Token cuts the part before the slash off filters, so the next line stores what is left.
    // CL1/CL2 gives CL1, then CL2; swapping the two lines would store the whole text first.
    p_filter.push_back(filters.Token("/"));
    p_filter.push_back(filters);
  }

  void CissLabels::ComputeImgProperties() {
    // Any other text simply gives false, here and for the instrument, without an error.
    p_ABon = (p_ABflag == "On");
    p_narrowAngle = (p_instrumentId == "ISSNA");

    // Each name is looked up on its own wheel only, so UV3 in first place is an error although the
    // second wheel has it.
    auto one = filter1Indices().find(p_filter[0]);
    if (one == filter1Indices().end()) {
      throw iException::Message(iException::PvlError,
          "Labels have invalid filter 1 name.  Cannot get filter 1 index.", "CissLabels", __LINE__);
    }
    auto two = filter2Indices().find(p_filter[1]);
    if (two == filter2Indices().end()) {
      throw iException::Message(iException::PvlError,
          "Labels have invalid filter 2 name.  Cannot get filter 2 index.", "CissLabels", __LINE__);
    }
    // Reached only when both names were found, so the indices are stored as a pair or not at all:
    // CL1 and CL2 give 17 and 18.
    p_filterIndex.clear();
    p_filterIndex.push_back(one->second);
    p_filterIndex.push_back(two->second);
  }
}
