#ifndef InterestOperator_h
#define InterestOperator_h

#include <string>

#include "ControlNetValidMeasure.h"
#include "ImageOverlapSet.h"
#include "PvlGroup.h"

namespace geos {
  namespace geom {
    class Geometry;
    class MultiPolygon;
  }
}

namespace Orva {

  class Chip;
  class ControlMeasure;
  class ControlNet;
  class ControlPoint;
  class Cube;
  class PvlObject;
  class UniversalGroundMap;

  /**
   * The base of the interest operators, which measure how well suited the
   * pixels around a position are for image matching. It reads the search
   * options of the definition group "Operator" (window size, how far the
   * window may move, the lowest interest that counts), searches a window of
   * candidate positions around a cube position, a measure or every measure
   * of a point (optionally clipped to the point's overlap polygon), and
   * chooses the reference measure of every point of a network by interest
   * (FindAnchorpick). Only candidates that pass the validity definition of
   * the base class are used.
   *
   * A concrete operator, usually from a plug-in library, implements
   * Interest(); it may prefer small values by overriding CompareInterests()
   * and ask for a margin of neighbouring pixels with Padding().
   */
  class InterestOperator : public ControlNetValidMeasure {
    public:
      InterestOperator(Pvl &definition);
      virtual ~InterestOperator();

      void FindAnchorpick(ControlNet &network) override;

      /**
       * True when the first interest is at least as good as the second; the
       * base prefers larger values.
       */
      virtual bool CompareInterests(double interest1, double interest2);

      //! The interest of a window of pixels, or Null when it has none.
      virtual double Interest(Chip &chip) = 0;

      //! Pixels added to the width and height of every window; none here.
      virtual int Padding() { return 0; }

      void Parse(Pvl &definition);

      //! A copy of the log group "InterestOptions".
      PvlGroup Operator() const { return m_operatorGroup; }

      void InitInterestOptions();
      void InitInterestResults(int index);
      void SetClipPolygon(const geos::geom::MultiPolygon &clipPolygon);
      void AddGroup(PvlObject &object);

      bool Operate(Cube &cube, UniversalGroundMap &groundMap, int sample, int line);
      void Operate(ControlNet &network, std::string serialNumberList, std::string overlapList);

      bool InterestByMeasure(int index, ControlMeasure &measure, Cube &cube);
      int InterestByPoint(ControlPoint &point);

      const geos::geom::MultiPolygon *FindOverlap(ControlPoint &point);
      const geos::geom::Geometry *FindOverlapByImageFootPrint(ControlPoint &point);

      void ProcessLocked_Point_Reference(ControlPoint &point, PvlObject &pointObject,
                                         int &measuresModified);

      //! The interest found by the last search of a cube position.
      double InterestAmount() const { return m_interestAmount; }
      //! The cube sample of the best candidate of the last successful search of a cube position.
      double CubeSample() const { return m_cubeSample; }
      //! Its cube line.
      double CubeLine() const { return m_cubeLine; }
      //! The interest meaning no interest at all.
      double WorstInterest() const { return m_worstInterest; }
      //! The lowest best interest that counts as success.
      double MinimumInterest() const { return m_minimumInterest; }
      int Samples() const { return m_samples; }
      int Lines() const { return m_lines; }
      int DeltaSamp() const { return m_deltaSamp; }
      int DeltaLine() const { return m_deltaLine; }
      //! The clip polygon in cube sample/line coordinates, or null.
      const geos::geom::MultiPolygon *ClipPolygon() const { return m_clipPolygon; }

      //! The record of one measure's search.
      struct InterestResults {
        std::string serialNum;
        double bestInterest;
        double bestSample;
        double bestLine;
        double origSample;
        double origLine;
        double emissionAngle;
        double incidenceAngle;
        double dnValue;
        double resolution;
        bool valid;
        int deltaSamp;
        int deltaLine;
      };

      //! Record index of the point being processed, or null when there is none.
      const InterestResults *Results(int index) const {
        return m_interestResults ? &m_interestResults[index] : nullptr;
      }

    protected:
      double m_worstInterest;
      double m_interestAmount;
      geos::geom::MultiPolygon *m_clipPolygon;
      PvlGroup m_operatorGroup;
      double m_cubeSample;
      double m_cubeLine;
      double m_minimumInterest;
      ImageOverlapSet m_overlaps;
      bool m_hasOverlaps;
      int m_deltaSamp;
      int m_deltaLine;
      int m_lines;
      int m_samples;
      InterestResults *m_interestResults;

    private:
      //! The outcome of one search of a window of candidates.
      struct Search {
        double best;        //!< best interest, Null when no candidate had one
        double cubeSample;  //!< cube position of the best candidate
        double cubeLine;
        bool success;       //!< a best interest not below the minimum
      };
      Search search(Cube &cube, int sample, int line, const ControlMeasure *measure,
                    int recordIndex);
      Cube *openCube(std::string const &serialNumber);
      void chooseByInterest(ControlPoint &point, ControlPoint const &original,
                            PvlObject &pointObject, int previousReference, int &pointsModified,
                            int &referencesChanged, int &measuresModified);
      void commentPoint(ControlPoint &point, PvlObject &pointObject, bool lockedMeasures,
                        bool referenceLocked);
      void releaseResults();

      InterestOperator(InterestOperator const &) = delete;
      InterestOperator &operator=(InterestOperator const &) = delete;
  };
}

#endif
