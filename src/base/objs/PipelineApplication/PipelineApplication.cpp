#include "PipelineApplication.h"

#include "Application.h"
#include "Filename.h"
#include "iException.h"
#include "Pipeline.h"
#include "ProgramLauncher.h"
#include "UserInterface.h"

namespace Orva {

  namespace {
    iException &programmerError(std::string const &message, int line) {
      return iException::Message(iException::ProgrammerError, message, "PipelineApplication",
                                 line);
    }
  }


  /**
   * The first step of a pipeline: its input and output branches are the
   * pipeline's original branches, or the single unnamed branch when there
   * is only one.
   */
  PipelineApplication::PipelineApplication(iString const &name, Pipeline *pipe)
      : p_continue(false), p_enabled(true), p_supportsVirtualBands(false), p_name(name),
        p_previous(nullptr), p_next(nullptr), p_pipeline(pipe) {
    std::vector<iString> branches = pipe->OriginalBranches();
    if (branches.size() == 1) {
      p_inBranches.push_back("");
      p_outBranches.push_back("");
      p_enableBranch.push_back(true);
    }
    else {
      p_inBranches = branches;
      p_outBranches = branches;
      p_enableBranch.assign(branches.size(), true);
    }
  }


  //! A later step: takes over the branches leaving the step before and links itself after it.
  PipelineApplication::PipelineApplication(iString const &name, PipelineApplication *previous)
      : p_continue(false), p_enabled(true), p_supportsVirtualBands(false), p_name(name),
        p_previous(previous), p_next(nullptr), p_pipeline(previous->p_pipeline) {
    p_inBranches = previous->OutputBranches();
    p_outBranches = p_inBranches;
    p_enableBranch.assign(p_outBranches.size(), true);
    previous->SetNext(this);
  }


  //! The nearest enabled step before this one, or null.
  PipelineApplication *PipelineApplication::Previous() const {
    PipelineApplication *step = p_previous;
    while (step && !step->Enabled()) step = step->p_previous;
    return step;
  }


  //! The nearest enabled step after this one, or null.
  PipelineApplication *PipelineApplication::Next() const {
    PipelineApplication *step = p_next;
    while (step && !step->Enabled()) step = step->p_next;
    return step;
  }


  void PipelineApplication::SetInputParameter(iString const &inputParamName,
                                              bool supportsVirtualBands) {
    p_input.clear();
    p_input.push_back(PipelineParameter(-1, inputParamName, "", -1));
    p_supportsVirtualBands = supportsVirtualBands;
  }


  /**
   * Adds an input parameter standing for a special file. A list of all
   * outputs leaves the step with the single unnamed branch, unless the
   * branches are to be kept (stored then as the plain list value).
   */
  void PipelineApplication::SetInputParameter(iString const &inputParamName,
                                              CustomParameterValue value,
                                              bool supportsVirtualBands) {
    if (value == AllOutputsAsList) {
      p_outBranches.clear();
      p_outBranches.push_back("");
    }
    if (value == AllOutputsAsListKeepBranches) value = AllOutputsAsList;
    p_input.push_back(PipelineParameter(-1, inputParamName, "", value));
    p_supportsVirtualBands = supportsVirtualBands;
  }


  void PipelineApplication::SetOutputParameter(iString const &outputParamName,
                                               iString const &outNameModifier,
                                               iString const &outFileExtension) {
    p_output.clear();
    p_output.push_back(PipelineParameter(-1, outputParamName, "", -1));
    p_outputMod = outNameModifier;
    p_outputExtension = outFileExtension;
  }


  void PipelineApplication::SetOutputParameter(iString const &branch,
                                               iString const &outputParamName,
                                               iString const &outNameModifier,
                                               iString const &outFileExtension) {
    p_output.push_back(PipelineParameter(FindBranch(branch), outputParamName, "", -1));
    p_outputMod = outNameModifier;
    p_outputExtension = outFileExtension;
  }


  //! Passes on a parameter of the running program, when it was entered.
  void PipelineApplication::AddParameter(iString const &inputParamName,
                                         iString const &appParamName) {
    UserInterface &ui = Orva::Application::GetUserInterface();
    if (!ui.WasEntered(inputParamName)) return;
    p_params.push_back(PipelineParameter(-1, appParamName, ui.GetAsString(inputParamName), -1));
  }


