#include "ProcessByBrick.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "Brick.h"
#include "Buffer.h"
#include "Cube.h"
#include "iException.h"
#include "ProcessCubeChecks.h"
#include "iString.h"
#include "Progress.h"

namespace Orva {

  namespace {
    //! A run's step count, which the progress and the callers count in an int.
    int stepCount(long long positions) {
      if (positions > INT_MAX) {
        std::string msg = "The brick walk has [" + iString(positions) +
                          "] positions, more than one run can count; use larger bricks";
        throw iException::Message(iException::ProgrammerError, msg, "ProcessByBrick",
                                  __LINE__);
      }
      return (int) positions;
    }

    //! Deletes the bricks of a list and empties it.
    void freeBricks(std::vector<Brick *> &bricks) {
      for (Brick *brick : bricks) delete brick;
      bricks.clear();
    }
  }


  //! A brick process without cubes and sizes, wrap off.
  ProcessByBrick::ProcessByBrick() {
    p_wrapOption = false;
    p_inputBrickSizeSet = false;
    p_outputBrickSizeSet = false;
  }


  ProcessByBrick::~ProcessByBrick() {
  }


  //! Adds a cube the caller has opened, as Process::SetInputCube(Cube*) does.
  void ProcessByBrick::SetInputCube(Cube *inCube) {
    Process::SetInputCube(inCube);
  }


  //! Process::SetInputCube by parameter with RequireEachMatchOrOne added.
  Cube *ProcessByBrick::SetInputCube(const std::string &parameter, int requirements) {
    return Process::SetInputCube(parameter, requirements | RequireEachMatchOrOne);
  }


  //! Process::SetInputCube by file name with RequireEachMatchOrOne added.
  Cube *ProcessByBrick::SetInputCube(const std::string &fname, const DidoDidributeInput &att,
                                     int requirements) {
    return Process::SetInputCube(fname, att, requirements | RequireEachMatchOrOne);
  }


  //! One brick size for every input and output cube.
  void ProcessByBrick::SetBrickSize(int ns, int nl, int nb) {
    SetInputBrickSize(ns, nl, nb);
    SetOutputBrickSize(ns, nl, nb);
  }


  //! One brick size for every input cube.
  void ProcessByBrick::SetInputBrickSize(int ns, int nl, int nb) {
    setSizes(p_inputBrickSamples, p_inputBrickLines, p_inputBrickBands,
             (int) p_inputCubes.size(), ns, nl, nb);
    p_inputBrickSizeSet = true;
  }


  /**
   * The brick size of one input cube: 0 is the default entry, 1 to N the
   * input cubes in the order they were added.
   */
  void ProcessByBrick::SetInputBrickSize(int ns, int nl, int nb, int cube) {
    setCubeSize(p_inputBrickSamples, p_inputBrickLines, p_inputBrickBands,
                (int) p_inputCubes.size(), ns, nl, nb, cube);
    p_inputBrickSizeSet = true;
  }


  //! One brick size for every output cube.
  void ProcessByBrick::SetOutputBrickSize(int ns, int nl, int nb) {
    setSizes(p_outputBrickSamples, p_outputBrickLines, p_outputBrickBands,
             (int) p_outputCubes.size(), ns, nl, nb);
    p_outputBrickSizeSet = true;
  }


  //! The brick size of one output cube, numbered as for the inputs.
  void ProcessByBrick::SetOutputBrickSize(int ns, int nl, int nb, int cube) {
    setCubeSize(p_outputBrickSamples, p_outputBrickLines, p_outputBrickBands,
                (int) p_outputCubes.size(), ns, nl, nb, cube);
    p_outputBrickSizeSet = true;
  }


  //! Every entry of the three lists, count + 1 of them, the given size.
  void ProcessByBrick::setSizes(std::vector<int> &samples, std::vector<int> &lines,
                                std::vector<int> &bands, int count, int ns, int nl, int nb) {
    samples.assign(count + 1, ns);
    lines.assign(count + 1, nl);
    bands.assign(count + 1, nb);
  }


  /**
   * Brings the three lists to count + 1 entries (an empty list is filled
   * with the new size, a longer one cut, a shorter one filled with its entry
   * 0) and sets the entry of the cube.
   */
  void ProcessByBrick::setCubeSize(std::vector<int> &samples, std::vector<int> &lines,
                                   std::vector<int> &bands, int count, int ns, int nl,
                                   int nb, int cube) {
    if (cube < 0 || cube > count) {
      throw iException::Message(iException::ProgrammerError,
                                "The specified cube is out of range", "ProcessByBrick",
                                __LINE__);
    }

    if (samples.empty()) {
      setSizes(samples, lines, bands, count, ns, nl, nb);
    }
    else {
      samples.resize(count + 1, samples[0]);
      lines.resize(count + 1, lines[0]);
      bands.resize(count + 1, bands[0]);
    }

    samples[cube] = ns;
    lines[cube] = nl;
    bands[cube] = nb;
  }


