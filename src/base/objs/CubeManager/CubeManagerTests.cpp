#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <limits.h>
#include <unistd.h>

#include "Cube.h"
#include "CubeManager.h"
#include "iException.h"
#include "LineManager.h"
#include "OrvaTestSupport.h"

using namespace Orva;
using OrvaTest::TempDir;

namespace {

  /**
   * Creates a closed attached cube of 3 samples x 2 lines x bands bands of
   * Real pixels; every pixel of band b holds 100 b + tag.
   */
  void makeCube(const std::string &name, int bands, double tag = 0.0) {
    Cube cube;
    cube.setDimensions(3, 2, bands);
    cube.setPixelType(Real);
    cube.create(name);
    LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) line[i] = 100.0 * line.Band() + tag;
      cube.write(line);
    }
    cube.close();
  }

  /**
   * How many file descriptors of this process are open on a file: the
   * manager's cubes hold their file open exactly while they are open.
   */
  int openCount(const std::string &path) {
    char wanted[PATH_MAX];
    if (::realpath(path.c_str(), wanted) == NULL) return 0;

    int count = 0;
    DIR *dir = ::opendir("/proc/self/fd");
    if (dir == NULL) return -1;
    while (struct dirent *entry = ::readdir(dir)) {
      std::string link = std::string("/proc/self/fd/") + entry->d_name;
      char target[PATH_MAX];
      ssize_t n = ::readlink(link.c_str(), target, sizeof(target) - 1);
      if (n <= 0) continue;
      target[n] = '\0';
      if (std::string(target) == wanted) count++;
    }
    ::closedir(dir);
    return count;
  }

  //! The value of the first pixel of a virtual band of an open cube.
  double firstPixel(Cube &cube, int band) {
    LineManager line(cube);
    line.SetLine(1, band);
    cube.read(line);
    return line[0];
  }

  //! Sets an environment variable for a scope.
  class EnvironmentValue {
    public:
      EnvironmentValue(const char *name, const std::string &value) : m_name(name) {
        const char *old = std::getenv(name);
        m_had = old != NULL;
        if (m_had) m_old = old;
        ::setenv(name, value.c_str(), 1);
      }
      ~EnvironmentValue() {
        if (m_had) ::setenv(m_name, m_old.c_str(), 1);
        else ::unsetenv(m_name);
      }

    private:
      const char *m_name;
      bool m_had;
      std::string m_old;
  };

  //! A directory with the cubes a.cub (3 bands) and x, y, z, w.cub (1 band each).
  class CubeManagerFiles : public ::testing::Test {
    protected:
      void SetUp() override {
        makeCube(dir.file("a.cub"), 3);
        const std::vector<std::string> names = {"x", "y", "z", "w"};
        for (std::size_t i = 0; i < names.size(); i++) {
          makeCube(dir.file(names[i] + ".cub"), 1, (double) i);
        }
      }

      std::string file(const std::string &name) const {
        return dir.file(name);
      }

      TempDir dir;
  };
}


TEST_F(CubeManagerFiles, NamesOfTheSameFileShareOneOpenCube) {
  CubeManager manager;
  Cube *direct = manager.OpenCube(file("a.cub"));
  ASSERT_NE(direct, nullptr);
  EXPECT_TRUE(direct->isOpen());
  EXPECT_TRUE(direct->isReadOnly());
  EXPECT_EQ(3, direct->getBandCount());
  EXPECT_EQ(1, openCount(file("a.cub")));

  EnvironmentValue variable("CUBEMANAGERTESTDIR", dir.path());
  OrvaTest::WorkingDirectory here(dir.path());
  const std::vector<std::string> names = {
    "a.cub", "./a.cub", "$CUBEMANAGERTESTDIR/a.cub", dir.path() + "//./a.cub",
  };
  for (const std::string &name : names) {
    EXPECT_EQ(direct, manager.OpenCube(name)) << name;
  }
  EXPECT_EQ(1, openCount(file("a.cub")));
}