  void PipelineApplication::AddParameter(iString const &branch, iString const &inputParamName,
                                         iString const &appParamName) {
    UserInterface &ui = Orva::Application::GetUserInterface();
    if (!ui.WasEntered(inputParamName)) return;
    p_params.push_back(PipelineParameter(FindBranch(branch), appParamName,
                                         ui.GetAsString(inputParamName), -1));
  }


  void PipelineApplication::AddParameter(iString const &appParamName, CustomParameterValue value) {
    p_params.push_back(PipelineParameter(-1, appParamName, "", value));
  }


  void PipelineApplication::AddParameter(iString const &branch, iString const &appParamName,
                                         CustomParameterValue value) {
    p_params.push_back(PipelineParameter(FindBranch(branch), appParamName, "", value));
  }


  //! A constant for every branch; one of the same name is overwritten in place.
  void PipelineApplication::AddConstParameter(iString const &appParamName,
                                              iString const &appParamValue) {
    for (PipelineParameter &param : p_params) {
      if (param.name == appParamName) {
        param = PipelineParameter(-1, appParamName, appParamValue, -1);
        return;
      }
    }
    p_params.push_back(PipelineParameter(-1, appParamName, appParamValue, -1));
  }


  void PipelineApplication::AddConstParameter(iString const &branch, iString const &appParamName,
                                              iString const &appParamValue) {
    p_params.push_back(PipelineParameter(FindBranch(branch), appParamName, appParamValue, -1));
  }


  /**
   * Splits every branch into one more, named after the input branch and the
   * modifier (a single input branch gets branches named by the plain
   * modifiers).
   */
  void PipelineApplication::AddBranch(iString const &modString, NameModifierType) {
    if (modString.empty()) {
      throw programmerError("Can not add empty branch to pipeline", __LINE__);
    }
    if (p_inBranches.empty()) {
      throw programmerError("Can not add branch [" + modString + "] to the pipeline application [" +
                            p_name + "], which has no input branches", __LINE__);
    }

    if (!p_outBranches.empty() && p_outBranches[0].empty()) {
      p_outBranches.clear();
      p_enableBranch.clear();
    }

    if (p_inBranches.size() == 1) {
      p_outBranches.push_back(modString);
      p_enableBranch.push_back(true);
      return;
    }

    if (p_inBranches.size() != p_outBranches.size()) {
      for (iString const &in : p_inBranches) {
        p_outBranches.push_back(in + "." + modString);
        p_enableBranch.push_back(true);
      }
      return;
    }

    for (int i = static_cast<int>(p_inBranches.size()) - 1; i >= 0; i--) {
      if (p_outBranches[i] == p_inBranches[i]) {
        p_outBranches[i] = p_inBranches[i] + "." + modString;
      }
      else {
        p_outBranches.push_back(p_inBranches[i] + "." + modString);
        p_enableBranch.push_back(true);
      }
    }
  }


  //! The branches leaving this step (looked past when it is disabled).
  std::vector<iString> const &PipelineApplication::OutputBranches() const {
    if (p_enabled) return p_outBranches;
    if (PipelineApplication *previous = Previous()) return previous->OutputBranches();
    return p_inBranches;
  }


  iString PipelineApplication::OutputNameModifier() const {
    if (!p_outputMod.empty()) return p_outputMod;
    if (PipelineApplication *previous = Previous()) return previous->OutputNameModifier();
    return p_outputMod;
  }


  iString PipelineApplication::OutputExtension() const {
    if (!p_outputExtension.empty()) return p_outputExtension;
    if (PipelineApplication *previous = Previous()) return previous->OutputExtension();
    return p_outputExtension;
  }


  //! This step's outputs, or those of the nearest enabled step before when it has none.
  std::vector<iString> const &PipelineApplication::GetOutputs() const {
    if (p_enabled && !p_outputs.empty()) return p_outputs;
    if (PipelineApplication *previous = Previous()) return previous->GetOutputs();
    return p_outputs;
  }


  //! True when this step or a later enabled one writes an output file.
  bool PipelineApplication::FutureOutputFileCreated() const {
    if (!p_output.empty()) return true;
    if (PipelineApplication *next = Next()) return next->FutureOutputFileCreated();
    return false;
  }


