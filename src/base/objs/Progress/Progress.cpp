/*
 * Turns a count of finished steps into a line of text and percentages at a fixed increment. The
 * constructor reads the increment and the print switch once; SetMaximumSteps starts a count and
 * AddSteps lengthens or shortens it. CheckStatus compares the count with the next percentage due
 * and hands those reached to the application if there is one, else to standard output.
 */
#include "Progress.h"

#include <iostream>

#include "Application.h"
#include "iException.h"
#include "iString.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  Progress::Progress() {
    PvlGroup const &ui = Preference::Preferences(false).FindGroup("UserInterface");
    int increment = iString(ui.FindKeyword("ProgressBarPercent")[0]).ToInteger();
    iString print = ui.FindKeyword("ProgressBar")[0];
    // An increment of 0 would keep the loop in CheckStatus from ending. The four accepted values
    // divide 100, so 100 itself gets reported.
    if (increment != 1 && increment != 2 && increment != 5 && increment != 10) {
      throw iException::Message(iException::UserError,
          "Invalid preference for [ProgressBarPercent] in group [UserInterface] "
          "must be 1, 2, 5, or 10", "Progress", __LINE__);
    }
    p_text = "Working";
    p_maximumSteps = 0;
    p_currentStep = 0;
    p_currentPercent = 0;
    p_percentIncrement = increment;
    p_printPercent = print.UpCase() == "ON";
  }

  Progress::~Progress() {
  }

  void Progress::SetText(std::string const &text) {
    p_text = text;
  }

  std::string Progress::Text() const {
    return p_text;
  }

  void Progress::SetMaximumSteps(int steps) {
    if (steps < 0) {
      throw iException::Message(iException::ProgrammerError,
          "Value for [steps] must be greater than or equal to zero in [Progress::SetMaximumSteps]",
          "Progress", __LINE__);
    }
    p_maximumSteps = steps;
    p_currentStep = 0;
    p_currentPercent = 0;
  }

  void Progress::AddSteps(int steps) {
    if (steps == 0) {
      throw iException::Message(iException::ProgrammerError,
          "Value for [steps] must not be zero in [Progress::AddSteps]", "Progress", __LINE__);
    }
    // The new maximum is stored before the tests, so it stays even when one of them throws. The
    // next percentage due is not reset.
    p_maximumSteps += steps;
    if (p_currentStep > p_maximumSteps) {
      throw iException::Message(iException::ProgrammerError,
          "Step exceeds maximumSteps in [Progress::AddSteps]", "Progress", __LINE__);
    }
    if (p_maximumSteps <= 0) {
      throw iException::Message(iException::ProgrammerError,
          "Maximum steps must be greater than zero in [Progress::AddSteps]", "Progress", __LINE__);
    }
  }

  void Progress::CheckStatus() {
    if (p_currentStep > p_maximumSteps) {
      throw iException::Message(iException::ProgrammerError,
          "Step exceeds maximumSteps in [Progress::CheckStatus]", "Progress", __LINE__);
    }

    if (p_currentStep == 0) {
      if (iApp) {
        iApp->UpdateProgress(p_text, p_printPercent);
      }
      else if (p_printPercent) {
        std::cout << p_text << std::endl;
      }
    }

    // With no steps the quotient is not a number, and no percentage is reached.
    double done = (double) p_currentStep * 100.0 / (double) p_maximumSteps;
    // One check can reach several percentages: with 5 steps and increment 10, step 1 is 20% and
    // reports 10 and 20.
    while (done >= p_currentPercent) {
      report(p_currentPercent);
      p_currentPercent += p_percentIncrement;
    }

    if (iApp) iApp->ProcessGuiEvents();
    // After the last step the count is one past the maximum, so one more check throws.
    p_currentStep++;
  }

  void Progress::report(int percent) {
    if (iApp) {
      iApp->UpdateProgress(percent, p_printPercent);
    }
    else if (p_printPercent) {
      WriteTerminalPercent(std::cout, percent);
    }
  }

  void Progress::WriteTerminalPercent(std::ostream &out, int percent) {
    // The carriage return lets the next percentage overwrite this one; without a newline the text
    // needs the flush to show at once.
    if (percent < 100) {
      out << percent << "% Processed\r" << std::flush;
    }
    else {
      out << percent << "% Processed" << std::endl;
    }
  }
}
