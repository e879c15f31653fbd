#ifndef ProcessMosaic_h
#define ProcessMosaic_h

#include <string>

#include "Process.h"

//! Which cube ProcessMosaic::GetBandIndex inspects.
enum FileType {
  InputCubeFile = 0,
  MosaicCubeFile = 1
};

namespace Orva {
  class Portal;
  class PvlObject;

  /**
   * Places one input cube into an open mosaic cube at a sample, line and band.
   *
   * Where input and mosaic overlap, the overlay priority decides pixel by
   * pixel whether the input replaces the mosaic value: input on top, mosaic
   * on top, a comparison of one chosen band, or a running average kept with
   * count bands. With origin tracking the mosaic's last band records which
   * input supplied each pixel (offset + row of the "InputImages" table). The
   * process keeps the mosaic's BandBin group consistent with its inputs and
   * can require one elevation shape model for all of them.
   *
   * To place another input into the same mosaic, remove the input with
   * ClearInputCubes() and call SetInputCube() and StartProcess() again.
   */
  class ProcessMosaic : public Process {
    public:
      enum OverlayPriority {
        InputOnTop = 0,
        MosaicOnTop = 1,
        BandCompare = 2,
        AverageOverlap = 3
      };

      enum CompareCriterion {
        KeepLesser = 0,
        KeepGreater = 1
      };

      ProcessMosaic();
      virtual ~ProcessMosaic();

      Cube *SetInputCube(const std::string &parameter, int startSample = 1,
                         int startLine = 1, int startBand = 1, int samples = 0,
                         int lines = 0, int bands = 0);
      Cube *SetInputCube(const std::string &fileName, DidoDidributeInput &attributes,
                         int startSample = 1, int startLine = 1, int startBand = 1,
                         int samples = 0, int lines = 0, int bands = 0);
      Cube *SetOutputCube(const std::string &parameter);

      void StartProcess(const int &outputSample, const int &outputLine,
                        const int &outputBand);

      void SetOverlayPriority(OverlayPriority priority) { m_priority = priority; }
      void SetOriginTracking(bool track) { m_trackingOn = track; }
      void SetNewMosaic(bool isNew) { m_newMosaic = isNew; }
      void SetHighSaturationReplaces(bool on) { m_highSaturation = on; }
      void SetLowSaturationReplaces(bool on) { m_lowSaturation = on; }
      void SetNullReplaces(bool on) { m_null = on; }
      void SetMatchBandBin(bool on) { m_matchBandBin = on; }
      void SetMatchShapeModel(bool on) { m_matchShapeModel = on; }
      void SetCompareBandNumber(int band) { m_bandNumber = band; }
      void SetCompareBandKey(const std::string &name, const std::string &value) {
        m_keyName = name;
        m_keyValue = value;
      }
      void SetCompareCriterion(CompareCriterion criterion) { m_criteria = criterion; }

      int PlacedStartSample() const { return m_placedSample; }
      int PlacedStartLine() const { return m_placedLine; }
      int PlacedStartBand() const { return m_placedBand; }

      int GetIndexOffsetByPixelType();
      int GetOriginDefaultByPixelType();
      void ResetOriginBand();
      void SetMosaicOrigin(int &index);
      bool GetTrackStatus();
      void BandComparison(int index, int samples, int lines, int inputSample,
                          int inputLine, int outputSample, int outputLine);
      bool ProcessAveragePriority(int i, Portal &input, Portal &mosaic, Portal &count);
      void ResetCountBands();
      int GetBandIndex(const FileType &file);
      void AddDefaultBandBinGroup();
      void AddBandBinGroup(int inputStartBand, int outputStartBand);
      void MatchBandBinGroup(int inputStartBand, int outputStartBand, int &bands);
      void MatchDEMShapeModel();
      void Test();

    private:
      void placeInput(int startSample, int startLine, int startBand, int samples, int lines,
                      int bands);
      bool replacesSpecial(double input) const;
      void checkTrackingValue(int index);
      bool holdsInputImages(PvlObject &object) const;

    protected:
      int m_startSample = 0;      //!< First input sample to place (1-based).
      int m_startLine = 0;        //!< First input line to place.
      int m_startBand = 0;        //!< First input band to place.
      int m_samples = 0;          //!< Samples to place; 0 means all.
      int m_lines = 0;            //!< Lines to place; 0 means all.
      int m_bands = 0;            //!< Bands to place; 0 means all.
      int m_placedSample;         //!< Output start of the last placement.
      int m_placedLine;
      int m_placedBand;
      bool m_matchBandBin;
      bool m_matchShapeModel;
      OverlayPriority m_priority;
      bool m_highSaturation;
      bool m_lowSaturation;
      bool m_null;
      bool m_trackingOn;
      bool m_newMosaic;
      int m_bandNumber;
      std::string m_keyName;
      std::string m_keyValue;
      CompareCriterion m_criteria;
      int m_inputCompareBand;
      int m_mosaicCompareBand;
  };
}

#endif
