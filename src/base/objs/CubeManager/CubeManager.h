#ifndef CubeManager_h
#define CubeManager_h

#include <string>

#include <QList>
#include <QMap>
#include <QString>

namespace Orva {
  class Cube;

  /**
   * A cache of cubes opened read-only.
   *
   * Every caller that names the same file with the same band selection gets
   * the same Cube object: names are compared by their expanded form
   * followed by the band selection of their attribute part, so x.cub,
   * ./x.cub and $var/x.cub share a cube while x.cub+2 is another one.
   *
   * The manager owns the cubes it opened. It closes them on request
   * (CleanCubes), when more distinct names than its limit have been requested
   * (the least recently requested goes first), and when it is destroyed.
   * Callers never close or delete a cube they got from it.
   *
   * The process-wide instance p_instance is emptied by the application after
   * every run of a program's function. A manager is used from one thread at
   * a time.
   */
  class CubeManager {
    public:
      CubeManager();
      ~CubeManager();

      /**
       * Sets the largest number of cubes kept open; 0 (the default) keeps
       * every cube until it is cleaned.
       */
      void SetOpenCubeLimit(int numCubes) {
        p_maxOpenCubes = numCubes;
      }

      Cube *OpenCube(const std::string &cubeFilename);

      void CleanCubes(const std::string &cubeFilename);
      void CleanCubes();

      //! The process-wide manager.
      static CubeManager p_instance;

    private:
      CubeManager(const CubeManager &other);
      CubeManager &operator=(const CubeManager &other);

      static QString cubeKey(const std::string &cubeFilename);
      void removeCube(const QString &key);
      static void closeAndDelete(Cube *cube);

      QMap<QString, Cube *> p_cubes;  //!< Owned cubes, by key.
      QList<QString> p_opened;        //!< Keys, least recently requested first.
      int p_maxOpenCubes;             //!< Largest number of keys kept; 0 for no limit.
  };
}

#endif
