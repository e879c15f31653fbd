/*
 * Converts focal plane positions between distorted and undistorted using reference marks, the
 * reseaus, whose refined (distorted) and master (undistorted) positions are paired by index.
 * Construction reads and checks both lists and the frame sizes. Each conversion turns its input
 * into a pixel position, finds the five nearest reseaus in the matching list, and takes either the
 * exact partner or a weighted affine fit. The input coordinates are stored at once, but the
 * converted ones only on success, so after a false return they still hold earlier values.
 */
#include "ReseauDistortionMap.h"

#include <cfloat>

#include "BasisFunction.h"
#include "Camera.h"
#include "CameraFocalPlaneMap.h"
#include "iException.h"
#include "LeastSquares.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "Statistics.h"

namespace Orva {

  namespace {
    // The caller passes its own __LINE__, since using the macro in here would report this helper
    // instead of the failed check.
    iException &userError(std::string const &message, int line) {
      return iException::Message(iException::UserError, message, "ReseauDistortionMap.cpp",
                                 line);
    }

    std::vector<double> numbers(PvlKeyword const &keyword) {
      std::vector<double> values;
      for (int i = 0; i < keyword.Size(); i++) values.push_back(keyword[i].ToDouble());
      return values;
    }
  }

  //! What the definition file and the label give.
  struct ReseauDistortionMap::Definition {
    // Index i means the same reseau in all four lists; reordering one of them alone would pair the
    // wrong positions.
    std::vector<double> refinedLines, refinedSamples, masterLines, masterSamples;
    double distortedLines, distortedSamples, undistortedLines, undistortedSamples;
  };

  /**
   * Reads the master reseaus and frame sizes of the definition file and the
   * refined reseaus of the label; the camera's pixel pitch must be set. All
   * is read and checked before the map registers with the camera.
   */
  ReseauDistortionMap::ReseauDistortionMap(Camera *parent, Pvl &labels, const std::string &fname)
      : ReseauDistortionMap(parent, read(parent, labels, fname)) {
  }

  // One count serves all four lists because read() refuses lists of differing length; nearest()
  // relies on it for its indexing.
  ReseauDistortionMap::ReseauDistortionMap(Camera *parent, Definition const &definition)
      : CameraDistortionMap(parent, 1.0), p_refinedLines(definition.refinedLines),
        p_refinedSamples(definition.refinedSamples), p_masterLines(definition.masterLines),
        p_masterSamples(definition.masterSamples), p_distortedLines(definition.distortedLines),
        p_distortedSamples(definition.distortedSamples),
        p_undistortedLines(definition.undistortedLines),
        p_undistortedSamples(definition.undistortedSamples),
        p_reseauCount(static_cast<int>(definition.masterLines.size())),
        p_pixelPitch(parent->PixelPitch()) {
  }

  // Runs while the delegating constructor's arguments are evaluated, before the base class and
  // members exist, so it must not use any state of the object.
  ReseauDistortionMap::Definition ReseauDistortionMap::read(Camera *parent, Pvl &labels,
                                                             const std::string &fname) {
    (void) parent;
    Definition def;
    Pvl definition(fname);
    PvlGroup &dims = definition.FindGroup("Dimensions");
    def.distortedLines = dims.FindKeyword("DistortedLines")[0].ToDouble();
    def.distortedSamples = dims.FindKeyword("DistortedSamples")[0].ToDouble();
    def.undistortedLines = dims.FindKeyword("UndistortedLines")[0].ToDouble();
    def.undistortedSamples = dims.FindKeyword("UndistortedSamples")[0].ToDouble();

    PvlGroup &master = definition.FindGroup("MasterReseaus");
    PvlKeyword &masterLines = master.FindKeyword("Line");
    PvlKeyword &masterSamples = master.FindKeyword("Sample");
    if (masterLines.Size() != masterSamples.Size()) {
      throw userError("The number of lines and samples for the master reseaus are"
                      "not equal, the data file may be bad", __LINE__);
    }
    int count = masterLines.Size();
    // nearest() picks five different reseaus. With four, its fifth pass would find every distance
    // already set to DBL_MAX and return index 0 a second time.
    if (count < 5) {
      throw userError("The reseau definition file [" + fname + "] holds [" +
                      std::to_string(count) + "] reseaus; at least five are needed",
                      __LINE__);
    }
    def.masterLines = numbers(masterLines);
    def.masterSamples = numbers(masterSamples);

    PvlGroup &refined = labels.FindGroup("Reseaus", Pvl::Traverse);
    PvlKeyword &refinedLines = refined.FindKeyword("Line");
    PvlKeyword &refinedSamples = refined.FindKeyword("Sample");
    if (refinedLines.Size() != refinedSamples.Size()) {
      throw userError("The number of lines and samples for the refined reseaus are"
                      "not equal, the data file may be bad", __LINE__);
    }
    def.refinedLines = numbers(refinedLines);
    def.refinedSamples = numbers(refinedSamples);
    // Together with the two size checks above, this makes all four lists equally long.
    if (static_cast<int>(def.refinedLines.size()) != count) {
      throw userError("The number of master reseaus and refined reseaus"
                      "do not appear to be equal", __LINE__);
    }
    return def;
  }

