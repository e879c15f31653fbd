#ifndef CissLabels_h
#define CissLabels_h

#include <string>
#include <vector>

#include "iString.h"

namespace Orva {
  class Pvl;

  /**
   * The instrument values of a Cassini ISS cube label that ISS camera models
   * and calibration need, and the indices of its two filters.
   *
   * The groups Instrument, Archive and BandBin are looked up anywhere in the
   * label. Every keyword is required; a label that lacks one, holds a value
   * that does not convert or names an unknown filter is rejected with
   * "Labels do not appear contain a valid Cassini ISS instrument" after the
   * detail has been written to standard error.
   */
  class CissLabels {
    public:
      CissLabels(Pvl &lab);
      CissLabels(std::string const &file);

      std::string const &AntiBloomingStateFlag() const { return p_ABflag; }
      bool AntiBloomingOn() const { return p_ABon; }
      double BiasStripMean() const { return p_biasStripMean; }
      bool NarrowAngle() const { return p_narrowAngle; }
      iString const &CompressionRatio() const { return p_compressionRatio; }
      iString const &CompressionType() const { return p_compressionType; }
      iString const &DataConversionType() const { return p_dataConversionType; }
      iString const &DelayedReadoutFlag() const { return p_delayedReadoutFlag; }
      double ExposureDuration() const { return p_exposureDuration; }
      //! Filter 1 first, then filter 2.
      std::vector<iString> const &FilterName() const { return p_filter; }
      //! Filter 1's index first, then filter 2's.
      std::vector<int> const &FilterIndex() const { return p_filterIndex; }
      iString const &FlightSoftwareVersionId() const { return p_flightSoftwareVersionId; }
      double OpticsTemperature() const { return p_frontOpticsTemp; }
      int GainModeId() const { return p_gainModeId; }
      int GainState() const { return p_gainState; }
      double ImageNumber() const { return p_imageNumber; }
      double InstrumentDataRate() const { return p_instrumentDataRate; }
      iString const &InstrumentId() const { return p_instrumentId; }
      iString const &InstrumentModeId() const { return p_instrumentModeId; }
      iString const &ReadoutCycleIndex() const { return p_readoutCycleIndex; }
      int ReadoutOrder() const { return p_readoutOrder; }
      iString const &ShutterModeId() const { return p_shutterModeId; }
      int SummingMode() const { return p_summingMode; }

    private:
      void Init(Pvl &lab);
      void ReadLabels(Pvl &lab);
      void ComputeImgProperties();

      std::string p_ABflag;
      bool p_ABon = false;
      double p_biasStripMean = 0.0;
      bool p_narrowAngle = false;
      iString p_compressionRatio;
      iString p_compressionType;
      iString p_dataConversionType;
      iString p_delayedReadoutFlag;
      double p_exposureDuration = 0.0;
      std::vector<iString> p_filter;
      std::vector<int> p_filterIndex;
      iString p_flightSoftwareVersionId;
      double p_frontOpticsTemp = 0.0;
      int p_gainModeId = 0;
      int p_gainState = 0;
      double p_imageNumber = 0.0;
      double p_instrumentDataRate = 0.0;
      iString p_instrumentId;
      iString p_instrumentModeId;
      iString p_readoutCycleIndex;
      int p_readoutOrder = 0;
      iString p_shutterModeId;
      int p_summingMode = 0;
  };
}

#endif
