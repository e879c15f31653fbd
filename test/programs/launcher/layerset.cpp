// A stand-in for the suite's band-selection program: copies the bands that
// the attributes of FROM select into TO.
#include "Application.h"
#include "Buffer.h"
#include "ProcessByLine.h"

using namespace Orva;

namespace {
  void copy(Buffer &in, Buffer &out) {
    for (int i = 0; i < in.size(); i++) out[i] = in[i];
  }

  void layerset() {
    ProcessByLine p;
    p.SetInputCube("FROM");
    p.SetOutputCube("TO");
    p.StartProcess(copy);
    p.EndProcess();
  }
}

int main(int argc, char *argv[]) {
  Application app(argc, argv);
  return app.Run(layerset);
}
