/*
 * Decides whether a position in a cube, or a control measure on it, meets the limits set in a
 * definition's "ValidMeasure" group. Construction sets defaults and then parses the group, raising
 * flags that record whether a camera, a pixel value or the edge tests are needed. The
 * ValidStandardOptions overloads all end in one full check, which reads the pixel and tests the
 * edges only where those flags ask for it, and returns the failures it collected. Measured values
 * are kept in members that the next check overwrites, so one object cannot serve two checks at the
 * same time.
 */
#include "ControlNetValidMeasure.h"

#include <cfloat>
#include <cmath>

#include "Buffer.h"
#include "Camera.h"
#include "ControlMeasure.h"
#include "Cube.h"
#include "iException.h"
#include "iString.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

namespace Orva {

  ControlNetValidMeasure::ControlNetValidMeasure(Pvl &definition)
      : m_serialNumbers(true) {
    construct(&definition);
  }

  // A null definition is accepted and leaves every option at its default, with no camera, pixel or
  // edge test switched on.
  ControlNetValidMeasure::ControlNetValidMeasure(Pvl *definition)
      : m_serialNumbers(true) {
    construct(definition);
  }

  //! Closes the cubes opened for checking.
  ControlNetValidMeasure::~ControlNetValidMeasure() {
    m_cubeMgr.CleanCubes();
  }

  void ControlNetValidMeasure::construct(Pvl *definition) {
    // Defaults come first because parsing overwrites only some options: a group holding just
    // MaxEmission = 20 keeps the minimum of 0 set here, giving the range 0 to 20.
    InitStdOptions();
    if (definition != nullptr && definition->HasGroup("ValidMeasure")) {
      Parse(*definition);
    }
    else {
      InitStdOptionsGroup();
    }
    m_statisticsGroup = PvlGroup("Statistics");
  }

  //! Every option to its default (which lets every measure pass), every flag off.
  void ControlNetValidMeasure::InitStdOptions() {
    // The unbounded ends use ValidMinimum and DBL_MAX, the same constants the logOption() calls
    // compare against to write "NA", so a default changed here must be changed in those calls too.
    m_minDN = ValidMinimum;
    m_maxDN = DBL_MAX;
    m_minResolution = 0.0;
    m_maxResolution = DBL_MAX;
    m_minEmissionAngle = 0.0;
    m_maxEmissionAngle = 135.0;
    m_minIncidenceAngle = 0.0;
    m_maxIncidenceAngle = 135.0;
    m_metersFromEdge = 0.0;
    m_pixelsFromEdge = 0;
    m_sampleResTolerance = DBL_MAX;
    m_lineResTolerance = DBL_MAX;
    m_residualTolerance = DBL_MAX;
    m_sampleShiftTolerance = DBL_MAX;
    m_lineShiftTolerance = DBL_MAX;
    m_pixelShiftTolerance = DBL_MAX;

    m_emissionAngle = m_incidenceAngle = m_resolution = m_dnValue = 0.0;
    m_sampleResidual = m_lineResidual = m_residualMagnitude = 0.0;
    m_sampleShift = m_lineShift = m_pixelShift = 0.0;

    // Parsing raises these flags and does not lower them, so clearing them has to come first.
    m_cameraRequired = false;
    m_dnValueRequired = false;
    m_edgeTestRequired = false;
  }

  //! Appends an option that is always written as a number.
  void ControlNetValidMeasure::logOption(const char *keyword, double value) {
    m_stdOptionsGroup.AddKeyword(PvlKeyword(keyword, iString(value, 14)));
  }

  //! Appends an option that reads "NA" at its unbounded default.
  void ControlNetValidMeasure::logOption(const char *keyword, double value, double unbounded) {
    if (value == unbounded) {
      m_stdOptionsGroup.AddKeyword(PvlKeyword(keyword, "NA"));
    }
    else {
      logOption(keyword, value);
    }
  }

