#include "TextLines.h"

#include <QByteArray>
#include <QIODevice>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace Orva {
  /**
   * The lines of an open device in order, each without its line end, taken
   * as 8-bit text. A last line without a line end is included. Reading stops
   * at the end of the data or at the first read that fails.
   */
  QStringList TextLines::read(QIODevice &device) {
    QStringList lines;
    while (true) {
      QByteArray line = device.readLine();
      if (line.isEmpty()) break;
      if (line.endsWith('\n')) line.chop(1);
      lines << QString::fromLocal8Bit(line);
    }
    return lines;
  }


  /**
   * Appends the lines to the end of the area, each as a new paragraph (the
   * first goes into the empty paragraph of an empty area). Loading is not
   * an edit: undo cannot take the lines out again.
   */
  void TextLines::append(QTextEdit &area, QStringList const &lines) {
    if (lines.isEmpty()) return;
    QTextCursor cursor(area.document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    if (!area.document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(lines.join('\n'));
    cursor.endEditBlock();
    area.document()->clearUndoRedoStacks();
  }
}
