#ifndef Pipeline_h
#define Pipeline_h

#include <ostream>
#include <vector>

#include "iString.h"

namespace Orva {
  class Filename;
  class PipelineApplication;

  /**
   * A chain of programs of the suite that one program runs as a step of its
   * own work.
   *
   * The pipeline holds the original inputs (files, or lines of list files,
   * each the start of a branch), the final output names, the programs in
   * order (each a PipelineApplication, created and owned here) with pauses
   * between them, and switches for temporary files and failures. Programs
   * pass files to each other through temporary files in the folder of the
   * preference DataDirectory/Temporary; the last program that writes output
   * writes the final outputs. A band selection on an input goes to the first
   * program that supports virtual bands, or else to the program "layerset",
   * which preparation appends as the last step.
   *
   * Prepare() links everything and builds each program's command texts;
   * Run() runs them (up to the next pause, resuming after it on the next
   * call) and operator<< lists them as shell commands.
   */
  class Pipeline {
    public:
      explicit Pipeline(iString const &procAppName = "");
      ~Pipeline();

      Pipeline(Pipeline const &) = delete;
      Pipeline &operator=(Pipeline const &) = delete;

      void KeepTemporaryFiles(bool keep) { p_keepTemporary = keep; }
      void SetContinueOnFailure(bool continueOnFailure) { p_continue = continueOnFailure; }

      // Original inputs
      void SetInputFile(Filename const &inputFile);
      void SetInputFile(iString const &inputParam);
      void SetInputFile(iString const &inputParam, iString const &virtualBandsParam);
      void SetInputListFile(Filename const &inputListFile);
      void SetInputListFile(iString const &inputListParam);

      // Final outputs
      void SetOutputFile(Filename const &outputFile);
      void SetOutputFile(iString const &outputParam);
      void SetOutputListFile(Filename const &outputListFile);
      void SetOutputListFile(iString const &outputListParam);

      // Programs and pauses
      void AddToPipeline(iString const &appname);
      void AddToPipeline(iString const &appname, iString const &identifier);
      void AddPause();
      PipelineApplication &Application(int index);
      PipelineApplication &Application(iString const &identifier);
      void SetFirstApplication(iString const &appname);
      void SetLastApplication(iString const &appname);
      void EnableAllApplications();

      // Names
      iString TemporaryFolder();
      iString FinalOutput(int branch = 0, bool addModifiers = true);
      std::vector<iString> OriginalBranches() const { return p_inputBranches; }

      void Prepare();
      void Run();

      friend std::ostream &operator<<(std::ostream &os, Pipeline &pipeline);

    private:
      friend class PipelineApplication;

      static std::vector<iString> readList(iString const &listFile);
      iString branchFileName(iString const &branch) const;
      PipelineApplication *lastProgram() const;
      void appendApplication(iString const &appname, iString const &identifier);
      void removeBandStep();
      void checkTemporaries(std::vector<iString> const &temporaries);

      int p_pausePosition;                     //!< Pause of the last Run, or -1.
      iString p_name;                          //!< The owning program's name.
      std::vector<iString> p_originalInput;    //!< One input file per original branch.
      std::vector<iString> p_inputBranches;    //!< One branch name per original input.
      std::vector<iString> p_inputLists;       //!< The list files the inputs came from.
      std::vector<iString> p_finalOutput;      //!< Final output names as set.
      std::vector<iString> p_virtualBands;     //!< Band selection per original input.
      bool p_keepTemporary;                    //!< Temporary files are kept.
      bool p_addedCubeatt;                     //!< The band step is the last entry.
      std::vector<PipelineApplication *> p_apps;  //!< Programs, owned; null is a pause.
      std::vector<iString> p_appIdentifiers;   //!< Identifier of each entry.
      bool p_outputListNeedsModifiers;         //!< Final names are completed by FinalOutput.
      bool p_continue;                         //!< A failing program does not stop the run.
  };

  std::ostream &operator<<(std::ostream &os, Pipeline &pipeline);
}

#endif
