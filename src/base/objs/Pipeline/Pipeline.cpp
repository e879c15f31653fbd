#include "Pipeline.h"

#include <cstdio>
#include <iostream>

#include <QDir>
#include <QFileInfo>

#include "Application.h"
#include "DidoDidributeInput.h"
#include "Filename.h"
#include "iException.h"
#include "PipelineApplication.h"
#include "Preference.h"
#include "ProgramLauncher.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "TextFile.h"
#include "UserInterface.h"

namespace Orva {

  namespace {
    char const *const c_bandStepIdentifier = "~PIPELINE_RESERVED_FOR_BANDS~";
    char const *const c_listPrefix = ">>LIST ";

    iException &programmerError(std::string const &message, int line) {
      return iException::Message(iException::ProgrammerError, message, "Pipeline", line);
    }

    iException &noOutputError(int line) {
      return programmerError("There are no outputted files in the pipeline. At least one program "
                             "must generate an output file.", line);
    }

    bool isListDirective(iString const &text) {
      return text.compare(0, 7, c_listPrefix) == 0;
    }

    /**
     * The file a name stands for, as the programs of the pipeline expand it
     * (variables replaced, relative to the working directory), in one
     * normal form for comparing names.
     */
    std::string comparable(iString const &name) {
      QString expanded = Filename::ToQt(Filename(name).Expanded());
      return Filename::ToStd(QDir::cleanPath(QFileInfo(expanded).absoluteFilePath()));
    }
  }


  Pipeline::Pipeline(iString const &procAppName)
      : p_pausePosition(-1), p_name(procAppName), p_keepTemporary(false), p_addedCubeatt(false),
        p_outputListNeedsModifiers(false), p_continue(false) {
  }


  //! Deletes the programs; temporary files are not touched.
  Pipeline::~Pipeline() {
    for (PipelineApplication *app : p_apps) delete app;
  }


  void Pipeline::SetInputFile(Filename const &inputFile) {
    p_originalInput.push_back(inputFile.Expanded());
    p_inputBranches.push_back(inputFile.Expanded());
    p_virtualBands.push_back("");
  }


  //! The file of a parameter of the running program, with its band selection.
  void Pipeline::SetInputFile(iString const &inputParam) {
    UserInterface &ui = Orva::Application::GetUserInterface();
    p_originalInput.push_back(ui.GetFilename(inputParam));
    p_inputBranches.push_back(inputParam);
    p_virtualBands.push_back(ui.GetInputAttribute(inputParam).BandsStr());
  }


  //! The value of a parameter, with the band selection given by another one when entered.
  void Pipeline::SetInputFile(iString const &inputParam, iString const &virtualBandsParam) {
    UserInterface &ui = Orva::Application::GetUserInterface();
    p_originalInput.push_back(ui.GetAsString(inputParam));
    p_inputBranches.push_back(inputParam);
    if (!virtualBandsParam.empty() && ui.WasEntered(virtualBandsParam)) {
      p_virtualBands.push_back(ui.GetAsString(virtualBandsParam));
    }
    else {
      p_virtualBands.push_back("");
    }
  }


  //! Every line of a list file, unchanged.
  std::vector<iString> Pipeline::readList(iString const &listFile) {
    std::vector<iString> lines;
    TextFile file(Filename(listFile).Expanded(), "input");
    std::string line;
    while (file.GetLineNoFilter(line)) lines.push_back(line);
    return lines;
  }


  //! One original input per line of the list; the final outputs are named after them.
  void Pipeline::SetInputListFile(Filename const &inputListFile) {
    std::vector<iString> lines = readList(inputListFile.Expanded());
    for (size_t i = 0; i < lines.size(); i++) {
      p_originalInput.push_back(lines[i]);
      p_inputBranches.push_back(inputListFile.Expanded() + " " + iString(static_cast<int>(i + 1)));
      p_virtualBands.push_back("");
      p_finalOutput.push_back(Filename(lines[i]).Name());
    }
    p_inputLists.push_back(inputListFile.Expanded());
    p_outputListNeedsModifiers = true;
  }


