#ifndef HiEqualization_h
#define HiEqualization_h

#include <string>
#include <vector>

#include "Equalization.h"

namespace Orva {

  /**
   * Equalization of the CCD images of one HiRISE observation: the inputs are
   * put in CCD order and each is paired with the next along their touching
   * edge strips; one solution serves the whole set. Holds, the statistics file
   * and the correction are those of Equalization, in CCD order.
   */
  class HiEqualization : public Equalization {
    public:
      //! Adds every line to the image statistics and its edge strips to the edges'.
      class HiCalculateFunctor : public Equalization::CalculateFunctor {
        public:
          HiCalculateFunctor(Statistics *stats, Statistics *statsLeft, Statistics *statsRight)
              : Equalization::CalculateFunctor(stats, 100.0), m_statsLeft(statsLeft),
                m_statsRight(statsRight) {}
          virtual ~HiCalculateFunctor() {}

          void addStats(Buffer &in) override;

        private:
          Statistics *m_statsLeft;
          Statistics *m_statsRight;
      };

      explicit HiEqualization(std::string fromListName);
      virtual ~HiEqualization();

      void calculateStatistics();
      static int getCCDType(int ccd);

    protected:
      void fillOutList(FileList &outList, std::string toListName) override;
      void errorCheck(std::string fromListName) override;

    private:
      std::vector<int> m_listOrder;
  };
}

#endif
