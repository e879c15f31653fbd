#ifndef TextLines_h
#define TextLines_h

#include <QStringList>

class QIODevice;
class QTextEdit;

namespace Orva {
  /**
   * Moves the lines of a text file into a text area and back, unchanged.
   *
   * Each line becomes one paragraph of its own, whatever its length, and is
   * inserted as plain text: a line that looks like markup ("<b>" or a unit
   * such as "<s>") is shown as typed, and a leading empty line is kept.
   */
  class TextLines {
    public:
      static QStringList read(QIODevice &device);
      static void append(QTextEdit &area, QStringList const &lines);
  };
}

#endif
