#include "Process.h"

#include <exception>
#include <memory>

#include <QFile>

#include "Application.h"
#include "Blob.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "Filename.h"
#include "History.h"
#include "iException.h"
#include "iString.h"
#include "LineManager.h"
#include "OriginalLabel.h"
#include "Preference.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "Statistics.h"
#include "UserInterface.h"

namespace Orva {

  namespace {
    //! The first value of an object's Name keyword.
    std::string blobName(const PvlObject &object) {
      return object.FindKeyword("Name")[0];
    }

    //! How an error names a cube: by its parameter, else by its file.
    std::string named(const std::string &parameter, const std::string &file) {
      return "[" + (parameter.empty() ? file : parameter) + "]";
    }

    /**
     * The refusal of an output stored in a file of another cube of the run
     * (`other`, named with its kind), and why.
     */
    iException &sameFileAs(const std::string &output, const std::string &other,
                           const std::string &file, const std::string &why, int line) {
      std::string msg = "The output " + output + " names the same file [" + file + "] as the " +
                        other + "; choose another output file, as " + why;
      return iException::Message(iException::UserError, msg, "Process", line);
    }

    //! The refusal of an output that would replace an input the run reads.
    iException &sameAsInput(const std::string &output, const std::string &input,
                            const std::string &file, int line) {
      return sameFileAs(output, "input " + input, file,
                        "writing it would destroy the input the run reads", line);
    }

    //! The refusal of a second output stored in a file of an output made before.
    iException &sameAsOutput(const std::string &output, const std::string &other,
                             const std::string &file, int line) {
      return sameFileAs(output, "output " + other, file,
                        "the two outputs would write over each other", line);
    }

    //! The error of a cube size that is not positive.
    iException &invalidSize(int ns, int nl, int nb, int line) {
      std::string msg = "Invalid cube size specifications [ns=" + iString(ns) + ",nl=" +
                        iString(nl) + ",nb=" + iString(nb) + "]";
      return iException::Message(iException::ProgrammerError, msg, "Process", line);
    }
  }


  //! A process without cubes, progress text "Working", every propagation on.
  Process::Process() {
    p_progress = new Progress();
    p_progress->SetText("Working");
    p_propagateLabels = true;
    p_propagateTables = true;
    p_propagatePolygons = true;
    p_propagateHistory = true;
    p_propagateOriginalLabel = true;
  }


  /**
   * Closes and deletes every cube still held, then the statistics and the
   * progress. A destructor cannot raise: a cube whose label cannot be
   * written reports that on standard error as it is deleted.
   */
  Process::~Process() {
    for (Cube *cube : p_inputCubes) delete cube;
    p_inputCubes.clear();
    for (Cube *cube : p_outputCubes) delete cube;
    p_outputCubes.clear();

    for (std::vector<Statistics *> &band : p_bandStats) {
      for (Statistics *stats : band) delete stats;
    }
    for (Statistics *stats : p_cubeStats) delete stats;
    delete p_progress;
  }


  /**
   * Adds a cube the caller has opened; the process owns it from now on. No
   * requirement is tested.
   */
  void Process::SetInputCube(Cube *inCube) {
    if (inCube == nullptr || !inCube->isOpen()) {
      throw iException::Message(iException::UserError, "Input cube does not exist",
                                "Process", __LINE__);
    }
    refuseOutputAsInput(CubeFiles(*inCube), "");
    p_inputCubes.push_back(inCube);
  }


  /**
   * Opens the cube named by a program parameter, with the parameter's input
   * attribute, and adds it as SetInputCube(fname, att, requirements) does.
   */
  Cube *Process::SetInputCube(const std::string &parameter, const int requirements) {
    UserInterface &ui = Application::GetUserInterface();
    std::string fname = ui.GetFilename(parameter, "");
    DidoDidributeInput &att = ui.GetInputAttribute(parameter);
    return openInput(fname, att, requirements, parameter);
  }