  //! "StandardOptions" from the current options, without reading a definition.
  void ControlNetValidMeasure::InitStdOptionsGroup() {
    m_stdOptionsGroup = PvlGroup("StandardOptions");
    logOption("MinDN", m_minDN, ValidMinimum);
    logOption("MaxDN", m_maxDN, DBL_MAX);
    logOption("MinEmission", m_minEmissionAngle);
    logOption("MaxEmission", m_maxEmissionAngle);
    logOption("MinIncidence", m_minIncidenceAngle);
    logOption("MaxIncidence", m_maxIncidenceAngle);
    logOption("MinResolution", m_minResolution);
    logOption("MaxResolution", m_maxResolution, DBL_MAX);
    m_stdOptionsGroup.AddKeyword(PvlKeyword("PixelsFromEdge", iString(m_pixelsFromEdge)));
    logOption("MetersFromEdge", m_metersFromEdge);
    logOption("SampleResidual", m_sampleResTolerance, DBL_MAX);
    logOption("LineResidual", m_lineResTolerance, DBL_MAX);
    logOption("ResidualMagnitude", m_residualTolerance, DBL_MAX);
    logOption("SampleShift", m_sampleShiftTolerance, DBL_MAX);
    logOption("LineShift", m_lineShiftTolerance, DBL_MAX);
    logOption("PixelShift", m_pixelShiftTolerance, DBL_MAX);
  }

  //! Reads and validates the definition's "ValidMeasure" group and logs it.
  void ControlNetValidMeasure::Parse(Pvl &definition) {
    // Must be set before the ValidatePvl calls, since present() and doubleValue() read this member
    // and not the definition.
    m_pvlGroup = definition.FindGroup("ValidMeasure", Pvl::Traverse);
    m_stdOptionsGroup = PvlGroup("StandardOptions");

    ValidatePvlDN();
    ValidatePvlEmissionAngle();
    ValidatePvlIncidenceAngle();
    ValidatePvlResolution();
    ValidatePvlFromEdge();
    ValidatePvlResidualTolerances();
    ValidatePvlShiftTolerances();

    // Reached only when every option passed, because a failed check throws; a rejected definition
    // therefore adds nothing to m_statsPvl.
    m_statsPvl.AddGroup(m_stdOptionsGroup);
  }

  bool ControlNetValidMeasure::present(const char *keyword) const {
    return m_pvlGroup.HasKeyword(keyword);
  }

  //! The first value of a keyword of the definition group, as a double.
  double ControlNetValidMeasure::doubleValue(const char *keyword) const {
    return m_pvlGroup.FindKeyword(keyword)[0].ToDouble();
  }

  namespace {
    // The caller passes its own __LINE__, so the error points at the failed check and not at this
    // helper.
    [[noreturn]] void userError(std::string const &message, int line) {
      throw iException::Message(iException::UserError, message, "ControlNetValidMeasure", line);
    }

    //! The definition needs the cube's pixels or camera, but no cube was given.
    [[noreturn]] void missingCube(int line) {
      throw iException::Message(iException::ProgrammerError,
                                "The validity definition needs a cube, but none was given",
                                "ControlNetValidMeasure", line);
    }
  }

  void ControlNetValidMeasure::ValidatePvlDN() {
    if (present("MinDN")) {
      m_minDN = doubleValue("MinDN");
      // Presence alone sets the flag, so MinDN given at its default value still makes each check
      // read the pixel and need a cube.
      m_dnValueRequired = true;
    }
    else {
      m_minDN = ValidMinimum;
    }
    logOption("MinDN", m_minDN, ValidMinimum);

    if (present("MaxDN")) {
      m_maxDN = doubleValue("MaxDN");
      m_dnValueRequired = true;
    }
    else {
      m_maxDN = DBL_MAX;
    }
    logOption("MaxDN", m_maxDN, DBL_MAX);

    // Runs once both limits are settled, so a lone limit is compared with the other's default: a
    // MaxDN below ValidMinimum is refused even when MinDN is absent.
    if (m_minDN > m_maxDN) userError("MinDN must be less than MaxDN", __LINE__);
  }

