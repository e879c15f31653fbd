// Equations. The input is an equation text: it is converted from infix to
// postfix by the plain converter and by the cube converter, and each postfix
// text the cube converter gave, and the input itself taken as postfix, is
// compiled by the calculator over two small input cubes (f1, f2) and run on
// every line and band of the output cube. A conversion must give the same
// postfix each time, and a run gives one value or one value a sample. A
// rejected equation is an accepted outcome.

#include <cmath>
#include <memory>
#include <string>

#include <QVector>

#include "Buffer.h"
#include "Cube.h"
#include "CubeCalculator.h"
#include "CubeInfixToPostfix.h"
#include "FuzzSupport.h"
#include "InfixToPostfix.h"
#include "LineManager.h"
#include "SpecialPixel.h"

using namespace Orva;

namespace {
  const int kSamples = 3, kLines = 2, kBands = 2;

  std::string makeCube(std::string const &name, double offset) {
    std::string path = OrvaFuzz::scratch() + "/" + name;
    Cube cube;
    cube.setDimensions(kSamples, kLines, kBands);
    cube.setPixelType(Real);
    cube.create(path);
    LineManager line(cube);
    int k = 0;
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++, k++) {
        line[i] = (k % 5 == 4) ? Null : offset + 0.5 * k - 1.0;
      }
      cube.write(line);
    }
    cube.close();
    return path;
  }

  //! Two input cubes and an output cube of the same size, opened once a process.
  struct Cubes {
    Cube in1, in2, out;
    QVector<Cube *> inputs;
    Cubes() {
      in1.open(makeCube("f1.cub", 0.0));
      in2.open(makeCube("f2.cub", 7.25));
      out.open(makeCube("out.cub", 0.0));
      inputs.push_back(&in1);
      inputs.push_back(&in2);
    }
  };

  void evaluate(std::string const &postfix, Cubes &cubes) {
    try {
      CubeCalculator calc;
      calc.PrepareCalculations(postfix, cubes.inputs, &cubes.out);
      for (int band = 1; band <= kBands; band++) {
        for (int line = 1; line <= kLines; line++) {
          LineManager l1(cubes.in1), l2(cubes.in2);
          l1.SetLine(line, band);
          l2.SetLine(line, band);
          cubes.in1.read(l1);
          cubes.in2.read(l2);
          QVector<Buffer *> data;
          data.push_back(&l1);
          data.push_back(&l2);
          QVector<double> result = calc.RunCalculations(data, line, band);
          FUZZ_CHECK(result.size() == 1 || result.size() == kSamples,
                     "a run gives neither one value nor one a sample");
        }
      }
    }
    catch (iException &) {
      OrvaFuzz::forget();
    }
  }

  //! The postfix of the converter, or "" when it refuses the text; twice the same.
  std::string convert(InfixToPostfix &converter, std::string const &infix) {
    std::string first;
    try {
      first = converter.Convert(infix);
    }
    catch (iException &) {
      OrvaFuzz::forget();
      return "";
    }
    std::string second;
    try {
      second = converter.Convert(infix);
    }
    catch (iException &) {
      FUZZ_CHECK(false, "a conversion that worked fails when repeated");
    }
    FUZZ_CHECK(first == second, "a repeated conversion gives another postfix");
    return first;
  }
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  if (size > 4096) return 0;
  static std::unique_ptr<Cubes> cubes;
  if (!cubes) {
    try {
      cubes.reset(new Cubes);
    }
    catch (iException &e) {
      std::fprintf(stderr, "%s\n", e.what());
      FUZZ_CHECK(false, "the input cubes cannot be made");
    }
  }
  std::string text(reinterpret_cast<char const *>(data), size);

  InfixToPostfix plain;
  (void) convert(plain, text);
  CubeInfixToPostfix cube;
  std::string postfix = convert(cube, text);
  if (!postfix.empty()) evaluate(postfix, *cubes);
  evaluate(text, *cubes);
  return 0;
}
