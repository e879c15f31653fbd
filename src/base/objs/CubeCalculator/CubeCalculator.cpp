/*
 * Turns a postfix equation into a list of steps once, then replays that list for one image line at
 * a time on the inherited value stack. Three lists work together: p_calculations gives the order
 * of steps, while p_data and p_methods hold the operands and operations that those steps take in
 * turn, so an entry added to or removed from one must be matched in the other. PrepareCalculations
 * must come before RunCalculations and starts by clearing what went before. Minimum and maximum of
 * a cube are settled during preparation and become plain constants.
 */
#include "CubeCalculator.h"

#include <cctype>
#include <cmath>
#include <map>
#include <string>

#include "Buffer.h"
#include "Cube.h"
#include "iException.h"
#include "Statistics.h"

namespace Orva {

  namespace {
    typedef void (Calculator::*Operation)();

    //! The calculator operation of every operator and function token.
    const std::map<std::string, Operation> &operations() {
      // Built at the first call and shared by later ones. The unary minus has its own token, so "4
      // --" gives -4 while "-" takes two operands.
      static const std::map<std::string, Operation> table = {
        {"+", &Calculator::Add},
        {"-", &Calculator::Subtract},
        {"*", &Calculator::Multiply},
        {"/", &Calculator::Divide},
        {"%", &Calculator::Modulus},
        {"^", &Calculator::Exponent},
        {"--", &Calculator::Negative},
        {"<<", &Calculator::LeftShift},
        {">>", &Calculator::RightShift},
        {"linemax", &Calculator::MaximumLine},
        {"max", &Calculator::MaximumPixel},
        {"linemin", &Calculator::MinimumLine},
        {"min", &Calculator::MinimumPixel},
        {"abs", &Calculator::AbsoluteValue},
        {"sqrt", &Calculator::SquareRoot},
        {"log", &Calculator::Log},
        {"ln", &Calculator::Log},
        {"log10", &Calculator::Log10},
        {"sin", &Calculator::Sine},
        {"cos", &Calculator::Cosine},
        {"tan", &Calculator::Tangent},
        {"sec", &Calculator::Secant},
        {"csc", &Calculator::Cosecant},
        {"cot", &Calculator::Cotangent},
        {"asin", &Calculator::Arcsine},
        {"acos", &Calculator::Arccosine},
        {"atan", &Calculator::Arctangent},
        {"atan2", &Calculator::Arctangent2},
        {"sinh", &Calculator::SineH},
        {"cosh", &Calculator::CosineH},
        {"tanh", &Calculator::TangentH},
        {"<", &Calculator::LessThan},
        {">", &Calculator::GreaterThan},
        {"<=", &Calculator::LessThanOrEqual},
        {">=", &Calculator::GreaterThanOrEqual},
        {"==", &Calculator::Equal},
        {"!=", &Calculator::NotEqual}
      };
      return table;
    }

    // The caller passes its own line number, so the error points at the place that found the
    // problem and not at this helper.
    iException &mathError(const std::string &message, int line) {
      return iException::Message(iException::MathError, message, "CubeCalculator", line);
    }
  }

  CubeCalculator::CubeCalculator() : p_outputSamples(0) {
  }

  CubeCalculator::~CubeCalculator() {
    Clear();
  }

  //! Empties the value stack, the compiled steps and the statistics gathered.
  void CubeCalculator::Clear() {
    Calculator::Clear();
    p_calculations.clear();
    p_methods.clear();
    p_data.clear();
    // Slots of cubes whose statistics were not asked for are null, which delete accepts.
    for (Statistics *stats : p_cubeStats) delete stats;
    p_cubeStats.clear();
  }

