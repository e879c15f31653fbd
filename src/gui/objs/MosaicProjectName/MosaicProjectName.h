#ifndef MosaicProjectName_h
#define MosaicProjectName_h

#include <QString>

namespace Orva {

  /**
   * The names of files in mosaic project files. A project may be opened from
   * any working directory, so every file name it holds is written in a form
   * that does not depend on the directory it was saved from. A project read
   * back takes its names as written: relative names of projects written
   * otherwise still resolve against the working directory, as they always did.
   */
  namespace MosaicProjectName {
    /**
     * The name as a project writes it: empty stays empty, and a name that
     * names its place on its own (an absolute path, or a leading variable
     * whose value is one) is kept as written; any other is put behind the
     * current working directory, its "+" attributes and variables kept.
     */
    QString of(QString const &name);
  }
}

#endif
