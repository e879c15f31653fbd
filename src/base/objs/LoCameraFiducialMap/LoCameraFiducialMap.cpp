/*
 * Fits an affine map through the fiducials of the instrument group and publishes it, with its
 * inverse, in the NAIF kernel pool. The constructor does all the work: reading fills four parallel
 * vectors, which the fit then consumes, so that order is fixed. Either stage can throw, and the
 * pool is written only after both succeed.
 */
#include "LoCameraFiducialMap.h"

#include <string>

#include "Affine.h"
#include "iException.h"
#include "iString.h"
#include "NaifToolkit.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using std::string;

namespace Orva {
  LoCameraFiducialMap::LoCameraFiducialMap(PvlGroup &inst, int naifIkCode)
      : p_naifIkCode(naifIkCode) {
    ReadFiducials(inst);
    // A negative odd code is odd too.
    int xdir = (naifIkCode % 2 != 0) ? 1 : -1;
    CreateTrans(xdir);
  }

  void LoCameraFiducialMap::ReadFiducials(PvlGroup &inst) {
    try {
      PvlKeyword &samples = inst.FindKeyword("FiducialSamples");
      PvlKeyword &lines = inst.FindKeyword("FiducialLines");
      PvlKeyword &xs = inst.FindKeyword("FiducialXCoordinates");
      PvlKeyword &ys = inst.FindKeyword("FiducialYCoordinates");
      // The sample count rules: a shorter list among the other three throws at its first missing
      // value, while surplus values are not read.
      for (int i = 0; i < samples.Size(); i++) {
        p_fidSamples.push_back(samples[i].ToDouble());
        p_fidLines.push_back(lines[i].ToDouble());
        p_fidXCoords.push_back(xs[i].ToDouble());
        p_fidYCoords.push_back(ys[i].ToDouble());
      }
    }
    catch (iException &) {
      throw iException::Message(iException::UserError,
          string("Unable to read fiducial mapping from cube labels - ") +
          "Input cube must be processed in Orva 2 through moonpatch " +
          "and converted to Orva 3 with pds2orva", "LoCameraFiducialMap", __LINE__);
    }
  }

  void LoCameraFiducialMap::CreateTrans(int xdir) {
    std::vector<double> transx, transy, transs, transl;
    try {
      Affine fit;
      // Too few fiducials, or fiducials on one line, make the fit throw.
      fit.Solve(p_fidSamples.data(), p_fidLines.data(), p_fidXCoords.data(),
                p_fidYCoords.data(), static_cast<int>(p_fidSamples.size()));
      std::vector<double> x = fit.Coefficients(1);
      std::vector<double> y = fit.Coefficients(2);
      std::vector<double> s = fit.InverseCoefficients(1);
      std::vector<double> l = fit.InverseCoefficients(2);
      // Constant first, then the coefficients of the first and second input.
      transx = {xdir * x[2], xdir * x[0], xdir * x[1]};
      transy = {y[2], y[0], y[1]};
      // The flip negates the whole x row, but in the inverse only the factor that multiplies x.
      // With xdir = -1, x = 2s + 10 becomes -2s - 10, and s = 0.5x - 5 becomes -0.5x - 5.
      transs = {s[2], xdir * s[0], s[1]};
      transl = {l[2], xdir * l[0], l[1]};
    }
    catch (iException &) {
      throw iException::Message(iException::UserError, "Unable to create fiducial map.",
                                "LoCameraFiducialMap", __LINE__);
    }

    string prefix = "INS" + iString(p_naifIkCode);
    // pdpool_c replaces values already held under a name, so a later map with the same code takes
    // over.
    pdpool_c((prefix + "_TRANSX").c_str(), 3, transx.data());
    pdpool_c((prefix + "_TRANSY").c_str(), 3, transy.data());
    pdpool_c((prefix + "_ITRANSS").c_str(), 3, transs.data());
    pdpool_c((prefix + "_ITRANSL").c_str(), 3, transl.data());
  }
}