  /**
   * Opens a cube with the attribute's band selection, read-write when the
   * requirements hold OpenReadWrite, tests the size requirements against the
   * first input and appends it. A cube that cannot be opened or fails a
   * requirement is deleted and not added.
   */
  Cube *Process::SetInputCube(const std::string &fname, const DidoDidributeInput &att,
                              int requirements) {
    return openInput(fname, att, requirements, "");
  }


  //! SetInputCube by name, the parameter that named the cube (or none) kept for messages.
  Cube *Process::openInput(const std::string &fname, const DidoDidributeInput &att,
                           int requirements, const std::string &parameter) {
    // An output of this run does not open as a cube before it is closed (its
    // label is written then), so the name the cube would be opened by is
    // compared first; the files of the opened cube are compared below.
    std::vector<std::string> names{Filename(fname).Expanded()};
    Filename withCub(fname);
    withCub.AddExtension("cub");
    names.push_back(withCub.Expanded());
    refuseOutputAsInput(names, parameter);

    std::unique_ptr<Cube> cube(new Cube());
    std::vector<std::string> bands = att.Bands();
    if (!bands.empty()) cube->setVirtualBands(bands);
    cube->open(fname, (requirements & OpenReadWrite) ? "rw" : "r");

    checkRequirements(cube.get(), fname, requirements);
    refuseOutputAsInput(CubeFiles(*cube), parameter);

    p_inputCubes.push_back(cube.get());
    if (!parameter.empty()) p_cubeParameters[cube.get()] = parameter;
    return cube.release();
  }


  /**
   * Refuses, before any file is written, an output whose files include a
   * file of an input of the run (an input cube's label or data file, or
   * another input file): the output would destroy what the run reads. The
   * files are compared as files, so other spellings and links count too.
   * `output` is the output's parameter, or empty when it has none.
   */
  void Process::RefuseInputAsOutput(const std::vector<std::string> &outputFiles,
                                    const std::string &output) const {
    for (const std::string &out : outputFiles) {
      std::string in;
      if (Cube *input = sharing(out, p_inputCubes, in)) {
        throw sameAsInput(named(output, out), nameOf(input), in, __LINE__);
      }
      for (const std::string &in : p_inputFiles) {
        if (SameFile(out, in)) throw sameAsInput(named(output, out), "[" + in + "]", in, __LINE__);
      }
    }
  }


  /**
   * Refuses an output whose files include a file of an output cube already
   * made by the run: one file cannot hold both, and each cube would write
   * its pixels and its label over the other's.
   */
  void Process::RefuseSecondOutput(const std::vector<std::string> &outputFiles,
                                   const std::string &output) const {
    for (const std::string &out : outputFiles) {
      std::string file;
      if (Cube *earlier = sharing(out, p_outputCubes, file)) {
        throw sameAsOutput(named(output, out), nameOf(earlier), file, __LINE__);
      }
    }
  }


  //! Refuses an input whose files include a file of an output cube already set (a mosaic, say).
  void Process::refuseOutputAsInput(const std::vector<std::string> &inputFiles,
                                    const std::string &parameter) const {
    for (const std::string &in : inputFiles) {
      std::string out;
      if (Cube *output = sharing(in, p_outputCubes, out)) {
        throw sameAsInput(nameOf(output), named(parameter, in), in, __LINE__);
      }
    }
  }


  //! The first cube that the file is a file of, with its name for the file in shared; or null.
  Cube *Process::sharing(const std::string &file, const std::vector<Cube *> &cubes,
                         std::string &shared) {
    for (Cube *cube : cubes) {
      for (const std::string &own : CubeFiles(*cube)) {
        if (SameFile(file, own)) {
          shared = own;
          return cube;
        }
      }
    }
    return nullptr;
  }


  //! The files of an open cube: its label file, and its data file when detached.
  std::vector<std::string> Process::CubeFiles(Cube &cube) {
    std::vector<std::string> files{cube.getFilename()};
    if (QFile *data = cube.getDataFile()) {
      std::string name = Filename::ToStd(data->fileName());
      if (name != files[0]) files.push_back(name);
    }
    return files;
  }