  void Pipeline::SetInputListFile(iString const &inputListParam) {
    iString listFile = Orva::Application::GetUserInterface().GetFilename(inputListParam);
    std::vector<iString> lines = readList(listFile);
    for (size_t i = 0; i < lines.size(); i++) {
      p_originalInput.push_back(lines[i]);
      p_inputBranches.push_back(inputListParam + iString(static_cast<int>(i + 1)));
      p_virtualBands.push_back("");
      p_finalOutput.push_back(Filename(lines[i]).Name());
    }
    p_inputLists.push_back(listFile);
    p_outputListNeedsModifiers = true;
  }


  void Pipeline::SetOutputFile(Filename const &outputFile) {
    p_finalOutput.clear();
    p_finalOutput.push_back(outputFile.Expanded());
  }


  void Pipeline::SetOutputFile(iString const &outputParam) {
    UserInterface &ui = Orva::Application::GetUserInterface();
    p_finalOutput.clear();
    if (ui.WasEntered(outputParam)) p_finalOutput.push_back(ui.GetAsString(outputParam));
  }


  void Pipeline::SetOutputListFile(Filename const &outputListFile) {
    p_finalOutput = readList(outputListFile.Expanded());
    p_outputListNeedsModifiers = false;
  }


  //! The list a parameter names, or the inputs' file names when it was not entered.
  void Pipeline::SetOutputListFile(iString const &outputListParam) {
    UserInterface &ui = Orva::Application::GetUserInterface();
    if (ui.WasEntered(outputListParam)) {
      SetOutputListFile(Filename(ui.GetFilename(outputListParam)));
      return;
    }
    p_finalOutput.clear();
    for (iString const &input : p_originalInput) p_finalOutput.push_back(Filename(input).Name());
    p_outputListNeedsModifiers = true;
  }


  void Pipeline::AddToPipeline(iString const &appname) {
    for (iString const &id : p_appIdentifiers) {
      if (id == appname) {
        throw programmerError("The application identifier [" + appname + "] is not unique. "
                              "Please use the other AddToPipeline method providing a unique "
                              "identifier", __LINE__);
      }
    }
    appendApplication(appname, appname);
  }


  void Pipeline::AddToPipeline(iString const &appname, iString const &identifier) {
    for (iString const &id : p_appIdentifiers) {
      if (id == identifier) {
        throw programmerError("The application identifier [" + identifier + "] is not unique. "
                              "Please providing a unique identifier", __LINE__);
      }
    }
    appendApplication(appname, identifier);
  }


  //! The last application entry (the one before a closing pause), or null.
  PipelineApplication *Pipeline::lastProgram() const {
    for (size_t i = p_apps.size(); i > 0; i--) {
      if (p_apps[i - 1]) return p_apps[i - 1];
    }
    return nullptr;
  }


  /**
   * Appends a program after the last one, keeping the band step (when
   * preparation added it) at the end.
   */
  void Pipeline::appendApplication(iString const &appname, iString const &identifier) {
    PipelineApplication *bandStep = nullptr;
    if (p_addedCubeatt) {
      bandStep = p_apps.back();
      p_apps.pop_back();
      p_appIdentifiers.pop_back();
      if (PipelineApplication *last = lastProgram()) last->SetNext(nullptr);
    }

    PipelineApplication *previous = lastProgram();
    PipelineApplication *app = previous ? new PipelineApplication(appname, previous)
                                        : new PipelineApplication(appname, this);
    p_apps.push_back(app);
    p_appIdentifiers.push_back(identifier);

    if (bandStep) {
      app->SetNext(bandStep);
      bandStep->SetPrevious(app);
      p_apps.push_back(bandStep);
      p_appIdentifiers.push_back(c_bandStepIdentifier);
    }
  }


  void Pipeline::AddPause() {
    p_apps.push_back(nullptr);
    p_appIdentifiers.push_back("");
  }


