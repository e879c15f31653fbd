#ifndef GuiTestSupport_h
#define GuiTestSupport_h
// Helpers of the program window's tests: a GUI application object for widget
// tests, answers to modal boxes and choosers given before they open, and
// screenshots saved with the test results.

#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include "OrvaTestSupport.h"

namespace GuiTest {

  //! The process's GUI application object, made on first use.
  inline QApplication *application() {
    if (QApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance())) return app;
    static int argc = 1;
    static char name[] = "guitests";
    static char *argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }

  /**
   * A directory whose "base" is the library's data area, for the window's
   * "$ORVA3DATA/base/icons"; ORVA3DATA is set to it.
   */
  inline void setDataArea() {
    static OrvaTest::TempDir area;
    std::string base = area.file("base");
    if (::access(base.c_str(), F_OK) != 0) {
      if (::symlink((OrvaTest::sourceDir() + "/data").c_str(), base.c_str()) != 0) return;
    }
    ::setenv("ORVA3DATA", area.path().c_str(), 1);
  }

  /**
   * Calls act with the next modal widget as soon as one is open (checked
   * from the event loop every few milliseconds, a few thousand times at
   * most).
   */
  inline void whenModal(std::function<void(QWidget *)> act, int tries = 3000) {
    QTimer::singleShot(5, [act, tries] {
      QWidget *modal = QApplication::activeModalWidget();
      if (modal && modal->isVisible()) act(modal);
      else if (tries > 0) whenModal(act, tries - 1);
    });
  }

  /**
   * Types the text into the window that has the keyboard focus, as the
   * window system delivers keys (an open popup, a completion list say,
   * takes them first); false when no window has the focus.
   */
  inline bool typeKeys(QString const &text) {
    for (QChar c : text) {
      QWindow *focus = QGuiApplication::focusWindow();
      if (!focus) return false;
      QTest::keyClick(focus, c.toLatin1());
    }
    return true;
  }

  //! Presses the key (with its modifiers) in the window that has the keyboard focus.
  inline bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWindow *focus = QGuiApplication::focusWindow();
    if (!focus) return false;
    QTest::keyClick(focus, key, modifiers);
    return true;
  }

  //! The shown top-level widgets of exactly that class, in the application's order.
  template <class W> QList<W *> shownTopLevels() {
    QList<W *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
      W *typed = qobject_cast<W *>(w);
      if (typed && typed->isVisible() && w->metaObject() == &W::staticMetaObject) found << typed;
    }
    return found;
  }

  //! The text of a button without its shortcut marker.
  inline QString plain(QString text) {
    return text.remove('&');
  }

  //! Clicks the button of the widget whose text (without "&") is the given one.
  inline bool click(QWidget *modal, QString const &text) {
    for (QAbstractButton *button : modal->findChildren<QAbstractButton *>()) {
      if (plain(button->text()) == text) {
        button->click();
        return true;
      }
    }
    return false;
  }

  //! What a message box showed: its title and text.
  struct Shown {
    QString title;
    QString text;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
  };

  /**
   * Answers the next message box by the button of that text and records
   * what it showed.
   */
  inline void answerBox(QString const &button, Shown *shown = nullptr) {
    whenModal([button, shown](QWidget *modal) {
      QMessageBox *box = qobject_cast<QMessageBox *>(modal);
      if (box && shown) {
        shown->title = box->windowTitle();
        shown->text = box->text();
        for (QAbstractButton *b : box->buttons()) shown->buttons << plain(b->text());
      }
      click(modal, button);
    });
  }

  //! What a file chooser was set up with.
  struct Chooser {
    bool opened = false;
    QString title;
    QString directory;
    QStringList selected;
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    bool confirmOverwrite = true;
  };

  /**
   * Answers the next file chooser with the file (cancels it when the name
   * is empty) and records how it was set up.
   */
  inline void answerChooser(std::string const &file, Chooser *seen = nullptr) {
    whenModal([file, seen](QWidget *modal) {
      QFileDialog *dialog = qobject_cast<QFileDialog *>(modal);
      if (!dialog) {
        modal->close();
        return;
      }
      if (seen) {
        seen->opened = true;
        seen->title = dialog->windowTitle();
        seen->directory = dialog->directory().absolutePath();
        seen->selected = dialog->selectedFiles();
        seen->filters = dialog->nameFilters();
        seen->mode = dialog->acceptMode();
        seen->confirmOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
      }
      if (file.empty()) {
        dialog->reject();
        return;
      }
      dialog->selectFile(QString::fromStdString(file));
      QMetaObject::invokeMethod(dialog, "accept");
    });
  }

  //! The directory of the screenshots of the test run, in the build tree.
  inline std::string screenshotDir() {
    std::string dir = std::string(ORVA_BINARY_DIR) + "/test-results";
    ::mkdir(dir.c_str(), 0755);
    dir += "/screenshots";
    ::mkdir(dir.c_str(), 0755);
    return dir;
  }

  //! Saves what the widget shows as a PNG of that name with the test results.
  inline std::string screenshot(QWidget *widget, std::string const &name) {
    std::string path = screenshotDir() + "/" + name + ".png";
    widget->grab().save(QString::fromStdString(path), "PNG");
    return path;
  }

  /**
   * The shown text fields, labels, buttons and combo boxes of the window that are
   * narrower than their text asks for or lower than their smallest height, one line each
   * (empty when every field shows whole). Tool buttons (icons) and a combo box's own
   * edit are left out.
   */
  inline std::vector<std::string> cutFields(QWidget *window) {
    std::vector<std::string> cut;
    for (QWidget *w : window->findChildren<QWidget *>()) {
      if (!w->isVisible()) continue;
      bool field = qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractButton *>(w) ||
                   qobject_cast<QLabel *>(w) || qobject_cast<QComboBox *>(w);
      if (!field || qobject_cast<QToolButton *>(w) || qobject_cast<QComboBox *>(w->parentWidget())) {
        continue;
      }
      if (w->width() < w->sizeHint().width() || w->height() < w->minimumSizeHint().height()) {
        cut.push_back(std::string(w->metaObject()->className()) + " " +
                      w->objectName().toStdString() + ": " + std::to_string(w->width()) + "x" +
                      std::to_string(w->height()) + " of " +
                      std::to_string(w->sizeHint().width()) + "x" +
                      std::to_string(w->minimumSizeHint().height()));
      }
    }
    return cut;
  }

  /**
   * The shown columns of the table that are narrower than their heading or the texts
   * of their cells in view ask for (as the header and the view size them to their
   * contents), one line each; empty when every column shows whole.
   */
  inline std::vector<std::string> cutColumns(QTableWidget *table) {
    std::vector<std::string> cut;
    QAbstractItemView *view = table;
    for (int c = 0; c < table->columnCount(); c++) {
      if (table->isColumnHidden(c)) continue;
      int heading = table->horizontalHeader()->sectionSizeHint(c);
      int cells = view->sizeHintForColumn(c);
      if (table->columnWidth(c) < heading || table->columnWidth(c) < cells) {
        QTableWidgetItem *item = table->horizontalHeaderItem(c);
        cut.push_back((item ? item->text().toStdString() : std::to_string(c)) + ": " +
                      std::to_string(table->columnWidth(c)) + " of " + std::to_string(heading) +
                      " (heading), " + std::to_string(cells) + " (cells)");
      }
    }
    return cut;
  }
}

#endif