  // An absent limit keeps the default from InitStdOptions(), as there is no else branch to restore
  // it. Each given limit is checked against 0 to 135 before the pair is compared, so MinEmission =
  // 140 is reported as out of range and not as larger than the maximum.
  void ControlNetValidMeasure::ValidatePvlEmissionAngle() {
    if (present("MinEmission")) {
      m_minEmissionAngle = doubleValue("MinEmission");
      m_cameraRequired = true;
      if (m_minEmissionAngle < 0 || m_minEmissionAngle > 135) {
        userError("Invalid Min Emission Angle, Valid Range is [0-135]", __LINE__);
      }
    }
    logOption("MinEmission", m_minEmissionAngle);

    if (present("MaxEmission")) {
      m_maxEmissionAngle = doubleValue("MaxEmission");
      m_cameraRequired = true;
      if (m_maxEmissionAngle < 0 || m_maxEmissionAngle > 135) {
        userError("Invalid Max Emission Angle, Valid Range is [0-135]", __LINE__);
      }
    }
    logOption("MaxEmission", m_maxEmissionAngle);

    if (m_minEmissionAngle > m_maxEmissionAngle) {
      userError("Min EmissionAngle must be less than Max EmissionAngle", __LINE__);
    }
  }

  // Works like the emission check and raises the same flag, so naming any one angle limit is
  // enough to make a check need the camera.
  void ControlNetValidMeasure::ValidatePvlIncidenceAngle() {
    if (present("MinIncidence")) {
      m_minIncidenceAngle = doubleValue("MinIncidence");
      m_cameraRequired = true;
      if (m_minIncidenceAngle < 0 || m_minIncidenceAngle > 135) {
        userError("Invalid Min Incidence Angle, Valid Range is [0-135]", __LINE__);
      }
    }
    logOption("MinIncidence", m_minIncidenceAngle);

    if (present("MaxIncidence")) {
      m_maxIncidenceAngle = doubleValue("MaxIncidence");
      m_cameraRequired = true;
      if (m_maxIncidenceAngle < 0 || m_maxIncidenceAngle > 135) {
        userError("Invalid Max Incidence Angle, Valid Range is [0-135]", __LINE__);
      }
    }
    logOption("MaxIncidence", m_maxIncidenceAngle);

    if (m_minIncidenceAngle > m_maxIncidenceAngle) {
      userError("Min IncidenceAngle must be less than Max IncidenceAngle", __LINE__);
    }
  }

  void ControlNetValidMeasure::ValidatePvlResolution() {
    if (present("MinResolution")) {
      m_minResolution = doubleValue("MinResolution");
      m_cameraRequired = true;
    }
    else {
      m_minResolution = 0.0;
    }
    logOption("MinResolution", m_minResolution);

    if (present("MaxResolution")) {
      m_maxResolution = doubleValue("MaxResolution");
      m_cameraRequired = true;
    }
    else {
      m_maxResolution = DBL_MAX;
    }
    logOption("MaxResolution", m_maxResolution, DBL_MAX);

    // Resolutions have no upper bound to check, so only the sign and the order are tested. An
    // absent limit holds 0 or DBL_MAX and cannot trip the sign test.
    if (m_minResolution < 0 || m_maxResolution < 0) {
      userError("Invalid Resolution value(s), Resolution must be greater than zero", __LINE__);
    }
    if (m_minResolution > m_maxResolution) {
      userError("MinResolution must be less than MaxResolution", __LINE__);
    }
  }

  //! Edge distances; a negative distance is taken as 0 and does not switch the tests on.
  void ControlNetValidMeasure::ValidatePvlFromEdge() {
    if (present("PixelsFromEdge")) {
      m_pixelsFromEdge = m_pvlGroup.FindKeyword("PixelsFromEdge")[0].ToInteger();
      if (m_pixelsFromEdge < 0) {
        m_pixelsFromEdge = 0;
      }
      else {
        // Zero also lands here: a cube is then required, though a distance of 0 passes its test at
        // once.
        m_edgeTestRequired = true;
      }
      m_stdOptionsGroup.AddKeyword(PvlKeyword("PixelsFromEdge", iString(m_pixelsFromEdge)));
    }

    if (present("MetersFromEdge")) {
      m_metersFromEdge = doubleValue("MetersFromEdge");
      if (m_metersFromEdge < 0) {
        m_metersFromEdge = 0;
      }
      else {
        m_edgeTestRequired = true;
      }
      logOption("MetersFromEdge", m_metersFromEdge);
    }
  }