  /**
   * Makes a size list cover count cubes. A list of entry 0 alone, or one
   * whose entries are all the same, covers every cube with that size. A list
   * with sizes of its own for fewer cubes than there are leaves the others
   * without a size: a run then cannot start.
   */
  void ProcessByBrick::spread(std::vector<int> &sizes, int count, const char *kind) {
    if ((int) sizes.size() >= count + 1) return;

    bool uniform = std::all_of(sizes.begin(), sizes.end(),
                               [&sizes](int size) { return size == sizes[0]; });
    if (!uniform) {
      std::string msg = std::string("The ") + kind + " brick sizes were set for [" +
                        iString((int) sizes.size() - 1) + "] cubes but there are [" +
                        iString(count) + "] " + kind + " cubes: set the brick size of "
                        "every " + kind + " cube";
      throw iException::Message(iException::ProgrammerError, msg, "ProcessByBrick",
                                __LINE__);
    }
    sizes.resize(count + 1, sizes[0]);
  }


  //! Makes the input size lists cover every input cube.
  void ProcessByBrick::spreadInputSizes() {
    int count = (int) p_inputCubes.size();
    spread(p_inputBrickSamples, count, "input");
    spread(p_inputBrickLines, count, "input");
    spread(p_inputBrickBands, count, "input");
  }


  //! Makes the output size lists cover every output cube.
  void ProcessByBrick::spreadOutputSizes() {
    int count = (int) p_outputCubes.size();
    spread(p_outputBrickSamples, count, "output");
    spread(p_outputBrickLines, count, "output");
    spread(p_outputBrickBands, count, "output");
  }


  //! With wrap on, each cube walks its own extent and list inputs start again.
  void ProcessByBrick::SetWrap(bool wrap) {
    p_wrapOption = wrap;
  }


  //! The largest sample, line and band counts of the cubes (0 for no cube).
  std::vector<int> ProcessByBrick::CalculateMaxDimensions(std::vector<Cube *> cubes) const {
    int maxSamples = 0;
    int maxLines = 0;
    int maxBands = 0;
    for (Cube *cube : cubes) {
      maxSamples = std::max(maxSamples, cube->getSampleCount());
      maxLines = std::max(maxLines, cube->getLineCount());
      maxBands = std::max(maxBands, cube->getBandCount());
    }
    return std::vector<int>{maxSamples, maxLines, maxBands};
  }


  /**
   * Sets up the in-place walk over the one cube of the process: the cube
   * and a new brick over its extent (the caller owns it). True when the cube
   * is an input, false when it is an output.
   */
  bool ProcessByBrick::ProcessInPlace(Cube **cube, Brick **bricks) {
    if (p_inputCubes.size() + p_outputCubes.size() != 1) {
      throw iException::Message(iException::ProgrammerError,
                                "You can only specify exactly one input or output cube",
                                "ProcessByBrick", __LINE__);
    }

    bool haveInput = !p_inputCubes.empty();
    if (haveInput) {
      if (!p_inputBrickSizeSet) {
        std::string msg = "Use the SetBrickSize() or SetInputBrickSize() method to set the "
                          "input brick size";
        throw iException::Message(iException::ProgrammerError, msg, "ProcessByBrick",
                                  __LINE__);
      }
      spreadInputSizes();
      *cube = p_inputCubes[0];
      *bricks = new Brick(**cube, p_inputBrickSamples[1], p_inputBrickLines[1],
                          p_inputBrickBands[1]);
    }
    else {
      if (!p_outputBrickSizeSet) {
        std::string msg = "Use the SetBrickSize() or SetOutputBrickSize() method to set the "
                          "output brick size";
        throw iException::Message(iException::ProgrammerError, msg, "ProcessByBrick",
                                  __LINE__);
      }
      spreadOutputSizes();
      *cube = p_outputCubes[0];
      *bricks = new Brick(**cube, p_outputBrickSamples[1], p_outputBrickLines[1],
                          p_outputBrickBands[1]);
    }

    try {
      stepCount((*bricks)->MaxMap());
    }
    catch (...) {
      delete *bricks;
      *bricks = nullptr;
      throw;
    }
    return haveInput;
  }