  //! True when no later enabled step writes an output file (and this one does, when last).
  bool PipelineApplication::LastApplicationWithOutput() const {
    PipelineApplication *next = Next();
    if (!next) return !p_output.empty();
    return !next->FutureOutputFileCreated();
  }


  /**
   * The most recent output file. Skipping this step's own latest output, it
   * is the one before it, or the latest output of the step before.
   */
  iString PipelineApplication::GetRealLastOutput(bool skipOne) const {
    if (!skipOne) {
      std::vector<iString> const &outputs = GetOutputs();
      return outputs.empty() ? iString() : outputs.back();
    }
    if (p_outputs.size() > 1) {
      std::vector<iString> const &outputs = GetOutputs();
      return outputs[outputs.size() - 2];
    }
    PipelineApplication *previous = Previous();
    if (!previous || previous->GetOutputs().empty()) {
      throw programmerError("Application [" + p_name +
                            "] in the pipeline has no earlier output to use as its latest output",
                            __LINE__);
    }
    return previous->GetOutputs().back();
  }


  //! The index of the input or output branch of that exact name.
  int PipelineApplication::FindBranch(iString const &name, bool input) const {
    std::vector<iString> const &branches = input ? p_inBranches : p_outBranches;
    for (size_t i = 0; i < branches.size(); i++) {
      if (branches[i] == name) return static_cast<int>(i);
    }
    throw programmerError("Branch [" + name + "] does not exist in the pipeline application [" +
                          p_name + "]", __LINE__);
  }


  //! The first input parameter that applies to the branch.
  PipelineParameter &PipelineApplication::GetInputParameter(int branch) {
    for (PipelineParameter &param : p_input) {
      if (param.AppliesTo(branch)) return param;
    }
    iString branchName;
    if (!p_inBranches.empty()) {
      bool inRange = branch >= 0 && branch < static_cast<int>(p_inBranches.size());
      branchName = inRange ? p_inBranches[branch] : p_inBranches[0];
    }
    if (!p_inBranches.empty() && !p_inBranches[0].empty()) {
      throw programmerError("Application [" + p_name + "] in the pipeline does not have an "
                            "input for branch [" + branchName + "]", __LINE__);
    }
    throw programmerError("Application [" + p_name + "] in the pipeline does not have an input",
                          __LINE__);
  }


  bool PipelineApplication::branchEnabled(int branch) const {
    return branch >= 0 && branch < static_cast<int>(p_enableBranch.size()) &&
           p_enableBranch[branch];
  }


  /**
   * The input file of a branch: the output of the nearest earlier step that
   * made the branch, else the original input, which several branches may
   * share. An input parameter that stands for the latest output replaces it.
   */
  iString PipelineApplication::CalculateInputFile(int branch) {
    iString file;
    bool found = false;

    if (PipelineApplication *previous = Previous()) {
      std::vector<iString> const &outputs = previous->GetOutputs();
      if (branch < static_cast<int>(outputs.size()) && previous->branchEnabled(branch)) {
        file = outputs[branch];
        found = true;
      }
      for (PipelineApplication *step = previous; step && !found; step = step->Previous()) {
        bool splits = step->p_inBranches.size() < step->p_outBranches.size();
        if (splits && !step->branchEnabled(branch)) {
          throw programmerError("Application branches but branch is disabled", __LINE__);
        }
        std::vector<iString> const &stepOutputs = step->GetOutputs();
        if (step->branchEnabled(branch) && branch < static_cast<int>(stepOutputs.size())) {
          file = stepOutputs[branch];
          found = true;
        }
      }
    }

    if (!found) {
      std::vector<iString> const &originals = p_pipeline->p_originalInput;
      int inputs = static_cast<int>(originals.size());
      if (branch < inputs && !originals[branch].empty()) {
        file = originals[branch];
      }
      else {
        int branches = static_cast<int>(p_pipeline->OriginalBranches().size());
        int perInput = inputs > 0 ? branches / inputs : 0;
        int index = perInput > 0 ? branch / perInput : inputs;
        file = index < inputs ? originals[index] : iString();
      }
    }

    for (PipelineParameter const &param : p_input) {
      if (param.AppliesTo(branch) && param.special == LatestOutput) {
        file = GetRealLastOutput(false);
        break;
      }
    }
    return file;
  }