  void ControlNetValidMeasure::ValidatePvlResidualTolerances() {
    bool sampleLine = false;
    bool magnitude = false;
    if (present("SampleResidual")) {
      m_sampleResTolerance = doubleValue("SampleResidual");
      // A negative tolerance must not get through: measured residuals are stored as absolute
      // values, so even a residual of 0 would exceed it.
      if (m_sampleResTolerance < 0) {
        userError("Invalid Sample Residual, must be greater than zero", __LINE__);
      }
      sampleLine = true;
    }
    logOption("SampleResidual", m_sampleResTolerance, DBL_MAX);

    if (present("LineResidual")) {
      m_lineResTolerance = doubleValue("LineResidual");
      if (m_lineResTolerance < 0) {
        userError("Invalid Line Residual, must be greater than zero", __LINE__);
      }
      sampleLine = true;
    }
    logOption("LineResidual", m_lineResTolerance, DBL_MAX);

    if (present("ResidualMagnitude")) {
      m_residualTolerance = doubleValue("ResidualMagnitude");
      if (m_residualTolerance < 0) {
        userError("Invalid Residual Magnitude Tolerance, must be greater than zero", __LINE__);
      }
      magnitude = true;
    }
    logOption("ResidualMagnitude", m_residualTolerance, DBL_MAX);

    // Judged by which keywords were present, not by their values. SampleResidual and LineResidual
    // may be given singly or together, but neither may be combined with ResidualMagnitude.
    if (sampleLine && magnitude) {
      userError("Cannot have both Sample/Line Residuals and Residual Magnitude."
                "\nChoose either Sample/Line Residual or Residual Magnitude", __LINE__);
    }
  }

  // Follows the residual scheme: sample and line shift may be combined with each other but not
  // with PixelShift. No shift option raises a requirement flag, because shifts come from the
  // measure and need neither pixels nor a camera.
  void ControlNetValidMeasure::ValidatePvlShiftTolerances() {
    bool sampleLine = false;
    bool pixel = false;
    if (present("SampleShift")) {
      m_sampleShiftTolerance = doubleValue("SampleShift");
      if (m_sampleShiftTolerance < 0) {
        userError("Invalid Sample Shift tolerance: must be greater than or equal to zero",
                  __LINE__);
      }
      sampleLine = true;
    }
    logOption("SampleShift", m_sampleShiftTolerance, DBL_MAX);

    if (present("LineShift")) {
      m_lineShiftTolerance = doubleValue("LineShift");
      if (m_lineShiftTolerance < 0) {
        userError("Invalid Line Shift tolerance: must be greater than or equal to zero",
                  __LINE__);
      }
      sampleLine = true;
    }
    logOption("LineShift", m_lineShiftTolerance, DBL_MAX);

    if (present("PixelShift")) {
      m_pixelShiftTolerance = doubleValue("PixelShift");
      if (m_pixelShiftTolerance < 0) {
        userError("Invalid Pixel Shift tolerance: must be greater than or equal to zero",
                  __LINE__);
      }
      pixel = true;
    }
    logOption("PixelShift", m_pixelShiftTolerance, DBL_MAX);

    if (sampleLine && pixel) {
      userError("Cannot have both Sample/Line Shift and Pixel Shift tolerances.\n"
                "Choose either Sample/Line Shift or Pixel Shift to validate on", __LINE__);
    }
  }

  //! Loads the network's cubes by serial number from a list file of cube names.
  void ControlNetValidMeasure::ReadSerialNumbers(std::string serialNumberList) {
    m_serialNumbers = SerialNumberList(serialNumberList, true, &m_progress);
    m_cubeMgr.SetOpenCubeLimit(50);
  }

  // ---------------------------------------------------------------------------
  // The checks

  MeasureValidationResults ControlNetValidMeasure::ValidStandardOptions(
      const ControlMeasure *measure, Cube *cube, Camera *camera, PvlGroup *group) {
    return ValidStandardOptions(measure->GetSample(), measure->GetLine(), measure, cube, camera,
                                group);
  }