  PipelineApplication &Pipeline::Application(int index) {
    if (index < 0 || index >= static_cast<int>(p_apps.size())) {
      throw programmerError("Index [" + iString(index) + "] out of bounds", __LINE__);
    }
    if (!p_apps[index]) {
      throw programmerError("The entry at index [" + iString(index) +
                            "] is a pause, not an application", __LINE__);
    }
    return *p_apps[index];
  }


  PipelineApplication &Pipeline::Application(iString const &identifier) {
    for (size_t i = 0; i < p_apps.size(); i++) {
      if (p_apps[i] && p_appIdentifiers[i] == identifier) return *p_apps[i];
    }
    throw programmerError("Application identified by [" + identifier +
                          "] has not been added to the pipeline", __LINE__);
  }


  //! Disables every application before the first one of that program name.
  void Pipeline::SetFirstApplication(iString const &appname) {
    for (PipelineApplication *app : p_apps) {
      if (!app) continue;
      if (app->Name() == appname) return;
      app->SetEnabled(false);
    }
    throw programmerError("Pipeline could not find application [" + appname + "]", __LINE__);
  }


  //! Disables every application after the last one of that program name.
  void Pipeline::SetLastApplication(iString const &appname) {
    for (size_t i = p_apps.size(); i > 0; i--) {
      PipelineApplication *app = p_apps[i - 1];
      if (!app) continue;
      if (app->Name() == appname) return;
      app->SetEnabled(false);
    }
    throw programmerError("Pipeline could not find application [" + appname + "]", __LINE__);
  }


  void Pipeline::EnableAllApplications() {
    for (PipelineApplication *app : p_apps) {
      if (app) app->SetEnabled(true);
    }
  }


  //! DataDirectory/Temporary of the preferences, as written.
  iString Pipeline::TemporaryFolder() {
    PvlGroup const &dataDir = Preference::Preferences().FindGroup("DataDirectory");
    return dataDir.FindKeyword("Temporary")[0];
  }


  /**
   * The final output of a branch. Names not set, or set from the inputs'
   * names, are completed from the last program's branch names, name
   * modifier and extension.
   */
  iString Pipeline::FinalOutput(int branch, bool addModifiers) {
    iString output = p_finalOutput.empty() ? iString() : p_finalOutput[0];
    if (p_apps.empty()) return output;

    if (p_finalOutput.size() > 1) {
      if (branch < 0 || branch >= static_cast<int>(p_finalOutput.size())) {
        throw programmerError("Output not set for branch [" + iString(branch) + "]", __LINE__);
      }
      if (!p_outputListNeedsModifiers) return p_finalOutput[branch];
      output = p_finalOutput[branch];
      addModifiers = true;
    }

    PipelineApplication *last = lastProgram();
    if (last && !last->Enabled() && last->Previous()) last = last->Previous();
    iString extension = last ? last->OutputExtension() : iString();
    iString modifier = last ? last->OutputNameModifier() : iString();
    std::vector<iString> branches;
    if (last) branches = last->OutputBranches();
    iString branchName = branch >= 0 && branch < static_cast<int>(branches.size())
                           ? branchFileName(branches[branch]) : iString();

    if (p_finalOutput.size() > 1) {
      iString input = branch < static_cast<int>(p_originalInput.size())
                        ? p_originalInput[branch] : output;
      return "./" + Filename(input).Basename() + "." + modifier + "." + extension;
    }

    if (output.empty()) {
      iString base = "./" + (p_originalInput.empty() ? iString()
                                                     : Filename(p_originalInput[0]).Basename());
      if (!addModifiers || branches.size() == 1) return base + "." + extension;
      return base + "." + branchName + "." + extension;
    }

    if (!addModifiers) return output;
    Filename name(output);
    return name.Path() + "/" + name.Basename() + "." + branchName + "." + extension;
  }


