#include "ProcessByLine.h"

#include "Cube.h"
#include "iException.h"

namespace Orva {

  //! A brick process with wrapping on.
  ProcessByLine::ProcessByLine() {
    SetWrap(true);
  }


  //! Adds a cube the caller has opened, as Process::SetInputCube(Cube*) does.
  void ProcessByLine::SetInputCube(Cube *inCube) {
    Process::SetInputCube(inCube);
  }


  //! Process::SetInputCube by parameter with RequireSameSpatialSize and RequireBandsMatchOrOne.
  Cube *ProcessByLine::SetInputCube(const std::string &parameter, int requirements) {
    return Process::SetInputCube(parameter,
                                 requirements | RequireSameSpatialSize | RequireBandsMatchOrOne);
  }


  //! Process::SetInputCube by file name with RequireSameSpatialSize and RequireBandsMatchOrOne.
  Cube *ProcessByLine::SetInputCube(const std::string &fname, const DidoDidributeInput &att,
                                    int requirements) {
    return Process::SetInputCube(fname, att,
                                 requirements | RequireSameSpatialSize | RequireBandsMatchOrOne);
  }


  //! Exactly one cube; its bricks are whole lines.
  void ProcessByLine::VerifyCubeInPlace() {
    int count = (int) (p_inputCubes.size() + p_outputCubes.size());
    if (count > 1) {
      throw iException::Message(iException::ProgrammerError,
                                "You can only specify exactly one input or output cube",
                                "ProcessByLine", __LINE__);
    }
    if (count == 0) {
      throw iException::Message(iException::ProgrammerError,
                                "You haven't specified an input or output cube",
                                "ProcessByLine", __LINE__);
    }
    Cube *cube = p_inputCubes.empty() ? p_outputCubes[0] : p_inputCubes[0];
    SetBrickSize(cube->getSampleCount(), 1, 1);
  }


  /**
   * One input and one output with equal line and band counts; the sample
   * counts may differ, each cube's bricks are its own whole lines.
   */
  void ProcessByLine::VerifyCubeIO() {
    if (p_inputCubes.size() != 1) {
      throw iException::Message(iException::ProgrammerError,
                                "You must specify exactly one input cube", "ProcessByLine",
                                __LINE__);
    }
    if (p_outputCubes.size() != 1) {
      throw iException::Message(iException::ProgrammerError,
                                "You must specify exactly one output cube", "ProcessByLine",
                                __LINE__);
    }
    Cube *in = p_inputCubes[0];
    Cube *out = p_outputCubes[0];
    if (in->getLineCount() != out->getLineCount()) {
      throw iException::Message(iException::ProgrammerError,
                                "The number of lines in the input and output cubes must match",
                                "ProcessByLine", __LINE__);
    }
    if (in->getBandCount() != out->getBandCount()) {
      throw iException::Message(iException::ProgrammerError,
                                "The number of bands in the input and output cubes must match",
                                "ProcessByLine", __LINE__);
    }
    SetInputBrickSize(in->getSampleCount(), 1, 1);
    SetOutputBrickSize(out->getSampleCount(), 1, 1);
  }


  /**
   * At least one cube; every output with the first output's lines and
   * bands (inputs were tested when added); each cube's bricks are its own
   * whole lines.
   */
  void ProcessByLine::VerifyCubeIOList() {
    if (p_inputCubes.empty() && p_outputCubes.empty()) {
      throw iException::Message(iException::ProgrammerError,
                                "You have not specified any input or output cubes",
                                "ProcessByLine", __LINE__);
    }

    for (Cube *out : p_outputCubes) {
      if (out->getLineCount() != p_outputCubes[0]->getLineCount()) {
        std::string msg = "All output cubes must have the same number of lines as the first "
                          "input cube or output cube";
        throw iException::Message(iException::ProgrammerError, msg, "ProcessByLine",
                                  __LINE__);
      }
      if (out->getBandCount() != p_outputCubes[0]->getBandCount()) {
        std::string msg = "All output cubes must have the same number of bands as the first "
                          "input cube or output cube";
        throw iException::Message(iException::ProgrammerError, msg, "ProcessByLine",
                                  __LINE__);
      }
    }

    for (int i = 1; i <= (int) p_inputCubes.size(); i++) {
      SetInputBrickSize(p_inputCubes[i - 1]->getSampleCount(), 1, 1, i);
    }
    for (int i = 1; i <= (int) p_outputCubes.size(); i++) {
      SetOutputBrickSize(p_outputCubes[i - 1]->getSampleCount(), 1, 1, i);
    }
  }


  //! The in-place loop over lines.
  void ProcessByLine::StartProcess(void funct(Buffer &inout)) {
    VerifyCubeInPlace();
    runInPlace(funct);
  }


  //! The one-to-one loop over lines.
  void ProcessByLine::StartProcess(void funct(Buffer &in, Buffer &out)) {
    VerifyCubeIO();
    runIO(funct);
  }


  //! The list loop over lines.
  void ProcessByLine::StartProcess(void funct(std::vector<Buffer *> &in,
                                              std::vector<Buffer *> &out)) {
    VerifyCubeIOList();
    runIOList(funct);
  }
}
