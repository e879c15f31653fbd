#ifndef AlphaCube_h
#define AlphaCube_h

namespace Orva {
  class Pvl;

  /**
   * The linear mapping between the pixels of a cube (beta coordinates) and
   * those of the cube it was cut or scaled from (alpha coordinates), kept in
   * the label group AlphaCube of the object OrvaCube.
   *
   * Sample and line map separately. The centre of pixel n lies at n, so an
   * image of N pixels spans 0.5 to N + 0.5; the starting and ending alpha
   * coordinates are those of the beta image's outer edges.
   */
  class AlphaCube {
    public:
      AlphaCube(int alphaSamples, int alphaLines, int betaSamples, int betaLines);
      AlphaCube(int alphaSamples, int alphaLines, int betaSamples, int betaLines,
                double alphaSs, double alphaSl, double alphaEs, double alphaEl);
      AlphaCube(Pvl &cubeLabel);

      //! Lines of the source (alpha) cube.
      int AlphaLines() const { return p_alphaLines; }
      //! Samples of the source (alpha) cube.
      int AlphaSamples() const { return p_alphaSamples; }
      //! Lines of the present (beta) cube.
      int BetaLines() const { return p_betaLines; }
      //! Samples of the present (beta) cube.
      int BetaSamples() const { return p_betaSamples; }

      //! The alpha line of a beta line.
      double AlphaLine(double betaLine) const {
        return (betaLine - 0.5) * p_lineSlope + p_alphaStartingLine;
      }
      //! The alpha sample of a beta sample.
      double AlphaSample(double betaSample) const {
        return (betaSample - 0.5) * p_sampSlope + p_alphaStartingSample;
      }
      //! The beta line of an alpha line.
      double BetaLine(double alphaLine) const {
        return (alphaLine - p_alphaStartingLine) / p_lineSlope + 0.5;
      }
      //! The beta sample of an alpha sample.
      double BetaSample(double alphaSample) const {
        return (alphaSample - p_alphaStartingSample) / p_sampSlope + 0.5;
      }

      void ComputeSlope();
      void Rehash(AlphaCube &add);
      void UpdateGroup(Pvl &cubeLabel);

    private:
      int p_alphaLines;              //!< Lines of the alpha cube.
      int p_alphaSamples;            //!< Samples of the alpha cube.
      int p_betaLines;               //!< Lines of the beta cube.
      int p_betaSamples;             //!< Samples of the beta cube.
      double p_alphaStartingLine;    //!< Alpha line of beta line 0.5.
      double p_alphaStartingSample;  //!< Alpha sample of beta sample 0.5.
      double p_alphaEndingLine;      //!< Alpha line of beta line BetaLines + 0.5.
      double p_alphaEndingSample;    //!< Alpha sample of beta sample BetaSamples + 0.5.
      double p_lineSlope;            //!< Alpha lines per beta line.
      double p_sampSlope;            //!< Alpha samples per beta sample.
  };
}

#endif
