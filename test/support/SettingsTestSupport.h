#ifndef SettingsTestSupport_h
#define SettingsTestSupport_h
// A fresh home folder for one test, so that per-window settings files start
// absent, and the keys of a settings file's section as Python's configparser reads them.

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

#include "OrvaTestSupport.h"

namespace SettingsTest {

  //! Points HOME at a new empty folder for its lifetime.
  class FreshHome {
    public:
      FreshHome() : m_previous(std::getenv("HOME") ? std::getenv("HOME") : "") {
        ::setenv("HOME", m_home.path().c_str(), 1);
      }
      ~FreshHome() { ::setenv("HOME", m_previous.c_str(), 1); }
      FreshHome(const FreshHome &) = delete;
      FreshHome &operator=(const FreshHome &) = delete;

      std::string path() const { return m_home.path(); }
      //! The settings file of a window: "$HOME/.Orva/<folder>/<title>.config".
      std::string config(const std::string &folder, const std::string &title) const {
        return m_home.path() + "/.Orva/" + folder + "/" + title + ".config";
      }

    private:
      OrvaTest::TempDir m_home;
      std::string m_previous;
  };

  inline bool exists(const std::string &path) {
    return ::access(path.c_str(), F_OK) == 0;
  }

  //! The keys and values of a section ([General] by default), read by configparser.
  inline std::map<std::string, std::string> keys(const std::string &path,
                                                 const std::string &section = "General") {
    std::string out = OrvaTest::python(
      "import configparser\n"
      "c = configparser.ConfigParser(interpolation=None)\n"
      "c.optionxform = str\n"
      "c.read('" + path + "')\n"
      "s = '" + section + "'\n"
      "for k, v in (c[s].items() if c.has_section(s) else []):\n"
      "    print(k + '\\t' + v.replace('\\n', ' '))\n");
    std::map<std::string, std::string> result;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      size_t tab = line.find('\t');
      if (tab != std::string::npos) result[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return result;
  }
}

#endif
