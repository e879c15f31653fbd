/*
 * Declares a ground point that holds its measures, a position estimated before adjustment and a
 * position after it. Measures live in a table keyed by serial number, with a separate list for the
 * order of adding, so both have to change together. ComputeApriori derives the positions from the
 * measures' cameras and records where each measure falls on the focal plane; the residual methods
 * compare the adjusted position with those records and therefore come after it. Results are
 * written into the measures, from which the statistics methods draw.
 */
#ifndef ControlPoint_h
#define ControlPoint_h

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "ControlMeasureTable.h"
#include "iString.h"
#include "SurfacePoint.h"

namespace Orva {
  class ControlMeasure;
  class ControlNet;
  class ControlPointFileEntryV0002;
  class Distance;
  class PvlObject;
  class Statistics;

  /**
   * A feature on the ground of a target body measured on several cubes: its
   * id and state, an a-priori and an adjusted ground position, and one
   * ControlMeasure per cube keyed by the cube's serial number, one of them the
   * reference measure.
   *
   * A point is created free-standing and handed to a ControlNet, which owns
   * it from then on; while it belongs to a network it reports every change of
   * its measures that affects the network's image graph. Edits refused
   * because of the edit lock are result codes (EditResult); misuse raises an
   * iException.
   */
  class ControlPoint : public QObject {
      Q_OBJECT

    public:
      // ComputeApriori tests for Fixed alone, which keeps the stored position. What a Constrained
      // point keeps is decided by the constraint bits, so one without any bits is averaged just
      // like a Free point.
      enum PointType { Fixed = 0, Constrained = 1, Free = 2 };

      // Compare results with the enumerators instead of testing them as truth values: PointLocked
      // is 2 and would pass for a success in a plain if.
      enum EditResult { Failure = 0, Success = 1, PointLocked = 2 };

      // The struct serves as a scope. Both source enums are unscoped and share names such as None
      // and User, which would collide if they stood side by side in the class.
      struct SurfacePointSource {
        enum Source {
          None = 0, User = 1, AverageOfMeasures = 2, Reference = 3, Basemap = 4,
          BundleSolution = 5
        };
      };

      // The numbers 3 and 4 mean something different here than in SurfacePointSource: 4 is DEM
      // here and Basemap there. A stored number has to be read back through the enum it came from.
      struct RadiusSource {
        enum Source {
          None = 0, User = 1, AverageOfMeasures = 2, Ellipsoid = 3, DEM = 4,
          BundleSolution = 5
        };
      };

      ControlPoint();
      // Being explicit, it keeps a piece of text from turning silently into a new point where a
      // ControlPoint is expected.
      explicit ControlPoint(iString const &id);
      ControlPoint(ControlPoint const &other);
      // The entry's a-priori coordinates are in meters, so an aprioriX of 3000000 reads back as
      // 3000 kilometers.
      ControlPoint(ControlPointFileEntryV0002 const &fileEntry, Distance const &majorRad,
                   Distance const &minorRad, Distance const &polarRad);
      ~ControlPoint() override;

      ControlPoint &operator=(ControlPoint const &other);
      bool operator==(ControlPoint const &other) const;
      bool operator!=(ControlPoint const &other) const { return !(*this == other); }

      void Load(PvlObject &pvl);

      ControlNet *Parent() const { return parentNetwork; }

      void Add(ControlMeasure *measure);
      void AddMeasure(ControlMeasure *measure);
      int Delete(ControlMeasure *measure);
      int Delete(iString serialNumber);
      int Delete(int index);
      ControlMeasure *GetMeasure(iString serialNumber);
      ControlMeasure const *GetMeasure(iString serialNumber) const;
      ControlMeasure *GetMeasure(int index);
      ControlMeasure const *GetMeasure(int index) const;
      // The type of the argument selects the lookup: text goes by serial number, an int by index.
      // A serial number made of digits must therefore stay text.
      ControlMeasure *operator[](iString serialNumber) { return GetMeasure(serialNumber); }
      ControlMeasure const *operator[](iString serialNumber) const {
        return GetMeasure(serialNumber);
      }
      ControlMeasure *operator[](int index) { return GetMeasure(index); }
      ControlMeasure const *operator[](int index) const { return GetMeasure(index); }
      void ValidateMeasure(iString serialNumber) const;
      bool HasSerialNumber(iString serialNumber) const;
      QList<QString> getCubeSerialNumbers() const;
      QList<ControlMeasure *> getMeasures(bool excludeIgnored = false) const;
      int IndexOf(iString serialNumber, bool throws = true) const;
      int IndexOf(ControlMeasure *measure, bool throws = true) const;

