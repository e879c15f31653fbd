#include "MosaicProjectName.h"

#include "Filename.h"
#include "iException.h"

namespace Orva {

  namespace MosaicProjectName {

    namespace {
      //! Whether the name's variables give an absolute path; false when they cannot be expanded.
      bool expandsToAbsolute(QString const &name) {
        try {
          std::string expanded = Filename().Expand(Filename::ToStd(name));
          return !expanded.empty() && expanded[0] == '/';
        }
        catch (iException &) {
          iException::Clear();
          return false;
        }
      }
    }

    QString of(QString const &name) {
      if (name.isEmpty() || name.startsWith('/')) return name;
      if (name.startsWith('$') && expandsToAbsolute(name)) return name;

      QString relative = name;
      while (relative.startsWith("./")) relative = relative.mid(2);
      // The working directory as the file system names it (the name of ".").
      QString directory = Filename::ToQt(Filename(".").Expanded());
      return directory.endsWith('/') ? directory + relative : directory + "/" + relative;
    }
  }
}