  MeasureValidationResults ControlNetValidMeasure::ValidStandardOptions(double sample,
      double line, const ControlMeasure *measure, Cube *cube, PvlGroup *group) {
    Camera *camera = nullptr;
    // The camera is fetched only when an angle or resolution limit was given, so definitions
    // limited to DN, pixel distances, residuals or shifts also work on cubes that have no camera.
    if (m_cameraRequired) {
      if (cube == nullptr) missingCube(__LINE__);
      try {
        camera = cube->getCamera();
      }
      catch (iException &) {
        throw iException::Message(iException::UserError,
                                  "Cannot Create Camera for Image:" + cube->getFilename(),
                                  "ControlNetValidMeasure", __LINE__);
      }
    }
    return ValidStandardOptions(sample, line, measure, cube, camera, group);
  }

  MeasureValidationResults ControlNetValidMeasure::ValidStandardOptions(
      const ControlMeasure *measure, Cube *cube, PvlGroup *group) {
    return ValidStandardOptions(measure->GetSample(), measure->GetLine(), measure, cube, group);
  }

  MeasureValidationResults ControlNetValidMeasure::ValidStandardOptions(double sample,
      double line, Cube *cube, PvlGroup *group) {
    // A null measure marks a bare position: the residual and shift tests are then skipped.
    return ValidStandardOptions(sample, line, nullptr, cube, group);
  }