  /**
   * Sets up the walk from the one input to the one output: a new brick over
   * each (the caller owns them). Returns the larger of the two brick counts.
   */
  int ProcessByBrick::ProcessIO(Brick **ibrick, Brick **obrick) {
    ProcessCubeChecks::requireOneInputAndOutput(p_inputCubes.size(), p_outputCubes.size(),
                                                "ProcessByBrick");
    if (!p_inputBrickSizeSet || !p_outputBrickSizeSet) {
      std::string msg = "Use the SetBrickSize(), SetInputBrickSize(), or "
                        "SetOutputBrickSize() method to set the brick sizes";
      throw iException::Message(iException::ProgrammerError, msg, "ProcessByBrick",
                                __LINE__);
    }

    spreadOutputSizes();
    spreadInputSizes();

    Cube *in = p_inputCubes[0];
    Cube *out = p_outputCubes[0];

    std::unique_ptr<Brick> inBrick;
    std::unique_ptr<Brick> outBrick;
    if (p_wrapOption) {
      inBrick.reset(new Brick(in->getSampleCount(), in->getLineCount(), in->getBandCount(),
                              p_inputBrickSamples[1], p_inputBrickLines[1],
                              p_inputBrickBands[1], in->getPixelType()));
      outBrick.reset(new Brick(out->getSampleCount(), out->getLineCount(),
                               out->getBandCount(), p_outputBrickSamples[1],
                               p_outputBrickLines[1], p_outputBrickBands[1],
                               out->getPixelType()));
    }
    else {
      std::vector<int> maxDims = CalculateMaxDimensions(std::vector<Cube *>{in, out});
      inBrick.reset(new Brick(maxDims[0], maxDims[1], maxDims[2], p_inputBrickSamples[1],
                              p_inputBrickLines[1], p_inputBrickBands[1],
                              in->getPixelType()));
      outBrick.reset(new Brick(maxDims[0], maxDims[1], maxDims[2], p_outputBrickSamples[1],
                               p_outputBrickLines[1], p_outputBrickBands[1],
                               out->getPixelType()));
    }

    int count = stepCount(std::max(inBrick->MaxMap(), outBrick->MaxMap()));
    *ibrick = inBrick.release();
    *obrick = outBrick.release();
    return count;
  }


  /**
   * Sets up the walk over every input and output cube: a new brick per
   * cube, appended both to the buffer list and to the brick list of its
   * kind (the caller owns the bricks). Returns the largest brick count.
   */
  int ProcessByBrick::ProcessIOList(std::vector<Buffer *> &ibufs,
                                    std::vector<Buffer *> &obufs,
                                    std::vector<Brick *> &imgrs,
                                    std::vector<Brick *> &omgrs) {
    ProcessCubeChecks::requireSomeCube(p_inputCubes.size(), p_outputCubes.size(),
                                       "ProcessByBrick");
    if (!p_inputCubes.empty() && !p_inputBrickSizeSet) {
      std::string msg = "Use the SetBrickSize() or SetInputBrick() method to set the input "
                        "brick size(s)";
      throw iException::Message(iException::ProgrammerError, msg, "ProcessByBrick",
                                __LINE__);
    }
    if (!p_outputCubes.empty() && !p_outputBrickSizeSet) {
      std::string msg = "Use the SetBrickSize() or SetOutputBrick() method to set the output "
                        "brick size(s)";
      throw iException::Message(iException::ProgrammerError, msg, "ProcessByBrick",
                                __LINE__);
    }

    if (!p_inputCubes.empty()) spreadInputSizes();
    if (!p_outputCubes.empty()) spreadOutputSizes();

    std::vector<Cube *> all(p_inputCubes);
    all.insert(all.end(), p_outputCubes.begin(), p_outputCubes.end());
    std::vector<int> maxDims = CalculateMaxDimensions(all);

    std::vector<Brick *> inputs;
    std::vector<Brick *> outputs;
    long long most = 0;
    try {
      for (int k = 0; k < 2; k++) {
        const std::vector<Cube *> &cubes = (k == 0) ? p_inputCubes : p_outputCubes;
        std::vector<Brick *> &bricks = (k == 0) ? inputs : outputs;
        const std::vector<int> &bs = (k == 0) ? p_inputBrickSamples : p_outputBrickSamples;
        const std::vector<int> &bl = (k == 0) ? p_inputBrickLines : p_outputBrickLines;
        const std::vector<int> &bb = (k == 0) ? p_inputBrickBands : p_outputBrickBands;
        for (int i = 0; i < (int) cubes.size(); i++) {
          Cube *cube = cubes[i];
          Brick *brick;
          if (p_wrapOption) {
            brick = new Brick(cube->getSampleCount(), cube->getLineCount(),
                              cube->getBandCount(), bs[i + 1], bl[i + 1], bb[i + 1],
                              cube->getPixelType());
          }
          else {
            brick = new Brick(maxDims[0], maxDims[1], maxDims[2], bs[i + 1], bl[i + 1],
                              bb[i + 1], cube->getPixelType());
          }
          bricks.push_back(brick);
          most = std::max(most, brick->MaxMap());
        }
      }
      stepCount(most);
    }
    catch (...) {
      freeBricks(inputs);
      freeBricks(outputs);
      throw;
    }

    for (Brick *brick : inputs) {
      ibufs.push_back(brick);
      imgrs.push_back(brick);
    }
    for (Brick *brick : outputs) {
      obufs.push_back(brick);
      omgrs.push_back(brick);
    }
    return (int) most;
  }