  ReseauDistortionMap::~ReseauDistortionMap() {
  }

  /**
   * The five reseaus nearest to (line, sample), nearest first (the lower
   * index among equal distances), with their squared distances; then the
   * spread test on their refined positions.
   */
  bool ReseauDistortionMap::nearest(double line, double sample, std::vector<double> const &lines,
                                    std::vector<double> const &samples, int index[5],
                                    double dist[5]) const {
    std::vector<double> d(p_reseauCount);
    for (int i = 0; i < p_reseauCount; i++) {
      double dl = line - lines[i], ds = sample - samples[i];
      d[i] = dl * dl + ds * ds;
    }
    // Each pass picks the smallest distance left. Squared distances 9, 4, 4, 25, 1, 16 give the
    // indexes 4, 1, 2, 0, 5.
    for (int k = 0; k < 5; k++) {
      int best = 0;
      for (int i = 1; i < p_reseauCount; i++) {
        if (d[i] < d[best]) best = i;
      }
      index[k] = best;
      dist[k] = d[best];
      // Takes the chosen reseau out of the following passes; its real distance has already been
      // saved in dist.
      d[best] = DBL_MAX;
    }
    return spread(index);
  }

  //! True when the refined lines and samples of the five reseaus each spread 10 pixels or more.
  bool ReseauDistortionMap::spread(int const index[5]) const {
    Statistics lines, samples;
    for (int k = 0; k < 5; k++) {
      lines.AddData(p_refinedLines[index[k]]);
      samples.AddData(p_refinedSamples[index[k]]);
    }
    // Both directions must vary for the fit to be determined: five reseaus on one line have a line
    // deviation of 0, which leaves the line coefficient open.
    return lines.StandardDeviation() >= 10.0 && samples.StandardDeviation() >= 10.0;
  }

  /**
   * The affine map from one set of reseau positions to the other, fitted to
   * the five reseaus with weights d1 / dj, evaluated at (line, sample).
   */
  void ReseauDistortionMap::fit(int const index[5], double const dist[5],
                                std::vector<double> const &fromLines,
                                std::vector<double> const &fromSamples,
                                std::vector<double> const &toLines,
                                std::vector<double> const &toSamples, double line, double sample,
                                double &toLine, double &toSample) const {
    // Three terms are fitted, a constant, the sample and the line. There is no product term, so
    // the map is affine whatever the basis names suggest.
    BasisFunction basisX("bilinearInterpX", 3, 3);
    BasisFunction basisY("bilinearInterpY", 3, 3);
    LeastSquares fitX(basisX, false, 0, 0, false);
    LeastSquares fitY(basisY, false, 0, 0, false);
    for (int k = 0; k < 5; k++) {
      int i = index[k];
      std::vector<double> known = {1.0, fromSamples[i], fromLines[i]};
      // The distances are squared, so a reseau twice as far as the nearest weighs 4 / 16 = 0.25,
      // and the nearest weighs 1. dist[0] must not be 0, which would make the first weight 0 / 0;
      // both callers handle that case before calling.
      double weight = dist[0] / dist[k];
      fitX.AddKnown(known, toSamples[i], weight);
      fitY.AddKnown(known, toLines[i], weight);
    }
    fitX.Solve(LeastSquares::SVD);
    fitY.Solve(LeastSquares::SVD);
    // The order has to match the known terms above, with the sample before the line.
    std::vector<double> at = {1.0, sample, line};
    toSample = fitX.Evaluate(at);
    toLine = fitY.Evaluate(at);
  }