  //! The files of an existing cube, opened read-only to find them, by the name it opens by.
  std::vector<std::string> Process::CubeFiles(const std::string &name) {
    Cube existing;
    existing.open(name, "r");
    return CubeFiles(existing);
  }


  //! A cube of this process as an error names it: by its parameter, else by its file.
  std::string Process::nameOf(const Cube *cube) const {
    std::map<const Cube *, std::string>::const_iterator found = p_cubeParameters.find(cube);
    return named(found == p_cubeParameters.end() ? std::string() : found->second,
                 cube->getFilename());
  }


  //! Drops the parameter names of cubes that leave the process.
  void Process::forget(const std::vector<Cube *> &cubes) {
    for (Cube *cube : cubes) p_cubeParameters.erase(cube);
  }


  //! The size tests of SetInputCube, in the order of the requirement rules.
  void Process::checkRequirements(Cube *cube, const std::string &fname,
                                  int requirements) const {
    Cube *first = p_inputCubes.empty() ? nullptr : p_inputCubes[0];

    if ((requirements & RequireEachMatchOrOne) && first) {
      if (cube->getLineCount() != 1 && cube->getLineCount() != first->getLineCount()) {
        std::string msg = "The number of lines in the secondary input cubes must match "
                          "the primary input cube or be exactly one";
        throw iException::Message(iException::UserError, msg, "Process", __LINE__);
      }
      if (cube->getSampleCount() != 1 && cube->getSampleCount() != first->getSampleCount()) {
        std::string msg = "The number of samples in the secondary input cubes must match "
                          "the primary input cube or be exactly one";
        throw iException::Message(iException::UserError, msg, "Process", __LINE__);
      }
      if (cube->getBandCount() != 1 && cube->getBandCount() != first->getBandCount()) {
        std::string msg = "The number of bands in the secondary input cubes must match "
                          "the primary input cube or be exactly one";
        throw iException::Message(iException::UserError, msg, "Process", __LINE__);
      }
      return;
    }

    if ((requirements & (RequireSameSize | RequireSameSpatialSize)) && first) {
      if (cube->getLineCount() != first->getLineCount()) {
        throw iException::Message(iException::UserError,
                                  "The number of lines in the input cubes must match",
                                  "Process", __LINE__);
      }
      if (cube->getSampleCount() != first->getSampleCount()) {
        throw iException::Message(iException::UserError,
                                  "The number of samples in the input cubes must match",
                                  "Process", __LINE__);
      }
      if ((requirements & RequireSameSize) &&
          cube->getBandCount() != first->getBandCount()) {
        throw iException::Message(iException::UserError,
                                  "The number of bands in the input cubes must match",
                                  "Process", __LINE__);
      }
    }

    if ((requirements & RequireOneBand) && cube->getBandCount() != 1) {
      throw iException::Message(iException::UserError,
                                "Input cube [" + fname + "] must have one band",
                                "Process", __LINE__);
    }

    if ((requirements & RequireBandsMatchOrOne) && first &&
        cube->getBandCount() != 1 && cube->getBandCount() != first->getBandCount()) {
      std::string msg = "The number of bands in the secondary input cubes must match "
                        "the primary input cube or be exactly one";
      throw iException::Message(iException::UserError, msg, "Process", __LINE__);
    }
  }


  /**
   * Creates the output cube named by a program parameter with the first
   * input's samples, lines and bands.
   */
  Cube *Process::SetOutputCube(const std::string &parameter) {
    if (p_inputCubes.empty()) {
      std::string msg = "No input images have been selected ... therefore the output "
                        "image size can not be determined";
      throw iException::Message(iException::ProgrammerError, msg, "Process", __LINE__);
    }
    Cube *first = p_inputCubes[0];
    return SetOutputCube(parameter, first->getSampleCount(), first->getLineCount(),
                         first->getBandCount());
  }


