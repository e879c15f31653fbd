#ifndef PhotometryTestSupport_h
#define PhotometryTestSupport_h

// Helpers of the photometric model tests: descriptions, the expected values of
// test/fixtures/photometry, and the creation log of the test model plug-ins.

#include <dlfcn.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AtmosModel.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace OrvaTest {

  /**
   * A description with one object per entry {object, keywords}; the keywords
   * are PVL text that goes into the object's group "Algorithm".
   */
  inline Orva::Pvl photometricDescription(
      std::vector<std::pair<std::string, std::string>> const &objects) {
    std::string text;
    for (auto const &o : objects) {
      text += "Object = " + o.first + "\n  Group = Algorithm\n" + o.second +
              "\n  End_Group\nEnd_Object\n";
    }
    std::istringstream in(text + "End\n");
    Orva::Pvl pvl;
    in >> pvl;
    return pvl;
  }

  //! The lines of the photometry fixture whose first field is kind, split at blanks.
  inline std::vector<std::vector<std::string>> photometryFixture(std::string const &kind) {
    std::ifstream in(sourceDir() + "/test/fixtures/photometry/photometry_fixture.txt");
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::vector<std::string> row;
      std::string f;
      while (fields >> f) row.push_back(f);
      if (!row.empty() && row[0] == kind) rows.push_back(row);
    }
    EXPECT_FALSE(rows.empty()) << "no fixture lines of kind " << kind;
    return rows;
  }

  /**
   * An atmospheric model that shows the base's members; its atmospheric
   * function writes its three inputs, their sum and their product.
   */
  class AtmosProbe : public Orva::AtmosModel {
    public:
      AtmosProbe(Orva::Pvl &pvl, Orva::PhotoModel &pmodel) : Orva::AtmosModel(pvl, pmodel) {}

      int atmSwitch() const { return p_atmosAtmSwitch; }
      void forceSwitch(int s) { p_atmosAtmSwitch = s; }
      int ninc() const { return p_atmosNinc; }
      void setNinc(int n) { p_atmosNinc = n; }
      double tau() const { return p_atmosTau; }
      double tauref() const { return p_atmosTauref; }
      double tausave() const { return p_atmosTausave; }
      double wha() const { return p_atmosWha; }
      double whasave() const { return p_atmosWhasave; }
      double hga() const { return p_atmosHga; }
      double hgasave() const { return p_atmosHgasave; }
      double bha() const { return p_atmosBha; }
      double bhasave() const { return p_atmosBhasave; }
      double hnorm() const { return p_atmosHnorm; }
      double inc() const { return p_atmosInc; }
      double phi() const { return p_atmosPhi; }
      double cosinc() const { return p_atmosCosinc; }
      double sininc() const { return p_atmosSininc; }
      double cosphi() const { return p_atmosCosphi; }
      bool nulneg() const { return p_atmosNulneg; }
      bool iord() const { return p_atmosAddOffset; }
      bool esttau() const { return p_atmosEstTau; }
      bool standard() const { return p_standardConditions; }
      std::string name() const { return p_atmosAlgorithmName; }
      double eulgam() const { return p_atmosEulgam; }
      double ab() const { return p_atmosAb; }
      double hahgsb() const { return p_atmosHahgsb; }
      std::vector<double> const &incTable() const { return p_atmosIncTable; }
      std::vector<double> const &ahTable() const { return p_atmosAhTable; }
      std::vector<double> const &hahgA() const { return p_atmosHahgtTable; }
      std::vector<double> const &hahgB() const { return p_atmosHahgt0Table; }
      double ahSpline(double x) { return p_atmosAhSpline.Evaluate(x); }
      double hahgASpline(double x) { return p_atmosHahgtSpline.Evaluate(x); }
      double hahgBSpline(double x) { return p_atmosHahgt0Spline.Evaluate(x); }
      void remember() { p_atmosTauold = p_atmosTau; p_atmosWhaold = p_atmosWha; }

    protected:
      void AtmosphericFunction(double a, double b, double c) override {
        p_atmResult1 = a;
        p_atmResult2 = b;
        p_atmResult3 = c;
        p_atmResult4 = a + b + c;
        p_atmResult5 = a * b * c;
      }
  };

  //! One entry of an error list: its type text, message and source file.
  struct ErrorEntry {
    std::string type;
    std::string message;
    std::string file;
    bool operator==(ErrorEntry const &o) const {
      return type == o.type && message == o.message && file == o.file;
    }
  };

  inline std::ostream &operator<<(std::ostream &os, ErrorEntry const &e) {
    return os << "{" << e.type << ", " << e.message << ", " << e.file << "}";
  }

  /**
   * Runs f and returns the error list it left, newest entry first, clearing
   * it; empty when f raised nothing.
   */
  inline std::vector<ErrorEntry> errorChain(std::function<void()> const &f) {
    std::vector<ErrorEntry> chain;
    try {
      f();
    }
    catch (Orva::iException &) {
      Orva::Pvl errors = Orva::iException::PvlErrors();
      for (int i = 0; i < errors.Groups(); i++) {
        Orva::PvlGroup &g = errors.Group(i);
        chain.push_back({g["Class"][0], g["Message"][0], g["File"][0]});
      }
    }
    Orva::iException::Clear();
    return chain;
  }

  //! The creation and deletion log of the test model plug-ins (loads the library).
  class PhotometryPluginLog {
    public:
      PhotometryPluginLog() {
        m_handle = dlopen((testTree() + "/lib/libtestphotometry.so").c_str(), RTLD_NOW);
        EXPECT_NE(nullptr, m_handle) << dlerror();
        m_log = (char const *(*)()) dlsym(m_handle, "TestPhotometryLog");
        m_clear = (void (*)()) dlsym(m_handle, "TestPhotometryClearLog");
        m_clear();
      }
      ~PhotometryPluginLog() { dlclose(m_handle); }
      PhotometryPluginLog(PhotometryPluginLog const &) = delete;
      PhotometryPluginLog &operator=(PhotometryPluginLog const &) = delete;

      //! The events since construction or the last call, then cleared.
      std::string take() {
        std::string events = m_log();
        m_clear();
        return events;
      }

    private:
      void *m_handle;
      char const *(*m_log)();
      void (*m_clear)();
  };
}

#endif