  //! The in-place loop with a plain function.
  void ProcessByBrick::StartProcess(void funct(Buffer &inout)) {
    runInPlace(funct);
  }


  //! The one-to-one loop with a plain function.
  void ProcessByBrick::StartProcess(void funct(Buffer &in, Buffer &out)) {
    runIO(funct);
  }


  //! The list loop with a plain function.
  void ProcessByBrick::StartProcess(void funct(std::vector<Buffer *> &in,
                                               std::vector<Buffer *> &out)) {
    runIOList(funct);
  }


  /**
   * Walks the one cube brick by brick: an input brick is read, given to the
   * function and written back only when the cube is open read-write; an
   * output brick is given to the function unread and written.
   */
  void ProcessByBrick::runInPlace(const std::function<void(Buffer &)> &funct) {
    Cube *cube = nullptr;
    Brick *rawBrick = nullptr;
    bool haveInput = ProcessInPlace(&cube, &rawBrick);
    std::unique_ptr<Brick> brick(rawBrick);

    bool writeBack = !haveInput || cube->isReadWrite();
    p_progress->SetMaximumSteps((int) brick->MaxMap());
    p_progress->CheckStatus();

    for (brick->begin(); !brick->end(); brick->next()) {
      if (haveInput) cube->read(*brick);
      funct(*brick);
      if (writeBack) cube->write(*brick);
      p_progress->CheckStatus();
    }
  }


  /**
   * Walks the input and the output together for the larger brick count; a
   * brick with fewer positions runs past its last one (reads outside a cube
   * give Null, writes outside it store nothing).
   */
  void ProcessByBrick::runIO(const std::function<void(Buffer &, Buffer &)> &funct) {
    Brick *rawIn = nullptr;
    Brick *rawOut = nullptr;
    int count = ProcessIO(&rawIn, &rawOut);
    std::unique_ptr<Brick> in(rawIn);
    std::unique_ptr<Brick> out(rawOut);

    Cube *inCube = p_inputCubes[0];
    Cube *outCube = p_outputCubes[0];

    p_progress->SetMaximumSteps(count);
    p_progress->CheckStatus();

    in->begin();
    out->begin();
    for (int i = 0; i < count; i++) {
      inCube->read(*in);
      funct(*in, *out);
      outCube->write(*out);
      p_progress->CheckStatus();
      in->next();
      out->next();
    }
  }


  /**
   * Walks every cube together for the largest brick count. After each step
   * an input brick past its end starts again when wrapping, and a
   * multi-band input follows the first input's band.
   */
  void ProcessByBrick::runIOList(const std::function<void(std::vector<Buffer *> &,
                                                          std::vector<Buffer *> &)> &funct) {
    std::vector<Buffer *> ibufs;
    std::vector<Buffer *> obufs;
    std::vector<Brick *> imgrs;
    std::vector<Brick *> omgrs;
    int count = ProcessIOList(ibufs, obufs, imgrs, omgrs);

    try {
      p_progress->SetMaximumSteps(count);
      p_progress->CheckStatus();

      for (Brick *brick : imgrs) brick->begin();
      for (Brick *brick : omgrs) brick->begin();

      for (int step = 0; step < count; step++) {
        for (int i = 0; i < (int) imgrs.size(); i++) p_inputCubes[i]->read(*imgrs[i]);

        funct(ibufs, obufs);

        for (int i = 0; i < (int) omgrs.size(); i++) {
          p_outputCubes[i]->write(*omgrs[i]);
          omgrs[i]->next();
        }

        for (int i = 0; i < (int) imgrs.size(); i++) {
          Brick *brick = imgrs[i];
          brick->next();
          if (p_wrapOption && brick->end()) brick->begin();
          if (brick->Band() != imgrs[0]->Band() && p_inputCubes[i]->getBandCount() > 1) {
            brick->SetBasePosition(brick->Sample(), brick->Line(), imgrs[0]->Band());
          }
        }

        p_progress->CheckStatus();
      }
    }
    catch (...) {
      freeBricks(imgrs);
      freeBricks(omgrs);
      throw;
    }

    freeBricks(imgrs);
    freeBricks(omgrs);
  }


  //! Forgets that brick sizes were set, then closes and deletes every cube.
  void ProcessByBrick::EndProcess() {
    p_inputBrickSizeSet = false;
    p_outputBrickSizeSet = false;
    Process::EndProcess();
  }
}
