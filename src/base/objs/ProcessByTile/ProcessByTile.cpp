#include "ProcessByTile.h"

#include "Cube.h"
#include "iException.h"
#include "ProcessCubeChecks.h"

namespace Orva {

  //! A brick process without a tile size, with wrapping on.
  ProcessByTile::ProcessByTile() {
    p_tileSizeSet = false;
    p_tileSamples = 0;
    p_tileLines = 0;
    SetWrap(true);
  }


  ProcessByTile::~ProcessByTile() {
  }


  //! The size of the tiles of the next run.
  void ProcessByTile::SetTileSize(const int ns, const int nl) {
    p_tileSamples = ns;
    p_tileLines = nl;
    p_tileSizeSet = true;
  }


  //! Every run needs a tile size first.
  void ProcessByTile::requireTileSize() const {
    if (!p_tileSizeSet) {
      throw iException::Message(iException::ProgrammerError,
                                "Use the SetTileSize method to set the tile size",
                                "ProcessByTile", __LINE__);
    }
  }


  //! An input cube and a tile size; the brick loop tests that it is the only cube.
  void ProcessByTile::VerifyCubeInPlace() {
    if (p_inputCubes.size() != 1) {
      throw iException::Message(iException::ProgrammerError,
                                "You must specify exactly one input cube", "ProcessByTile",
                                __LINE__);
    }
    requireTileSize();
    SetBrickSize(p_tileSamples, p_tileLines, 1);
  }


  //! The first input and the first output of the same size, and a tile size.
  void ProcessByTile::VerifyCubeIO() {
    if (p_inputCubes.empty()) {
      throw iException::Message(iException::ProgrammerError,
                                "You must specify exactly one input cube", "ProcessByTile",
                                __LINE__);
    }
    if (p_outputCubes.empty()) {
      throw iException::Message(iException::ProgrammerError,
                                "You must specify exactly one output cube", "ProcessByTile",
                                __LINE__);
    }

    ProcessCubeChecks::requireSameSize(*p_inputCubes[0], *p_outputCubes[0],
                                       ProcessCubeChecks::Lines | ProcessCubeChecks::Samples |
                                           ProcessCubeChecks::Bands,
                                       "ProcessByTile");

    requireTileSize();
    SetBrickSize(p_tileSamples, p_tileLines, 1);
  }


  /**
   * At least one cube, every output with the band count of the first input
   * (of the first output when there is no input), and a tile size.
   */
  void ProcessByTile::VerifyCubeIOList() {
    ProcessCubeChecks::requireSomeCube(p_inputCubes.size(), p_outputCubes.size(),
                                       "ProcessByTile");
    Cube *first = p_inputCubes.empty() ? p_outputCubes[0] : p_inputCubes[0];
    ProcessCubeChecks::requireOutputsLike(p_outputCubes, first, ProcessCubeChecks::Bands,
                                          "ProcessByTile");

    requireTileSize();
    SetBrickSize(p_tileSamples, p_tileLines, 1);
  }


  //! Forgets the tile size, then ends as the brick process does.
  void ProcessByTile::EndProcess() {
    p_tileSizeSet = false;
    ProcessByBrick::EndProcess();
  }
}