  /**
   * The output file of a branch: a temporary file named from the final
   * output's base name, the modifier and the extension, or the final output
   * itself when no later step writes files. With a name modifier, the file
   * is recorded in the outputs so that later steps read it.
   */
  iString PipelineApplication::CalculateOutputFile(int branch) {
    iString folder = p_pipeline->TemporaryFolder();

    int withOutput = 0;
    int before = 0;
    bool hasOutput = false;
    for (int k = 0; k < static_cast<int>(p_outBranches.size()); k++) {
      bool applies = false;
      for (PipelineParameter const &param : p_output) {
        if (param.AppliesTo(k)) applies = true;
      }
      if (!applies) continue;
      withOutput++;
      if (k < branch) before++;
      if (k == branch) hasOutput = true;
    }
    if (!hasOutput) return "";

    bool last = LastApplicationWithOutput();
    iString result;
    if (last) {
      result = p_pipeline->FinalOutput(branch, withOutput > 1);
    }
    else {
      iString base = Filename(p_pipeline->FinalOutput(branch, false)).Basename();
      result = folder + "/" + base + "." +
               (p_outputMod.empty() ? iString() : iString(p_outputMod + ".")) +
               p_outputExtension;
    }

    if (!p_outputMod.empty()) {
      bool splits = p_inBranches.size() < p_outBranches.size();
      bool recordNow = static_cast<int>(p_outputs.size()) == before;
      if (!last && withOutput != 1) {
        iString branchFile = folder + "/" + Filename(result).Basename() + "." +
                             p_pipeline->branchFileName(p_outBranches[branch]) + "." +
                             p_outputExtension;
        if (recordNow) p_outputs.push_back(branchFile);
        if (!splits) result = branchFile;
      }
      else if (recordNow) {
        p_outputs.push_back(result);
      }
      if (branch == 0 && splits) {
        for (int k = 1; k < static_cast<int>(p_outBranches.size()); k++) CalculateOutputFile(k);
      }
    }
    return result;
  }


  //! The temporary files of this step: its outputs unless they are final, then its list files.
  std::vector<iString> PipelineApplication::TemporaryFiles() const {
    std::vector<iString> files;
    if (!LastApplicationWithOutput()) files = p_outputs;
    files.insert(files.end(), p_tempFiles.begin(), p_tempFiles.end());
    return files;
  }


  //! The list file planned with the directive at that index of the parameter strings, or null.
  PipelineApplication::PlannedList const *PipelineApplication::plannedList(int index) const {
    std::map<int, PlannedList>::const_iterator found = p_lists.find(index);
    return found == p_lists.end() ? nullptr : &found->second;
  }


  /**
   * True when the program runs once for all branches: branches merge here,
   * or its one input is a list of all outputs and no other parameter is
   * bound to one branch.
   */
  bool PipelineApplication::runsOnce() const {
    if (p_inBranches.size() >= 2 && p_outBranches.size() == 1) return true;
    if (p_input.size() != 1 || p_input[0].special != AllOutputsAsList) return false;
    for (std::vector<PipelineParameter> const *list : {&p_output, &p_params}) {
      for (PipelineParameter const &param : *list) {
        if (param.special == AllOutputsAsList) continue;
        if (param.special != -1 || param.branch != -1) return false;
      }
    }
    return true;
  }


  /**
   * Plans the list file of this step: the outputs of the enabled branches
   * of the steps before, nearest first, until there are at least as many as
   * input branches. Its directive goes into the parameter strings.
   */
  void PipelineApplication::planListFile(iString const &outputFile, iString &listFile) {
    iString base = Filename(outputFile.empty() ? p_name : outputFile).Basename();
    listFile = p_pipeline->TemporaryFolder() + "/" + base + ".lis";

    PlannedList planned;
    planned.file = listFile;
    planned.lines.push_back("");
    iString directive = ">>LIST " + listFile + " ";
    size_t listed = 0;
    for (PipelineApplication *step = Previous(); step && listed < p_inBranches.size();
         step = step->Previous()) {
      std::vector<iString> const &outputs = step->GetOutputs();
      int branches = static_cast<int>(step->OutputBranches().size());
      for (int k = 0; k < branches; k++) {
        if (!step->branchEnabled(k) || k >= static_cast<int>(outputs.size())) continue;
        directive += " " + outputs[k];
        planned.lines.push_back(outputs[k]);
        listed++;
      }
    }

    p_tempFiles.push_back(listFile);
    p_lists[static_cast<int>(p_paramString.size())] = planned;
    p_paramString.push_back(directive);
  }


