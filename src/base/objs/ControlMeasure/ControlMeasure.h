#ifndef ControlMeasure_h
#define ControlMeasure_h

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "ControlMeasureLogData.h"
#include "iString.h"

namespace Orva {
  class Camera;
  class ControlCubeGraphNode;
  class ControlPoint;
  class ControlPointFileEntryV0002_Measure;

  /**
   * One observation of a control point on one cube: the sample and line it
   * was measured at, how and by whom, a-priori position and sigmas, the
   * residuals and focal-plane values an adjustment computes, and typed log
   * values.
   *
   * A measure is owned by its ControlPoint, which keys it by the cube serial
   * number. Setters that change what was measured are refused (result 1)
   * while the measure is edit-locked; the reference measure of a locked point
   * counts as locked. Most setters forget who chose the measure and when, so
   * that the getters report the running program and the current time.
   */
  class ControlMeasure : public QObject {
    public:
      //! An int, so that a type outside 0 to 3 can be stored and reported.
      enum MeasureType : int {
        Candidate = 0,
        Manual = 1,
        RegisteredPixel = 2,
        RegisteredSubPixel = 3
      };

      //! Result of the setters: 0 done, 1 refused because the measure is locked.
      enum EditResult { Success = 0, MeasureLocked = 1 };

      //! One bit per data item of a measure.
      enum DataField {
        AprioriLine = 1,
        AprioriSample = 2,
        ChooserName = 4,
        CubeSerialNumber = 8,
        Coordinate = 16,
        Diameter = 32,
        FocalPlaneMeasured = 64,
        FocalPlaneComputed = 128,
        IgnoredField = 256,
        SampleResidual = 512,
        LineResidual = 1024,
        SampleSigma = 2048,
        LineSigma = 4096,
        TypeField = 8192,
        EditLock = 16384,
        DateTime = 32768,
        RejectedField = 65536
      };

      ControlMeasure();
      ControlMeasure(ControlMeasure const &other);
      explicit ControlMeasure(ControlPointFileEntryV0002_Measure const &entry);
      ~ControlMeasure() override;

      ControlMeasure &operator=(ControlMeasure const &other);
      bool operator==(ControlMeasure const &other) const;
      bool operator!=(ControlMeasure const &other) const { return !(*this == other); }

      int SetAprioriLine(double aprioriLine);
      int SetAprioriSample(double aprioriSample);
      int SetCamera(Orva::Camera *camera);
      int SetChooserName();
      int SetChooserName(iString name);
      int SetCoordinate(double sample, double line);
      int SetCoordinate(double sample, double line, MeasureType type);
      int SetCubeSerialNumber(iString serialNumber);
      int SetDateTime();
      int SetDateTime(iString datetime);
      int SetDiameter(double diameter);
      int SetEditLock(bool editLock);
      int SetFocalPlaneMeasured(double x, double y);
      int SetFocalPlaneComputed(double x, double y);
      int SetIgnored(bool newIgnoreStatus);
      int SetLineSigma(double lineSigma);
      int SetRejected(bool rejected);
      int SetResidual(double sampleResidual, double lineResidual);
      int SetSampleSigma(double sampleSigma);
      int SetType(MeasureType type);

      void SetLogData(ControlMeasureLogData data);
      void UpdateLogData(ControlMeasureLogData data);
      void DeleteLogData(long dataType);
      ControlMeasureLogData GetLogData(long dataType) const;
      bool HasLogData(long dataType) const;
      QVariant GetLogValue(long dataType) const;

      double GetAprioriLine() const { return p_aprioriLine; }
      double GetAprioriSample() const { return p_aprioriSample; }
      Orva::Camera *Camera() const { return p_camera; }
      iString GetChooserName() const;
      iString GetCubeSerialNumber() const { return p_serialNumber; }
      iString GetDateTime() const;
      double GetDiameter() const { return p_diameter; }
      bool IsEditLocked() const;
      bool IsIgnored() const { return p_ignore; }
      bool IsMeasured() const;
      bool IsRegistered() const;
      bool IsRejected() const { return p_jigsawRejected; }
      bool IsStatisticallyRelevant(DataField field) const;
      double GetFocalPlaneMeasuredX() const { return p_focalPlaneMeasuredX; }
      double GetFocalPlaneMeasuredY() const { return p_focalPlaneMeasuredY; }
      double GetFocalPlaneComputedX() const { return p_focalPlaneComputedX; }
      double GetFocalPlaneComputedY() const { return p_focalPlaneComputedY; }
      double GetLine() const { return p_line; }
      double GetLineResidual() const { return p_lineResidual; }
      double GetLineSigma() const { return p_lineSigma; }
      double GetLineShift() const;
      double GetPixelShift() const;
      double GetResidualMagnitude() const;
      double GetSample() const { return p_sample; }
      double GetSampleResidual() const { return p_sampleResidual; }
      double GetSampleShift() const;
      double GetSampleSigma() const { return p_sampleSigma; }
      MeasureType GetType() const { return p_measureType; }
      iString GetMeasureTypeString() const;
      QString GetPointId() const;
      ControlPoint *Parent() const { return parentPoint; }
      ControlCubeGraphNode *ControlSN() const { return associatedCSN; }

      double GetMeasureData(iString data) const;
      static QVector<iString> GetMeasureDataNames();
      QList<QStringList> PrintableClassData() const;

      static iString MeasureTypeToString(MeasureType type);
      static MeasureType StringToMeasureType(QString const &str);

      ControlPointFileEntryV0002_Measure ToProtocolBuffer() const;

    private:
      friend class ControlPoint;
      friend class ControlCubeGraphNode;
      friend class ControlNet;

      void InitializeToNull();
      void MeasureModified();
      void checkSerialNumberChange(iString const &serialNumber) const;

      ControlPoint *parentPoint;             //!< The point holding the measure; not owned.
      ControlCubeGraphNode *associatedCSN;   //!< The graph node of the cube; not owned.

      iString p_serialNumber;
      MeasureType p_measureType;
      QVector<ControlMeasureLogData> p_loggedData;
      iString p_chooserName;
      iString p_dateTime;
      bool p_editLock;
      bool p_ignore;
      bool p_jigsawRejected;
      double p_sample;
      double p_line;
      double p_diameter;
      double p_aprioriSample;
      double p_aprioriLine;
      double p_sampleSigma;
      double p_lineSigma;
      double p_sampleResidual;
      double p_lineResidual;
      Orva::Camera *p_camera;                //!< Not owned.
      double p_focalPlaneMeasuredX;
      double p_focalPlaneMeasuredY;
      double p_focalPlaneComputedX;
      double p_focalPlaneComputedY;
  };
}

#endif
