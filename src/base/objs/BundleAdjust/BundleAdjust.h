/*
 * Declares the class that adjusts a control network, together with its settings, solver steps,
 * results and report writers. Callers configure it through the setters and then run one of two
 * drivers: SolveCholesky, which works on the reduced normal equations, or Solve, which goes
 * through the LeastSquares and BasisFunction classes. For the first, the forming, solving,
 * correcting and error propagation steps each have a dense SPECIALK variant and a block-sparse
 * CHOLMOD variant. Many steps take no arguments and hand their results on through members, so
 * weights and layout have to be in place before equations are formed, and equations before they
 * are solved.
 */
#ifndef BundleAdjust_h
#define BundleAdjust_h

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/matrix_sparse.hpp>
#include <boost/numeric/ublas/symmetric.hpp>
#include <boost/numeric/ublas/vector.hpp>
#include <boost/numeric/ublas/vector_sparse.hpp>

#include "Distance.h"
#include "SparseBlockMatrix.h"
#include "Statistics.h"

namespace Orva {
  class BasisFunction;
  class Camera;
  class ControlMeasure;
  class ControlNet;
  class ControlPoint;
  class LeastSquares;
  class ObservationNumberList;
  class Progress;
  class SerialNumberList;
  class SurfacePoint;
  class Table;

  namespace ublas = boost::numeric::ublas;

  /**
   * Installed as CHOLMOD's error handler: records the status, source file,
   * line and message; the adjustment raises the error once the CHOLMOD call
   * has returned, so nothing unwinds through the C library.
   */
  void cholmod_error_handler(int nStatus, const char *file, int nLineNo, const char *message);

  /**
   * A bundle adjustment of a control network: solves, by iterated least
   * squares on the reduced normal equations, for corrections to the camera
   * pointing (and optionally spacecraft position) polynomials of every image
   * and to every ground point, with optional outlier rejection.
   *
   * The image parameters come first, image after image (or observation after
   * observation), each set in the order position X, Y, Z coefficients, then
   * the pointing angles' coefficients; the ground points are eliminated
   * point by point while the normal equations are formed, and recovered by
   * back-substitution after each solve.
   */
  class BundleAdjust {
    public:
      // The choice decides which set of members carries the system: p_normals and p_Qs_SPECIALK
      // for the dense path, p_sparseNormals and p_Qs_CHOLMOD for the block-sparse one.
      enum DecompositionMethod { SPECIALK = 1, CHOLMOD = 2 };
      // The values 0 to 3 equal the number of polynomial coefficients they name for an angle:
      // CameraAnglesVelocity is 2, a constant and a rate. CameraAllCoefficients names no fixed
      // number, so its 4 must not be read as a count; p_solvedCameraCoefficients exists for that.
      enum CmatrixSolveType {
        CameraNone = 0,
        CameraAngles = 1,
        CameraAnglesVelocity = 2,
        CameraAnglesVelocityAcceleration = 3,
        CameraAllCoefficients = 4
      };
      // Each value equals the coefficients named per axis, so PositionVelocity stands for 2 x 3 =
      // 6 columns. With three angles of two coefficients each, an image then has 12 columns, and
      // the set of image 2, counted from 0, starts at column 24.
      enum SpacecraftPositionSolveType {
        PositionNone = 0,
        Position = 1,
        PositionVelocity = 2,
        PositionVelocityAcceleration = 3
      };

      //! One row of the spacecraft-sigmas table.
      struct SpacecraftWeights {
        std::string firstColumn;
        std::string secondColumn;
        std::vector<double> sigmaWeights;  //!< 3 position and 3 angle weights
      };

      // Only the upper triangle is stored, packed column by column, so element (i, j) with i <= j
      // lies at i + j(j + 1)/2: (1, 2) is entry 4. Code that walks the raw storage depends on this
      // order, which differs from that of PointMatrix.
      typedef ublas::symmetric_matrix<double, ublas::upper, ublas::column_major> NormalMatrix;
      // With no layout named, uBLAS packs this triangle row by row. For a 3 x 3 matrix the stored
      // order is (0,0), (0,1), (0,2), (1,1), (1,2), (2,2), so entry 2 is (0,2) here but (1,1) in a
      // NormalMatrix.
      typedef ublas::symmetric_matrix<double, ublas::upper> PointMatrix;
      // The bounded type keeps its three values inside the object, so a std::vector of these is
      // one contiguous block with no allocation per point.
      typedef ublas::bounded_vector<double, 3> Vector3;