  //! name="value", with each double quote of the value written as three.
  iString PipelineApplication::assignment(iString const &name, iString const &value) {
    return ProgramLauncher::QuotedParameter(name, value);
  }


  /**
   * Rebuilds the outputs, list files and parameter strings from the
   * declarations and the outputs of the steps before. A disabled step only
   * empties them.
   */
  void PipelineApplication::BuildParamString() {
    p_paramString.clear();
    p_outputs.clear();
    p_tempFiles.clear();
    p_lists.clear();
    if (!p_enabled) return;

    iString listFile;
    bool listMode = false;
    int runs = runsOnce() ? 1 : static_cast<int>(p_inBranches.size());

    for (int i = 0; i < runs; i++) {
      if (!branchEnabled(i)) {
        p_outputs.push_back(p_name + "." + iString(i) + ".blank");
        continue;
      }

      iString inputFile = CalculateInputFile(i);
      iString outputFile = CalculateOutputFile(i);
      PipelineParameter const &input = GetInputParameter(i);

      if (!listMode) {
        listMode = input.special == AllOutputsAsList;
        for (PipelineParameter const &param : p_params) {
          if (param.special == AllOutputsAsList) listMode = true;
        }
        if (listMode) planListFile(outputFile, listFile);
      }

      iString command;
      if (input.special != AllOutputsAsList) {
        iString file = inputFile;
        if (p_virtualBands.size() == 1) {
          if (!p_virtualBands[0].empty()) file += "+" + p_virtualBands[0];
        }
        else if (p_virtualBands.size() == p_inBranches.size() && !p_virtualBands[i].empty()) {
          file += "+" + p_virtualBands[i];
        }
        command = assignment(input.name, file);
      }
      else {
        command = assignment(input.name, listFile);
      }

      if (!p_output.empty()) {
        if (p_inBranches.size() >= p_outBranches.size() || p_output.size() == 1) {
          bool any = false;
          for (PipelineParameter const &param : p_output) {
            if (!param.AppliesTo(i)) continue;
            command += " " + assignment(param.name, outputFile);
            any = true;
          }
          if (!any) continue;
        }
        else {
          for (int k = 0; k < static_cast<int>(p_outBranches.size()); k++) {
            if (p_inBranches.size() > 1 &&
                p_outBranches[k].compare(0, p_inBranches[i].size(), p_inBranches[i]) != 0) {
              continue;
            }
            PipelineParameter const *match = nullptr;
            for (PipelineParameter const &param : p_output) {
              if (!param.AppliesTo(k)) continue;
              if (match) {
                throw programmerError("Application [" + p_name + "] in the pipeline branches "
                    "with an output parameter for each branch, but branch [" +
                    p_outBranches[k] + "] has multiple output files specified.", __LINE__);
              }
              match = &param;
            }
            if (!match) {
              throw programmerError("Application [" + p_name + "] in the pipeline branches "
                  "with an output parameter for each branch, but branch [" +
                  p_outBranches[k] + "] has no output files specified.", __LINE__);
            }
            iString file = k < static_cast<int>(p_outputs.size()) ? p_outputs[k] : iString();
            command += " " + assignment(match->name, file);
          }
        }
      }

      for (PipelineParameter const &param : p_params) {
        if (!param.AppliesTo(i)) continue;
        if (param.special == -1) {
          command += " " + assignment(param.name, param.value);
        }
        else if (param.special == LatestOutput) {
          command += " " + assignment(param.name, GetRealLastOutput(true));
        }
        else if (param.special == AllOutputsAsList) {
          command += " " + assignment(param.name, listFile);
        }
      }

      if (inputFile.empty()) {
        throw programmerError("There was a problem with calculating the inputs for program [" +
            p_name + "]. Please verify your program is not setting outputs for branches that "
            "don't have input.", __LINE__);
      }

      p_paramString.push_back(command);
    }
  }
}
