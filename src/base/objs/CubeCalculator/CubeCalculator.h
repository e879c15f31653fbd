#ifndef CubeCalculator_h
#define CubeCalculator_h

#include <QVector>

#include "Calculator.h"
#include "iString.h"

namespace Orva {
  class Buffer;
  class Cube;
  class Statistics;

  /**
   * One datum that a compiled cube equation pushes: a constant, the sample
   * numbers of the output line, the current line or band number, or the
   * current line of an input cube.
   */
  struct DataValue {
    enum dataValueType {
      Constant = 0,
      SampleNumbers = 1,
      LineNumber = 2,
      BandNumber = 3,
      CubeData = 4
    };

    explicit DataValue(dataValueType type, double constant = 0.0, int cube = -1)
        : valueType(type), cubeIndex(cube), constantValue(constant) {
    }

    dataValueType valueType;
    int cubeIndex;          //!< The input cube (0 for "f1") of CubeData, else -1.
    double constantValue;   //!< The value of a Constant, else 0.
  };

  /**
   * Evaluates a postfix cube equation line by line over input cubes.
   *
   * PrepareCalculations compiles the equation once into steps: data steps
   * push constants, sample, line and band numbers or the current line of an
   * input cube; call steps run a Calculator operation. "cubemin" and
   * "cubemax" of an input cube are resolved while compiling, from the
   * statistics of its first band, gathered at most once per preparation.
   * RunCalculations then runs the steps for one output line.
   */
  class CubeCalculator : public Calculator {
    public:
      //! The kinds of step of a compiled equation.
      enum calculations {
        CallNextMethod = 0,
        PushNextData = 1
      };

      CubeCalculator();
      ~CubeCalculator() override;

      CubeCalculator(const CubeCalculator &) = delete;
      CubeCalculator &operator=(const CubeCalculator &) = delete;

      void PrepareCalculations(iString equation, QVector<Cube *> &inCubes, Cube *outCube);
      QVector<double> RunCalculations(QVector<Buffer *> &cubeData, int curLine, int curBand);
      void Clear() override;

      void AddMethodCall(void (Calculator::*method)());
      int LastPushToCubeStats(QVector<Cube *> &inCubes);

    private:

      QVector<calculations> p_calculations;
      QVector<void (Calculator::*)()> p_methods;
      QVector<DataValue> p_data;
      QVector<Statistics *> p_cubeStats;
      int p_outputSamples;
  };
}

#endif