  /**
   * Creates the output cube named by a program parameter, with the
   * parameter's output attribute and the given size. The size is tested
   * before the parameter is read.
   */
  Cube *Process::SetOutputCube(const std::string &parameter, const int ns, const int nl,
                               const int nb) {
    if (ns <= 0 || nl <= 0 || nb <= 0) throw invalidSize(ns, nl, nb, __LINE__);

    UserInterface &ui = Application::GetUserInterface();
    std::string fname = ui.GetFilename(parameter, "");
    DidoDidributeOutput &att = ui.GetOutputAttribute(parameter);
    return createOutput(fname, att, ns, nl, nb, parameter);
  }


  /**
   * Creates an output cube of ns x nl x nb with the attribute's layout, byte
   * order, label attachment, pixel type and range, copies what the
   * propagation switches allow from the first input and writes this run's
   * history. A cube that fails on the way is deleted and not added.
   */
  Cube *Process::SetOutputCube(const std::string &fname, const DidoDidributeOutput &att,
                               const int ns, const int nl, const int nb) {
    return createOutput(fname, att, ns, nl, nb, "");
  }


  //! SetOutputCube by name, the parameter that named the cube (or none) kept for messages.
  Cube *Process::createOutput(const std::string &fname, const DidoDidributeOutput &att,
                              int ns, int nl, int nb, const std::string &parameter) {
    if (ns <= 0 || nl <= 0 || nb <= 0) throw invalidSize(ns, nl, nb, __LINE__);

    // The files the cube will be created as (the names Cube::create gives
    // them): none may be a file the run reads or an output made before.
    Filename dataFile(fname);
    dataFile.AddExtension("cub");
    std::vector<std::string> files{dataFile.Expanded()};
    if (att.Attachment() == DidoDidributeOutput::Detached) {
      Filename labelFile(dataFile);
      labelFile.RemoveExtension();
      labelFile.AddExtension("lbl");
      files.push_back(labelFile.Expanded());
    }
    RefuseInputAsOutput(files, parameter);
    RefuseSecondOutput(files, parameter);

    Cube *first = p_inputCubes.empty() ? nullptr : p_inputCubes[0];

    std::unique_ptr<Cube> cube(new Cube());
    cube->setDimensions(ns, nl, nb);
    cube->setByteOrder(att.ByteOrder());
    cube->setFormat(att.FileFormat());
    cube->setLabelsAttached(att.Attachment() != DidoDidributeOutput::Detached);

    if (!att.PropagatePixelType()) {
      cube->setPixelType(att.PixelType());
    }
    else if (first) {
      cube->setPixelType(first->getPixelType());
    }
    else {
      std::string msg = "You told me to propagate PixelType from input to output cube but "
                        "there are no input cubes loaded";
      throw iException::Message(iException::ProgrammerError, msg, "Process", __LINE__);
    }

    PixelType type = cube->getPixelType();
    if (att.RangeSet()) {
      cube->setMinMax(att.Minimum(), att.Maximum());
    }
    else if (type == Real) {
      cube->setBaseMultiplier(0.0, 1.0);
    }
    else if (!first) {
      std::string msg = "You told me to propagate base/multiplier from input to output "
                        "cube but there are no input cubes loaded";
      throw iException::Message(iException::ProgrammerError, msg, "Process", __LINE__);
    }
    else if (type < first->getPixelType()) {
      if (type == Real || type == UnsignedByte || type == SignedWord) {
        std::string msg = "You've chosen to reduce your output PixelType for [" + fname +
                          "] you must specify the output pixel range too";
        throw iException::Message(iException::UserError, msg, "Process", __LINE__);
      }
      std::string msg = "Looks like your refactoring to add different pixel types you'll "
                        "need to make changes here";
      throw iException::Message(iException::ProgrammerError, msg, "Process", __LINE__);
    }
    else {
      cube->setBaseMultiplier(first->getBase(), first->getMultiplier());
    }

    if (first) {
      int wanted = first->getLabelSize(true) + 6144;
      if (cube->getLabelSize() < wanted) cube->setLabelSize(wanted);
    }

    cube->create(fname);
    propagate(cube.get());
    WriteHistory(*cube);

    p_outputCubes.push_back(cube.get());
    if (!parameter.empty()) p_cubeParameters[cube.get()] = parameter;
    return cube.release();
  }


