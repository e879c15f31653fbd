// A program of the suite for the cube calculator's end-to-end test: it
// converts EQUATION, compiles it over FROM1 and FROM2 and writes its value
// for every line into TO.
#include <vector>

#include <QVector>

#include "Application.h"
#include "Buffer.h"
#include "Cube.h"
#include "CubeCalculator.h"
#include "CubeInfixToPostfix.h"
#include "iException.h"
#include "iString.h"
#include "ProcessByLine.h"
#include "UserInterface.h"

using namespace Orva;

namespace {
  CubeCalculator *calculator = nullptr;

  void calculate(std::vector<Buffer *> &in, std::vector<Buffer *> &out) {
    QVector<Buffer *> lines;
    for (Buffer *b : in) lines.push_back(b);
    Buffer &result = *out[0];
    QVector<double> values = calculator->RunCalculations(lines, result.Line(), result.Band());
    if (values.size() != 1 && values.size() != result.size()) {
      throw iException::Message(iException::ProgrammerError,
                                "The equation gives lines of another length", "calctest",
                                __LINE__);
    }
    // A scalar result fills the whole line.
    for (int i = 0; i < result.size(); i++) result[i] = values[values.size() == 1 ? 0 : i];
  }

  void calctest() {
    UserInterface &ui = Application::GetUserInterface();
    ProcessByLine p;
    QVector<Cube *> cubes;
    cubes.push_back(p.SetInputCube("FROM1"));
    cubes.push_back(p.SetInputCube("FROM2"));
    Cube *to = p.SetOutputCube("TO");

    CubeInfixToPostfix converter;
    iString postfix = converter.Convert(ui.GetString("EQUATION"));
    CubeCalculator calc;
    calc.PrepareCalculations(postfix, cubes, to);
    calculator = &calc;
    p.StartProcess(calculate);
    calculator = nullptr;
    p.EndProcess();
  }
}

int main(int argc, char *argv[]) {
  Application app(argc, argv);
  return app.Run(calctest);
}
