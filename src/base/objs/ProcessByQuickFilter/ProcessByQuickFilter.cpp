#include "ProcessByQuickFilter.h"

#include <cfloat>

#include "Application.h"
#include "Cube.h"
#include "FilterCachingAlgorithm.h"
#include "iException.h"
#include "LineManager.h"
#include "Progress.h"
#include "QuickFilter.h"
#include "UserInterface.h"

namespace Orva {

  /**
   * A process with no window size yet, the widest valid range and no least
   * count; the filter parameters are read from the program at StartProcess
   * unless SetFilterParameters gives them.
   */
  ProcessByQuickFilter::ProcessByQuickFilter() {
    p_getParametersFromUser = true;
    p_boxcarSamples = 0;
    p_boxcarLines = 0;
    p_low = -DBL_MAX;
    p_high = DBL_MAX;
    p_minimum = 0;
  }


  ProcessByQuickFilter::~ProcessByQuickFilter() {
  }


  //! The window size, valid range and least valid count; the program parameters are not read.
  void ProcessByQuickFilter::SetFilterParameters(int width, int height, double low,
                                                 double high, int minimum) {
    p_getParametersFromUser = false;
    p_boxcarSamples = width;
    p_boxcarLines = height;
    p_low = low;
    p_high = high;
    p_minimum = minimum;
  }


  /**
   * Reads the program parameters: "SAMPLES" the width and "LINES" the height;
   * "LOW", "HIGH" and "MINIMUM" only when the user entered them, else the
   * widest range and no least count.
   */
  void ProcessByQuickFilter::GetFilterParameters() {
    UserInterface &ui = Application::GetUserInterface();

    p_boxcarSamples = ui.GetInteger("SAMPLES");
    p_boxcarLines = ui.GetInteger("LINES");

    p_low = -DBL_MAX;
    p_high = DBL_MAX;
    if (ui.WasEntered("LOW")) p_low = ui.GetDouble("LOW");
    if (ui.WasEntered("HIGH")) p_high = ui.GetDouble("HIGH");

    p_minimum = 0;
    if (ui.WasEntered("MINIMUM")) p_minimum = ui.GetInteger("MINIMUM");
  }


  /**
   * Walks each band line by line with the window lines kept in the filter:
   * primed with lines 1 - h to 1 + h (mirrored about line 1), then after
   * each line the leaving line is removed and the entering one added
   * (mirrored about the last line).
   */
  void ProcessByQuickFilter::StartProcess(void funct(Buffer &in, Buffer &out,
                                                     QuickFilter &filter)) {
    if (p_inputCubes.size() != 1) {
      throw iException::Message(iException::ProgrammerError,
                                "StartProcess only supports exactly one input file",
                                "ProcessByQuickFilter", __LINE__);
    }
    if (p_outputCubes.size() != 1) {
      throw iException::Message(iException::ProgrammerError,
                                "StartProcess only supports exactly one output file",
                                "ProcessByQuickFilter", __LINE__);
    }

    Cube *in = p_inputCubes[0];
    Cube *out = p_outputCubes[0];
    if (in->getLineCount() != out->getLineCount()) {
      throw iException::Message(iException::ProgrammerError,
                                "The lines in the input and output cube must match",
                                "ProcessByQuickFilter", __LINE__);
    }
    if (in->getSampleCount() != out->getSampleCount()) {
      throw iException::Message(iException::ProgrammerError,
                                "The samples in the input and output cube must match",
                                "ProcessByQuickFilter", __LINE__);
    }
    if (in->getBandCount() != out->getBandCount()) {
      throw iException::Message(iException::ProgrammerError,
                                "The bands in the input and output cube must match",
                                "ProcessByQuickFilter", __LINE__);
    }

    LineManager top(*in);
    LineManager middle(*in);
    LineManager bottom(*in);
    LineManager oline(*out);

    if (p_getParametersFromUser) GetFilterParameters();

    int nl = in->getLineCount();
    int ns = in->getSampleCount();
    int nb = in->getBandCount();
    if (p_boxcarLines > 2 * nl - 1) {
      throw iException::Message(iException::UserError,
                                "Boxcar height is too big for cube size",
                                "ProcessByQuickFilter", __LINE__);
    }
    if (p_boxcarSamples > 2 * ns - 1) {
      throw iException::Message(iException::UserError,
                                "Boxcar width is too big for cube size",
                                "ProcessByQuickFilter", __LINE__);
    }

    in->addCachingAlgorithm(new FilterCachingAlgorithm(3));

    QuickFilter filter(ns, p_boxcarSamples, p_boxcarLines);
    filter.SetMinMax(p_low, p_high);
    filter.SetMinimumPixels(p_minimum);

    p_progress->SetMaximumSteps(nb * nl);
    p_progress->CheckStatus();

    for (int band = 1; band <= nb; band++) {
      filter.Reset();
      int h = filter.HalfHeight();

      for (int k = 1 - h; k <= 1 + h; k++) {
        top.SetLine(k >= 1 ? k : 2 - k, band);
        in->read(top);
        filter.AddLine(top.DoubleBuffer());
      }

      for (int line = 1; line <= nl; line++) {
        middle.SetLine(line, band);
        in->read(middle);
        oline.SetLine(line, band);
        funct(middle, oline, filter);
        out->write(oline);

        int leaving = line - h;
        bottom.SetLine(leaving >= 1 ? leaving : 2 - leaving, band);
        in->read(bottom);
        filter.RemoveLine(bottom.DoubleBuffer());

        p_progress->CheckStatus();

        if (line != nl) {
          int entering = line + h + 1;
          top.SetLine(entering <= nl ? entering : 2 * nl - entering, band);
          in->read(top);
          filter.AddLine(top.DoubleBuffer());
        }
      }
    }
  }
}