      ControlMeasure *GetRefMeasure();
      ControlMeasure const *GetRefMeasure() const;
      int IndexOfRefMeasure() const;
      QString GetReferenceSN() const;
      bool IsReferenceExplicit() const { return referenceExplicitlySet; }
      int SetRefMeasure(ControlMeasure *measure);
      int SetRefMeasure(int index);
      int SetRefMeasure(iString serialNumber);

      int SetId(iString id);
      int SetType(PointType type);
      int SetChooserName(iString name);
      int SetDateTime(iString newDateTime);
      int SetEditLock(bool editLock);
      int SetIgnored(bool newIgnoreStatus);
      int SetRejected(bool rejected);
      int SetAprioriSurfacePoint(SurfacePoint aprioriSP);
      int SetAdjustedSurfacePoint(SurfacePoint const &newSurfacePoint);
      int SetAprioriSurfacePointSource(SurfacePointSource::Source source);
      int SetAprioriSurfacePointSourceFile(iString sourceFile);
      int SetAprioriRadiusSource(RadiusSource::Source source);
      int SetAprioriRadiusSourceFile(iString sourceFile);
      int ResetApriori();

      // Each measure that is not ignored needs a camera, otherwise this throws. On an edit-locked
      // point the positions are still replaced, while the two source fields stay as they were.
      EditResult ComputeApriori();
      // Returns Failure for an ignored point and leaves it untouched; a point without measures
      // gives Success.
      EditResult ComputeResiduals();
      // Writes into the same residual fields of the measures as ComputeResiduals, so whichever of
      // the two ran last decides whether they hold millimeters or pixels.
      EditResult ComputeResiduals_Millimeters();

      // These three just store and return a counter. They do not look at the measures, so the
      // caller has to keep the number in step with them.
      void ZeroNumberOfRejectedMeasures() { numberOfRejectedMeasures = 0; }
      void SetNumberOfRejectedMeasures(int numRejected) { numberOfRejectedMeasures = numRejected; }
      int GetNumberOfRejectedMeasures() const { return numberOfRejectedMeasures; }
      void ClearNetfitRejected();

      iString GetId() const { return id; }
      iString GetChooserName() const;
      iString GetDateTime() const;
      PointType GetType() const { return type; }
      iString GetPointTypeString() const { return PointTypeToString(type); }
      bool IsFixed() const { return type == Fixed; }
      bool IsEditLocked() const { return editLock; }
      bool IsIgnored() const { return ignore; }
      bool IsRejected() const { return jigsawRejected; }
      bool IsValid() const { return !invalid; }
      bool IsInvalid() const { return invalid; }
      // The masked value is 0 or the bit itself, and the conversion to bool makes any nonzero
      // value true. A status of 5 reads as latitude and radius constrained, longitude free.
      bool IsLatitudeConstrained() const { return constraintStatus & LatitudeBit; }
      bool IsLongitudeConstrained() const { return constraintStatus & LongitudeBit; }
      bool IsRadiusConstrained() const { return constraintStatus & RadiusBit; }
      bool IsConstrained() const { return constraintStatus != 0; }
      int NumberOfConstrainedCoordinates() const;
      SurfacePointSource::Source GetAprioriSurfacePointSource() const {
        return aprioriSurfacePointSource;
      }
      iString GetSurfacePointSourceString() const {
        return SurfacePointSourceToString(aprioriSurfacePointSource);
      }
      iString GetAprioriSurfacePointSourceFile() const { return aprioriSurfacePointSourceFile; }
      RadiusSource::Source GetAprioriRadiusSource() const { return aprioriRadiusSource; }
      iString GetRadiusSourceString() const { return RadiusSourceToString(aprioriRadiusSource); }
      iString GetAprioriRadiusSourceFile() const { return aprioriRadiusSourceFile; }
      // The returned reference follows the point: a later ComputeApriori can change what it shows.
      // Copy the position to keep the old one.
      SurfacePoint const &GetAprioriSurfacePoint() const { return aprioriSurfacePoint; }
      SurfacePoint const &GetAdjustedSurfacePoint() const { return adjustedSurfacePoint; }
      SurfacePoint GetBestSurfacePoint() const;
      bool HasAprioriCoordinates();