  //! Distorted to undistorted; false with too little reseau spread or outside the frame.
  bool ReseauDistortionMap::SetFocalPlane(const double dx, const double dy) {
    p_focalPlaneX = dx;
    p_focalPlaneY = dy;
    CameraFocalPlaneMap *focal = p_camera->FocalPlaneMap();
    // Distorted pixels are counted from the detector origin; SetUndistortedFocalPlane() undoes
    // exactly this step at its end.
    double sample = dx / p_pixelPitch + focal->DetectorSampleOrigin();
    double line = dy / p_pixelPitch + focal->DetectorLineOrigin();

    int index[5];
    double dist[5];
    if (!nearest(line, sample, p_refinedLines, p_refinedSamples, index, dist)) return false;

    double uSample, uLine;
    // The position lies exactly on a refined reseau, so its master partner is the answer, with no
    // fit and no frame test.
    if (dist[0] == 0.0) {
      uSample = p_masterSamples[index[0]];
      uLine = p_masterLines[index[0]];
    }
    else {
      fit(index, dist, p_refinedLines, p_refinedSamples, p_masterLines, p_masterSamples, line,
          sample, uLine, uSample);
      // Whole numbers are pixel centres, so the frame reaches half a pixel beyond the first and
      // last: 1000 samples accept 0.5 to 1000.5.
      if (uSample < 0.5 || uLine < 0.5 || uSample > p_undistortedSamples + 0.5 ||
          uLine > p_undistortedLines + 0.5) {
        return false;
      }
    }
    // Undistorted coordinates are measured from half the frame size: in a frame of 1000 samples,
    // sample 600 lies 100 pitches from zero. The reverse conversion adds the same half, so the two
    // must change together.
    p_undistortedFocalPlaneX = p_pixelPitch * (uSample - 0.5 * p_undistortedSamples);
    p_undistortedFocalPlaneY = p_pixelPitch * (uLine - 0.5 * p_undistortedLines);
    return true;
  }

  //! Undistorted to distorted; false with too little reseau spread or outside the image.
  bool ReseauDistortionMap::SetUndistortedFocalPlane(const double ux, const double uy) {
    p_undistortedFocalPlaneX = ux;
    p_undistortedFocalPlaneY = uy;
    double sample = ux / p_pixelPitch + 0.5 * p_undistortedSamples;
    double line = uy / p_pixelPitch + 0.5 * p_undistortedLines;

    int index[5];
    double dist[5];
    // The search runs over the master positions because the input is undistorted, while the spread
    // is still judged on the refined ones.
    if (!nearest(line, sample, p_masterLines, p_masterSamples, index, dist)) return false;

    double dSample, dLine;
    if (dist[0] == 0.0) {
      dSample = p_refinedSamples[index[0]];
      dLine = p_refinedLines[index[0]];
    }
    else {
      // This is a separate fit with the lists swapped, and its five reseaus may differ from those
      // of the forward conversion, so a round trip need not return exactly the starting point.
      fit(index, dist, p_masterLines, p_masterSamples, p_refinedLines, p_refinedSamples, line,
          sample, dLine, dSample);
      if (dSample < 0.5 || dLine < 0.5 || dSample > p_distortedSamples + 0.5 ||
          dLine > p_distortedLines + 0.5) {
        return false;
      }
    }
    CameraFocalPlaneMap *focal = p_camera->FocalPlaneMap();
    // The result goes back to the detector origin, not to half the distorted frame size, to match
    // what SetFocalPlane() expects.
    p_focalPlaneX = p_pixelPitch * (dSample - focal->DetectorSampleOrigin());
    p_focalPlaneY = p_pixelPitch * (dLine - focal->DetectorLineOrigin());
    return true;
  }
}