  //! Copies the first input's label groups and blobs into a new output cube.
  void Process::propagate(Cube *cube) {
    if (p_inputCubes.empty()) return;
    Cube *first = p_inputCubes[0];
    Pvl &inLabel = *first->getLabel();
    Pvl &outLabel = *cube->getLabel();

    if (p_propagateLabels) {
      PvlObject &inCube = inLabel.FindObject("OrvaCube");
      PvlObject &outCube = outLabel.FindObject("OrvaCube");
      for (int g = 0; g < inCube.Groups(); g++) outCube.AddGroup(inCube.Group(g));
      if (inLabel.HasObject("NaifKeywords")) {
        outLabel.AddObject(inLabel.FindObject("NaifKeywords"));
      }
    }

    // Tables, then polygons, then the original label, each in label order.
    if (p_propagateTables) copyBlobs(first, cube, "Table");
    if (p_propagatePolygons) copyBlobs(first, cube, "Polygon");
    if (p_propagateOriginalLabel) {
      for (int i = 0; i < inLabel.Objects(); i++) {
        if (!inLabel.Object(i).IsNamed("OriginalLabel")) continue;
        OriginalLabel original;
        first->read(original);
        cube->write(original);
      }
    }
  }


  //! Copies every blob of a type from one cube to another, named as in the source label.
  void Process::copyBlobs(Cube *from, Cube *to, const std::string &type) {
    Pvl &label = *from->getLabel();
    for (int i = 0; i < label.Objects(); i++) {
      if (!label.Object(i).IsNamed(type)) continue;
      Blob blob(blobName(label.Object(i)), type);
      from->read(blob);
      to->write(blob);
    }
  }


  /**
   * Writes this run's history entry into a cube: added to every History
   * blob of the first input, or, when the first input has none, as a new
   * History blob named "OrvaCube". Nothing is written with the history
   * switch off or without a running Application.
   */
  void Process::WriteHistory(Cube &cube) {
    if (!p_propagateHistory || iApp == nullptr) return;

    bool written = false;
    if (!p_inputCubes.empty()) {
      Cube *first = p_inputCubes[0];
      Pvl &inLabel = *first->getLabel();
      for (int i = 0; i < inLabel.Objects(); i++) {
        const PvlObject &object = inLabel.Object(i);
        if (!object.IsNamed("History")) continue;
        History history(blobName(object));
        first->read(history);
        history.AddEntry();
        cube.write(history);
        written = true;
      }
    }

    if (!written) {
      History history("OrvaCube");
      history.AddEntry();
      cube.write(history);
    }
  }


  //! Turns the copy of the first input's label groups on or off.
  void Process::PropagateLabels(const bool prop) {
    p_propagateLabels = prop;
  }


  /**
   * Appends the groups of another cube file's OrvaCube object, and its
   * NaifKeywords object, to every output cube. Nothing is replaced.
   */
  void Process::PropagateLabels(const std::string &cube) {
    Pvl label(Filename(cube).Expanded());
    PvlObject &source = label.FindObject("OrvaCube");
    bool hasNaif = label.HasObject("NaifKeywords");

    for (Cube *out : p_outputCubes) {
      Pvl &outLabel = *out->getLabel();
      PvlObject &outCube = outLabel.FindObject("OrvaCube");
      for (int g = 0; g < source.Groups(); g++) outCube.AddGroup(source.Group(g));
      if (hasNaif) outLabel.AddObject(label.FindObject("NaifKeywords"));
    }
  }