      BundleAdjust(const std::string &cnetFile, const std::string &cubeList,
                   bool printSummary = true);
      BundleAdjust(const std::string &cnetFile, const std::string &cubeList,
                   const std::string &heldList, bool printSummary = true);
      BundleAdjust(ControlNet &cnet, SerialNumberList &snlist, bool printSummary = true);
      BundleAdjust(ControlNet &cnet, SerialNumberList &snlist, SerialNumberList &heldsnlist,
                   bool printSummary = true);
      // The body has to be defined where CholmodState is complete, because destroying p_cholmod
      // deletes one. An inline or defaulted destructor in this header would not compile for its
      // users.
      ~BundleAdjust();

      // The network, the serial number lists and the least-squares object are held by raw
      // pointers, which a member-wise copy would share between two adjustments. Deleting the copy
      // operations also keeps the compiler from generating moves, so an adjustment has to be
      // passed by reference or pointer.
      BundleAdjust(BundleAdjust const &) = delete;
      BundleAdjust &operator=(BundleAdjust const &) = delete;

      // Settings
      void SetSolveTwist(bool solve) { p_solveTwist = solve; }
      void SetSolveRadii(bool solve) { p_solveRadius = solve; }
      void SetErrorPropagation(bool on) { p_errorPropagation = on; }
      void SetOutlierRejection(bool on) { p_outlierRejection = on; }
      void SetRejectionMultiplier(double multiplier) { p_rejectionMultiplier = multiplier; }
      void SetConvergenceThreshold(double threshold) { p_convergenceThreshold = threshold; }
      void SetMaxIterations(int maxIterations) { p_maximumIterations = maxIterations; }
      void SetCKDegree(int degree) { p_ckDegree = degree; }
      // Stores the degree and nothing else: p_solvedCameraCoefficients and the column counts keep
      // their values until the layout is worked out again, so set the degrees before that happens.
      void SetSolveCKDegree(int degree) { p_solveCameraDegree = degree; }
      void SetSolveSpacecraftPosition(SpacecraftPositionSolveType type) {
        p_spacecraftPositionSolveType = type;
      }
      // This setter and the other inline sigma setters that follow store the sigma only. Weights
      // are kept in separate members and stay as they were until they are recomputed, so a sigma
      // changed after the weights were formed has no effect on them.
      void SetGlobalLatitudeAprioriSigma(double sigma) { p_globalLatitudeAprioriSigma = sigma; }
      void SetGlobalLongitudeAprioriSigma(double sigma) { p_globalLongitudeAprioriSigma = sigma; }
      void SetGlobalRadiiAprioriSigma(double sigma) { p_globalRadiusAprioriSigma = sigma; }
      void SetGlobalSpacecraftPositionAprioriSigma(double sigma) {
        p_globalSpacecraftPositionAprioriSigma = sigma;
      }
      void SetGlobalSpacecraftVelocityAprioriSigma(double sigma) {
        p_globalSpacecraftVelocityAprioriSigma = sigma;
      }
      void SetGlobalSpacecraftAccelerationAprioriSigma(double sigma) {
        p_globalSpacecraftAccelerationAprioriSigma = sigma;
      }
      // The first argument is the order of the term: 0 for the angles, 1 for their velocity and 2
      // for their acceleration. All three sigmas go through the one helper with that index.
      void SetGlobalCameraAnglesAprioriSigma(double sigma) { setCameraSigma(0, sigma); }
      void SetGlobalCameraAngularVelocityAprioriSigma(double sigma) { setCameraSigma(1, sigma); }
      void SetGlobalCameraAngularAccelerationAprioriSigma(double sigma) {
        setCameraSigma(2, sigma);
      }
      void SetStandardOutput(bool on) { p_outputStandard = on; }
      void SetCSVOutput(bool on) { p_outputCsv = on; }
      void SetResidualOutput(bool on) { p_outputResiduals = on; }
      void SetOutputFilePrefix(const std::string &prefix) { p_outputFilePrefix = prefix; }