  /**
   * Compiles a postfix equation over the input cubes ("f1" is the first);
   * the output cube gives the length of the sample numbers. Replaces any
   * equation compiled before.
   */
  void CubeCalculator::PrepareCalculations(iString equation, QVector<Cube *> &inCubes,
                                           Cube *outCube) {
    // Clearing comes first, so an equation rejected further down does not leave the previous one
    // in force.
    Clear();
    p_outputSamples = outCube->getSampleCount();

    while (!equation.empty()) {
      iString token = equation.Token(" ");
      // Repeated blanks give empty tokens, which are skipped.
      if (token.empty()) continue;

      const char first = token[0];
      // The cast matters because isdigit is undefined for negative char values. A leading minus
      // does not start a number: "-5" ends up in the operator lookup and is rejected, "5 --" is
      // the accepted form.
      if (std::isdigit((unsigned char) first) || first == '.') {
        p_calculations.push_back(PushNextData);
        p_data.push_back(DataValue(DataValue::Constant, token.ToDouble()));
      }
      else if (first == 'f') {
        // Any token starting with f is taken as a file operand, so a function name with that
        // initial would have to be tested before this branch.
        iString rest = token.substr(1);
        // File numbers count from 1: "f1" and "f01" give index 0, "f0" gives -1 and is refused.
        int index = rest.ToInteger() - 1;
        if (index < 0 || index >= inCubes.size()) {
          throw mathError("Invalid file number [" + rest + "]", __LINE__);
        }
        p_calculations.push_back(PushNextData);
        p_data.push_back(DataValue(DataValue::CubeData, 0.0, index));
      }
      else if (token == "band") {
        p_calculations.push_back(PushNextData);
        p_data.push_back(DataValue(DataValue::BandNumber));
      }
      else if (token == "line") {
        p_calculations.push_back(PushNextData);
        p_data.push_back(DataValue(DataValue::LineNumber));
      }
      else if (token == "sample") {
        p_calculations.push_back(PushNextData);
        p_data.push_back(DataValue(DataValue::SampleNumbers));
      }
      else if (token == "pi") {
        p_calculations.push_back(PushNextData);
        p_data.push_back(DataValue(DataValue::Constant, 3.141592653589793));
      }
      else if (token == "e") {
        p_calculations.push_back(PushNextData);
        p_data.push_back(DataValue(DataValue::Constant, 2.718281828459045));
      }
      else if (token == "cubemax" || token == "cubemin") {
        // This removes the step that pushed the cube, so "f2 cubemax" leaves a single constant and
        // the line of f2 is not pushed for it.
        int index = LastPushToCubeStats(inCubes);
        const Statistics *stats = p_cubeStats[index];
        // A band without valid pixels has no extreme: NaN keeps results Null.
        double value = NAN;
        if (stats->ValidPixels() > 0) {
          value = (token == "cubemax") ? stats->Maximum() : stats->Minimum();
        }
        p_calculations.push_back(PushNextData);
        p_data.push_back(DataValue(DataValue::Constant, value));
      }
      else {
        // The match is exact and case-sensitive. Operand counts are not checked here but show up
        // when the steps run.
        auto op = operations().find(token);
        if (op == operations().end()) {
          throw mathError("Unidentified operator [" + token + "]", __LINE__);
        }
        AddMethodCall(op->second);
      }
    }
  }

  /**
   * The output values of one line: the compiled steps run over the current
   * line of every input cube (one buffer per cube, in the order given to
   * PrepareCalculations) with the current line and band numbers.
   */
  QVector<double> CubeCalculator::RunCalculations(QVector<Buffer *> &cubeData, int curLine,
                                                  int curBand) {
    // Two separate positions, since a step uses up either a method or a datum. For "f1 2 *" the
    // steps are push, push, call, with two data and one method.
    int method = 0;
    int data = 0;
    for (calculations step : p_calculations) {
      if (step == CallNextMethod) {
        (this->*p_methods[method++])();
        continue;
      }
      const DataValue &value = p_data[data++];
      switch (value.valueType) {
        case DataValue::Constant:
          Push(value.constantValue);
          break;
        case DataValue::BandNumber:
          Push((double) curBand);
          break;
        case DataValue::LineNumber:
          Push((double) curLine);
          break;
        case DataValue::SampleNumbers: {
          QVector<double> samples(p_outputSamples);
          // Sample numbers start at 1, so an output of three samples pushes 1, 2, 3.
          for (int i = 0; i < p_outputSamples; i++) samples[i] = i + 1;
          Push(samples);
          break;
        }
        case DataValue::CubeData:
          // The buffers come anew with each run, so the index checked against the cubes during
          // preparation is checked again here.
          if (value.cubeIndex >= cubeData.size() || !cubeData[value.cubeIndex]) {
            throw iException::Message(iException::ProgrammerError,
                "No input line given for input cube [" + iString(value.cubeIndex + 1) + "]",
                "CubeCalculator", __LINE__);
          }
          Push(*cubeData[value.cubeIndex]);
          break;
      }
    }

    // Exactly one value must remain. An empty equation leaves none and fails here as well.
    if (StackSize() != 1) {
      throw mathError("Too many operands in the equation.", __LINE__);
    }
    return Pop(true);
  }

  //! Appends a step that runs the operation.
  void CubeCalculator::AddMethodCall(void (Calculator::*method)()) {
    // Step and pointer are appended together, which keeps the method position in RunCalculations
    // right.
    p_calculations.push_back(CallNextMethod);
    p_methods.push_back(method);
  }

  /**
   * Turns the last compiled step, which must push an input cube, into that
   * cube's index, and gathers the statistics of its first band unless they
   * are already at hand.
   */
  int CubeCalculator::LastPushToCubeStats(QVector<Cube *> &inCubes) {
    if (p_calculations.isEmpty()) {
      throw mathError("Not sure which file to get statistics from", __LINE__);
    }
    if (p_calculations.back() != PushNextData) {
      throw mathError("This function must not contain calculations, only input cubes may be "
                      "specified.", __LINE__);
    }
    p_calculations.pop_back();
    // The last step was a push, so the last datum belongs to it. Line, band and sample numbers are
    // refused just like constants.
    if (p_data.back().valueType != DataValue::CubeData) {
      throw mathError("This function must not contain constants, only input cubes may be "
                      "specified.", __LINE__);
    }
    int index = p_data.back().cubeIndex;
    p_data.pop_back();

    while (p_cubeStats.size() < index + 1) p_cubeStats.push_back(nullptr);
    // For "f2 cubemin" the index is 1: the list has grown to two slots, slot 0 may stay null, and
    // a later "f2 cubemax" finds slot 1 filled.
    if (!p_cubeStats[index]) {
      p_cubeStats[index] = inCubes[index]->getStatistics(1, "Gathering statistics");
    }
    return index;
  }
}