  //! Turns the copy of the first input's Table blobs on or off.
  void Process::PropagateTables(const bool prop) {
    p_propagateTables = prop;
  }


  //! Turns the copy of the first input's Polygon blobs on or off.
  void Process::PropagatePolygons(const bool prop) {
    p_propagatePolygons = prop;
  }


  //! Turns the writing of this run's history entry on or off.
  void Process::PropagateHistory(const bool prop) {
    p_propagateHistory = prop;
  }


  //! Turns the copy of the first input's original label on or off.
  void Process::PropagateOriginalLabel(const bool prop) {
    p_propagateOriginalLabel = prop;
  }


  /**
   * Computes the statistics of every band of every input cube and of each
   * input cube as a whole, line by line with a progress of its own per cube.
   * Each call appends a further set.
   */
  void Process::CalculateStatistics() {
    int count = (int) p_inputCubes.size();
    for (int i = 0; i < count; i++) {
      Cube *cube = p_inputCubes[i];
      int lines = cube->getLineCount();
      int bands = cube->getBandCount();

      Progress progress;
      progress.SetText("Calculating statistics for cube " + iString(i + 1) + " of " +
                       iString(count));
      progress.SetMaximumSteps(lines * bands);
      progress.CheckStatus();

      std::unique_ptr<Statistics> cubeStats(new Statistics());
      std::vector<Statistics *> bandStats;
      try {
        LineManager line(*cube);
        for (int b = 1; b <= bands; b++) {
          bandStats.push_back(new Statistics());
          for (int l = 1; l <= lines; l++) {
            line.SetLine(l, b);
            cube->read(line);
            bandStats.back()->AddData(line.DoubleBuffer(), line.size());
            cubeStats->AddData(line.DoubleBuffer(), line.size());
            progress.CheckStatus();
          }
        }
      }
      catch (...) {
        for (Statistics *stats : bandStats) delete stats;
        throw;
      }

      p_bandStats.push_back(bandStats);
      p_cubeStats.push_back(cubeStats.release());
    }
  }


  /**
   * The expanded path of a file in a mission's data area: the directory of
   * the keyword of that name in the preference group DataDirectory, with
   * the run of "?" in the file resolved to the highest existing version
   * when asked.
   */
  std::string Process::MissionData(const std::string &mission, const std::string &file,
                                   bool highestVersion) {
    PvlGroup const &dataDir = Preference::Preferences().FindGroup("DataDirectory");
    iString dir = dataDir.FindKeyword(mission)[0];

    if (!Filename(dir).Exists()) {
      std::string msg = "Data directory for mission [" + mission + "] is not installed at "
                        "your site";
      throw iException::Message(iException::IoError, msg, "Process", __LINE__);
    }

    Filename name(dir + "/" + file);
    if (highestVersion) name.HighestVersion();
    return name.Expanded();
  }


  //! Closes and deletes every input and output cube.
  void Process::EndProcess() {
    Process::ClearInputCubes();
    Process::ClearOutputCubes();
  }


  //! Closes every input cube (keeping its files), deletes it and empties the list.
  void Process::ClearInputCubes() {
    forget(p_inputCubes);
    closeAll(p_inputCubes);
  }


  //! Closes every output cube (keeping its files), deletes it and empties the list.
  void Process::ClearOutputCubes() {
    forget(p_outputCubes);
    closeAll(p_outputCubes);
  }


  /**
   * Closes and deletes every cube of a list and empties it. A cube whose
   * label cannot be written does not stop the others; the first such error
   * is raised once every cube is gone.
   */
  void Process::closeAll(std::vector<Cube *> &cubes) {
    std::vector<Cube *> list;
    list.swap(cubes);

    std::exception_ptr error;
    for (Cube *cube : list) {
      try {
        cube->close(false);
      }
      catch (iException &) {
        if (!error) error = std::current_exception();
      }
      delete cube;
    }

    if (error) std::rethrow_exception(error);
  }
}