      // Ignored measures count too, since this is simply the size of the table.
      int GetNumMeasures() const { return measures.size(); }
      int GetNumValidMeasures() const;
      int GetNumLockedMeasures() const;

      // The quantity to summarize is passed as a member pointer, which fits const ControlMeasure
      // methods that take no arguments and return a double.
      Statistics GetStatistic(double (ControlMeasure::*statFunc)() const) const;
      Statistics GetStatistic(long dataType) const;
      double GetResidualRms() const;
      double GetSampleResidualRms() const;
      double GetLineResidualRms() const;

      static iString PointTypeToString(PointType type);
      static PointType StringToPointType(iString pointTypeString);
      static iString SurfacePointSourceToString(SurfacePointSource::Source source);
      static SurfacePointSource::Source StringToSurfacePointSource(QString const &str);
      static iString RadiusSourceToString(RadiusSource::Source source);
      static RadiusSource::Source StringToRadiusSource(QString const &str);

      ControlPointFileEntryV0002 ToFileEntry() const;

    private:
      // Friendship gives the network and its graph nodes access to the bookkeeping fields below,
      // which have no public setters.
      friend class ControlCubeGraphNode;
      friend class ControlNet;

      // Powers of two, so that flags combine without overlap in constraintStatus: latitude and
      // radius give 1 + 4 = 5, all three give 7.
      enum ConstraintBit { LatitudeBit = 1, LongitudeBit = 2, RadiusBit = 4 };
      static unsigned int constraintsBeside(SurfacePoint::CovarianceMatrix const &covariance,
                                            unsigned int bits);

      ControlPoint(ControlPointFileEntryV0002 const &fileEntry, Distance const &majorRad,
                   Distance const &minorRad, Distance const &polarRad,
                   SerialNumberTexts *serials);
      void addMeasure(ControlMeasure *measure, QString const &serial);
      // Empties the time stamp, as it no longer describes the point after a change. The compute
      // methods call it before their work, so the stamp is gone even if they throw later.
      void PointModified() { dateTime = ""; }
      void Init();
      void CopyFields(ControlPoint const &other);
      void CopyMeasures(ControlPoint const &other, bool assign);
      void checkIdFree(iString const &newId) const;
      Statistics residualStatistics(bool sample, bool line) const;

      ControlNet *parentNetwork;                   //!< The owning network; not owned.
      int networkSlot;                             //!< Place in the network's order; kept there.
      int connectionEntries;                       //!< Graph connection lists holding the point.
      //! Given by the network on adding, rising with each point added; 0 outside a network.
      unsigned int networkOrdinal;
      // Iteration runs by serial number, not in adding order. The residual loops use this order,
      // while ComputeApriori follows cubeSerials.
      ControlMeasureTable measures;                //!< Owned measures by serial number.
      // ComputeApriori looks up each entry in the table and uses the measure directly, so an entry
      // here must have its measure there.
      QStringList cubeSerials;                    //!< Serial numbers in adding order.
      // Borrowed from the table, so removing that measure must also move or clear this pointer.
      ControlMeasure *referenceMeasure;            //!< One of the measures, or null.
      iString id;
      iString chooserName;
      iString dateTime;
      PointType type;
      bool invalid;
      bool editLock;
      bool jigsawRejected;
      unsigned int constraintStatus;
      bool referenceExplicitlySet;
      bool ignore;
      SurfacePointSource::Source aprioriSurfacePointSource;
      iString aprioriSurfacePointSourceFile;
      RadiusSource::Source aprioriRadiusSource;
      iString aprioriRadiusSourceFile;
      SurfacePoint aprioriSurfacePoint;
      // The position that the residual methods project into the cameras. A successful
      // ComputeApriori sets it to the a-priori position, which discards any adjusted solution held
      // here.
      SurfacePoint adjustedSurfacePoint;
      int numberOfRejectedMeasures;
  };
}

#endif
