#ifndef Progress_h
#define Progress_h

#include <iosfwd>
#include <string>

namespace Orva {

  /**
   * Reports how far a long operation has come.
   *
   * The caller sets the number of steps and calls CheckStatus once before the
   * first step and once after each step. Text and percentages go to the running
   * Application, or to standard output when there is none; the increment and
   * whether to print come from the preference group UserInterface.
   */
  class Progress {
    public:
      Progress();
      ~Progress();

      void SetText(std::string const &text);
      std::string Text() const;
      void SetMaximumSteps(int steps);
      void AddSteps(int steps);
      void CheckStatus();

      //! Writes one percentage in the terminal form: "% Processed" with "\r", or a newline at 100.
      static void WriteTerminalPercent(std::ostream &out, int percent);

    private:
      void report(int percent);

      std::string p_text;
      int p_maximumSteps;
      int p_currentStep;
      int p_currentPercent;
      int p_percentIncrement;
      bool p_printPercent;
  };
}

#endif
