#ifndef ControlNetValidMeasure_h
#define ControlNetValidMeasure_h

#include <string>

#include "CubeManager.h"
#include "MeasureValidationResults.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "SerialNumberList.h"

namespace Orva {

  class Camera;
  class ControlMeasure;
  class ControlNet;
  class Cube;

  /**
   * What makes a control measure valid, read from the definition group
   * "ValidMeasure": bounds of the pixel value, the emission and incidence
   * angles and the resolution, distances from the cube's edges in pixels and
   * meters, and tolerances of the measure's residuals and shifts. An absent
   * option keeps a default that lets every measure pass. The options in force
   * are logged in the group "StandardOptions".
   *
   * The object also holds the network's cubes by serial number, a manager of
   * the cubes opened for checking and a log document, which the interest
   * operators derived from it use.
   */
  class ControlNetValidMeasure {
    public:
      ControlNetValidMeasure(Pvl &definition);
      ControlNetValidMeasure(Pvl *definition = nullptr);
      virtual ~ControlNetValidMeasure();

      void Parse(Pvl &definition);
      void InitStdOptions();
      void InitStdOptionsGroup();

      void ReadSerialNumbers(std::string serialNumberList);

      //! The log document.
      virtual Pvl *GetLogPvl() { return &m_statsPvl; }

      //! Chooses reference measures; nothing here, see the interest operators.
      virtual void FindAnchorpick(ControlNet &network) { (void) network; }

      //! The "StandardOptions" log group.
      PvlGroup StdOptions() const { return m_stdOptionsGroup; }

      MeasureValidationResults ValidStandardOptions(double sample, double line,
          const ControlMeasure *measure, Cube *cube, Camera *camera, PvlGroup *group = nullptr);
      MeasureValidationResults ValidStandardOptions(const ControlMeasure *measure, Cube *cube,
          Camera *camera, PvlGroup *group = nullptr);
      MeasureValidationResults ValidStandardOptions(double sample, double line,
          const ControlMeasure *measure, Cube *cube, PvlGroup *group = nullptr);
      MeasureValidationResults ValidStandardOptions(const ControlMeasure *measure, Cube *cube,
          PvlGroup *group = nullptr);
      MeasureValidationResults ValidStandardOptions(double sample, double line, Cube *cube,
          PvlGroup *group = nullptr);

      bool ValidEmissionAngle(double emissionAngle);
      bool ValidIncidenceAngle(double incidenceAngle);
      bool ValidResolution(double resolution);
      bool ValidDnValue(double dnValue);
      bool PixelsFromEdge(int sample, int line, Cube *cube);
      bool MetersFromEdge(int sample, int line, Cube *cube);
      bool ValidResidualTolerances(double sampleResidual, double lineResidual,
                                   double residualMagnitude, MeasureValidationResults &results);
      bool ValidShiftTolerances(double sampleShift, double lineShift, double pixelShift,
                                MeasureValidationResults &results);
      //! Every latitude and longitude passes.
      bool ValidLatLon(Camera *camera, int sample, int line) {
        (void) camera; (void) sample; (void) line;
        return true;
      }

      //! Whether the emission, incidence and resolution tests run.
      bool IsCameraRequired() const { return m_cameraRequired; }
      //! Whether the pixel value is read and tested.
      bool IsDnValueRequired() const { return m_dnValueRequired; }
      //! Whether the edge tests run.
      bool IsEdgeTestRequired() const { return m_edgeTestRequired; }

    protected:
      void ValidatePvlDN();
      void ValidatePvlEmissionAngle();
      void ValidatePvlIncidenceAngle();
      void ValidatePvlResolution();
      void ValidatePvlFromEdge();
      void ValidatePvlResidualTolerances();
      void ValidatePvlShiftTolerances();

      double m_minDN;
      double m_maxDN;
      double m_minResolution;
      double m_maxResolution;
      double m_minEmissionAngle;
      double m_maxEmissionAngle;
      double m_minIncidenceAngle;
      double m_maxIncidenceAngle;
      double m_metersFromEdge;
      int m_pixelsFromEdge;
      double m_sampleResTolerance;
      double m_lineResTolerance;
      double m_residualTolerance;
      double m_sampleShiftTolerance;
      double m_lineShiftTolerance;
      double m_pixelShiftTolerance;

      // Values measured by the most recent check.
      double m_emissionAngle;
      double m_incidenceAngle;
      double m_resolution;
      double m_dnValue;
      double m_sampleResidual;
      double m_lineResidual;
      double m_residualMagnitude;
      double m_sampleShift;
      double m_lineShift;
      double m_pixelShift;

      PvlGroup m_pvlGroup;          //!< copy of the definition's "ValidMeasure"
      PvlGroup m_stdOptionsGroup;   //!< the log group "StandardOptions"
      PvlGroup m_statisticsGroup;   //!< "Statistics", filled by derived classes
      Pvl m_statsPvl;               //!< the log document
      Progress m_progress;
      CubeManager m_cubeMgr;
      SerialNumberList m_serialNumbers;

      bool m_cameraRequired;
      bool m_dnValueRequired;
      bool m_edgeTestRequired;

    private:
      void construct(Pvl *definition);
      bool present(const char *keyword) const;
      double doubleValue(const char *keyword) const;
      void logOption(const char *keyword, double value);
      void logOption(const char *keyword, double value, double unbounded);

      ControlNetValidMeasure(ControlNetValidMeasure const &) = delete;
      ControlNetValidMeasure &operator=(ControlNetValidMeasure const &) = delete;
  };
}

#endif
