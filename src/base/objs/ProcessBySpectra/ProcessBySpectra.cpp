#include "ProcessBySpectra.h"

#include "Cube.h"
#include "iException.h"
#include "ProcessCubeChecks.h"

namespace Orva {

  //! A brick process of per-pixel spectra, with wrapping on.
  ProcessBySpectra::ProcessBySpectra() {
    p_spectraType = PerPixel;
    SetWrap(true);
  }


  //! Chooses the spectra type: PerPixel, PerLine or PerSample.
  void ProcessBySpectra::SetType(const int type) {
    if (type != PerPixel && type != PerLine && type != PerSample) {
      throw iException::Message(iException::ProgrammerError,
                                "The specified spectra type is invalid", "ProcessBySpectra",
                                __LINE__);
    }
    p_spectraType = type;
  }


  //! The brick of the spectra type for a cube's size.
  std::vector<int> ProcessBySpectra::brickOf(const Cube *cube) const {
    int bands = cube->getBandCount();
    if (p_spectraType == PerLine) return std::vector<int>{cube->getSampleCount(), 1, bands};
    if (p_spectraType == PerSample) return std::vector<int>{1, cube->getLineCount(), bands};
    return std::vector<int>{1, 1, bands};
  }


  //! Exactly one cube; its bricks are spectra of the type.
  void ProcessBySpectra::VerifyCubeInPlace() {
    Cube *cube = ProcessCubeChecks::onlyCube(p_inputCubes, p_outputCubes, "ProcessBySpectra");
    std::vector<int> brick = brickOf(cube);
    SetBrickSize(brick[0], brick[1], brick[2]);
  }


  //! One input and one output, each with the spectra of its own size; no size tests.
  void ProcessBySpectra::VerifyCubeIO() {
    ProcessCubeChecks::requireOneInputAndOutput(p_inputCubes.size(), p_outputCubes.size(),
                                                "ProcessBySpectra");
    std::vector<int> in = brickOf(p_inputCubes[0]);
    std::vector<int> out = brickOf(p_outputCubes[0]);
    SetInputBrickSize(in[0], in[1], in[2]);
    SetOutputBrickSize(out[0], out[1], out[2]);
  }


  //! Each cube gets the spectra of its own size; the brick loop tests the rest.
  void ProcessBySpectra::VerifyCubeIOList() {
    for (int i = 1; i <= (int) p_inputCubes.size(); i++) {
      std::vector<int> brick = brickOf(p_inputCubes[i - 1]);
      SetInputBrickSize(brick[0], brick[1], brick[2], i);
    }
    for (int i = 1; i <= (int) p_outputCubes.size(); i++) {
      std::vector<int> brick = brickOf(p_outputCubes[i - 1]);
      SetOutputBrickSize(brick[0], brick[1], brick[2], i);
    }
  }
}
