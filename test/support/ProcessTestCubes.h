#ifndef ProcessTestCubes_h
#define ProcessTestCubes_h
// Cube helpers shared by the tests of the processing classes: small cubes
// whose pixels tell their position, reading single pixels back, and a fixture
// that adds such cubes to a process.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Application.h"
#include "Buffer.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "iException.h"
#include "LineManager.h"
#include "OrvaTestSupport.h"
#include "PixelType.h"
#include "Preference.h"
#include "Process.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

namespace OrvaTest {

  //! A pixel value that tells where it came from.
  inline double where(int s, int l, int b) {
    return s + 1000.0 * l + 1000000.0 * b;
  }

  //! New cubes get attached labels unless a test says otherwise.
  inline void attachedLabelsByDefault() {
    Orva::PvlGroup &custom =
        Orva::Preference::Preferences().FindGroup("CubeCustomization");
    custom.AddKeyword(Orva::PvlKeyword("Format", "Attached"), Orva::PvlContainer::Replace);
  }

  /**
   * Creates the closed cube path whose pixel (s, l, b) is value(s, l, b)
   * (0 without a value function), tiled unless another layout is given.
   */
  inline std::string writeCube(const std::string &path, int ns, int nl, int nb,
                               std::function<double(int, int, int)> value,
                               Orva::PixelType type = Orva::Real,
                               double base = 0.0, double mult = 1.0,
                               Orva::Cube::Format format = Orva::Cube::Tile) {
    Orva::Cube cube;
    cube.setDimensions(ns, nl, nb);
    cube.setFormat(format);
    cube.setPixelType(type);
    if (type != Orva::Real) cube.setBaseMultiplier(base, mult);
    cube.create(path);
    Orva::LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) {
        line[i] = value ? value(line.Sample(i), line.Line(), line.Band()) : 0.0;
      }
      cube.write(line);
    }
    cube.close();
    return path;
  }

  //! Every pixel of a closed cube, band by band, line by line.
  inline std::vector<double> cubeValues(const std::string &path) {
    Orva::Cube cube;
    cube.open(path);
    Orva::LineManager line(cube);
    std::vector<double> out;
    for (line.begin(); !line.end(); line.next()) {
      cube.read(line);
      for (int i = 0; i < line.size(); i++) out.push_back(line[i]);
    }
    return out;
  }

  //! The pixel (s, l, b) of a closed cube.
  inline double readPixel(const std::string &path, int s, int l, int b) {
    Orva::Cube cube;
    cube.open(path);
    Orva::LineManager line(cube);
    line.SetLine(l, b);
    cube.read(line);
    return line[s - 1];
  }

  //! What a processing function saw of one buffer.
  struct Seen {
    int ns, nl, nb;      // buffer shape
    int s, l, b;         // cube position of the first pixel
    double first;        // its value
    bool operator==(const Seen &o) const {
      return ns == o.ns && nl == o.nl && nb == o.nb && s == o.s && l == o.l && b == o.b &&
             (first == o.first || (Orva::IsNullPixel(first) && Orva::IsNullPixel(o.first)));
    }
  };

  inline std::ostream &operator<<(std::ostream &os, const Seen &v) {
    return os << "{" << v.ns << "x" << v.nl << "x" << v.nb << " at " << v.s << "," << v.l
              << "," << v.b << " = " << v.first << "}";
  }

  inline Seen seen(const Orva::Buffer &buf) {
    return Seen{buf.SampleDimension(), buf.LineDimension(), buf.BandDimension(),
                buf.Sample(), buf.Line(), buf.Band(), buf[0]};
  }

  //! A temporary directory of attached-label cubes whose pixels tell their position.
  class CubeFixture : public ::testing::Test {
    protected:
      TempDir dir;

      CubeFixture() {
        attachedLabelsByDefault();
      }

      //! A closed Real cube whose pixels tell their position.
      std::string makeCube(const std::string &name, int ns, int nl, int nb) {
        return writeCube(dir.file(name), ns, nl, nb, where);
      }

      double pixel(const std::string &path, int s, int l, int b) {
        return readPixel(path, s, l, b);
      }

      //! An input added through the process's own SetInputCube.
      template <class P>
      Orva::Cube *input(P &p, const std::string &name, int ns, int nl, int nb,
                        int bits = 0) {
        return p.SetInputCube(makeCube(name, ns, nl, nb), Orva::DidoDidributeInput(), bits);
      }

      Orva::Cube *output(Orva::Process &p, const std::string &name, int ns, int nl, int nb) {
        return p.SetOutputCube(dir.file(name), Orva::DidoDidributeOutput("+Real"), ns, nl, nb);
      }
  };

  //! The interface of a program with one output cube parameter, TO, as the imports create it.
  inline const char *const importXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<application name=\"importparams\">\n"
    "  <brief>Imports a raw file</brief>\n"
    "  <description>Creates a cube from raw pixels.</description>\n"
    "  <category><item>Test</item></category>\n"
    "  <history><change name=\"Test Author\" date=\"2026-01-01\">First.</change></history>\n"
    "  <groups>\n"
    "    <group name=\"Files\">\n"
    "      <parameter name=\"TO\">\n"
    "        <type>cube</type><fileMode>output</fileMode><brief>The output</brief>\n"
    "      </parameter>\n"
    "    </group>\n"
    "  </groups>\n"
    "</application>\n";

  /**
   * An import of the file out, named by the running program's parameter TO
   * (importXml). With a message, SetOutputCube must refuse with that user
   * error and create no cube; otherwise the cube must hold base + mult times
   * each raw value, in file order.
   */
  template <class Import>
  void expectScaledImport(Import &p, const std::string &out, const std::string &message,
                          const std::vector<double> &raw, double base, double mult) {
    if (!message.empty()) {
      expectError([&] { p.SetOutputCube("TO"); }, Orva::iException::UserError, message);
      EXPECT_FALSE(std::ifstream(out).good()) << "no cube is created";
      return;
    }
    p.SetOutputCube("TO");
    p.StartProcess();
    p.EndProcess();
    std::vector<double> got = cubeValues(out);
    ASSERT_EQ(got.size(), raw.size());
    for (size_t i = 0; i < raw.size(); i++) {
      double want = base + mult * raw[i];
      EXPECT_NEAR(got[i], want, std::fabs(want) * 1e-6) << i;
    }
  }

  /**
   * A running Application of the program dir/program, whose interface file
   * program.xml in dir gets the text xml, with the given arguments.
   */
  class RunningApplication {
    public:
      RunningApplication(const std::string &dir, const std::string &program,
                         const std::string &xml, const std::vector<std::string> &args) {
        std::string path = dir + "/" + program;
        writeFile(path + ".xml", xml);
        m_words.push_back(path);
        for (const std::string &a : args) m_words.push_back(a);
        for (std::string &w : m_words) m_argv.push_back(&w[0]);
        m_argv.push_back(nullptr);
        m_argc = (int) m_words.size();
        m_app = new Orva::Application(m_argc, m_argv.data());
      }
      ~RunningApplication() {
        delete m_app;
      }
      RunningApplication(const RunningApplication &) = delete;
      RunningApplication &operator=(const RunningApplication &) = delete;
    private:
      std::vector<std::string> m_words;
      std::vector<char *> m_argv;
      int m_argc;
      Orva::Application *m_app;
  };
}

#endif