TEST_F(CubeManagerFiles, BandSelectionsAreSeparateCubes) {
  CubeManager manager;
  Cube *all = manager.OpenCube(file("a.cub"));
  Cube *one = manager.OpenCube(file("a.cub+1"));
  Cube *oneTwo = manager.OpenCube(file("a.cub+1,2"));
  Cube *two = manager.OpenCube(file("a.cub+2"));

  EXPECT_NE(all, one);
  EXPECT_NE(one, oneTwo);
  EXPECT_NE(all, two);
  EXPECT_NE(one, two);
  EXPECT_EQ(4, openCount(file("a.cub")));

  EXPECT_EQ(3, all->getBandCount());
  EXPECT_EQ(1, one->getBandCount());
  EXPECT_EQ(2, oneTwo->getBandCount());
  ASSERT_EQ(1, two->getBandCount());
  EXPECT_EQ(200.0, firstPixel(*two, 1));

  // A range and the list it stands for select the same bands.
  Cube *descending = manager.OpenCube(file("a.cub+3-1"));
  EXPECT_EQ(descending, manager.OpenCube(file("a.cub+3,2,1")));
  ASSERT_EQ(3, descending->getBandCount());
  EXPECT_EQ(300.0, firstPixel(*descending, 1));
  EXPECT_EQ(100.0, firstPixel(*descending, 3));

  EXPECT_EQ(one, manager.OpenCube(file("a.cub+1")));
  EXPECT_EQ(5, openCount(file("a.cub")));
}


TEST_F(CubeManagerFiles, LimitClosesTheLeastRecentlyRequested) {
  CubeManager manager;
  manager.SetOpenCubeLimit(2);

  manager.OpenCube(file("x.cub"));
  Cube *y = manager.OpenCube(file("y.cub"));
  Cube *z = manager.OpenCube(file("z.cub"));
  EXPECT_EQ(0, openCount(file("x.cub")));
  EXPECT_EQ(1, openCount(file("y.cub")));
  EXPECT_EQ(1, openCount(file("z.cub")));

  // Y becomes the most recent; W then pushes out Z, not Y.
  EXPECT_EQ(y, manager.OpenCube(file("y.cub")));
  Cube *w = manager.OpenCube(file("w.cub"));
  EXPECT_EQ(0, openCount(file("z.cub")));
  EXPECT_EQ(1, openCount(file("y.cub")));
  EXPECT_EQ(1, openCount(file("w.cub")));
  EXPECT_TRUE(y->isOpen());
  EXPECT_EQ(103.0, firstPixel(*w, 1));
  (void) z;

  // A closed cube is opened again on request.
  Cube *x = manager.OpenCube(file("x.cub"));
  EXPECT_TRUE(x->isOpen());
  EXPECT_EQ(100.0, firstPixel(*x, 1));
  EXPECT_EQ(1, openCount(file("x.cub")));
  EXPECT_EQ(0, openCount(file("y.cub")));
}


TEST_F(CubeManagerFiles, WithoutALimitEveryCubeStaysOpenUntilCleaned) {
  for (int limit : {0, -1}) {
    CubeManager manager;
    if (limit != 0) manager.SetOpenCubeLimit(limit);
    std::vector<Cube *> cubes;
    for (const char *name : {"x.cub", "y.cub", "z.cub", "w.cub", "a.cub", "a.cub+2"}) {
      cubes.push_back(manager.OpenCube(file(name)));
    }
    for (Cube *cube : cubes) {
      ASSERT_NE(cube, nullptr) << "limit " << limit;
      EXPECT_TRUE(cube->isOpen()) << "limit " << limit;
    }
    EXPECT_EQ(2, openCount(file("a.cub"))) << "limit " << limit;

    manager.CleanCubes();
    for (const char *name : {"x.cub", "y.cub", "z.cub", "w.cub", "a.cub"}) {
      EXPECT_EQ(0, openCount(file(name))) << name << ", limit " << limit;
    }
  }
}


TEST_F(CubeManagerFiles, FailedOpensLeaveNoEntry) {
  CubeManager manager;
  Cube *a = manager.OpenCube(file("a.cub"));

  // The error reaches the caller exactly as the cube raised it.
  std::string missing = file("missing.cub");
  std::string direct = OrvaTest::errorsOf([&]() {
    Cube cube;
    cube.open(missing, "r");
  });
  ASSERT_NE("", direct);
  for (int attempt = 0; attempt < 2; attempt++) {
    EXPECT_EQ(direct, OrvaTest::errorsOf([&]() { manager.OpenCube(missing); }))
        << "attempt " << attempt;
  }

  // A file that is not a cube, then the same name once it is one.
  OrvaTest::writeFile(file("later.cub"), "not a cube\n");
  EXPECT_NE("", OrvaTest::errorsOf([&]() { manager.OpenCube(file("later.cub")); }));
  makeCube(file("later.cub"), 1, 7.0);
  Cube *later = manager.OpenCube(file("later.cub"));
  ASSERT_TRUE(later->isOpen());
  EXPECT_EQ(107.0, firstPixel(*later, 1));

  EXPECT_EQ(a, manager.OpenCube(file("a.cub")));
  EXPECT_TRUE(a->isOpen());
}