  /**
   * The form of a branch name that goes into file names. A branch of an
   * input list file is named after the list's expanded name, a blank and
   * the line number; in file names that start is the list's base name
   * followed directly by the number, so that no folder of the list enters a
   * file name. Other branch names are taken as they are.
   */
  iString Pipeline::branchFileName(iString const &branch) const {
    for (iString const &list : p_inputLists) {
      std::string start = list + " ";
      if (branch.compare(0, start.size(), start) == 0) {
        return Filename(list).Basename() + branch.substr(start.size());
      }
    }
    return branch;
  }


  //! Takes the band step off the end of the pipeline and deletes it.
  void Pipeline::removeBandStep() {
    delete p_apps.back();
    p_apps.pop_back();
    p_appIdentifiers.pop_back();
    if (PipelineApplication *last = lastProgram()) last->SetNext(nullptr);
    p_addedCubeatt = false;
  }


  /**
   * Refuses temporary names that are also kept files of the pipeline: an
   * original input, an input list or a final output. A run would overwrite
   * such a file and then remove it.
   */
  void Pipeline::checkTemporaries(std::vector<iString> const &temporaries) {
    std::vector<iString> kept = p_originalInput;
    kept.insert(kept.end(), p_inputLists.begin(), p_inputLists.end());
    kept.insert(kept.end(), p_finalOutput.begin(), p_finalOutput.end());
    for (PipelineApplication *app : p_apps) {
      if (!app || !app->Enabled() || !app->LastApplicationWithOutput()) continue;
      kept.insert(kept.end(), app->p_outputs.begin(), app->p_outputs.end());
    }

    for (iString const &temporary : temporaries) {
      std::string name = comparable(temporary);
      for (iString const &file : kept) {
        if (file.empty() || comparable(file) != name) continue;
        throw programmerError("There is a conflict with the temporary file naming. The temporary "
                              "file [" + temporary + "] is also an input or output of the "
                              "pipeline.", __LINE__);
      }
    }
  }


  /**
   * Links the pipeline before a run or a listing: hands band selections to
   * the first program that supports them (or appends the band step), lets
   * every program build its command texts in order and checks the result.
   */
  void Pipeline::Prepare() {
    if (p_apps.empty()) throw noOutputError(__LINE__);

    while (true) {
      bool bandsPending = false;
      for (iString const &bands : p_virtualBands) {
        if (!bands.empty()) bandsPending = true;
      }

      std::vector<iString> temporaries;
      bool firstMet = false;
      bool restart = false;
      for (size_t i = 0; i < p_apps.size() && !restart; i++) {
        PipelineApplication *app = p_apps[i];
        if (!app) continue;

        if (bandsPending && app->SupportsVirtualBands()) {
          if (i != 0 && p_originalInput.size() > 1) {
            throw programmerError("If multiple original inputs were set in the pipeline, the "
                                  "first application must support virtual bands.", __LINE__);
          }
          app->SetVirtualBands(p_virtualBands);
          if (p_addedCubeatt && app != p_apps.back()) {
            removeBandStep();
            restart = true;
            continue;
          }
          bandsPending = false;
        }
        else {
          app->SetVirtualBands(std::vector<iString>());
        }

        app->BuildParamString();
        for (iString const &temporary : app->TemporaryFiles()) {
          if (temporary.find("blank") == std::string::npos) temporaries.push_back(temporary);
        }

        if (app->Enabled() && !firstMet) {
          firstMet = true;
          if (app->InputBranches().size() != OriginalBranches().size()) {
            throw programmerError("The program [" + app->Name() + "] can not be the first in "
                                  "the pipeline because it must be run multiple times with "
                                  "unspecified varying inputs", __LINE__);
          }
        }
      }
      if (restart) continue;

      if (!firstMet) {
        throw programmerError("No applications are enabled in the pipeline", __LINE__);
      }

      for (size_t j = 0; j < temporaries.size(); j++) {
        for (size_t k = j + 1; k < temporaries.size(); k++) {
          if (temporaries[j] == temporaries[k]) {
            throw programmerError("There is a conflict with the temporary file naming. The "
                                  "temporary file [" + temporaries[j] + "] is created twice.",
                                  __LINE__);
          }
        }
      }
      checkTemporaries(temporaries);

      if (bandsPending) {
        AddToPipeline("layerset", c_bandStepIdentifier);
        PipelineApplication &bandStep = Application(iString(c_bandStepIdentifier));
        bandStep.SetInputParameter("FROM", true);
        bandStep.SetOutputParameter("TO", "final", "cub");
        p_addedCubeatt = true;
      }

      // The band step has built nothing yet: its outputs are those of the step before.
      PipelineApplication *last = lastProgram();
      if (!last || last->GetOutputs().empty()) throw noOutputError(__LINE__);
      if (!bandsPending) return;
    }
  }


