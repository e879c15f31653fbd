#ifndef Transform_h
#define Transform_h

namespace Orva {

  /**
   * A backward geometric transformation for rubber-sheet resampling: for a
   * position of the output cube it tells where that position lies in the
   * input cube, and how large the output cube must be.
   */
  class Transform {
    public:
      Transform();
      virtual ~Transform();

      //! Samples the output cube must have.
      virtual int OutputSamples() const = 0;
      //! Lines the output cube must have.
      virtual int OutputLines() const = 0;

      /**
       * Sets (inSample, inLine) to the input position of the output position
       * (outSample, outLine). Returns false when the output position has no
       * input position; the outputs are then meaningless.
       */
      virtual bool Xform(double &inSample, double &inLine,
                         double outSample, double outLine) = 0;

    private:
      Transform(const Transform &other) = delete;
      Transform &operator=(const Transform &other) = delete;
  };
}

#endif
