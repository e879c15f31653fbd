#ifndef PipelineApplication_h
#define PipelineApplication_h

#include <map>
#include <ostream>
#include <vector>

#include "iString.h"

namespace Orva {
  class Pipeline;

  /**
   * One parameter of a program in a pipeline: the branch it applies to (-1
   * for every branch, else an output branch index), the program's parameter
   * name, its value, and a special value (-1 for none, else a
   * PipelineApplication::CustomParameterValue saying which file the value
   * stands for).
   */
  struct PipelineParameter {
    PipelineParameter(int branchIndex, iString const &paramName, iString const &paramValue,
                      int specialValue)
        : branch(branchIndex), name(paramName), value(paramValue), special(specialValue) {}

    //! True when the parameter applies to the branch index.
    bool AppliesTo(int branchIndex) const { return branch == -1 || branch == branchIndex; }

    int branch;
    iString name;
    iString value;
    int special;
  };


  /**
   * One program of a Pipeline: its name, the parameters the calling program
   * declares for it, and the branches (streams of files) that flow through
   * it.
   *
   * Steps are linked through previous and next pointers; a disabled step is
   * looked past by its neighbours. From the declarations and the outputs of
   * the steps before it, BuildParamString() works out each branch's input
   * and output file and one command text per run: assignments
   * name="value", where a double quote inside a value is written as three
   * double quotes. A text beginning with ">>LIST " is a list directive: the
   * list file's name, then each file to write into it after a blank.
   */
  class PipelineApplication {
    public:
      //! Which file a parameter's value stands for.
      enum CustomParameterValue {
        LatestOutput = 0,                 //!< The most recent output file.
        AllOutputsAsList = 1,             //!< A list file of all branches' outputs; one run.
        AllOutputsAsListKeepBranches = 2  //!< As 1 for an input, keeping the branches.
      };

      //! How a branch's name modifier is meant (branch naming does not depend on it).
      enum NameModifierType {
        ConstantStrings
      };

      PipelineApplication(iString const &name, Pipeline *pipe);
      PipelineApplication(iString const &name, PipelineApplication *previous);
      ~PipelineApplication() = default;

      PipelineApplication(PipelineApplication const &) = delete;
      PipelineApplication &operator=(PipelineApplication const &) = delete;

      // The chain
      iString const &Name() const { return p_name; }
      bool Enabled() const { return p_enabled; }
      void SetEnabled(bool enabled) { p_enabled = enabled; }
      bool ContinueOnError() const { return p_continue; }
      void SetContinueOnError(bool continueOnError) { p_continue = continueOnError; }
      std::vector<iString> const &ParamStrings() const { return p_paramString; }
      void SetPrevious(PipelineApplication *previous) { p_previous = previous; }
      void SetNext(PipelineApplication *next) { p_next = next; }
      PipelineApplication *Previous() const;
      PipelineApplication *Next() const;

      // Declarations of the calling program
      void SetInputParameter(iString const &inputParamName, bool supportsVirtualBands);
      void SetInputParameter(iString const &inputParamName, CustomParameterValue value,
                             bool supportsVirtualBands);
      void SetOutputParameter(iString const &outputParamName, iString const &outNameModifier,
                              iString const &outFileExtension);
      void SetOutputParameter(iString const &branch, iString const &outputParamName,
                              iString const &outNameModifier, iString const &outFileExtension);
      void AddParameter(iString const &inputParamName, iString const &appParamName);
      void AddParameter(iString const &branch, iString const &inputParamName,
                        iString const &appParamName);
      void AddParameter(iString const &appParamName, CustomParameterValue value);
      void AddParameter(iString const &branch, iString const &appParamName,
                        CustomParameterValue value);
      void AddConstParameter(iString const &appParamName, iString const &appParamValue);
      void AddConstParameter(iString const &branch, iString const &appParamName,
                             iString const &appParamValue);
      void AddBranch(iString const &modString, NameModifierType type);
      void SetVirtualBands(std::vector<iString> bands) { p_virtualBands = bands; }

      // Queries
      bool SupportsVirtualBands() const { return p_enabled && p_supportsVirtualBands; }
      std::vector<iString> const &InputBranches() const { return p_inBranches; }
      std::vector<iString> const &OutputBranches() const;
      iString OutputNameModifier() const;
      iString OutputExtension() const;
      std::vector<iString> const &GetOutputs() const;
      bool FutureOutputFileCreated() const;
      bool LastApplicationWithOutput() const;
      iString GetRealLastOutput(bool skipOne = false) const;
      int FindBranch(iString const &name, bool input = false) const;
      PipelineParameter &GetInputParameter(int branch);
      iString CalculateInputFile(int branch);
      iString CalculateOutputFile(int branch);
      std::vector<iString> TemporaryFiles() const;

      // Work
      void BuildParamString();

    private:
      friend class Pipeline;
      friend class PipelineApplicationTestAccess;
      friend std::ostream &operator<<(std::ostream &os, Pipeline &pipeline);

      //! A list file planned by BuildParamString: its name and its lines.
      struct PlannedList {
        iString file;
        std::vector<iString> lines;
      };

      PlannedList const *plannedList(int paramStringIndex) const;
      bool branchEnabled(int branch) const;
      bool runsOnce() const;
      void planListFile(iString const &outputFile, iString &listFile);
      static iString assignment(iString const &name, iString const &value);

      bool p_continue;                       //!< A failed run does not stop the pipeline.
      bool p_enabled;                        //!< Disabled steps build nothing.
      bool p_supportsVirtualBands;           //!< The input accepts a "+" band selection.
      iString p_name;                        //!< The program's name.
      std::vector<iString> p_outputs;        //!< Output file per output branch.
      std::vector<iString> p_tempFiles;      //!< Planned list files.
      std::vector<iString> p_paramString;    //!< Command texts and list directives.
      std::map<int, PlannedList> p_lists;    //!< The list file of each directive, by index.
      std::vector<iString> p_inBranches;     //!< Branches entering this step.
      std::vector<iString> p_outBranches;    //!< Branches leaving this step.
      std::vector<bool> p_enableBranch;      //!< Per output branch: made or not.
      std::vector<PipelineParameter> p_output;  //!< Output-file parameters.
      iString p_outputMod;                   //!< Name modifier of the temporary outputs.
      iString p_outputExtension;             //!< Extension of the outputs, no dot.
      std::vector<iString> p_virtualBands;   //!< Band selections from the pipeline.
      std::vector<PipelineParameter> p_input;   //!< Input-file parameters.
      std::vector<PipelineParameter> p_params;  //!< All other parameters.
      PipelineApplication *p_previous;       //!< Step before; not owned.
      PipelineApplication *p_next;           //!< Step after; not owned.
      Pipeline *p_pipeline;                  //!< The owning pipeline; not owned.
  };
}

#endif