  /**
   * Runs the programs from the entry after the last pause reached, up to the
   * next pause or the end, then removes the temporary files unless they are
   * kept. A failing program stops the run unless failures may be passed
   * over.
   */
  void Pipeline::Run() {
    Prepare();

    int start = p_pausePosition + 1;
    p_pausePosition = start;
    for (int i = start; i < static_cast<int>(p_apps.size()); i++) {
      PipelineApplication *app = p_apps[i];
      if (!app) {
        p_pausePosition = i;
        return;
      }
      if (!app->Enabled()) continue;

      std::vector<iString> const &texts = app->ParamStrings();
      for (size_t t = 0; t < texts.size(); t++) {
        if (isListDirective(texts[t])) {
          PipelineApplication::PlannedList const *planned =
              app->plannedList(static_cast<int>(t));
          if (!planned) continue;
          TextFile list(planned->file, "overwrite", "");
          for (iString const &line : planned->lines) list.PutLine(line);
          list.Close();
          continue;
        }

        try {
          ProgramLauncher::RunOrvaProgram(app->Name(), texts[t]);
        }
        catch (iException &) {
          if (!p_continue && !app->ContinueOnError()) {
            std::string report = iException::Errors();
            throw programmerError(report, __LINE__);
          }
          std::cerr << iException::Errors() << std::endl;
          iException::Clear();
          std::cerr << "Continuing ......" << std::endl;
        }
      }
    }

    if (!p_keepTemporary) {
      for (PipelineApplication *app : p_apps) {
        if (!app || !app->Enabled()) continue;
        for (iString const &temporary : app->TemporaryFiles()) {
          if (temporary.find("blank") != std::string::npos) continue;
          // The file as the program that wrote it expanded the name.
          std::remove(Filename(temporary).Expanded().c_str());
        }
      }
    }
    p_pausePosition = -1;
  }


  /**
   * Lists the prepared pipeline as the shell commands it amounts to: one
   * line per program run, an echo per list file and, unless temporary files
   * are kept, an rm per temporary file.
   */
  std::ostream &operator<<(std::ostream &os, Pipeline &pipeline) {
    pipeline.Prepare();

    iString banner = "PIPELINE -------> " + pipeline.p_name + " <------- PIPELINE";
    if (!pipeline.p_name.empty()) os << banner << std::endl;

    for (PipelineApplication *app : pipeline.p_apps) {
      if (!app || !app->Enabled()) continue;
      std::vector<iString> const &texts = app->ParamStrings();
      for (size_t t = 0; t < texts.size(); t++) {
        if (!isListDirective(texts[t])) {
          os << app->Name() << " " << texts[t] << std::endl;
          continue;
        }
        PipelineApplication::PlannedList const *planned = app->plannedList(static_cast<int>(t));
        if (!planned) continue;
        iString file = planned->file;
        iString rest = texts[t].substr(7 + file.size() + 1);
        os << "echo " << rest << " > " << file << std::endl;
      }
    }

    if (!pipeline.p_keepTemporary) {
      for (PipelineApplication *app : pipeline.p_apps) {
        if (!app || !app->Enabled()) continue;
        for (iString const &temporary : app->TemporaryFiles()) {
          if (temporary.find("blank") == std::string::npos) os << "rm " << temporary << std::endl;
        }
      }
    }

    if (!pipeline.p_name.empty()) os << banner << std::endl;
    return os;
  }
}
