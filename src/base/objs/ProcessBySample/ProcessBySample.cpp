#include "ProcessBySample.h"

#include "Cube.h"
#include "iException.h"

namespace Orva {

  //! A brick process with wrapping on, so one-band list inputs start again per band.
  ProcessBySample::ProcessBySample() {
    SetWrap(true);
  }


  //! Adds a cube the caller has opened, as Process::SetInputCube(Cube*) does.
  void ProcessBySample::SetInputCube(Cube *inCube) {
    Process::SetInputCube(inCube);
  }


  //! Process::SetInputCube by parameter with RequireSameSpatialSize and RequireBandsMatchOrOne.
  Cube *ProcessBySample::SetInputCube(const std::string &parameter, int requirements) {
    return Process::SetInputCube(parameter,
                                 requirements | RequireSameSpatialSize | RequireBandsMatchOrOne);
  }


  //! Process::SetInputCube by file name with RequireSameSpatialSize and RequireBandsMatchOrOne.
  Cube *ProcessBySample::SetInputCube(const std::string &fname, const DidoDidributeInput &att,
                                      int requirements) {
    return Process::SetInputCube(fname, att,
                                 requirements | RequireSameSpatialSize | RequireBandsMatchOrOne);
  }


  //! Exactly one cube; its bricks are whole sample columns.
  void ProcessBySample::VerifyCubeInPlace() {
    int count = (int) (p_inputCubes.size() + p_outputCubes.size());
    if (count > 1) {
      throw iException::Message(iException::ProgrammerError,
                                "You can only specify exactly one input or output cube",
                                "ProcessBySample", __LINE__);
    }
    if (count == 0) {
      throw iException::Message(iException::ProgrammerError,
                                "You haven't specified an input or output cube",
                                "ProcessBySample", __LINE__);
    }
    Cube *cube = p_inputCubes.empty() ? p_outputCubes[0] : p_inputCubes[0];
    SetBrickSize(1, cube->getLineCount(), 1);
  }


  /**
   * One input and one output with equal sample and band counts; the line
   * counts may differ, each cube's bricks are its own whole columns.
   */
  void ProcessBySample::VerifyCubeIO() {
    if (p_inputCubes.size() != 1) {
      throw iException::Message(iException::ProgrammerError,
                                "You must specify exactly one input cube", "ProcessBySample",
                                __LINE__);
    }
    if (p_outputCubes.size() != 1) {
      throw iException::Message(iException::ProgrammerError,
                                "You must specify exactly one output cube", "ProcessBySample",
                                __LINE__);
    }
    Cube *in = p_inputCubes[0];
    Cube *out = p_outputCubes[0];
    if (in->getSampleCount() != out->getSampleCount()) {
      std::string msg = "The number of samples in the input and output cubes must match";
      throw iException::Message(iException::ProgrammerError, msg, "ProcessBySample",
                                __LINE__);
    }
    if (in->getBandCount() != out->getBandCount()) {
      std::string msg = "The number of bands in the input and output cubes must match";
      throw iException::Message(iException::ProgrammerError, msg, "ProcessBySample",
                                __LINE__);
    }
    SetInputBrickSize(1, in->getLineCount(), 1);
    SetOutputBrickSize(1, out->getLineCount(), 1);
  }


  /**
   * At least one cube; every output with the first output's samples and
   * bands; each cube's bricks are its own whole columns.
   */
  void ProcessBySample::VerifyCubeIOList() {
    if (p_inputCubes.empty() && p_outputCubes.empty()) {
      throw iException::Message(iException::ProgrammerError,
                                "You have not specified any input or output cubes",
                                "ProcessBySample", __LINE__);
    }

    for (Cube *out : p_outputCubes) {
      if (out->getSampleCount() != p_outputCubes[0]->getSampleCount()) {
        std::string msg = "All output cubes must have the same number of samples as the "
                          "first input cube or output cube";
        throw iException::Message(iException::ProgrammerError, msg, "ProcessBySample",
                                  __LINE__);
      }
      if (out->getBandCount() != p_outputCubes[0]->getBandCount()) {
        std::string msg = "All output cubes must have the same number of bands as the first "
                          "input cube or output cube";
        throw iException::Message(iException::ProgrammerError, msg, "ProcessBySample",
                                  __LINE__);
      }
    }

    for (int i = 1; i <= (int) p_inputCubes.size(); i++) {
      SetInputBrickSize(1, p_inputCubes[i - 1]->getLineCount(), 1, i);
    }
    for (int i = 1; i <= (int) p_outputCubes.size(); i++) {
      SetOutputBrickSize(1, p_outputCubes[i - 1]->getLineCount(), 1, i);
    }
  }


  //! The in-place loop over sample columns.
  void ProcessBySample::StartProcess(void funct(Buffer &inout)) {
    VerifyCubeInPlace();
    runInPlace(funct);
  }


  //! The one-to-one loop over sample columns.
  void ProcessBySample::StartProcess(void funct(Buffer &in, Buffer &out)) {
    VerifyCubeIO();
    runIO(funct);
  }


  //! The list loop over sample columns.
  void ProcessBySample::StartProcess(void funct(std::vector<Buffer *> &in,
                                                std::vector<Buffer *> &out)) {
    VerifyCubeIOList();
    runIOList(funct);
  }
}