      void SetSolveCmatrix(CmatrixSolveType type);
      void SetSolutionMethod(std::string method);
      // Do not switch methods between forming the equations and applying the corrections: the two
      // paths keep their per-point terms in different containers, and the later steps would read
      // ones the earlier steps had not filled.
      void SetDecompositionMethod(DecompositionMethod method) { p_decompositionMethod = method; }
      void SetObservationMode(bool observationMode);

      // Weights
      bool ReadSCSigmas(const std::string &scsigmasList);
      void SetSpaceCraftWeights();
      void ComputeImageParameterWeights();
      bool InitializePointWeights();
      bool SetParameterWeights();

      // Layout
      int Observations() const;
      void ComputeNumberPartials();
      int BasisColumns();
      int ImageIndex(int i) const;
      int PointIndex(int i) const;
      // PointIndex is const and cannot build the map on demand, so the map has to be filled before
      // slots are asked for. It must also be rebuilt if the set of solved points changes, or a
      // slot would lead to another point's weights and corrections.
      void FillPointIndexMap();
      void Initialize();
      bool validateNetwork();
      void CheckHeldList();

      // Queries
      bool IsHeld(int index);
      std::string Filename(int index);
      // Table is only forward declared here, which is enough to declare a function returning it by
      // value; a caller has to include the full definition of Table.
      Table Cmatrix(int index);
      Table SpVector(int index);

      // The Cholesky iteration driver
      bool SolveCholesky();
      void InitializePoints();
      bool ComputeRejectionLimit();
      bool FlagOutliers();
      bool WrapUp();
      void SpecialKIterationSummary();

      // Observation equations and residuals
      bool ComputePartials_DC(ublas::matrix<double> &coeff_image,
                              ublas::matrix<double> &coeff_point3D,
                              ublas::vector<double> &coeff_RHS, const ControlMeasure &measure,
                              const ControlPoint &point);
      double ComputeResiduals();

      // Dense reduced normal equations
      bool formNormalEquations();
      // Eliminating a point moves its influence into the image block. In scalars, take image term
      // 5, coupling 2, point term 4 and right-hand sides 9 and 8. The reduced term is 5 - 2*2/4 =
      // 4 and its right-hand side 9 - 2*8/4 = 5, so the image correction is 1.25. The point then
      // follows as 8/4 - (2/4)*1.25 = 1.375, which satisfies both original equations.
      bool formNormalEquations_SPECIALK();
      bool formNormals1_SPECIALK(PointMatrix &N22, ublas::matrix<double> &N12,
                                 ublas::compressed_vector<double> &n1,
                                 ublas::vector<double> &n2, ublas::matrix<double> &coeff_image,
                                 ublas::matrix<double> &coeff_point3D,
                                 ublas::vector<double> &coeff_RHS, int nImageIndex);
      bool formNormals2_SPECIALK(PointMatrix &N22, ublas::matrix<double> &N12,
                                 ublas::vector<double> &n2, ublas::vector<double> &nj,
                                 int nPointIndex, int i);
      bool formNormals3_SPECIALK(ublas::compressed_vector<double> &n1,
                                 ublas::vector<double> &nj);
      bool Invert_3x3(PointMatrix &m);
      void AmultAdd_CNZRows_SPECIALK(double alpha, ublas::matrix<double> &A,
                                     ublas::compressed_matrix<double> &B, NormalMatrix &C);
      void transA_NZ_multAdd_SPECIALK(double alpha, ublas::compressed_matrix<double> &A,
                                      ublas::vector<double> &B, ublas::vector<double> &C);
      void ANZmultAdd(ublas::compressed_matrix<double> &A, NormalMatrix &B,
                      ublas::matrix<double> &C, double alpha);
      void AmulttransBNZ(ublas::matrix<double> &A, ublas::compressed_matrix<double> &B,
                         ublas::matrix<double> &C, double alpha);