TEST_F(CubeManagerFiles, RefusedBandSelectionsLeaveNoEntry) {
  CubeManager manager;
  for (const char *name : {"a.cub+red", "a.cub+4"}) {
    std::string first = OrvaTest::errorsOf([&]() { manager.OpenCube(file(name)); });
    EXPECT_NE("", first) << name;
    // Asked again, the request fails again instead of handing out a cube
    // that was never opened.
    EXPECT_EQ(first, OrvaTest::errorsOf([&]() { manager.OpenCube(file(name)); })) << name;
  }
  EXPECT_EQ(0, openCount(file("a.cub")));

  Cube *a = manager.OpenCube(file("a.cub"));
  EXPECT_EQ(3, a->getBandCount());
}


TEST_F(CubeManagerFiles, CleaningOneNameClosesOnlyItsCube) {
  CubeManager manager;
  Cube *all = manager.OpenCube(file("a.cub"));
  manager.OpenCube(file("a.cub+1"));
  ASSERT_EQ(2, openCount(file("a.cub")));

  manager.CleanCubes(file("a.cub+1"));
  EXPECT_EQ(1, openCount(file("a.cub")));
  EXPECT_EQ(all, manager.OpenCube(file("a.cub")));
  EXPECT_EQ(300.0, firstPixel(*all, 3));

  // Names without a cube are ignored.
  manager.CleanCubes(file("a.cub+1"));
  manager.CleanCubes(file("missing.cub"));
  EXPECT_EQ(1, openCount(file("a.cub")));

  // Through another spelling of the same name.
  {
    OrvaTest::WorkingDirectory here(dir.path());
    manager.CleanCubes("./a.cub");
  }
  EXPECT_EQ(0, openCount(file("a.cub")));
}


TEST_F(CubeManagerFiles, CleanedNamesAreOpenedAgain) {
  CubeManager manager;
  manager.OpenCube(file("a.cub"));
  manager.OpenCube(file("x.cub"));
  manager.CleanCubes();
  EXPECT_EQ(0, openCount(file("a.cub")));
  EXPECT_EQ(0, openCount(file("x.cub")));

  Cube *again = manager.OpenCube(file("a.cub"));
  ASSERT_TRUE(again->isOpen());
  EXPECT_EQ(1, openCount(file("a.cub")));
  EXPECT_EQ(200.0, firstPixel(*again, 2));
}


TEST_F(CubeManagerFiles, KeysOfCleanedCubesStillCountTowardTheLimit) {
  CubeManager manager;
  manager.SetOpenCubeLimit(2);
  manager.OpenCube(file("x.cub"));
  manager.OpenCube(file("y.cub"));
  manager.CleanCubes(file("y.cub"));
  EXPECT_EQ(1, openCount(file("x.cub")));

  // Y's key still holds its place in the request order, so Z makes three
  // keys and the oldest, X, goes.
  Cube *z = manager.OpenCube(file("z.cub"));
  EXPECT_EQ(0, openCount(file("x.cub")));
  EXPECT_EQ(0, openCount(file("y.cub")));
  EXPECT_TRUE(z->isOpen());

  // Y's key is now the oldest: W takes it off, which closes nothing.
  Cube *w = manager.OpenCube(file("w.cub"));
  EXPECT_TRUE(z->isOpen());
  EXPECT_TRUE(w->isOpen());
  EXPECT_EQ(1, openCount(file("z.cub")));
  EXPECT_EQ(1, openCount(file("w.cub")));
}


TEST_F(CubeManagerFiles, DestructionClosesEveryCube) {
  {
    CubeManager manager;
    manager.OpenCube(file("a.cub"));
    manager.OpenCube(file("a.cub+2,3"));
    manager.OpenCube(file("x.cub"));
    EXPECT_EQ(2, openCount(file("a.cub")));
  }
  EXPECT_EQ(0, openCount(file("a.cub")));
  EXPECT_EQ(0, openCount(file("x.cub")));
}


TEST_F(CubeManagerFiles, ProcessWideInstance) {
  Cube *a = CubeManager::p_instance.OpenCube(file("a.cub"));
  EXPECT_EQ(a, CubeManager::p_instance.OpenCube(file("a.cub")));
  EXPECT_EQ(1, openCount(file("a.cub")));
  CubeManager::p_instance.CleanCubes();
  EXPECT_EQ(0, openCount(file("a.cub")));
}