  //! The full check of one position of a cube, with an optional measure, camera and log group.
  MeasureValidationResults ControlNetValidMeasure::ValidStandardOptions(double sample,
      double line, const ControlMeasure *measure, Cube *cube, Camera *camera, PvlGroup *group) {
    // Checked before any other work, as the pixel read and the edge tests both use the cube.
    // Camera limits are not covered here because the overload that fetches the camera makes its
    // own check.
    if ((m_dnValueRequired || m_edgeTestRequired) && cube == nullptr) missingCube(__LINE__);
    // Clears what the previous check left, so a call without a camera or measure, or with unset
    // residuals, does not log or test old values.
    m_emissionAngle = m_incidenceAngle = m_resolution = 0.0;
    m_sampleResidual = m_lineResidual = m_residualMagnitude = 0.0;
    m_sampleShift = m_lineShift = m_pixelShift = 0.0;

    if (camera != nullptr) {
      // SetImage() has to come before the three getters, which report on the point it selected.
      // The values are copied out now because MetersFromEdge() later moves the cube's camera,
      // which may be this same object, to other pixels.
      camera->SetImage(sample, line);
      m_emissionAngle = camera->EmissionAngle();
      m_incidenceAngle = camera->IncidenceAngle();
      m_resolution = camera->PixelResolution();
    }

    if (measure != nullptr) {
      // Stores magnitudes, so a shift of -3 fails a tolerance of 2 just as +3 does. A Null value
      // leaves the member at the 0 set above and passes, since parsing refuses negative
      // tolerances.
      auto absolute = [](double value, double &member) {
        if (value != Null) member = std::fabs(value);
      };
      absolute(measure->GetSampleResidual(), m_sampleResidual);
      absolute(measure->GetLineResidual(), m_lineResidual);
      absolute(measure->GetResidualMagnitude(), m_residualMagnitude);
      absolute(measure->GetSampleShift(), m_sampleShift);
      absolute(measure->GetLineShift(), m_lineShift);
      absolute(measure->GetPixelShift(), m_pixelShift);
    }

    if (m_dnValueRequired) {
      // The pixel whose centre is nearest to the position.
      Buffer pixel(1, 1, 1, cube->getPixelType());
      // Adding 0.5 before the floor rounds to the nearest whole pixel: sample 10.4 gives 10 and
      // 10.5 gives 11. The read is always from band 1.
      pixel.SetBasePosition(static_cast<int>(std::floor(sample + 0.5)),
                            static_cast<int>(std::floor(line + 0.5)), 1);
      cube->read(pixel);
      m_dnValue = pixel[0];
    }

    // Logging precedes the tests, so the values of failing positions are recorded too. Camera and
    // DN entries appear only if the definition needed them; residuals and shifts are written as
    // magnitudes, and as 0 when there is no measure.
    if (group != nullptr) {
      auto add = [group](const char *name, double value) {
        group->AddKeyword(PvlKeyword(name, iString(value, 14)));
      };
      if (m_cameraRequired) {
        add("EmissionAngle", m_emissionAngle);
        add("IncidenceAngle", m_incidenceAngle);
        add("Resolution", m_resolution);
      }
      if (m_dnValueRequired) add("DNValue", m_dnValue);
      add("SampleResidual", m_sampleResidual);
      add("LineResidual", m_lineResidual);
      add("ResidualMagnitude", m_residualMagnitude);
      add("SampleShift", m_sampleShift);
      add("LineShift", m_lineShift);
      add("PixelShift", m_pixelShift);
    }

    MeasureValidationResults results;
    // The tests run without an early return, so the result lists every limit missed and not just
    // the first. One camera keyword brings in all three tests here; limits that were not given use
    // their default range.
    if (m_cameraRequired) {
      if (!ValidEmissionAngle(m_emissionAngle)) {
        results.addFailure(MeasureValidationResults::EmissionAngle, m_emissionAngle,
                           m_minEmissionAngle, m_maxEmissionAngle);
      }
      if (!ValidIncidenceAngle(m_incidenceAngle)) {
        results.addFailure(MeasureValidationResults::IncidenceAngle, m_incidenceAngle,
                           m_minIncidenceAngle, m_maxIncidenceAngle);
      }
      if (!ValidResolution(m_resolution)) {
        results.addFailure(MeasureValidationResults::Resolution, m_resolution,
                           m_minResolution, m_maxResolution);
      }
    }

    // With only MaxDN given, a special pixel still fails here; with neither DN limit the pixel is
    // not read at all.
    if (m_dnValueRequired && !ValidDnValue(m_dnValue)) {
      results.addFailure(MeasureValidationResults::DNValue, m_dnValue, m_minDN, m_maxDN);
    }

    if (m_edgeTestRequired) {
      int s = static_cast<int>(sample);
      int l = static_cast<int>(line);
      // Either edge keyword leads to both tests; a distance that was not given is 0, and its test
      // passes at once.
      if (!PixelsFromEdge(s, l, cube)) {
        results.addFailure(MeasureValidationResults::PixelsFromEdge,
                           static_cast<double>(m_pixelsFromEdge), "less");
      }
      if (!MetersFromEdge(s, l, cube)) {
        results.addFailure(MeasureValidationResults::MetersFromEdge, m_metersFromEdge, "less");
      }
    }

    if (measure != nullptr) {
      ValidResidualTolerances(m_sampleResidual, m_lineResidual, m_residualMagnitude, results);
      ValidShiftTolerances(m_sampleShift, m_lineShift, m_pixelShift, results);
    }
    return results;
  }

  // Both ends are inclusive: with limits 0 to 20, an angle of 20 passes and 20.1 fails.
  bool ControlNetValidMeasure::ValidEmissionAngle(double emissionAngle) {
    return emissionAngle >= m_minEmissionAngle && emissionAngle <= m_maxEmissionAngle;
  }

  bool ControlNetValidMeasure::ValidIncidenceAngle(double incidenceAngle) {
    return incidenceAngle >= m_minIncidenceAngle && incidenceAngle <= m_maxIncidenceAngle;
  }

  bool ControlNetValidMeasure::ValidResolution(double resolution) {
    return resolution >= m_minResolution && resolution <= m_maxResolution;
  }

  //! No special pixel passes.
  bool ControlNetValidMeasure::ValidDnValue(double dnValue) {
    // The first test matters when MinDN is set below ValidMinimum: special pixels lie under
    // ValidMinimum and could otherwise meet the definition's own lower limit.
    return !(dnValue < ValidMinimum) && dnValue >= m_minDN && dnValue <= m_maxDN;
  }