      // Block-sparse reduced normal equations
      bool formNormalEquations_CHOLMOD();
      bool formNormals1_CHOLMOD(PointMatrix &N22, SparseBlockColumnMatrix &N12,
                                ublas::compressed_vector<double> &n1, ublas::vector<double> &n2,
                                ublas::matrix<double> &coeff_image,
                                ublas::matrix<double> &coeff_point3D,
                                ublas::vector<double> &coeff_RHS, int nImageIndex);
      bool formNormals2_CHOLMOD(PointMatrix &N22, SparseBlockColumnMatrix &N12,
                                ublas::vector<double> &n2, ublas::vector<double> &nj,
                                int nPointIndex, int i);
      bool formNormals3_CHOLMOD(ublas::compressed_vector<double> &n1,
                                ublas::vector<double> &nj);
      bool product_ATransB(PointMatrix &N22, SparseBlockColumnMatrix &N12,
                           SparseBlockRowMatrix &Q);
      void AmultAdd_CNZRows_CHOLMOD(double alpha, SparseBlockColumnMatrix &A,
                                    SparseBlockRowMatrix &B);
      void transA_NZ_multAdd_CHOLMOD(double alpha, SparseBlockRowMatrix &A,
                                     ublas::vector<double> &B, ublas::vector<double> &C);
      void product_AV(double alpha, Vector3 &v2, SparseBlockRowMatrix &Q,
                      ublas::vector<double> &v1);

      // Solving the reduced system
      bool solveSystem();
      bool solveSystem_SPECIALK();
      // The factorization takes no matrix and so works on the object's own state. It has to
      // succeed before back-substitution or the inverse, since both are built from the factor.
      bool CholeskyUT_NOSQR();
      bool CholeskyUT_NOSQR_BackSub(NormalMatrix &m, ublas::vector<double> &s,
                                    ublas::vector<double> &rhs);
      bool CholeskyUT_NOSQR_Inverse();
      // CHOLMOD needs its common workspace started before any other call and finished afterwards,
      // so this and freeCholMod belong together as a pair around the other CHOLMOD steps.
      bool initializeCholMod();
      bool freeCholMod();
      // Triplet form lists each entry as row, column and value. CHOLMOD adds up entries that
      // repeat a position when it converts triplets to a sparse matrix, so an element entered
      // twice would count double.
      bool loadCholmodTriplet();
      bool solveSystem_CHOLMOD();
      bool cholmod_Inverse();

      // Applying the corrections
      void applyParameterCorrections();
      void applyParameterCorrections_SPECIALK();
      void applyParameterCorrections_CHOLMOD();
      void GetSparseParameterCorrections();

      // Ground point triangulation
      bool ApproximatePoint_ClosestApproach(ControlPoint const &point, int index);
      int Triangulation(bool approximate);
      bool TriangulatePoint(ControlPoint const &point);

      // Error propagation and statistics
      bool errorPropagation();
      // Covariances come from the inverse of the normal matrix scaled by the variance factor. An
      // inverse diagonal element of 0.04 with a sigma0 of 1.5 gives a parameter sigma of
      // sqrt(0.04) * 1.5 = 0.3. Both the inverse and sigma0 must therefore belong to the same
      // solution.
      bool errorPropagation_SPECIALK();
      bool errorPropagation_CHOLMOD();
      void SetPostBundleSigmas();
      bool ComputeBundleStatistics();

      // The least-squares driver
      double Solve();
      void IterationSummary(double avErr, double sigmaXY, double sigmaHat, double sigmaX,
                            double sigmaY);
      void AddPartials(int nPointIndex);
      void Update(BasisFunction &basis);

      // Report files
      bool Output();
      bool OutputWithErrorPropagation();
      bool OutputNoErrorPropagation();
      bool OutputHeader(std::ofstream &fp);
      bool OutputImagesCSV();
      bool OutputPointsCSV();
      bool OutputResiduals();

