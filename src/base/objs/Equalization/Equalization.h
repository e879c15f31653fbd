#ifndef Equalization_h
#define Equalization_h

#include <string>
#include <vector>

#include "FileList.h"
#include "OverlapNormalization.h"
#include "OverlapStatistics.h"
#include "Pvl.h"
#include "PvlGroup.h"

namespace Orva {
  class Buffer;
  class Statistics;

  /**
   * Radiometric equalization of a list of overlapping map-projected cubes:
   * per band, the statistics of every image and of every overlapping pair
   * give one gain and one offset per image (with held images fixed); the
   * solution is written to and read from an "EqualizationInformation" file
   * and applied to write one corrected cube per input.
   */
  class Equalization {
    public:
      //! One image's correction: gain, offset and average per band.
      class ImageAdjustment {
        public:
          void addGain(double gain) { gains.push_back(gain); }
          void addOffset(double offset) { offsets.push_back(offset); }
          void addAverage(double average) { averages.push_back(average); }
          double getGain(int band) const { return gains[band]; }
          double getOffset(int band) const { return offsets[band]; }
          double getAverage(int band) const { return averages[band]; }
          int bands() const;
          //! ((dn - average) * gain + offset) + average for a band index from 0.
          double evaluate(double dn, int band) const {
            return ((dn - averages[band]) * gains[band] + offsets[band]) + averages[band];
          }

        private:
          std::vector<double> gains;
          std::vector<double> offsets;
          std::vector<double> averages;
      };

      //! Adds sampled lines of a cube band to statistics.
      class CalculateFunctor {
        public:
          CalculateFunctor(Statistics *stats, double percent);
          virtual ~CalculateFunctor() {}
          void operator()(Buffer &in);
          virtual void addStats(Buffer &in);

        private:
          Statistics *m_stats;
          int m_linc;
          int m_lineCount;
      };

      //! Applies one image's adjustment to a line, special pixels unchanged.
      class ApplyFunctor {
        public:
          explicit ApplyFunctor(ImageAdjustment const *adjustment) : m_adjustment(adjustment) {}
          void operator()(Buffer &in, Buffer &out) const;

        private:
          ImageAdjustment const *m_adjustment;
      };

      explicit Equalization(std::string fromListName);
      //! An equalizer without inputs, for derived equalizers that load their own.
      Equalization();
      virtual ~Equalization();

      Equalization(Equalization const &) = delete;
      Equalization &operator=(Equalization const &) = delete;

      void addHolds(std::string holdListName);
      void calculateStatistics(double samplingPercent, int mincnt, bool wtopt, int methodType);
      void importStatistics(std::string instatsFileName);
      void applyCorrection(std::string toListName);
      PvlGroup getResults();
      void write(std::string outstatsFileName);
      double evaluate(double dn, int imageIndex, int bandIndex) const;
      const FileList &getInputs() const { return m_inputs; }

    protected:
      void loadInputs(std::string fromListName);
      void setInput(int index, std::string value);
      void addValid(int count) { m_validCount += count; }
      void addInvalid(int count) { m_invalidCount += count; }
      void addAdjustment(ImageAdjustment *adjustment) { m_adjustments.push_back(adjustment); }
      void clearAdjustments();
      void loadHolds(OverlapNormalization *oNorm);
      void setResults();
      void setResults(std::vector<OverlapStatistics> &overlapStats);
      void generateOutputs(FileList &outList);
      void loadOutputs(FileList &outList, std::string toListName);
      std::vector<int> validateInputStatistics(std::string instatsFileName);
      void init();

      virtual void fillOutList(FileList &outList, std::string toListName);
      virtual void errorCheck(std::string fromListName);

      int bandCount() const { return m_bandCount; }
      int cubeCount() const { return m_cubeCount; }

    private:
      void checkAdjustments() const;
      void refuseInputAsOutput(std::string const &what, std::string const &output,
                               std::string const &file) const;
      void addBandKeywords(PvlGroup &group, std::size_t i) const;

      FileList m_inputs;
      std::vector<ImageAdjustment *> m_adjustments;
      std::vector<int> m_holdIndices;
      int m_validCount;
      int m_invalidCount;
      int m_minCount;
      bool m_weighted;
      int m_cubeCount;
      int m_bandCount;
      Pvl *m_results;
  };
}

#endif
