#include "CubeManager.h"

#include <memory>
#include <vector>

#include "Cube.h"
#include "DidoDidributeInput.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"

namespace Orva {

  CubeManager CubeManager::p_instance;


  //! An empty manager with no limit on open cubes.
  CubeManager::CubeManager() {
    p_maxOpenCubes = 0;
  }


  //! Closes and deletes every cube the manager holds.
  CubeManager::~CubeManager() {
    CleanCubes();
  }


  /**
   * The key of a cube name: the expanded file name, followed by "+" and the
   * band selection when the name selects bands.
   */
  QString CubeManager::cubeKey(const std::string &cubeFilename) {
    DidoDidributeInput attributes(cubeFilename);
    std::string bands = attributes.BandsStr();

    std::string key = Filename(cubeFilename).Expanded();
    if (!bands.empty()) key += "+" + bands;
    // One character per byte, so that every name keeps a key of its own and
    // the cube opens under the very bytes of the name.
    return iString::ToQt(key);
  }


  /**
   * The cube of a name, opened read-only with the name's band selection on
   * its first request. The name becomes the most recently requested one;
   * when a limit is set, the cubes of the least recently requested names
   * beyond it are closed and deleted.
   *
   * A cube that cannot be opened leaves no entry behind, so a later request
   * tries again; the error of the cube passes through unchanged.
   */
  Cube *CubeManager::OpenCube(const std::string &cubeFilename) {
    QString key = cubeKey(cubeFilename);

    if (!p_cubes.contains(key)) {
      DidoDidributeInput attributes(cubeFilename);
      std::vector<std::string> bands = attributes.Bands();

      Cube *cube = new Cube();
      p_cubes.insert(key, cube);
      try {
        // The selection must be given before the cube is opened. A
        // selection the cube refuses is a failed open as well: the entry
        // must not keep an unopened cube.
        cube->setVirtualBands(bands);
        cube->open(iString::ToStd(key), "r");
      }
      catch (iException &) {
        removeCube(key);
        throw;
      }
    }

    p_opened.removeAll(key);
    p_opened.append(key);

    // A limit below 1 would evict the cube just requested: only a positive
    // limit evicts.
    if (p_maxOpenCubes > 0) {
      while (p_opened.size() > p_maxOpenCubes) {
        removeCube(p_opened.takeFirst());
      }
    }

    return p_cubes.value(key);
  }


  /**
   * Closes and deletes the cube of a name (the same file and band
   * selection); a name with no cube is ignored.
   */
  void CubeManager::CleanCubes(const std::string &cubeFilename) {
    removeCube(cubeKey(cubeFilename));
  }


  //! Closes and deletes every cube, in key order.
  void CubeManager::CleanCubes() {
    QMap<QString, Cube *> cubes;
    cubes.swap(p_cubes);
    QMap<QString, Cube *>::iterator it;
    for (it = cubes.begin(); it != cubes.end(); ++it) {
      closeAndDelete(it.value());
    }
  }


  //! Closes and deletes the cube of a key, when there is one.
  void CubeManager::removeCube(const QString &key) {
    QMap<QString, Cube *>::iterator it = p_cubes.find(key);
    if (it == p_cubes.end()) return;

    Cube *cube = it.value();
    p_cubes.erase(it);
    closeAndDelete(cube);
  }


  //! Closes a cube without removing its files, and deletes it.
  void CubeManager::closeAndDelete(Cube *cube) {
    std::unique_ptr<Cube> owned(cube);
    owned->close(false);
  }
}