      // Results
      ControlNet *GetControlNet() { return p_controlNet; }
      SerialNumberList *GetSerialNumberList() { return p_serialNumberList; }
      bool Converged() const { return p_converged; }
      bool MaximumIterationsReached() const { return p_maximumIterationsReached; }
      bool SolveFailed() const { return p_solveFailed; }
      int Iteration() const { return p_iteration; }
      double Sigma0() const { return p_sigma0; }
      double RejectionLimit() const { return p_rejectionLimit; }
      QString IterationSummaryGroup() const { return p_iterationSummary; }
      int NumberImagePartials() const { return p_numImagePartials; }
      int NumberPointPartials() const { return p_numPointPartials; }
      int SolvedCameraCoefficients() const { return p_solvedCameraCoefficients; }
      int NumberObservations() const { return p_observations; }
      int NumberRejectedObservations() const { return p_rejectedObservations; }
      int NumberConstrainedPointParameters() const { return p_constrainedPointParameters; }
      int NumberConstrainedImageParameters() const { return p_constrainedImageParameters; }
      int NumberUnknownParameters() const { return p_unknownParameters; }
      int DegreesOfFreedom() const { return p_degreesOfFreedom; }
      int NumberFixedPoints() const { return p_fixedPoints; }
      int NumberIgnoredPoints() const { return p_ignoredPoints; }
      int NumberHeldImages() const { return p_heldImages; }
      double RmsResidualX() const { return p_rmsResidualX; }
      double RmsResidualY() const { return p_rmsResidualY; }
      double RmsResidualXY() const { return p_rmsResidualXY; }
      // The accessors that return references expose the live members rather than snapshots: the
      // contents change as the adjustment proceeds, and the reference must not outlive this
      // object. Copy the vector to compare one iteration with the next.
      std::vector<double> const &ImageParameterWeights() const { return p_imageParameterWeights; }
      std::vector<double> const &GlobalCameraAnglesAprioriSigma() const {
        return p_globalCameraAnglesAprioriSigma;
      }
      std::vector<SpacecraftWeights> const &SpacecraftSigmaWeights() const {
        return p_spacecraftWeights;
      }
      std::vector<Vector3> const &PointWeights() const { return p_pointWeights; }
      std::vector<Vector3> const &PointAprioriSigmas() const { return p_pointAprioriSigmas; }
      std::vector<Vector3> const &PointCorrections() const { return p_pointCorrections; }
      ublas::vector<double> const &ImageCorrections() const { return p_imageCorrections; }
      ublas::vector<double> const &ImageSolution() const { return p_imageSolution; }
      std::vector<double> const &ParameterCorrections() const { return p_parameterCorrections; }
      std::vector<double> const &ParameterWeights() const { return p_parameterWeights; }
      std::vector<Statistics> const &ImageSampleResiduals() const {
        return p_rmsImageSampleResiduals;
      }
      std::vector<Statistics> const &ImageLineResiduals() const { return p_rmsImageLineResiduals; }
      std::vector<Statistics> const &ImageResiduals() const { return p_rmsImageResiduals; }

      //! The RMS, smallest and largest adjusted point sigma of one coordinate (meters).
      struct SigmaSummary {
        double rms = 0.0, minimum = 0.0, maximum = 0.0;
        std::string minimumPointId, maximumPointId;
      };
      // The braces fill SigmaSummary by position: rms, minimum, maximum, then the ids of the
      // minimum and maximum points. Three neighbouring members are doubles and two are strings, so
      // reordering either list compiles without complaint and swaps the values.
      SigmaSummary LatitudeSigmas() const {
        return {p_rmsSigmaLatitude, p_minSigmaLatitude, p_maxSigmaLatitude,
                p_minSigmaLatitudePointId, p_maxSigmaLatitudePointId};
      }
      SigmaSummary LongitudeSigmas() const {
        return {p_rmsSigmaLongitude, p_minSigmaLongitude, p_maxSigmaLongitude,
                p_minSigmaLongitudePointId, p_maxSigmaLongitudePointId};
      }
      SigmaSummary RadiusSigmas() const {
        return {p_rmsSigmaRadius, p_minSigmaRadius, p_maxSigmaRadius, p_minSigmaRadiusPointId,
                p_maxSigmaRadiusPointId};
      }

