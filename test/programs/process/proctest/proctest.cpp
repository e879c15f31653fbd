// A program of the suite for the processing framework's end-to-end tests: it
// runs the process chosen by MODE over FROM (and FROM2) into TO.
#include <string>
#include <vector>

#include "Application.h"
#include "Buffer.h"
#include "Cube.h"
#include "iException.h"
#include "iString.h"
#include "ProcessByBoxcar.h"
#include "ProcessByLine.h"
#include "ProcessByQuickFilter.h"
#include "ProcessBySample.h"
#include "ProcessBySpectra.h"
#include "ProcessByTile.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "QuickFilter.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "UserInterface.h"

using namespace Orva;

namespace {
  double factor = 1.0;

  void scale(Buffer &in, Buffer &out) {
    for (int i = 0; i < in.size(); i++) out[i] = IsSpecial(in[i]) ? in[i] : in[i] * factor;
  }

  void add(Buffer &inout) {
    for (int i = 0; i < inout.size(); i++) {
      if (!IsSpecial(inout[i])) inout[i] += factor;
    }
  }

  void sum(std::vector<Buffer *> &in, std::vector<Buffer *> &out) {
    Buffer &a = *in[0];
    Buffer &b = *in[1];
    Buffer &o = *out[0];
    for (int i = 0; i < o.size(); i++) {
      o[i] = (IsSpecial(a[i]) || IsSpecial(b[i])) ? Null : a[i] + b[i];
    }
  }

  void reverseBands(Buffer &in, Buffer &out) {
    int nb = in.BandDimension();
    for (int b = 0; b < nb; b++) out[b] = in[nb - 1 - b];
  }

  void mean(Buffer &in, double &out) {
    double total = 0.0;
    int count = 0;
    for (int i = 0; i < in.size(); i++) {
      if (!IsSpecial(in[i])) {
        total += in[i];
        count++;
      }
    }
    out = count > 0 ? total / count : Null;
  }

  void average(Buffer &in, Buffer &out, QuickFilter &filter) {
    for (int i = 0; i < in.size(); i++) out[i] = filter.Average(i);
  }

  void proctest() {
    UserInterface &ui = Application::GetUserInterface();
    std::string mode = ui.GetString("MODE");
    factor = ui.GetDouble("FACTOR");

    if (mode == "line") {
      ProcessByLine p;
      p.SetInputCube("FROM");
      p.SetOutputCube("TO");
      p.StartProcess(scale);
      p.EndProcess();
    }
    else if (mode == "inplace") {
      ProcessByLine p;
      p.SetInputCube("FROM", OpenReadWrite);
      p.StartProcess(add);
      p.EndProcess();
    }
    else if (mode == "list") {
      ProcessByLine p;
      p.SetInputCube("FROM");
      p.SetInputCube("FROM2");
      p.SetOutputCube("TO");
      p.StartProcess(sum);
      p.EndProcess();
    }
    else if (mode == "sample") {
      ProcessBySample p;
      p.SetInputCube("FROM");
      p.SetOutputCube("TO");
      p.StartProcess(scale);
      p.EndProcess();
    }
    else if (mode == "spectra") {
      ProcessBySpectra p;
      p.SetInputCube("FROM");
      p.SetOutputCube("TO");
      p.StartProcess(reverseBands);
      p.EndProcess();
    }
    else if (mode == "tile") {
      ProcessByTile p;
      p.SetInputCube("FROM");
      p.SetOutputCube("TO");
      int tile = ui.GetInteger("TILE");
      if (tile > 0) p.SetTileSize(tile, tile);
      p.StartProcess(scale);
      p.EndProcess();
    }
    else if (mode == "boxcar") {
      ProcessByBoxcar p;
      p.SetInputCube("FROM");
      p.SetOutputCube("TO");
      p.SetBoxcarSize(ui.GetInteger("SAMPLES"), ui.GetInteger("LINES"));
      p.StartProcess(mean);
      p.EndProcess();
    }
    else if (mode == "quickfilter") {
      ProcessByQuickFilter p;
      p.SetInputCube("FROM");
      p.SetOutputCube("TO");
      p.StartProcess(average);
      p.EndProcess();
    }
    else if (mode == "stats") {
      ProcessByLine p;
      p.SetInputCube("FROM");
      p.CalculateStatistics();
      Statistics *stats = p.CubeStatistics()[0];
      PvlGroup results("Statistics");
      results.AddKeyword(PvlKeyword("Average", iString(stats->Average(), 14)));
      results.AddKeyword(PvlKeyword("Minimum", iString(stats->Minimum(), 14)));
      results.AddKeyword(PvlKeyword("Maximum", iString(stats->Maximum(), 14)));
      results.AddKeyword(PvlKeyword("ValidPixels", iString((long long) stats->ValidPixels())));
      Application::Log(results);
      p.EndProcess();
    }
    else {
      throw iException::Message(iException::UserError, "Unknown mode [" + mode + "]",
                                "proctest", __LINE__);
    }
  }
}

int main(int argc, char *argv[]) {
  Application app(argc, argv);
  return app.Run(proctest);
}
