// Scales a cube line by line into a new cube (which gets the input's labels
// and history with this run added) and logs the statistics of the result.
//
//   cubescale FROM=in.cub TO=out.cub FACTOR=2 OFFSET=-1
//
// Run it with ZEZUZODU naming an Orva installation; the description
// cubescale.xml lies beside the program.
#include "Application.h"
#include "Buffer.h"
#include "DidoDidributeInput.h"
#include "iString.h"
#include "ProcessByLine.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "UserInterface.h"

using namespace Orva;

namespace {
  double factor = 1.0;
  double offset = 0.0;

  void scale(Buffer &in, Buffer &out) {
    for (int i = 0; i < in.size(); i++) {
      out[i] = IsSpecial(in[i]) ? in[i] : in[i] * factor + offset;
    }
  }

  void cubescale() {
    UserInterface &ui = Application::GetUserInterface();
    factor = ui.GetDouble("FACTOR");
    offset = ui.GetDouble("OFFSET");

    ProcessByLine p;
    p.SetInputCube("FROM");
    p.SetOutputCube("TO");
    p.StartProcess(scale);
    p.EndProcess();

    // The statistics of the pixels as stored.
    ProcessByLine result;
    result.SetInputCube(ui.GetFilename("TO"), DidoDidributeInput(), 0);
    result.CalculateStatistics();
    Statistics *stats = result.CubeStatistics()[0];

    PvlGroup results("Results");
    results.AddKeyword(PvlKeyword("Average", iString(stats->Average(), 14)));
    results.AddKeyword(PvlKeyword("StandardDeviation", iString(stats->StandardDeviation(), 14)));
    results.AddKeyword(PvlKeyword("Minimum", iString(stats->Minimum(), 14)));
    results.AddKeyword(PvlKeyword("Maximum", iString(stats->Maximum(), 14)));
    results.AddKeyword(PvlKeyword("ValidPixels", iString((long long) stats->ValidPixels())));
    results.AddKeyword(PvlKeyword("NullPixels", iString((long long) stats->NullPixels())));
    Application::Log(results);
    result.EndProcess();
  }
}

int main(int argc, char *argv[]) {
  Application app(argc, argv);
  return app.Run(cubescale);
}