    private:
      friend class BundleAdjustTester;
      //! The weight that holds a parameter at its value.
      static constexpr double HeldWeight = 1.0e50;
      // Declared but not defined here, which keeps the CHOLMOD types out of every file that
      // includes this header.
      struct CholmodState;
      //! Working storage of one normal-equation builder, kept from call to call.
      struct FormStorage {
        ublas::matrix<double> coeff_image;
        ublas::matrix<double> coeff_point3D;
        ublas::vector<double> coeff_RHS;
        PointMatrix N22;
        ublas::matrix<double> N12;
        // The block-sparse counterpart of N12. One storage type serves both builders, and each
        // works on the coupling matrix of its own kind.
        SparseBlockColumnMatrix N12blocks;
        ublas::vector<double> n2;
        bool ready = false;
      };
      /**
       * The body-fixed derivatives of a ground point with respect to its
       * latitude, longitude and radius (CameraGroundMap::PointPartial), kept
       * for the point's coordinates: the measures of one point share them.
       */
      struct PointPartials {
        // Needed because the coordinates start at zero: without the flag, a point at the body's
        // center would match them and be given derivatives that were never computed.
        bool known = false;
        double meters[3] = {0.0, 0.0, 0.0};  //!< X, Y, Z of the point they belong to
        std::vector<double> d[3] = {std::vector<double>(3), std::vector<double>(3),
                                    std::vector<double>(3)};
      };
      // Only one point's derivatives are kept, in p_pointPartials, so the saving depends on
      // visiting a point's measures one after the other. Taking points A, B, A in turn would
      // compute three times. Finish with one point's result before asking for the next point's.
      std::vector<double> const *pointPartials(SurfacePoint const &surfacePoint);
      // The visitor gets both numbers because they part once a point is left out: of points 0, 1
      // and 2 with point 1 left out, point 2 has network index 2 but slot 1. Use the index for the
      // network and the slot for the per-point vectors.
      void forEachSolvedPoint(
          std::function<void(int index, ControlPoint &point, int slot)> const &visit);
      // Holds the per-point loop both builders share, while the callbacks supply the work that
      // depends on how the coupling matrix is stored. The coupling has to be cleared for each
      // point before its measures are added, or one point's terms would leak into the next.
      bool formPointTerms(FormStorage &w, int &used, std::function<void()> const &clearCoupling,
                          std::function<void(int image)> const &formMeasure,
                          std::function<void(int slot, int j)> const &formPoint);

      void Init(Progress *progress = nullptr);
      void setCameraSigma(int index, double sigma);
      void setupPolynomials();
      std::vector<bool> heldColumns();
      void propagateConvergedErrors();
      void giveBodyRadii(SurfacePoint &surfacePoint) const;
      std::string reportFilename(std::string const &name) const;
      // The string handed back in opened has to be passed on to closeReport with the same stream
      // and name, so keep the three together from opening to closing.
      bool openReport(std::ofstream &fp, std::string const &name, std::string &opened);
      void closeReport(std::ofstream &fp, std::string const &name, std::string const &opened);
      bool keepsInverse() const;
      // The sigma comes back through the reference and the result tells whether there is one, so
      // test the result before using the value.
      bool imageParameterSigma(int j, std::vector<double> const &covariance,
                               double &sigma) const;
      bool outputBundleReport(bool adjusted);
      double imageRms(std::vector<Statistics> const &statistics, int i) const;
      Camera *reportCamera(int i);
      double imageCorrection(int j) const;
      void solveLeastSquares();
      void computePixelResiduals();
      void addKnown(std::vector<double> const &row, double value, double weight);
      bool pointHasColumns(ControlPoint const *point) const;
      void accumulateCorrections(BasisFunction &basis);
      void outputImageOrientation(std::ofstream &fp, bool adjusted,
                                  std::vector<double> const &covariance);
      void outputPointSections(std::ofstream &fp, bool adjusted);
      void propagatePointSigmas(ControlPoint *point, ublas::matrix<double> const &T, double s2);
      void applyImageCorrections();
      Vector3 correctPoint(ControlPoint *point, Vector3 const &correction, int slot);
      // Both coordinates have to change together when a correction carries a latitude past a pole.
      // Latitude 95 and longitude 10 degrees is the same place as latitude 85 and longitude 190;
      // folding the latitude alone would put the point on the opposite meridian.
      static void foldOverPole(double &latitude, double &longitude);
      // The constraint has to go in before the inversion. A point measured in one image
      // contributes two equations for three unknowns, so its 3 x 3 matrix is singular until a
      // priori weights are added to the diagonal.
      bool constrainAndInvertPoint(PointMatrix &N22, ublas::vector<double> &n2, int slot,
                                   int pointIndex);
      // The result can be -1 for a measure whose serial number is not in the list, so check it
      // before using it as a block row or column.
      int imageBlockIndex(const ControlMeasure &measure);
      // Takes the measure's position as well, point first and then place within the point, which
      // is what the tables of a running solve are addressed by.
      int imageBlockIndex(int pointIndex, int index, const ControlMeasure &measure);
      double clockSeconds() const;
      // The solve tables are empty outside SolveCholesky, so a lookup by index cannot count on
      // p_solvePoints being filled.
      ControlPoint *networkPoint(int index) const;
      ControlMeasure *networkMeasure(int pointIndex, int index) const;

