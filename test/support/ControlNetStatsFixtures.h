#ifndef ControlNetStatsFixtures_h
#define ControlNetStatsFixtures_h

// Small cubes, cube lists and in-memory networks for the network statistics
// and filter tests.

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "CameraFixture.h"
#include "Cube.h"
#include "iString.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace OrvaTest {

  /**
   * A data area for the whole test program: the mission tables of the
   * serial-number tests (instrument PLAIN of mission ALPHA_ORBITER gives the
   * serial number ALPHA_ORBITER/PLAIN/<clock>) beside the library's own
   * label templates and kernels, and a working directory whose camera table
   * makes the test framing camera for that instrument.
   */
  class NetworkStatsData : public ::testing::Environment {
    public:
      void SetUp() override {
        namespace fs = std::filesystem;
        m_dir.reset(new TempDir);
        Orva::PvlGroup &dataDir = Orva::Preference::Preferences().FindGroup("DataDirectory");
        std::string base = dataDir.FindKeyword("Base")[0];
        std::string tables = sourceDir() + "/src/base/objs/SerialNumber/testdata";
        fs::create_directory(m_dir->file("base"));
        fs::create_directory_symlink(base + "/templates", m_dir->file("base/templates"));
        fs::create_directory_symlink(base + "/kernels", m_dir->file("base/kernels"));
        fs::create_directory_symlink(tables + "/base/translations",
                                     m_dir->file("base/translations"));
        dataDir.AddKeyword(Orva::PvlKeyword("Base", m_dir->file("base")),
                           Orva::PvlContainer::Replace);
        dataDir.AddKeyword(Orva::PvlKeyword("Alpha", tables + "/alpha"),
                           Orva::PvlContainer::Replace);
        writeFile(m_dir->file("Camera.plugin"),
                  "Group = ALPHA_ORBITER/PLAIN\n"
                  "  Library = libtestcamera.so\n"
                  "  Routine = TestFrameCameraPlugin\n"
                  "  Version = 1\n"
                  "End_Group\nEnd\n");
        m_cwd.reset(new WorkingDirectory(m_dir->path()));
      }

      void TearDown() override {
        m_cwd.reset();
        m_dir.reset();
      }

    private:
      std::unique_ptr<TempDir> m_dir;
      std::unique_ptr<WorkingDirectory> m_cwd;
  };

  inline ::testing::Environment *const networkStatsData =
      ::testing::AddGlobalTestEnvironment(new NetworkStatsData);

  //! The serial number of the test cube with that clock count.
  inline std::string serialOf(std::string const &clock) {
    return "ALPHA_ORBITER/PLAIN/" + clock;
  }

  /**
   * Writes a one-band framing image of the test camera for the test
   * instrument (the analytic nadir view of the camera fixtures); returns its
   * file name.
   */
  inline std::string makeCube(TempDir const &dir, std::string const &clock, int samples,
                              int lines) {
    std::string file = dir.file("cube" + clock + ".cub");
    CameraCube camera;
    camera.scene.samples = samples;
    camera.scene.lines = lines;
    camera.edit = [clock](Orva::Pvl &label) {
      Orva::PvlGroup &instrument = label.FindGroup("Instrument", Orva::Pvl::Traverse);
      instrument["SpacecraftName"] = "ALPHA_ORBITER";
      instrument["InstrumentId"] = "PLAIN";
      instrument.AddKeyword(Orva::PvlKeyword("SpacecraftClockCount", clock));
    };
    writeCameraCube(file, camera);
    return file;
  }

  //! Writes a list file of the given cube files, one per line.
  inline std::string makeList(TempDir const &dir, std::vector<std::string> const &files,
                              std::string const &name = "cubes.lis") {
    std::string text;
    for (std::string const &f : files) text += f + "\n";
    writeFile(dir.file(name), text);
    return dir.file(name);
  }

  //! A measure on a cube at a sample and line.
  inline Orva::ControlMeasure *measureAt(std::string const &serial, double sample,
                                         double line) {
    Orva::ControlMeasure *m = new Orva::ControlMeasure;
    m->SetCubeSerialNumber(serial);
    m->SetCoordinate(sample, line);
    return m;
  }

  //! Adds a point of a type with its measures to the network; returns it.
  inline Orva::ControlPoint *addPoint(Orva::ControlNet &net, std::string const &id,
                                      std::vector<Orva::ControlMeasure *> const &measures,
                                      Orva::ControlPoint::PointType type =
                                          Orva::ControlPoint::Free) {
    Orva::ControlPoint *p = new Orva::ControlPoint(id);
    p->SetType(type);
    for (Orva::ControlMeasure *m : measures) p->Add(m);
    net.AddPoint(p);
    return p;
  }

  //! The identifiers of the network's points in order, joined by blanks.
  inline std::string pointIds(Orva::ControlNet const &net) {
    std::string text;
    for (int i = 0; i < net.GetNumPoints(); i++) {
      text += (i ? " " : "") + std::string(net.GetPoint(i)->GetId());
    }
    return text;
  }

  //! The point identifiers with their measures' serial numbers, as "P1:s1,s2 P2:...".
  inline std::string pointMeasures(Orva::ControlNet const &net) {
    std::string text;
    for (int i = 0; i < net.GetNumPoints(); i++) {
      Orva::ControlPoint const *p = net.GetPoint(i);
      text += (i ? " " : "") + std::string(p->GetId()) + ":";
      for (int j = 0; j < p->GetNumMeasures(); j++) {
        text += (j ? "," : "") + std::string(p->GetMeasure(j)->GetCubeSerialNumber());
      }
    }
    return text;
  }

  //! The printf text of a double, as the reports write numbers.
  inline std::string printfText(char const *format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, value);
    return buffer;
  }
}

#endif