  //! At least the required number of whole pixels between the pixel and each edge.
  bool ControlNetValidMeasure::PixelsFromEdge(int sample, int line, Cube *cube) {
    int n = m_pixelsFromEdge;
    if (n <= 0) return true;
    int samples = cube->getSampleCount();
    int lines = cube->getLineCount();
    // The uneven comparisons give both sides the same margin, as pixels count from 1. With n = 5
    // and 100 samples, sample 6 has pixels 1 to 5 before it and sample 95 has 96 to 100 after it,
    // so 6 to 95 pass.
    return sample > n && samples - sample >= n && line > n && lines - line >= n;
  }

  /**
   * Walks from the pixel toward each edge (up, down, left, right), summing
   * the pixel resolutions, until the sum reaches the required distance; a
   * walk that runs off its edge first fails the test.
   */
  bool ControlNetValidMeasure::MetersFromEdge(int sample, int line, Cube *cube) {
    double required = m_metersFromEdge;
    // A distance of 0 returns before the camera is requested, so a definition with only
    // PixelsFromEdge works on a cube without one.
    if (required <= 0) return true;
    try {
      Camera *camera = cube->getCamera();
      int samples = cube->getSampleCount();
      int lines = cube->getLineCount();

      // Each walk: the first pixel, the step and how many pixels lie before the edge.
      struct Walk { int ds, dl, steps; };
      const Walk walks[] = {
        {0, -1, line - 1},
        {0, 1, lines - line},
        {-1, 0, sample - 1},
        {1, 0, samples - sample},
      };
      for (Walk const &w : walks) {
        double sum = 0.0;
        bool reached = false;
        for (int k = 1; k <= w.steps; k++) {
          camera->SetImage(sample + k * w.ds, line + k * w.dl);
          // The resolution is read again at each pixel because it can vary across the image. With
          // 10-meter pixels and 25 meters required, the sums are 10, 20 and 30, so the third step
          // reaches the distance and the walk stops.
          sum += camera->PixelResolution();
          if (sum >= required) {
            reached = true;
            break;
          }
        }
        if (!reached) return false;
      }
      return true;
    }
    catch (iException &) {
      throw iException::Message(iException::UserError,
                                "Cannot Create Camera for Image [" + cube->getFilename() + "]",
                                "ControlNetValidMeasure", __LINE__);
    }
  }

  //! Adds a failure for each value over its tolerance; true when none was.
  bool ControlNetValidMeasure::ValidResidualTolerances(double sampleResidual,
      double lineResidual, double residualMagnitude, MeasureValidationResults &results) {
    // Tolerances that were not given are DBL_MAX, which no finite residual exceeds, so only
    // options in the definition can fail. A residual equal to its tolerance passes. The arguments
    // must be magnitudes, as a negative value would never fail.
    bool valid = true;
    if (sampleResidual > m_sampleResTolerance) {
      valid = false;
      results.addFailure(MeasureValidationResults::SampleResidual, m_sampleResTolerance,
                         "greater");
    }
    if (lineResidual > m_lineResTolerance) {
      valid = false;
      results.addFailure(MeasureValidationResults::LineResidual, m_lineResTolerance, "greater");
    }
    if (residualMagnitude > m_residualTolerance) {
      valid = false;
      results.addFailure(MeasureValidationResults::ResidualMagnitude, m_residualTolerance,
                         "greater");
    }
    return valid;
  }

  //! Adds a failure for each shift over its tolerance; true when none was.
  bool ControlNetValidMeasure::ValidShiftTolerances(double sampleShift, double lineShift,
      double pixelShift, MeasureValidationResults &results) {
    // Each shift is tested by itself: sample and line shifts of 3 and 4 against tolerances of 2
    // and 5 add only the sample failure.
    bool valid = true;
    if (sampleShift > m_sampleShiftTolerance) {
      valid = false;
      results.addFailure(MeasureValidationResults::SampleShift, m_sampleShiftTolerance,
                         "greater");
    }
    if (lineShift > m_lineShiftTolerance) {
      valid = false;
      results.addFailure(MeasureValidationResults::LineShift, m_lineShiftTolerance, "greater");
    }
    if (pixelShift > m_pixelShiftTolerance) {
      valid = false;
      results.addFailure(MeasureValidationResults::PixelShift, m_pixelShiftTolerance,
                         "greater");
    }
    return valid;
  }
}
