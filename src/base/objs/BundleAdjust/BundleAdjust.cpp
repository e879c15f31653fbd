// Construction, settings, the layout of the unknowns and the a-priori weights.
#include "BundleAdjust.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>

#include "BundleAdjustCholmod.h"
#include "Camera.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "CSVReader.h"
#include "iException.h"
#include "iString.h"
#include "LeastSquares.h"
#include "ObservationNumberList.h"
#include "Progress.h"
#include "SerialNumberList.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"
#include "Table.h"

namespace Orva {
  namespace {
    //! Degrees to radians, squared, as the pointing weights use it.
    double const DegreesToRadians = 0.017453292519943295;

    // Returns a reference so callers can write throw error(...); they pass __LINE__ themselves,
    // because used in here it would report this helper's line for every error.
    iException &error(iException::errType type, std::string const &message, int line) {
      return iException::Message(type, message, "BundleAdjust", line);
    }

    // True for the methods that give every point that is not ignored three columns. Under them
    // Fixed points and unsolved radii stay in the system and are held by weight; under other
    // methods those columns are left out. The layout methods below all branch on this one test.
    bool cholesky(std::string const &method) {
      return method == "SPECIALK" || method == "SPARSE" || method == "OLDSPARSE";
    }

    /**
     * The decimal number the text begins with (after blanks): sign, digits
     * with an optional point, optional exponent. 0 when it begins with none;
     * words such as "nan" or "inf" and hexadecimal forms are not numbers here.
     */
    double leadingDecimal(std::string const &text) {
      // Scans by hand to find where the number ends and converts only that part. For " -1.5e+x"
      // the mantissa ends after "-1.5", no digit follows the exponent sign, and the result is
      // -1.5.
      std::size_t i = text.find_first_not_of(" \t");
      if (i == std::string::npos) return 0.0;
      std::size_t start = i;
      // Advances the shared index i over a run of digits and returns its length, so 0 tells the
      // caller that there was none.
      auto digits = [&text, &i]() {
        std::size_t from = i;
        while (i < text.size() && std::isdigit((unsigned char) text[i])) i++;
        return i - from;
      };
      if (text[i] == '+' || text[i] == '-') i++;
      std::size_t mantissa = digits();
      if (i < text.size() && text[i] == '.') {
        i++;
        mantissa += digits();
      }
      // A lone sign or point has no digits on either side and reads as 0.
      if (mantissa == 0) return 0.0;
      // The end is marked before the exponent is tried and moves on only when the exponent has
      // digits, so a dangling "e" is dropped.
      std::size_t end = i;
      if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        i++;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) i++;
        if (digits() > 0) end = i;
      }
      // strtod sees only the scanned characters. Given the whole text it would also accept
      // hexadecimal; here "0x10" stops at the x and gives 0.
      return std::strtod(text.substr(start, end - start).c_str(), nullptr);
    }
  }

  BundleAdjust::BundleAdjust(const std::string &cnetFile, const std::string &cubeList,
                             bool printSummary)
      : p_printSummary(printSummary), p_ownsNetwork(true), p_rotafixMode(false),
        p_networkFilename(cnetFile), p_imageListName(cubeList), p_heldSerialNumberList(nullptr) {
    Progress progress;
    // Created outside the try block: if this throws, there is nothing else to free yet.
    p_controlNet = new ControlNet(iString(cnetFile), &progress);
    // Must be null before the try block, since the handler deletes it even when the list's own
    // constructor is what threw.
    p_serialNumberList = nullptr;
    try {
      p_serialNumberList = new SerialNumberList(cubeList, true, nullptr);
      Init(&progress);
    }
    catch (...) {
      // The destructor does not run for an object whose constructor throws, so everything
      // allocated here has to be released before the exception is passed on.
      delete p_serialNumberList;
      delete p_controlNet;
      throw;
    }
  }

  BundleAdjust::BundleAdjust(const std::string &cnetFile, const std::string &cubeList,
                             const std::string &heldList, bool printSummary)
      : p_printSummary(printSummary), p_ownsNetwork(true), p_rotafixMode(false),
        p_networkFilename(cnetFile), p_imageListName(cubeList) {
    Progress progress;
    p_controlNet = new ControlNet(iString(cnetFile), &progress);
    p_serialNumberList = nullptr;
    // Both list pointers start as null so that the handler can delete them whichever of the two
    // lists, or Init(), fails.
    p_heldSerialNumberList = nullptr;
    try {
      p_serialNumberList = new SerialNumberList(cubeList, true, nullptr);
      p_heldSerialNumberList = new SerialNumberList(heldList, true, nullptr);
      Init(&progress);
    }
    catch (...) {
      delete p_heldSerialNumberList;
      delete p_serialNumberList;
      delete p_controlNet;
      throw;
    }
  }

  // Works on the caller's network and image list, which must outlive this object and are not
  // deleted by it. This is the one constructor that turns p_rotafixMode on, so Init() skips
  // validateNetwork() and images with fewer than two measures are accepted.
  BundleAdjust::BundleAdjust(ControlNet &cnet, SerialNumberList &snlist, bool printSummary)
      : p_printSummary(printSummary), p_ownsNetwork(false), p_rotafixMode(true),
        p_controlNet(&cnet), p_serialNumberList(&snlist), p_heldSerialNumberList(nullptr) {
    Init();
  }

  // Borrows all three objects from the caller, but unlike the constructor above it leaves
  // p_rotafixMode off, so the network is validated.
  BundleAdjust::BundleAdjust(ControlNet &cnet, SerialNumberList &snlist,
                             SerialNumberList &heldsnlist, bool printSummary)
      : p_printSummary(printSummary), p_ownsNetwork(false), p_rotafixMode(false),
        p_controlNet(&cnet), p_serialNumberList(&snlist), p_heldSerialNumberList(&heldsnlist) {
    Init();
  }

  BundleAdjust::~BundleAdjust() {
    // The network and the lists are deleted only when the constructors taking file names created
    // them. The observation list and the solver belong to this object in either case.
    if (p_ownsNetwork) {
      delete p_controlNet;
      delete p_serialNumberList;
      delete p_heldSerialNumberList;
    }
    delete p_observationNumberList;
    delete p_leastSquares;
    // Whatever the method is now: a CHOLMOD started under "SPARSE" is finished.
    freeCholMod();
  }

  /**
   * The common end of every constructor: cameras for the listed images,
   * rejection flags cleared, index maps built, settings at their defaults
   * and, outside the older programs' mode, the network validated.
   */
  void BundleAdjust::Init(Progress *progress) {
    p_cholmod.reset(new CholmodState);
    p_maximumResidual = DBL_MAX;
    p_observationMode = false;
    // Must be set before FillPointIndexMap() runs below, because the method decides whether Fixed
    // points get an index.
    p_solutionMethod = "SPECIALK";
    p_observationNumberList = nullptr;
    p_leastSquares = nullptr;
    p_totalElapsedTime = 0.0;
    p_errorPropagationElapsedTime = 0.0;

    // Settings a program normally sets before solving.
    p_outlierRejection = false;
    p_rejectionMultiplier = 3.0;
    p_maximumIterations = 50;
    // The layout of the unknowns follows p_solutionMethod, while the storage made in Initialize()
    // follows this value. SetSolutionMethod() changes only the former, so a program that picks
    // another method has to set both to match.
    p_decompositionMethod = SPECIALK;

    p_iteration = 0;
    p_numImagePartials = 0;
    p_numPointPartials = 0;
    p_observations = 0;
    p_imageColumns = 0;
    p_constrainedPointParameters = 0;
    p_constrainedImageParameters = 0;
    p_degreesOfFreedom = 0;
    p_basisColumns = 0;
    p_imageParameters = 0;
    p_sigma0 = 0.0;
    p_rmsResidualX = p_rmsResidualY = p_rmsResidualXY = 0.0;
    p_rejectionLimit = DBL_MAX;
    p_radiansToMeters = 0.0;
    p_metersToRadians = 0.0;
    p_converged = false;
    p_solveFailed = false;

    // Checked before anything asks for image 0, whose camera supplies the radii further down. The
    // list's name appears in the message only when the constructor was given one.
    if (p_serialNumberList->Size() < 1) {
      std::string which = p_imageListName.empty() ? "" : " [" + p_imageListName + "]";
      throw error(iException::UserError, "The image list" + which + " is empty", __LINE__);
    }

    // Has to come before Camera(0) is used below, as this call ties the network to the listed
    // images.
    p_controlNet->SetImages(*p_serialNumberList, progress);
    p_controlNet->ClearNetfitRejected();

    p_heldImages = 0;
    // The map is the identity with or without a held list: held images keep their columns and are
    // fixed through HeldWeight instead of being removed. The held branch differs only in checking
    // the list and counting p_heldImages.
    p_imageIndexMap.clear();
    int images = p_serialNumberList->Size();
    if (p_heldSerialNumberList) {
      CheckHeldList();
      for (int j = 0; j < images; j++) {
        if (p_heldSerialNumberList->HasSerialNumber(p_serialNumberList->SerialNumber(j))) {
          p_heldImages++;
        }
        p_imageIndexMap.push_back(j);
      }
    }
    else {
      for (int j = 0; j < images; j++) p_imageIndexMap.push_back(j);
    }

    FillPointIndexMap();

    p_solveTwist = true;
    p_solveRadius = false;
    p_errorPropagation = false;
    p_maximumIterationsReached = false;
    // This type, the coefficient count of 1 and the sigma list of length 1 belong together;
    // SetSolveCmatrix() keeps them in step later.
    p_cmatrixSolveType = CameraAngles;
    p_solvedCameraCoefficients = 1;
    p_globalCameraAnglesAprioriSigma.assign(1, -1.0);
    p_spacecraftPositionSolveType = PositionNone;
    p_ckDegree = 2;
    p_solveCameraDegree = 2;
    p_unknownParameters = 0;
    p_outputStandard = true;
    p_outputCsv = true;
    p_outputResiduals = true;
    // Sigmas are in meters, and only values above 0 produce a weight. By default latitude and
    // longitude are therefore loosely constrained at 1000 m, while the negative radius, position,
    // velocity and acceleration sigmas mean no constraint.
    p_globalLatitudeAprioriSigma = 1000.0;
    p_globalLongitudeAprioriSigma = 1000.0;
    p_globalRadiusAprioriSigma = -1000.0;
    p_globalSpacecraftPositionAprioriSigma = -1.0;
    p_globalSpacecraftVelocityAprioriSigma = -1.0;
    p_globalSpacecraftAccelerationAprioriSigma = -1.0;
    p_globalSpacecraftPositionWeight = 0.0;
    p_globalSpacecraftVelocityWeight = 0.0;
    p_globalSpacecraftAccelerationWeight = 0.0;
    p_globalCameraAnglesWeight = 0.0;
    p_globalCameraAngularVelocityWeight = 0.0;
    p_globalCameraAngularAccelerationWeight = 0.0;
    p_convergenceThreshold = 1.0e-10;
    p_rejectedObservations = 0;

    // The target radii of the first image give the conversion of meters to radians.
    Camera *camera = p_controlNet->Camera(0);
    std::string first = p_serialNumberList->Filename(0);
    if (camera == nullptr) {
      throw error(iException::UserError, "Image [" + first + "] has no camera", __LINE__);
    }
    camera->Radii(p_bodyRadii);
    // Written as a negated comparison so that a NaN radius is refused as well as 0 and negative
    // ones; the division below relies on it.
    if (!(p_bodyRadii[0].GetKilometers() > 0.0)) {
      throw error(iException::UserError, "Image [" + first + "] has an equatorial radius [" +
                  iString(p_bodyRadii[0].GetKilometers()) + "] that is not above 0", __LINE__);
    }
    // Radians per meter along the equator: 0.001 km divided by the radius in km. A radius of 1000
    // km gives 1.0e-6, and its inverse gives 1.0e6 meters per radian.
    p_metersToRadians = 0.001 / p_bodyRadii[0].GetKilometers();
    p_radiansToMeters = 1.0 / p_metersToRadians;

    if (!p_rotafixMode) validateNetwork();
  }

  //! Every listed image needs at least two measures.
  bool BundleAdjust::validateNetwork() {
    // Goes through the whole list before throwing, so one error names every image that falls
    // short. The result is either true or an exception, never false.
    std::printf("Validating network...\n");
    // Pushes the text out at once, so that it is visible before the check finishes or throws.
    std::fflush(stdout);
    std::string lines;
    for (int i = 0; i < p_serialNumberList->Size(); i++) {
      int count = p_controlNet->GetNumberOfMeasuresInImage(p_serialNumberList->SerialNumber(i));
      if (count <= 1) {
        lines += p_serialNumberList->Filename(i) + ": " + iString(count) + "\n";
      }
    }
    if (!lines.empty()) {
      throw error(iException::UserError, "Images with one or less measures:\n" + lines,
                  __LINE__);
    }
    return true;
  }

  //! Every held image must be one of the adjusted images.
  void BundleAdjust::CheckHeldList() {
    for (int i = 0; i < p_heldSerialNumberList->Size(); i++) {
      std::string serial = p_heldSerialNumberList->SerialNumber(i);
      if (!p_serialNumberList->HasSerialNumber(serial)) {
        throw error(iException::UserError, "Held image [" + serial + "not in FROMLIST",
                    __LINE__);
      }
    }
  }

  //! One pointing sigma, only as far as the list of solved coefficients reaches.
  void BundleAdjust::setCameraSigma(int index, double sigma) {
    // A sigma beyond the list is dropped without an error. SetSolveCmatrix() resizes the list and
    // resets each entry to -1, so it has to be called before the sigmas are set, not after.
    if (index < (int) p_globalCameraAnglesAprioriSigma.size()) {
      p_globalCameraAnglesAprioriSigma[index] = sigma;
    }
  }

  // Sets how many polynomial coefficients are solved per angle and discards earlier pointing
  // sigmas. p_solveCameraDegree must already hold its final value, since both the count for
  // CameraAllCoefficients and the check at the end read it.
  void BundleAdjust::SetSolveCmatrix(CmatrixSolveType type) {
    p_cmatrixSolveType = type;
    switch (type) {
      case CameraAngles: p_solvedCameraCoefficients = 1; break;
      case CameraAnglesVelocity: p_solvedCameraCoefficients = 2; break;
      case CameraAnglesVelocityAcceleration: p_solvedCameraCoefficients = 3; break;
      case CameraAllCoefficients: p_solvedCameraCoefficients = p_solveCameraDegree + 1; break;
      default: p_solvedCameraCoefficients = 0; break;
    }
    p_globalCameraAnglesAprioriSigma.assign(p_solvedCameraCoefficients, -1.0);
    // A polynomial of degree d has d + 1 coefficients. With degree 1, solving for acceleration
    // needs 3 coefficients but only 2 exist, so it is refused; degree 2 is just enough.
    if (p_solveCameraDegree + 1 < p_solvedCameraCoefficients) {
      throw error(iException::UserError, "Selected SolveCameraDegree " +
                  iString(p_solveCameraDegree) + " is not sufficient for the CAMSOLVE",
                  __LINE__);
    }
  }

  void BundleAdjust::SetSolutionMethod(std::string method) {
    p_solutionMethod = method;
    // The index map depends on the method: Fixed points have an index under the Cholesky methods
    // and -1 under others. Without the rebuild, PointIndex() would return columns of the old
    // layout.
    FillPointIndexMap();
  }

  void BundleAdjust::SetObservationMode(bool observationMode) {
    p_observationMode = observationMode;
    // Switching the mode off keeps the observation list; it is replaced the next time the mode is
    // switched on, or deleted by the destructor.
    if (!observationMode) return;

    delete p_observationNumberList;
    p_observationNumberList = new ObservationNumberList(p_serialNumberList);
    if (!p_heldSerialNumberList) return;

    // Images of one observation share a single set of parameters, so they can only be held
    // together. If images A and B are on the same observation and only A is in the held list, this
    // throws and names B.
    for (int i = 0; i < p_heldSerialNumberList->Size(); i++) {
      std::string heldObservation = p_heldSerialNumberList->ObservationNumber(i);
      for (int j = 0; j < p_serialNumberList->Size(); j++) {
        if (p_serialNumberList->ObservationNumber(j) != heldObservation) continue;
        if (p_heldSerialNumberList->HasSerialNumber(p_serialNumberList->SerialNumber(j))) {
          continue;
        }
        throw error(iException::UserError, "Cube file " + p_serialNumberList->Filename(j) +
                    " must be held since it is on the same observation as held cube " +
                    p_heldSerialNumberList->Filename(i), __LINE__);
      }
    }
  }

  // ---------------------------------------------------------------------------
  // Layout of the unknowns

  int BundleAdjust::Observations() const {
    // The number of image parameter sets: one per observation in observation mode, otherwise one
    // per image. The size of the image block and the start of the point columns both derive from
    // it.
    if (p_observationMode) return p_observationNumberList->ObservationSize();
    return p_serialNumberList->Size();
  }

  // Counts the columns per image and per point from the current settings. Three angles with 2
  // coefficients each plus PositionVelocity (3 axes x 2) give 6 + 6 = 12 image columns. It has to
  // run again after a change to these settings, because ImageIndex(), PointIndex() and
  // BasisColumns() multiply by the stored results.
  void BundleAdjust::ComputeNumberPartials() {
    p_numImagePartials = 0;
    if (p_cmatrixSolveType != CameraNone) {
      p_numImagePartials = (p_solveTwist ? 3 : 2) * p_solvedCameraCoefficients;
    }
    if (p_spacecraftPositionSolveType == PositionVelocity) p_numImagePartials += 6;
    else if (p_spacecraftPositionSolveType == PositionVelocityAcceleration) {
      p_numImagePartials += 9;
    }
    else if (p_spacecraftPositionSolveType != PositionNone) p_numImagePartials += 3;

    // The Cholesky methods use 3 columns per point even when the radius is not solved; the radius
    // column then gets HeldWeight.
    if (cholesky(p_solutionMethod)) p_numPointPartials = 3;
    else p_numPointPartials = p_solveRadius ? 3 : 2;
  }

  // Needs the counts from ComputeNumberPartials() and FillPointIndexMap(). With 12 image columns,
  // 10 points of which 1 is ignored and 2 are Fixed, and no radius solution, the Cholesky methods
  // have 12 + 9 x 3 = 39 columns; the others have 12 + 9 x 2 - 2 x 2 = 26.
  int BundleAdjust::BasisColumns() {
    p_imageColumns = Observations() * p_numImagePartials;
    int points = p_controlNet->GetNumPoints() - p_ignoredPoints;
    int columns = p_imageColumns + points * p_numPointPartials;
    if (!cholesky(p_solutionMethod)) columns -= p_numPointPartials * p_fixedPoints;
    return columns;
  }

  // First column of image i's parameters. In observation mode all images of an observation return
  // the same column, so code that loops over images can meet a parameter set more than once.
  int BundleAdjust::ImageIndex(int i) const {
    if (p_observationMode) {
      return p_observationNumberList->ObservationNumberMapIndex(i) * p_numImagePartials;
    }
    return p_imageIndexMap[i] * p_numImagePartials;
  }

  //! The network's point at an index; from the list of a running solve when it has one.
  ControlPoint *BundleAdjust::networkPoint(int index) const {
    // p_solvePoints is empty until a solve fills it, and any index it does not cover goes to the
    // network.
    if (index >= 0 && index < (int) p_solvePoints.size()) return p_solvePoints[index];
    return p_controlNet->GetPoint(index);
  }

  //! A measure of the network's point at an index, as networkPoint finds the point.
  ControlMeasure *BundleAdjust::networkMeasure(int pointIndex, int index) const {
    if (pointIndex >= 0 && pointIndex < (int) p_solvePoints.size()) {
      // The measures of all points lie in one array, and the start list has one entry more than
      // there are points. With starts 0, 3, 5, point 1 owns entries 3 and 4, which are its
      // measures 0 and 1.
      int first = p_solveMeasureStart[pointIndex];
      if (index >= 0 && index < p_solveMeasureStart[pointIndex + 1] - first) {
        return p_solveMeasures[first + index];
      }
    }
    return networkPoint(pointIndex)->GetMeasure(index);
  }

  // First column of point i, after the whole image block: with 12 image columns, map entry 2 and 3
  // partials it is 12 + 6 = 18. Meaningful only for points that have columns; a map entry of -1
  // would give a column before the point block.
  int BundleAdjust::PointIndex(int i) const {
    return Observations() * p_numImagePartials + p_pointIndexMap[i] * p_numPointPartials;
  }

  // Numbers the points that have columns consecutively and counts the Fixed and ignored ones for
  // BasisColumns(). For points Free, Ignored, Fixed, Free the map is 0, -1, 1, 2 under the
  // Cholesky methods and 0, -1, -1, 1 otherwise.
  void BundleAdjust::FillPointIndexMap() {
    p_pointIndexMap.clear();
    p_fixedPoints = 0;
    p_ignoredPoints = 0;
    int next = 0;
    for (int i = 0; i < p_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = networkPoint(i);
      if (point->IsIgnored()) {
        p_pointIndexMap.push_back(-1);
        p_ignoredPoints++;
      }
      else if (point->GetType() == ControlPoint::Fixed) {
        p_fixedPoints++;
        p_pointIndexMap.push_back(cholesky(p_solutionMethod) ? next++ : -1);
      }
      else {
        p_pointIndexMap.push_back(next++);
      }
    }
  }

  /**
   * Sizes and clears the storage of the Cholesky methods; called once the
   * polynomials are set up and the number of partials is known.
   */
  void BundleAdjust::Initialize() {
    p_imageParameters = p_numImagePartials * Observations();
    // InitializePointWeights() fills the arrays sized by n with a counter over the points that are
    // not ignored, so n must match that number.
    int n = p_controlNet->GetNumValidPoints();

    if (p_decompositionMethod == CHOLMOD) {
      p_Qs_CHOLMOD.resize(n);
    }
    else {
      p_normals.resize(p_imageParameters, false);
      // The resize does not preserve or zero the elements, and the normal equations need to start
      // from 0.
      p_normals.clear();
      p_Qs_SPECIALK.resize(n);
    }

    // Three unknowns per point regardless of p_solveRadius, as this storage serves the Cholesky
    // methods.
    p_unknownParameters = 3 * n + p_imageParameters;
    p_rejectedObservations = 0;

    p_imageSolution.resize(p_imageParameters, true);
    p_imageCorrections.resize(p_imageParameters, true);

    Vector3 zero;
    zero.clear();
    // The zeros matter: InitializePointWeights() skips coordinates without an applicable sigma,
    // and a weight of 0 leaves them unconstrained.
    p_pointNICs.assign(n, zero);
    p_pointCorrections.assign(n, zero);
    p_pointWeights.assign(n, zero);
    p_pointAprioriSigmas.assign(n, zero);
    for (int i = 0; i < n; i++) {
      if (p_decompositionMethod == CHOLMOD) p_Qs_CHOLMOD[i].wipe();
      else p_Qs_SPECIALK[i] = ublas::compressed_matrix<double>(3, p_imageParameters);
    }

    p_converged = false;
    p_solveFailed = false;
    SetSpaceCraftWeights();

    if (p_solutionMethod == "SPARSE") initializeCholMod();
  }

  // ---------------------------------------------------------------------------
  // Queries

  bool BundleAdjust::IsHeld(int index) {
    // Also guards the next line: p_heldImages can be above 0 only when a held list exists, so the
    // null pointer is not reached without one.
    if (p_heldImages == 0) return false;
    return p_heldSerialNumberList->HasSerialNumber(p_serialNumberList->SerialNumber(index));
  }

  //! Per image column: whether it belongs to a held image (or held observation).
  std::vector<bool> BundleAdjust::heldColumns() {
    // Needs p_numImagePartials from ComputeNumberPartials(). In observation mode, one held image
    // marks the columns of its whole observation.
    std::vector<bool> held(Observations() * p_numImagePartials, false);
    for (int i = 0; i < p_serialNumberList->Size(); i++) {
      if (!IsHeld(i)) continue;
      for (int k = ImageIndex(i); k < ImageIndex(i) + p_numImagePartials; k++) held[k] = true;
    }
    return held;
  }

  std::string BundleAdjust::Filename(int index) {
    return p_serialNumberList->Filename(index);
  }

  Table BundleAdjust::Cmatrix(int index) {
    return p_controlNet->Camera(index)->instrumentRotation()->Cache("InstrumentPointing");
  }

  Table BundleAdjust::SpVector(int index) {
    return p_controlNet->Camera(index)->instrumentPosition()->Cache("InstrumentPosition");
  }

  // ---------------------------------------------------------------------------
  // A-priori weights

  /**
   * Reads the spacecraft-sigmas table: 20 heading lines, then per row two
   * texts and up to six sigmas (three position sigmas in meters, three angle
   * sigmas in degrees). Surplus columns are ignored; missing ones give 0.
   */
  bool BundleAdjust::ReadSCSigmas(const std::string &scsigmasList) {
    CSVReader reader;
    reader.setSkip(20);
    try {
      reader.read(scsigmasList);
    }
    catch (iException &) {
      // Whatever the reader reports is replaced by a single I/O error.
      throw error(iException::IoError, "Failed to read spacecraft sigmas file", __LINE__);
    }

    int rows = reader.rows();
    p_spacecraftWeights.resize(rows);
    for (int i = 0; i < rows; i++) {
      CSVReader::CSVAxis row = reader.getRow(i);
      SpacecraftWeights &weights = p_spacecraftWeights[i];
      weights.firstColumn = row.dim1() > 0 ? std::string(row[0]) : std::string();
      weights.secondColumn = row.dim1() > 1 ? std::string(row[1]) : std::string();
      // Sized for six sigmas and zeroed first, so short rows and skipped fields keep weight 0,
      // meaning no constraint.
      weights.sigmaWeights.assign(6, 0.0);
      for (int j = 0; j < 6 && j + 2 < row.dim1(); j++) {
        // The leading number of the field; a field without one reads as 0.
        double sigma = leadingDecimal(row[j + 2]);
        // Avoids a division by zero; a sigma of 0 or an unreadable field counts as unconstrained,
        // not as infinitely certain.
        if (sigma == 0.0) continue;
        // Position weights are per square kilometer: a sigma of 10 m is 0.01 km and gives 1.0e6 /
        // 100 = 1.0e4. The factor in the angle branch is DegreesToRadians squared, so a sigma of 2
        // degrees gives about 820.7 per square radian.
        if (j < 3) weights.sigmaWeights[j] = 1.0e6 / (sigma * sigma);
        else weights.sigmaWeights[j] = 1.0 / (sigma * sigma * 0.00030461741978670857);
      }
    }
    return true;
  }

  void BundleAdjust::SetSpaceCraftWeights() {
    // Turns a sigma in meters into a weight in kilometers: 100 m gives 1 / (1.0e4 x 1.0e-6) = 100.
    // For a sigma of 0 or less the weight is not touched, so one that was never assigned stays at
    // the 0 from Init().
    auto positionWeight = [](double sigma, double &weight) {
      if (sigma > 0.0) weight = 1.0 / (sigma * sigma * 1.0e-6);
    };
    positionWeight(p_globalSpacecraftPositionAprioriSigma, p_globalSpacecraftPositionWeight);
    positionWeight(p_globalSpacecraftVelocityAprioriSigma, p_globalSpacecraftVelocityWeight);
    positionWeight(p_globalSpacecraftAccelerationAprioriSigma,
                   p_globalSpacecraftAccelerationWeight);

    // Ordered by coefficient, so index i selects both the sigma and the weight it produces. The
    // loop stops at the number of solved coefficients; sigmas past the third have no weight of
    // their own.
    double *weights[3] = {&p_globalCameraAnglesWeight, &p_globalCameraAngularVelocityWeight,
                          &p_globalCameraAngularAccelerationWeight};
    for (int i = 0; i < 3; i++) {
      if (p_solvedCameraCoefficients <= i) break;
      if (i >= (int) p_globalCameraAnglesAprioriSigma.size()) break;
      double sigma = p_globalCameraAnglesAprioriSigma[i];
      if (sigma > 0.0) *weights[i] = 1.0 / (sigma * sigma * DegreesToRadians * DegreesToRadians);
    }
  }

  /**
   * The weights of one image's parameters in column order. Pointing
   * coefficient j of every angle takes the angle weight (j = 0), the
   * angular-velocity weight (j = 1) or the angular-acceleration weight
   * (every higher coefficient).
   */
  void BundleAdjust::ComputeImageParameterWeights() {
    // Relies on p_numImagePartials and on the global weights, so ComputeNumberPartials() and
    // SetSpaceCraftWeights() must have run.
    p_imageParameterWeights.assign(p_numImagePartials, 0.0);
    double const P = p_globalSpacecraftPositionWeight, V = p_globalSpacecraftVelocityWeight,
                 A = p_globalSpacecraftAccelerationWeight;
    int k = 0;
    // Counts a column even when it lies past the end, so the order is kept and nothing is written
    // outside the vector.
    auto put = [this, &k](double w) {
      if (k < (int) p_imageParameterWeights.size()) p_imageParameterWeights[k] = w;
      k++;
    };
    // Position columns are grouped by axis, not by order of derivative. PositionVelocity gives P V
    // P V P V, followed by the pointing columns grouped by angle in the same way.
    for (int axis = 0; axis < 3; axis++) {
      switch (p_spacecraftPositionSolveType) {
        case Position: put(P); break;
        case PositionVelocity: put(P); put(V); break;
        case PositionVelocityAcceleration: put(P); put(V); put(A); break;
        default: break;
      }
    }
    if (p_cmatrixSolveType == CameraNone) return;
    double const angular[3] = {p_globalCameraAnglesWeight, p_globalCameraAngularVelocityWeight,
                               p_globalCameraAngularAccelerationWeight};
    int angles = p_solveTwist ? 3 : 2;
    for (int a = 0; a < angles; a++) {
      for (int j = 0; j < p_solvedCameraCoefficients; j++) put(angular[j < 2 ? j : 2]);
    }
  }

  // Fills the weights Initialize() has sized and zeroed, so it must run after it. For each
  // coordinate the point's own constraint takes precedence over the global sigma; if neither
  // applies the weight stays 0.
  bool BundleAdjust::InitializePointWeights() {
    // Advances only for points that are not ignored, which matches the numbering of
    // FillPointIndexMap() under the Cholesky methods.
    int k = 0;
    for (int i = 0; i < p_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = networkPoint(i);
      if (point->IsIgnored()) continue;
      Vector3 &weights = p_pointWeights[k];
      Vector3 &sigmas = p_pointAprioriSigmas[k];
      k++;

      if (point->GetType() == ControlPoint::Fixed) {
        // Fixed points stay in the system but are held by weight; their a-priori sigmas remain 0.
        weights[0] = weights[1] = weights[2] = HeldWeight;
        continue;
      }

      SurfacePoint apriori = point->GetAprioriSurfacePoint();
      if (point->IsLatitudeConstrained()) {
        sigmas[0] = apriori.GetLatSigmaDistance().GetMeters();
        weights[0] = apriori.GetLatWeight();
      }
      else if (p_globalLatitudeAprioriSigma > 0.0) {
        sigmas[0] = p_globalLatitudeAprioriSigma;
        // Latitude is solved in radians, so the sigma in meters is converted first. At 1.0e-6
        // radians per meter, 1000 m becomes 1.0e-3 and the weight 1.0e6.
        double s = p_globalLatitudeAprioriSigma * p_metersToRadians;
        weights[0] = 1.0 / (s * s);
      }

      if (point->IsLongitudeConstrained()) {
        sigmas[1] = apriori.GetLonSigmaDistance().GetMeters();
        weights[1] = apriori.GetLonWeight();
      }
      else if (p_globalLongitudeAprioriSigma > 0.0) {
        sigmas[1] = p_globalLongitudeAprioriSigma;
        double s = p_globalLongitudeAprioriSigma * p_metersToRadians;
        weights[1] = 1.0 / (s * s);
      }

      if (!p_solveRadius) {
        weights[2] = HeldWeight;
      }
      else if (point->IsRadiusConstrained()) {
        sigmas[2] = apriori.GetLocalRadiusSigma().GetMeters();
        weights[2] = apriori.GetLocalRadiusWeight();
      }
      else if (p_globalRadiusAprioriSigma > 0.0) {
        sigmas[2] = p_globalRadiusAprioriSigma;
        // The radius is weighted in kilometers, not radians: a sigma of 1000 m is 1 km and gives
        // weight 1.
        double s = p_globalRadiusAprioriSigma * 0.001;
        weights[2] = 1.0 / (s * s);
      }
    }
    return true;
  }

  /**
   * The weight of every least-squares column for "OLDSPARSE": the image
   * weights per parameter set (held images held), the points' a-priori
   * weights (Fixed points and unsolved radii held), handed to the solver
   * with the number of constrained parameters.
   */
  bool BundleAdjust::SetParameterWeights() {
    // The order matters: the per-image weights are built from the global weights this call
    // updates.
    SetSpaceCraftWeights();
    ComputeImageParameterWeights();

    // p_basisColumns must already hold the current number of columns. If it is 0 or less the
    // vector is empty and put() discards every weight.
    p_parameterWeights.assign(std::max(p_basisColumns, 0), 0.0);
    p_constrainedImageParameters = 0;
    p_constrainedPointParameters = 0;
    int nonzero = 0;
    for (double w : p_imageParameterWeights) {
      if (w > 0.0) nonzero++;
    }
    // Writes a column's weight; columns past the basis are left alone.
    auto put = [this](int column, double weight) {
      if (column >= 0 && column < (int) p_parameterWeights.size()) {
        p_parameterWeights[column] = weight;
      }
    };

    // Each parameter set is weighted and counted once, wherever the list puts
    // the other images of its observation.
    std::set<int> weighted;
    for (int i = 0; i < p_serialNumberList->Size(); i++) {
      int c = ImageIndex(i);
      // The first column identifies a parameter set. If images 0 and 2 share an observation and
      // each set has 12 columns, the images start at 0, 12 and 0, and the third is skipped so that
      // its constraints are not counted twice.
      if (!weighted.insert(c).second) continue;
      if (p_heldSerialNumberList &&
          p_heldSerialNumberList->HasSerialNumber(p_serialNumberList->SerialNumber(i))) {
        for (int k = 0; k < p_numImagePartials; k++) put(c + k, HeldWeight);
        // All parameters of a held image count as constrained, whereas a free image adds only
        // those with a weight above 0.
        p_constrainedImageParameters += p_numImagePartials;
      }
      else {
        for (int k = 0; k < p_numImagePartials; k++) put(c + k, p_imageParameterWeights[k]);
        p_constrainedImageParameters += nonzero;
      }
    }

    Vector3 zero;
    zero.clear();
    p_pointAprioriSigmas.assign(p_controlNet->GetNumPoints(), zero);
    p_imageColumns = Observations() * p_numImagePartials;
    // s is the first column of the current point and k its place among the points that are not
    // ignored. Both stand still for ignored points, so s equals PointIndex(i) as long as points
    // have 3 columns.
    int s = p_imageColumns, k = 0;
    for (int i = 0; i < p_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = networkPoint(i);
      if (point->IsIgnored()) continue;
      Vector3 &sigmas = p_pointAprioriSigmas[k++];

      if (point->GetType() == ControlPoint::Fixed) {
        for (int c = 0; c < 3; c++) put(s + c, HeldWeight);
        p_constrainedPointParameters += 3;
        s += 3;
        continue;
      }

      SurfacePoint apriori = point->GetAprioriSurfacePoint();
      if (point->IsLatitudeConstrained()) {
        sigmas[0] = apriori.GetLatSigmaDistance().GetMeters();
        put(s, apriori.GetLatWeight());
        p_constrainedPointParameters++;
      }
      else if (p_globalLatitudeAprioriSigma > 0.0) {
        sigmas[0] = p_globalLatitudeAprioriSigma;
        double sigma = p_globalLatitudeAprioriSigma * p_metersToRadians;
        put(s, 1.0 / (sigma * sigma));
        p_constrainedPointParameters++;
      }

      if (point->IsLongitudeConstrained()) {
        sigmas[1] = apriori.GetLonSigmaDistance().GetMeters();
        put(s + 1, apriori.GetLonWeight());
        p_constrainedPointParameters++;
      }
      else if (p_globalLongitudeAprioriSigma > 0.0) {
        sigmas[1] = p_globalLongitudeAprioriSigma;
        double sigma = p_globalLongitudeAprioriSigma * p_metersToRadians;
        put(s + 1, 1.0 / (sigma * sigma));
        p_constrainedPointParameters++;
      }

      if (!p_solveRadius) {
        put(s + 2, HeldWeight);
        // An unsolved radius still has a column here, so holding it counts as one constraint.
        p_constrainedPointParameters++;
      }
      else if (point->IsRadiusConstrained()) {
        sigmas[2] = apriori.GetLocalRadiusSigma().GetMeters();
        put(s + 2, apriori.GetLocalRadiusWeight());
        p_constrainedPointParameters++;
      }
      else if (p_globalRadiusAprioriSigma > 0.0) {
        sigmas[2] = p_globalRadiusAprioriSigma;
        // Same weight as 1 / (sigma x 0.001) squared, in kilometers: a sigma of 500 m gives a
        // ratio of 2 and a weight of 4.
        double ratio = 1000.0 / p_globalRadiusAprioriSigma;
        put(s + 2, ratio * ratio);
        p_constrainedPointParameters++;
      }
      s += 3;
    }

    // The solver may not exist yet; the weights and counts are then only stored in the members.
    if (p_leastSquares) {
      p_leastSquares->SetParameterWeights(p_parameterWeights);
      p_leastSquares->SetConstrainedCount(p_constrainedPointParameters +
                                          p_constrainedImageParameters);
    }
    return true;
  }
}
