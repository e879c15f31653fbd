#include "AlphaCube.h"

#include "iString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Orva {

  /**
   * The whole alpha image mapped onto the whole beta image.
   */
  AlphaCube::AlphaCube(int alphaSamples, int alphaLines, int betaSamples, int betaLines)
      : p_alphaLines(alphaLines), p_alphaSamples(alphaSamples),
        p_betaLines(betaLines), p_betaSamples(betaSamples),
        p_alphaStartingLine(0.5), p_alphaStartingSample(0.5),
        p_alphaEndingLine(alphaLines + 0.5), p_alphaEndingSample(alphaSamples + 0.5),
        p_lineSlope(0.0), p_sampSlope(0.0) {
    ComputeSlope();
  }

  /**
   * A mapping whose beta image edges lie at the given alpha coordinates.
   */
  AlphaCube::AlphaCube(int alphaSamples, int alphaLines, int betaSamples, int betaLines,
                       double alphaSs, double alphaSl, double alphaEs, double alphaEl)
      : p_alphaLines(alphaLines), p_alphaSamples(alphaSamples),
        p_betaLines(betaLines), p_betaSamples(betaSamples),
        p_alphaStartingLine(alphaSl), p_alphaStartingSample(alphaSs),
        p_alphaEndingLine(alphaEl), p_alphaEndingSample(alphaEs),
        p_lineSlope(0.0), p_sampSlope(0.0) {
    ComputeSlope();
  }

  /**
   * The mapping of a cube label: its AlphaCube group, or the identity over
   * the cube's Dimensions when the label has none.
   */
  AlphaCube::AlphaCube(Pvl &cubeLabel) {
    PvlObject &cube = cubeLabel.FindObject("OrvaCube");
    if (cube.HasGroup("AlphaCube")) {
      PvlGroup &alpha = cube.FindGroup("AlphaCube");
      p_alphaSamples = alpha["AlphaSamples"][0].ToInteger();
      p_alphaLines = alpha["AlphaLines"][0].ToInteger();
      p_alphaStartingSample = alpha["AlphaStartingSample"][0].ToDouble();
      p_alphaStartingLine = alpha["AlphaStartingLine"][0].ToDouble();
      p_alphaEndingSample = alpha["AlphaEndingSample"][0].ToDouble();
      p_alphaEndingLine = alpha["AlphaEndingLine"][0].ToDouble();
      p_betaSamples = alpha["BetaSamples"][0].ToInteger();
      p_betaLines = alpha["BetaLines"][0].ToInteger();
    }
    else {
      PvlGroup &dims = cube.FindGroup("Dimensions", PvlObject::Traverse);
      p_alphaSamples = dims["Samples"][0].ToInteger();
      p_alphaLines = dims["Lines"][0].ToInteger();
      p_alphaStartingSample = 0.5;
      p_alphaStartingLine = 0.5;
      p_alphaEndingSample = p_alphaSamples + 0.5;
      p_alphaEndingLine = p_alphaLines + 0.5;
      p_betaSamples = p_alphaSamples;
      p_betaLines = p_alphaLines;
    }
    ComputeSlope();
  }

  //! Recomputes the two slopes from the edges and the beta counts.
  void AlphaCube::ComputeSlope() {
    p_lineSlope = (p_alphaEndingLine - p_alphaStartingLine) /
                  ((p_betaLines + 0.5) - 0.5);
    p_sampSlope = (p_alphaEndingSample - p_alphaStartingSample) /
                  ((p_betaSamples + 0.5) - 0.5);
  }

  /**
   * Composes a further mapping onto this one: add maps new coordinates (its
   * beta) onto this object's beta coordinates (its alpha); afterwards this
   * object maps the new coordinates onto its own alpha coordinates.
   */
  void AlphaCube::Rehash(AlphaCube &add) {
    // add's edges are taken from its fields: its slopes are not needed for
    // the starting edges, which stay finite when add has no beta pixels.
    double sl = AlphaLine(add.p_alphaStartingLine);
    double ss = AlphaSample(add.p_alphaStartingSample);
    double el = AlphaLine(add.p_lineSlope * add.p_betaLines + add.p_alphaStartingLine);
    double es = AlphaSample(add.p_sampSlope * add.p_betaSamples + add.p_alphaStartingSample);

    p_alphaStartingLine = sl;
    p_alphaStartingSample = ss;
    p_alphaEndingLine = el;
    p_alphaEndingSample = es;
    p_betaLines = add.BetaLines();
    p_betaSamples = add.BetaSamples();
    ComputeSlope();
  }

  /**
   * Records this mapping in a cube label. A map-projected cube (one with a
   * Mapping group) is left alone. Without an AlphaCube group one is added;
   * with one, this mapping is composed onto it, the group's keywords take
   * the composed values and this object becomes the composed mapping.
   */
  void AlphaCube::UpdateGroup(Pvl &cubeLabel) {
    PvlObject &cube = cubeLabel.FindObject("OrvaCube");
    if (cube.HasGroup("Mapping")) return;

    if (!cube.HasGroup("AlphaCube")) {
      PvlGroup alpha("AlphaCube");
      alpha.AddKeyword(PvlKeyword("AlphaSamples", iString(p_alphaSamples)));
      alpha.AddKeyword(PvlKeyword("AlphaLines", iString(p_alphaLines)));
      alpha.AddKeyword(PvlKeyword("AlphaStartingSample", iString(p_alphaStartingSample, 14)));
      alpha.AddKeyword(PvlKeyword("AlphaStartingLine", iString(p_alphaStartingLine, 14)));
      alpha.AddKeyword(PvlKeyword("AlphaEndingSample", iString(p_alphaEndingSample, 14)));
      alpha.AddKeyword(PvlKeyword("AlphaEndingLine", iString(p_alphaEndingLine, 14)));
      alpha.AddKeyword(PvlKeyword("BetaSamples", iString(p_betaSamples)));
      alpha.AddKeyword(PvlKeyword("BetaLines", iString(p_betaLines)));
      cube.AddGroup(alpha);
      return;
    }

    // Reading the existing group checks every keyword before anything changes.
    AlphaCube composed(cubeLabel);
    composed.Rehash(*this);

    PvlGroup &alpha = cube.FindGroup("AlphaCube");
    alpha["AlphaSamples"] = iString(composed.p_alphaSamples);
    alpha["AlphaLines"] = iString(composed.p_alphaLines);
    alpha["AlphaStartingSample"] = iString(composed.p_alphaStartingSample, 14);
    alpha["AlphaStartingLine"] = iString(composed.p_alphaStartingLine, 14);
    alpha["AlphaEndingSample"] = iString(composed.p_alphaEndingSample, 14);
    alpha["AlphaEndingLine"] = iString(composed.p_alphaEndingLine, 14);
    alpha["BetaSamples"] = iString(composed.p_betaSamples);
    alpha["BetaLines"] = iString(composed.p_betaLines);
    *this = composed;
  }
}