      bool p_solveTwist;
      bool p_solveRadius;
      bool p_observationMode;
      bool p_errorPropagation;
      bool p_outlierRejection;
      double p_rejectionMultiplier;
      bool p_printSummary;
      bool p_outputStandard;
      bool p_outputCsv;
      bool p_outputResiduals;
      bool p_ownsNetwork;
      bool p_maximumIterationsReached;
      bool p_rotafixMode;
      int p_iteration;
      int p_maximumIterations;
      int p_numImagePartials;
      int p_numPointPartials;
      int p_observations;
      int p_rejectedObservations;
      int p_imageColumns;
      int p_constrainedPointParameters;
      int p_constrainedImageParameters;
      int p_degreesOfFreedom;
      int p_fixedPoints;
      int p_ignoredPoints;
      int p_heldImages;
      int p_ckDegree;
      int p_solveCameraDegree;
      int p_solvedCameraCoefficients;
      int p_unknownParameters;
      int p_basisColumns;
      std::vector<int> p_pointIndexMap;
      std::vector<int> p_imageIndexMap;
      double p_maximumResidual;
      double p_convergenceThreshold;
      double p_totalElapsedTime;
      double p_errorPropagationElapsedTime;
      double p_sigma0;
      double p_rmsResidualX, p_rmsResidualY, p_rmsResidualXY;
      double p_rejectionLimit;
      double p_globalLatitudeAprioriSigma;
      double p_globalLongitudeAprioriSigma;
      double p_globalRadiusAprioriSigma;
      double p_globalSpacecraftPositionAprioriSigma;
      double p_globalSpacecraftVelocityAprioriSigma;
      double p_globalSpacecraftAccelerationAprioriSigma;
      std::vector<double> p_globalCameraAnglesAprioriSigma;
      // Weights are inverse variances: a sigma of 0.5 gives 1 / 0.25 = 4, and halving the sigma
      // makes the weight four times larger. A sigma of zero cannot be turned into a weight this
      // way.
      double p_globalSpacecraftPositionWeight;
      double p_globalSpacecraftVelocityWeight;
      double p_globalSpacecraftAccelerationWeight;
      double p_globalCameraAnglesWeight;
      double p_globalCameraAngularVelocityWeight;
      double p_globalCameraAngularAccelerationWeight;
      // A parameter given HeldWeight stays in the system but hardly moves: with 1e50 on the
      // diagonal, a right-hand side of 1e6 yields a correction near 1e-44. Doubles carry about 16
      // digits, so ordinary diagonal terms vanish beside it, yet the value is finite and the
      // factorization can proceed.
      std::vector<double> p_imageParameterWeights;
      // This factor and the next are reciprocals and have to be set together. On a sphere of
      // radius 1,000,000 m, one radian is 1,000,000 m along a great circle, so a sigma of 100 m is
      // 0.0001 radians.
      double p_radiansToMeters;
      double p_metersToRadians;
      Distance p_bodyRadii[3];
      std::vector<double> p_parameterCorrections;
      std::vector<double> p_parameterWeights;
      std::string p_networkFilename;
      std::string p_imageListName;
      std::string p_solutionMethod;
      std::string p_outputFilePrefix;
      LeastSquares *p_leastSquares;
      ControlNet *p_controlNet;
      SerialNumberList *p_serialNumberList;
      SerialNumberList *p_heldSerialNumberList;
      ObservationNumberList *p_observationNumberList;
      Statistics p_statsX, p_statsY;
      Statistics p_statsResidualX, p_statsResidualY, p_statsResidualXY;
      DecompositionMethod p_decompositionMethod;
      CmatrixSolveType p_cmatrixSolveType;
      SpacecraftPositionSolveType p_spacecraftPositionSolveType;
      std::vector<SpacecraftWeights> p_spacecraftWeights;
      int p_imageParameters;
      bool p_converged;
      bool p_solveFailed;
      // Packed size grows with the square of the image parameters: 1200 of them need 1200 * 1201 /
      // 2 = 720,600 doubles, about 5.8 MB, however few images share points.
      NormalMatrix p_normals;
      ublas::vector<double> p_imageRhs;
      // The per-point terms left by the elimination are kept here, or in p_Qs_CHOLMOD, because
      // back-substitution needs them after the image corrections are known. They must come from
      // the same forming pass as those corrections.
      std::vector<ublas::compressed_matrix<double> > p_Qs_SPECIALK;
      std::vector<SparseBlockRowMatrix> p_Qs_CHOLMOD;
      std::vector<Vector3> p_pointNICs;
      ublas::vector<double> p_imageCorrections;
      ublas::vector<double> p_imageSolution;
      std::vector<Vector3> p_pointCorrections;
      std::vector<Vector3> p_pointAprioriSigmas;
      std::vector<Vector3> p_pointWeights;
      QString p_iterationSummary;
      std::unique_ptr<CholmodState> p_cholmod;
      SparseBlockMatrix p_sparseNormals;
      FormStorage p_specialKStorage;
      PointPartials p_pointPartials;
      FormStorage p_cholmodStorage;
      std::vector<Statistics> p_rmsImageSampleResiduals;
      std::vector<Statistics> p_rmsImageLineResiduals;
      std::vector<Statistics> p_rmsImageResiduals;
      // The initializers make the sigma summaries read 0.0 until point statistics are computed, so
      // a zero there does not by itself mean a perfectly determined coordinate.
      double p_rmsSigmaLatitude = 0.0, p_minSigmaLatitude = 0.0, p_maxSigmaLatitude = 0.0;
      double p_rmsSigmaLongitude = 0.0, p_minSigmaLongitude = 0.0, p_maxSigmaLongitude = 0.0;
      double p_rmsSigmaRadius = 0.0, p_minSigmaRadius = 0.0, p_maxSigmaRadius = 0.0;
      std::string p_minSigmaLatitudePointId, p_maxSigmaLatitudePointId;
      std::string p_minSigmaLongitudePointId, p_maxSigmaLongitudePointId;
      std::string p_minSigmaRadiusPointId, p_maxSigmaRadiusPointId;
      std::vector<std::string> p_failedReports;
      std::vector<double> p_xKnownRow, p_yKnownRow;
      //! The basis columns the dense solvers solve when held images leave some out; else empty.
      std::vector<int> p_solverColumns;
      /**
       * The network's points in network order while SolveCholesky runs (no
       * step of a solve adds or removes points or measures), and their
       * measures one point after the other, point i's from
       * p_solveMeasureStart[i], with the block index of each measure's image
       * (-1 for a serial number the list lacks); all empty otherwise.
       */
      std::vector<ControlPoint *> p_solvePoints;
      // These are borrowed pointers into the network. Adding or removing a point or measure while
      // they are in use could leave them dangling or shift the positions that the next two vectors
      // describe.
      std::vector<ControlMeasure *> p_solveMeasures;
      // Measure j of point i is at p_solveMeasureStart[i] + j. For points with 3, 0 and 2 measures
      // the starts are 0, 3 and 3, so measure 1 of point 2 is entry 4; a point without measures
      // shares its start with the next point.
      std::vector<int> p_solveMeasureStart;
      // Runs parallel to p_solveMeasures, entry for entry, so the two have to be filled and
      // cleared together.
      std::vector<int> p_solveMeasureImages;
  };
}

#endif
