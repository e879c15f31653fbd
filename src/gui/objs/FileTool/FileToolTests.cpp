// The file tool in a real viewer: its menu and permanent tool bar, the
// commands refused without a viewport, Save following the active viewport's
// "*" mark, save and discard, Open's filters and folder, Export View's
// suffix rules and the written images, Save Info, printing to a PDF file,
// Close All and Exit with a refused close, Save As of unsaved edits, every
// way of closing an edited view, and a screenshot of the open menu; Browse
// over an edited view, the questions before a save replaces a file, names
// typed into the dialogs from the keyboard (offscreen and on an X display),
// and closing the main window with an edited view among others.
#include <algorithm>
#include <functional>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>

#include "BrowseDialog.h"
#include "Cube.h"
#include "EditTool.h"
#include "FileDialog.h"
#include "FileTool.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "PvlObject.h"
#include "PvlKeyword.h"
#include "PvlGroup.h"
#include "TableRecord.h"
#include "TableField.h"
#include "Table.h"
#include "OriginalLabel.h"
#include "ImagePolygon.h"
#include "History.h"
#include "LineManager.h"
#include "MapCubeTestSupport.h"
#include "ModalAnswer.h"
#include "SaveAsDialog.h"
#include "SpecialPixel.h"
#include "MdiCubeViewport.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "ViewerShellTestSupport.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"
#include "XvfbDisplay.h"

using namespace Orva;
using namespace ShellTest;

namespace {
  QStringList texts(const QList<QAction *> &actions) {
    QStringList out;
    for (QAction *a : actions) out << a->text();
    return out;
  }

  class FileToolTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        GuiTest::setDataArea();
        qRegisterMetaType<MdiCubeViewport *>("MdiCubeViewport*");
        iException::Clear();
        window.reset(new ViewportMainWindow("filetooltest"));
        window->resize(800, 600);
        tool = new FileTool(window.get());
        tool->addTo(window.get());
        window->show();
      }

      void TearDown() override {
        // Nothing asks about unsaved changes while the window goes away.
        for (MdiCubeViewport *vp : *window->workspace()->cubeViewportList()) vp->cubeChanged(false);
        window.reset();
        iException::Clear();
      }

      std::string cube(const std::string &name, int nb = 1) {
        return gradientCube(dir.file(name), 40, 30, nb);
      }

      //! Opens a cube file in the workspace as Open does and waits for it to draw.
      MdiCubeViewport *open(const std::string &name) {
        window->workspace()->addCubeViewport(QString::fromStdString(cube(name)));
        MdiCubeViewport *vp = window->workspace()->cubeViewportList()->back();
        EXPECT_TRUE(loaded(vp));
        return vp;
      }

      //! Marks the viewport as holding unsaved edits, caption included.
      static void mark(MdiCubeViewport *vp, bool changed = true) {
        vp->cubeChanged(changed);
        vp->setCaption();
      }

      std::vector<std::string> shownFiles() {
        // Closed windows go away with the deferred deletions.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<std::string> files;
        for (MdiCubeViewport *vp : *window->workspace()->cubeViewportList()) {
          files.push_back(QFileInfo(QString::fromStdString(vp->cube()->getFilename()))
                            .fileName().toStdString());
        }
        return files;
      }

      //! Save As shown for the viewport, the dialog's choice set to the type (0, 1 or 2).
      void chooseSaveAs(MdiCubeViewport *vp, int type) {
        tool->setCubeViewport(vp);
        tool->saveAs();
        QList<QRadioButton *> choices = tool->saveAsDialog()->findChildren<QRadioButton *>();
        ASSERT_EQ(choices.size(), 3);
        choices[type]->click();
        ASSERT_EQ(tool->saveAsDialog()->getSaveAsType(), type);
        tool->setCubeViewport(vp);
      }

      //! An active edit tool writing 1000, connected as the viewer program connects it.
      EditTool *editTool() {
        EditTool *edit = new EditTool(window.get());
        edit->addTo(window.get());
        QObject::connect(edit, SIGNAL(cubeChanged(bool)), tool, SLOT(enableSave(bool)));
        QObject::connect(edit, SIGNAL(save()), tool, SLOT(save()));
        QObject::connect(edit, SIGNAL(saveAs()), tool, SLOT(saveAs()));
        QObject::connect(tool, SIGNAL(saveChanges(MdiCubeViewport *)), edit,
                         SLOT(save(MdiCubeViewport *)));
        QObject::connect(tool, SIGNAL(discardChanges(MdiCubeViewport *)), edit,
                         SLOT(undoAll(MdiCubeViewport *)));
        edit->activate(true);
        edit->dnField()->setText("1000");
        QMetaObject::invokeMethod(edit->dnField(), "editingFinished");
        return edit;
      }

      //! Clicks the cube pixel (s, l) of the active viewport with the edit tool's shape.
      static void editAt(EditTool *edit, MdiCubeViewport *vp, int shape, int s, int l) {
        edit->shapeComboBox()->setCurrentIndex(shape);
        QMetaObject::invokeMethod(edit->shapeComboBox(), "activated", Q_ARG(int, shape));
        int x, y;
        vp->cubeToViewport(s + 0.25, l + 0.25, x, y);
        apply(vp->viewport(), {press(x, y), release(x, y)});
      }

      //! The sub-window that holds the viewport.
      static QMdiSubWindow *subWindowOf(MdiCubeViewport *vp) {
        QWidget *w = vp->parentWidget();
        while (w && !qobject_cast<QMdiSubWindow *>(w)) w = w->parentWidget();
        return qobject_cast<QMdiSubWindow *>(w);
      }

      /**
       * Whether the application was asked to quit: a quit ends every later
       * event loop at once, so one is tried; a pending quit is then cleared by
       * one application loop run to its end.
       */
      static bool quitRequested() {
        QEventLoop loop;
        bool ran = false;
        QTimer::singleShot(0, &loop, [&] {
          ran = true;
          loop.exit(0);
        });
        loop.exec();
        if (ran) return false;
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        return true;
      }

      //! The newest dialog of the type among the main window's children.
      template <class D> D *newestDialog() {
        QList<D *> dialogs = window->findChildren<D *>();
        return dialogs.isEmpty() ? nullptr : dialogs.last();
      }

      /**
       * Names typed into the Open, Browse and Save As dialogs from the keyboard,
       * each ended with Return, as the window system delivers the keys: each
       * cube opens once, every dialog that closed takes its completion list
       * with it, and the next Ctrl+O shows its dialog.
       */
      void twoViewsOfOneCube();

      void typedNamesOpenOnce() {
        // As a window manager does, a dialog that opens takes the keyboard, and the main
        // window takes it back when the dialog goes.
        auto keyboardTo = [](QWidget *w) {
          w->activateWindow();
          return QTest::qWaitFor([w] { return QGuiApplication::focusWindow() == w->windowHandle(); });
        };
        auto backToTheWindow = [this, keyboardTo] { return keyboardTo(window.get()); };
        // Types the name into the dialog and presses Return; once more when a completion
        // list took the first Return (taken() still false).
        auto enter = [keyboardTo](QWidget *dialog, std::string const &name,
                                  std::function<bool()> taken) {
          if (!keyboardTo(dialog) || !GuiTest::typeKeys(QString::fromStdString(name)) ||
              !GuiTest::pressKey(Qt::Key_Return)) {
            return false;
          }
          if (!taken() && !GuiTest::pressKey(Qt::Key_Return)) return false;
          QApplication::processEvents();
          return true;
        };
        ASSERT_TRUE(backToTheWindow());
        // Names that share their start, so that the completion list has entries to show.
        std::vector<std::string> expected;
        for (std::string name : {"typed1.cub", "typed2.cub", "typed3.cub"}) {
          SCOPED_TRACE(name);
          std::string file = cube(name);
          ASSERT_TRUE(backToTheWindow());
          ASSERT_TRUE(GuiTest::pressKey(Qt::Key_O, Qt::ControlModifier));
          QList<FileDialog *> shown = GuiTest::shownTopLevels<FileDialog>();
          ASSERT_EQ(shown.size(), 1) << "Ctrl+O showed no dialog";
          ASSERT_TRUE(enter(shown[0], file, [&] { return !shown[0]->isVisible(); }));
          EXPECT_FALSE(shown[0]->isVisible());
          EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
          expected.push_back(name);
          EXPECT_EQ(shownFiles(), expected);
        }

        // Browse: View (Return) shows the typed cube in place of the newest; Close ends it.
        std::string browsed = cube("typed4.cub");
        ASSERT_TRUE(backToTheWindow());
        ASSERT_TRUE(GuiTest::pressKey(Qt::Key_B, Qt::ControlModifier));
        QList<BrowseDialog *> browse = GuiTest::shownTopLevels<BrowseDialog>();
        ASSERT_EQ(browse.size(), 1) << "Ctrl+B showed no dialog";
        ASSERT_TRUE(enter(browse[0], browsed, [] { return !QApplication::activePopupWidget(); }));
        expected.back() = "typed4.cub";
        EXPECT_EQ(shownFiles(), expected);
        EXPECT_TRUE(browse[0]->isVisible());
        ASSERT_TRUE(GuiTest::typeKeys("x"));
        GuiTest::click(browse[0], "Close");
        EXPECT_FALSE(browse[0]->isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

        // Save As: a typed new name and Return write the copy, which opens.
        ASSERT_TRUE(backToTheWindow());
        tool->saveAsAction()->trigger();
        QList<SaveAsDialog *> save = GuiTest::shownTopLevels<SaveAsDialog>();
        ASSERT_EQ(save.size(), 1);
        ASSERT_TRUE(enter(save[0], dir.file("typed5.cub"), [&] { return !save[0]->isVisible(); }));
        EXPECT_FALSE(save[0]->isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        expected.push_back("typed5.cub");
        EXPECT_EQ(shownFiles(), expected);

        // The keyboard is the main window's again.
        ASSERT_TRUE(backToTheWindow());
        ASSERT_TRUE(GuiTest::pressKey(Qt::Key_O, Qt::ControlModifier));
        EXPECT_EQ(GuiTest::shownTopLevels<FileDialog>().size(), 1) << "Ctrl+O showed no dialog";
        for (FileDialog *d : GuiTest::shownTopLevels<FileDialog>()) d->close();
      }

      OrvaTest::TempDir dir;
      std::unique_ptr<ViewportMainWindow> window;
      FileTool *tool = nullptr;
  };
}

TEST_F(FileToolTest, MenuToolBarAndInitialState) {
  QMenu *menu = window->getMenu("&File");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(texts(menu->actions()),
            QStringList({"&Open...", "&Browse...", "&Save", "Save &As...", "Save &Info...",
                         "Export View", "&Print...", "&Close All...", "E&xit"}));
  EXPECT_EQ(texts(window->permanentToolBar()->actions()),
            QStringList({"&Open...", "Export View", "&Print...", "E&xit"}));
  EXPECT_EQ(tool->openAction()->shortcut(), QKeySequence("Ctrl+O"));
  EXPECT_EQ(tool->browseAction()->shortcut(), QKeySequence("Ctrl+B"));
  EXPECT_EQ(tool->saveAction()->shortcut(), QKeySequence("Ctrl+S"));
  EXPECT_EQ(tool->printAction()->shortcut(), QKeySequence("Ctrl+P"));
  EXPECT_EQ(tool->exitAction()->shortcut(), QKeySequence("Ctrl+Q"));
  EXPECT_TRUE(tool->isActive());
  EXPECT_EQ(tool->padAction(), nullptr);
  for (QAction *a : {tool->openAction(), tool->browseAction(), tool->closeAllAction(),
                     tool->exitAction()}) {
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  }
  for (QAction *a : {tool->saveAction(), tool->saveAsAction(), tool->saveInfoAction(),
                     tool->exportViewAction(), tool->printAction()}) {
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  }
  EXPECT_TRUE(tool->openAction()->whatsThis().startsWith("<b>Function:</b>"));
  // Every action that names an icon file shows a picture from the icon directory.
  for (QAction *a : {tool->openAction(), tool->saveAction(), tool->saveAsAction(),
                     tool->saveInfoAction(), tool->exportViewAction(), tool->printAction(),
                     tool->exitAction()}) {
    EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
  }
  EXPECT_TRUE(tool->browseAction()->icon().isNull());
  EXPECT_TRUE(tool->closeAllAction()->icon().isNull());

  open("menu.cub");
  window->menuBar()->setActiveAction(menu->menuAction());
  QApplication::processEvents();
  GuiTest::screenshot(window.get(), "FileTool_menu_open");
  std::string menuShot = GuiTest::screenshot(menu, "FileTool_menu");
  EXPECT_TRUE(QFileInfo(QString::fromStdString(menuShot)).size() > 0);
  menu->hide();
}

TEST_F(FileToolTest, CommandsWithoutAViewportShowTheirErrorBox) {
  struct Case {
    const char *slot;
    const char *text;
  } cases[] = {
    {"print", "No active cube to print"},
    {"save", "No active cube to save"},
    {"saveAs", "No active cube to save"},
    {"exportView", "No active cube to export"},
    {"saveInfo", "No active cube to save info"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.slot);
    QSignalSpy saved(tool, SIGNAL(saveChanges(MdiCubeViewport *)));
    GuiTest::Shown shown;
    GuiTest::answerBox("OK", &shown);
    ASSERT_TRUE(QMetaObject::invokeMethod(tool, c.slot));
    EXPECT_EQ(shown.title, "Error");
    EXPECT_EQ(shown.text, c.text);
    EXPECT_EQ(shown.buttons, QStringList({"OK"}));
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(tool->lastFile().isEmpty());
  }
  EXPECT_EQ(FileTool::printer(), nullptr);
}

TEST_F(FileToolTest, ActionsFollowTheActiveViewportAndItsMark) {
  MdiCubeViewport *a = open("a.cub");
  for (QAction *act : {tool->saveAsAction(), tool->saveInfoAction(), tool->exportViewAction(),
                       tool->printAction()}) {
    EXPECT_TRUE(act->isEnabled()) << act->text().toStdString();
  }
  // The first viewport leaves Save as it was.
  EXPECT_FALSE(tool->saveAction()->isEnabled());
  mark(a);
  ASSERT_TRUE(a->parentWidget()->windowTitle().endsWith("*"));

  MdiCubeViewport *b = open("b.cub");
  EXPECT_FALSE(tool->saveAction()->isEnabled());
  tool->setCubeViewport(a);
  EXPECT_EQ(tool->cubeViewport(), a);
  EXPECT_TRUE(tool->saveAction()->isEnabled());
  tool->setCubeViewport(b);
  EXPECT_FALSE(tool->saveAction()->isEnabled());
  tool->enableSave(true);
  EXPECT_TRUE(tool->saveAction()->isEnabled());

  // Only the active viewport's question reaches the tool.
  QSignalSpy discarded(tool, SIGNAL(discardChanges(MdiCubeViewport *)));
  emit a->discardChanges();
  EXPECT_EQ(discarded.count(), 0);
  emit b->discardChanges();
  ASSERT_EQ(discarded.count(), 1);
  EXPECT_EQ(discarded[0][0].value<MdiCubeViewport *>(), b);

  mark(a, false);
  window->workspace()->closeAllSubWindows();
  shownFiles();
  EXPECT_EQ(tool->cubeViewport(), nullptr);
  for (QAction *act : {tool->saveAction(), tool->saveAsAction(), tool->saveInfoAction(),
                       tool->exportViewAction(), tool->printAction()}) {
    EXPECT_FALSE(act->isEnabled()) << act->text().toStdString();
  }
}

TEST_F(FileToolTest, SaveAsksThenCommitsAndReopensReadWrite) {
  MdiCubeViewport *vp = open("edit.cub");
  ASSERT_TRUE(vp->cube()->isReadOnly());
  tool->enableSave(true);
  QSignalSpy saved(tool, SIGNAL(saveChanges(MdiCubeViewport *)));

  GuiTest::Shown shown;
  GuiTest::answerBox("Cancel", &shown);
  tool->confirmSave();
  EXPECT_EQ(shown.title, "Save File?");
  EXPECT_EQ(shown.text, "Are you sure you want to save this file?");
  EXPECT_EQ(shown.buttons, QStringList({"Save", "Cancel"}));
  EXPECT_EQ(saved.count(), 0);
  EXPECT_TRUE(tool->saveAction()->isEnabled());
  EXPECT_TRUE(vp->cube()->isReadOnly());

  GuiTest::answerBox("Save");
  tool->saveAction()->trigger();
  ASSERT_EQ(saved.count(), 1);
  EXPECT_EQ(saved[0][0].value<MdiCubeViewport *>(), vp);
  EXPECT_FALSE(tool->saveAction()->isEnabled());
  EXPECT_TRUE(vp->cube()->isReadWrite());

  // The viewport's own question answered Save reaches save() as well.
  mark(vp);
  GuiTest::answerBox("Save");
  EXPECT_TRUE(vp->close());
  EXPECT_EQ(saved.count(), 2);
}

TEST_F(FileToolTest, OpenAddsTheFiltersOnceAndRemembersTheFolder) {
  std::string first = cube("one.cub");
  OrvaTest::TempDir other;
  std::string second = gradientCube(other.file("two.cub"), 20, 10, 1);

  tool->open();
  FileDialog *dialog = newestDialog<FileDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Open");
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->directory().absolutePath(), QDir::current().absolutePath());
  EXPECT_EQ(tool->filterList(), QStringList({"Orva cubes (*.cub)", "All files (*)"}));

  // Two cubes chosen at once open in two viewports; the folder is kept.
  dialog->setDirectory(QString::fromStdString(dir.path()));
  dialog->selectFile("\"one.cub\" \"" + QString::fromStdString(cube("three.cub")) + "\"");
  QMetaObject::invokeMethod(dialog, "accept");
  QApplication::processEvents();
  EXPECT_EQ(shownFiles(), std::vector<std::string>({"one.cub", "three.cub"}));
  EXPECT_EQ(tool->directory().absolutePath(),
            QDir(QString::fromStdString(dir.path())).absolutePath());

  // A later Open starts there; a typed filter stays and the standard ones are not added again.
  tool->filterList().prepend("Mine (*.lbl)");
  tool->open();
  dialog = newestDialog<FileDialog>();
  EXPECT_EQ(dialog->directory().absolutePath(),
            QDir(QString::fromStdString(dir.path())).absolutePath());
  EXPECT_EQ(tool->filterList(),
            QStringList({"Mine (*.lbl)", "Orva cubes (*.cub)", "All files (*)"}));
  dialog->selectFile(QString::fromStdString(second));
  QMetaObject::invokeMethod(dialog, "accept");
  QApplication::processEvents();
  EXPECT_EQ(shownFiles().size(), 3u);

  // Without the cube filter (compared exactly) both standard filters come back, in order.
  tool->filterList() = QStringList({"orva cubes (*.cub)"});
  tool->open();
  EXPECT_EQ(tool->filterList(),
            QStringList({"orva cubes (*.cub)", "Orva cubes (*.cub)", "All files (*)"}));
}

TEST_F(FileToolTest, ExportViewSuffixRulesAndWrittenImages) {
  MdiCubeViewport *vp = open("export.cub");
  QImage grab = vp->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  struct Case {
    std::string typed;
    std::string written;  // empty: refused
    const char *error;
    bool exact;  // lossless format: the pixels equal the grab
  } cases[] = {
    {"plain", "plain.png", "", true},
    {"dot.", "dot.png", "", true},
    {"pic.png", "pic.png", "", true},
    {"photo.JPG", "photo.JPG", "", false},
    {"scan.tif", "scan.tif", "", true},
    {"scan.tiff", "", "tiff is an invalid extension.", false},
    {"no.gif", "", "gif is an invalid extension.", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    std::string typed = dir.file(c.typed);
    GuiTest::Chooser seen;
    GuiTest::answerChooser(typed, &seen);
    GuiTest::Shown shown;
    if (c.written.empty()) GuiTest::answerBox("OK", &shown);
    tool->exportView();
    EXPECT_EQ(seen.title, "Choose output file");
    EXPECT_EQ(seen.filters, QStringList({"PNG (*.png)", "JPG (*.jpg)", "TIF (*.tif)"}));
    EXPECT_EQ(tool->lastFile(), QString::fromStdString(typed));
    if (c.written.empty()) {
      EXPECT_EQ(shown.title, "Error");
      EXPECT_EQ(shown.text, c.error);
      EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(typed)));
      continue;
    }
    QImage back(QString::fromStdString(dir.file(c.written)));
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), vp->viewport()->size());
    if (c.exact) {
      EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), grab);
    }

    // GDAL reads the same size, and for lossless formats the grab's red, green and blue.
    QImage rgb = grab.convertToFormat(QImage::Format_RGB888);
    std::string raw;
    for (int y = 0; y < rgb.height(); y++) {
      raw.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 3);
    }
    OrvaTest::writeFile(dir.file("grab.rgb"), raw);
    std::string report = OrvaTest::python(
        "from osgeo import gdal\nimport numpy as np\ngdal.UseExceptions()\n"
        "d = gdal.Open('" + dir.file(c.written) + "')\n"
        "a = np.stack([d.GetRasterBand(b + 1).ReadAsArray() for b in range(3)], axis=-1)\n"
        "g = np.fromfile('" + dir.file("grab.rgb") + "', dtype=np.uint8).reshape(a.shape)\n"
        "print(d.RasterXSize, d.RasterYSize, int((a == g).all()))\n");
    std::string size = std::to_string(vp->viewport()->width()) + " " +
                       std::to_string(vp->viewport()->height());
    EXPECT_EQ(report, size + (c.exact ? " 1\n" : report.substr(size.size())));
  }
  // Cancelling the chooser writes nothing and keeps the last file.
  GuiTest::answerChooser("");
  tool->exportView();
  EXPECT_EQ(tool->lastFile(), QString::fromStdString(dir.file("no.gif")));
}

TEST_F(FileToolTest, SaveInfoWritesTheWhatsThisPvl) {
  MdiCubeViewport *vp = open("info.cub");
  struct Case {
    std::string typed, written;
  } cases[] = {
    {"info", "info.pvl"},
    {"kept.pvl", "kept.pvl"},
    {"UPPER.PVL", "UPPER.PVL.pvl"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    GuiTest::Chooser seen;
    GuiTest::answerChooser(dir.file(c.typed), &seen);
    tool->saveInfo();
    EXPECT_EQ(seen.filters, QStringList({"PVL Files (*.pvl)"}));
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(dir.file(c.written))));
    Pvl read(dir.file(c.written));
    Pvl expected;
    vp->getAllWhatsThisInfo(expected);
    ASSERT_TRUE(read.HasObject("WhatsThis"));
    EXPECT_EQ(read.FindObject("WhatsThis").Groups(), expected.FindObject("WhatsThis").Groups());
  }
  EXPECT_TRUE(tool->lastFile().isEmpty());
}

TEST_F(FileToolTest, PrintsTheViewThroughThePrintDialog) {
  MdiCubeViewport *vp = open("print.cub");
  auto &ask = FileTool::printDialog();
  auto original = ask;
  std::string pdf = dir.file("view.pdf");
  int asked = 0;
  bool accept = false;
  QPrinter::ColorMode mode = QPrinter::Color;
  ask = [&](QPrinter *printer, QWidget *parent) {
    asked++;
    EXPECT_EQ(parent, window.get());
    mode = printer->colorMode();
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::Letter);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(pdf));
    return accept;
  };
  tool->print();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(pdf)));
  EXPECT_EQ(mode, QPrinter::GrayScale);

  accept = true;
  QPrinter *printer = FileTool::printer();
  vp->viewRGB(1, 1, 1);
  ASSERT_TRUE(loaded(vp));
  tool->printAction()->trigger();
  ask = original;
  EXPECT_EQ(FileTool::printer(), printer);  // one printer for the process
  EXPECT_EQ(mode, QPrinter::Color);
  std::ifstream in(pdf, std::ios::binary);
  std::string head(5, '\0');
  in.read(&head[0], 5);
  EXPECT_EQ(head, "%PDF-");
  EXPECT_GT(QFileInfo(QString::fromStdString(pdf)).size(), 1000);
}

TEST_F(FileToolTest, CloseAllStopsAtTheFirstCancel) {
  open("first.cub");
  MdiCubeViewport *second = open("second.cub");
  open("third.cub");
  mark(second);
  QSignalSpy saved(tool, SIGNAL(saveChanges(MdiCubeViewport *)));

  GuiTest::Shown shown;
  GuiTest::answerBox("Cancel", &shown);
  QSignalSpy closing(window.get(), SIGNAL(closeWindow()));
  tool->exit();
  EXPECT_EQ(shown.title, "Pixscope");
  // The edited view is asked about before any window closes, so every view stays.
  EXPECT_EQ(shownFiles(), std::vector<std::string>({"first.cub", "second.cub", "third.cub"}));
  EXPECT_EQ(closing.count(), 0);
  EXPECT_EQ(saved.count(), 0);

  // Answered Save, the question reaches the tool and every window closes.
  GuiTest::answerBox("Save");
  EXPECT_TRUE(tool->closeAll());
  QApplication::processEvents();
  EXPECT_EQ(saved.count(), 1);
  EXPECT_TRUE(shownFiles().empty());
  EXPECT_TRUE(tool->closeAll());  // nothing left to close
}

TEST_F(FileToolTest, CloseAllActionGoesToTheWorkspace) {
  open("one.cub");
  open("two.cub");
  tool->closeAllAction()->trigger();
  EXPECT_TRUE(shownFiles().empty());
  EXPECT_EQ(tool->cubeViewport(), nullptr);
}

TEST_F(FileToolTest, ExitClosesTheWindowWhenEveryViewportCloses) {
  open("done.cub");
  // The viewer window answers its close with closeWindow().
  QSignalSpy closing(window.get(), SIGNAL(closeWindow()));
  tool->exit();
  EXPECT_TRUE(shownFiles().empty());
  EXPECT_EQ(closing.count(), 1);

  // The quit would end every later event loop of this process (and so every
  // later dialog) at once; one application loop run to its end clears it.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

namespace {
  //! Every pixel of band 1 of a cube file, line by line.
  std::vector<double> pixels(const std::string &file) {
    Cube cube;
    cube.open(file, "r");
    std::vector<double> values;
    LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      cube.read(line);
      if (line.Band() != 1) break;
      for (int i = 0; i < line.size(); i++) values.push_back(line[i]);
    }
    return values;
  }

  std::string bytesOf(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
}

TEST_F(FileToolTest, SaveAsFullImageAndAtFullResolutionOpenTheCopy) {
  std::string file = cube("source.cub");
  MdiCubeViewport *vp = open("source.cub");
  std::string before = bytesOf(file);
  tool->enableSave(true);

  tool->saveAs();
  ASSERT_NE(tool->saveAsDialog(), nullptr);
  EXPECT_EQ(tool->saveAsDialog()->windowTitle(), "Save As");
  GuiTest::screenshot(tool->saveAsDialog(), "FileTool_save_as");
  tool->saveAsDialog()->setFullImage(true);
  std::string full = dir.file("full.cub");
  tool->saveAsCubeByOption(QString::fromStdString(full));
  EXPECT_EQ(pixels(full), pixels(file));
  EXPECT_EQ(shownFiles(), std::vector<std::string>({"source.cub", "full.cub"}));
  EXPECT_FALSE(tool->saveAction()->isEnabled());
  EXPECT_EQ(tool->lastFile(), QString::fromStdString(full));

  // Zoomed in, the visible window at full resolution: every pixel it shows.
  vp->setScale(20.0);
  ASSERT_TRUE(loaded(vp));
  tool->setCubeViewport(vp);
  double ss, es, sl, el;
  vp->getCubeArea(ss, es, sl, el);
  int s0 = (int) (ss + 0.5), s1 = (int) (es + 0.5), l0 = (int) (sl + 0.5), l1 = (int) (el + 0.5);
  ASSERT_TRUE(s1 - s0 + 1 < 40 || l1 - l0 + 1 < 30);
  std::vector<double> expected;
  for (int l = l0; l <= l1; l++) {
    for (int s = s0; s <= s1; s++) expected.push_back((float) ViewportTest::gradient(s, l, 1));
  }
  // The dialog's third choice, Full Resolution.
  chooseSaveAs(vp, 2);
  std::string window = dir.file("window.cub");
  tool->saveAsCubeByOption(QString::fromStdString(window));
  Cube copy;
  copy.open(window, "r");
  EXPECT_EQ(copy.getSampleCount(), s1 - s0 + 1);
  EXPECT_EQ(copy.getLineCount(), l1 - l0 + 1);
  copy.close();
  EXPECT_EQ(pixels(window), expected);
  EXPECT_EQ(shownFiles().size(), 3u);

  // The source's file is untouched by the saves.
  window = std::string();
  EXPECT_EQ(bytesOf(file), before);
}

// A Save As over an existing cube that fails (here the disk fills) leaves that cube as it was;
// one that succeeds replaces it; neither leaves anything of its own beside it.
TEST_F(FileToolTest, AFailedSaveAsOverACubeLeavesTheCubeItWasToReplace) {
  std::string file = cube("source.cub");
  MdiCubeViewport *vp = open("source.cub");
  std::string old = dir.file("old.cub");
  std::ofstream(old, std::ios::binary) << "the cube to replace";
  auto files = [&] {
    return QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden);
  };
  const QStringList before = files();
  ASSERT_TRUE(before.contains("old.cub"));
  chooseSaveAs(vp, 0);
  {
    OrvaTest::FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.set());
    bool refused = false;
    try {
      tool->saveAsCubeByOption(QString::fromStdString(old));
    }
    catch (iException &) {
      refused = true;
      iException::Clear();
    }
    EXPECT_TRUE(refused);
  }
  EXPECT_EQ(bytesOf(old), "the cube to replace");
  EXPECT_EQ(files(), before);

  tool->saveAsCubeByOption(QString::fromStdString(old));
  EXPECT_EQ(pixels(old), pixels(file));
  EXPECT_EQ(files(), before);
}

TEST_F(FileToolTest, SaveAsOverACubeOfSeveralNamesWritesItUnderEveryName) {
  std::string file = cube("source.cub");
  MdiCubeViewport *vp = open("source.cub");
  std::string old = dir.file("old.cub"), other = dir.file("other.cub");
  std::ofstream(old, std::ios::binary) << "the cube to replace";
  ASSERT_EQ(::link(old.c_str(), other.c_str()), 0);
  chooseSaveAs(vp, 0);
  tool->saveAsCubeByOption(QString::fromStdString(old));
  EXPECT_EQ(pixels(old), pixels(file));
  EXPECT_EQ(pixels(other), pixels(file));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(old + ".replaced")));
}

TEST_F(FileToolTest, SaveAsRefusesOpenNamesAndUnrangedReductions) {
  std::string file = cube("open.cub");
  open("open.cub");
  tool->saveAs();
  // A link to the open cube too: writing through it would overwrite the cube on screen.
  std::string link = dir.file("link.cub");
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  std::string before = bytesOf(file);
  const std::string names[] = {file, dir.file("open"), dir.file("open.cub+8bit+0:255"),
                               dir.path() + "/./open.cub", link, dir.file("link")};
  for (const std::string &name : names) {
    SCOPED_TRACE(name);
    GuiTest::Shown shown;
    {
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::button("OK", &shown));
      tool->saveAsCubeByOption(QString::fromStdString(name));
    }
    EXPECT_EQ(shown.title, "Error");
    EXPECT_EQ(shown.text, "Output File is already open\n\"" + QString::fromStdString(name) + "\"");
  }
  EXPECT_EQ(shownFiles().size(), 1u);
  EXPECT_EQ(bytesOf(file), before);

  // A Real cube reduced to bytes needs a range; nothing is created without one.
  std::string bytes = dir.file("bytes.cub");
  try {
    tool->saveAsCubeByOption(QString::fromStdString(bytes + "+8bit"));
    ADD_FAILURE() << "no error";
  }
  catch (iException &e) {
    EXPECT_NE(std::string(e.what()).find("You've chosen to reduce your output PixelType for ["),
              std::string::npos) << e.what();
    e.Clear();
  }
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(bytes)));

  // With the range the output holds bytes scaled from it.
  tool->saveAsCubeByOption(QString::fromStdString(bytes + "+8bit+0:255"));
  Cube out;
  out.open(bytes, "r");
  EXPECT_EQ(out.getPixelType(), UnsignedByte);
  out.close();
  EXPECT_EQ(shownFiles(), std::vector<std::string>({"open.cub", "bytes.cub"}));
}

namespace {
  //! A pixel value that names its own sample, line and band.
  double position(int s, int l, int b) { return s + 100.0 * l + 10000.0 * (b - 1); }
}

TEST_F(FileToolTest, SaveAsShownEnlargesOrReducesTheVisibleArea) {
  std::string file = dir.file("map.cub");
  PvlGroup mapping = OrvaTest::degreeMapping(10.0, 50.0);
  mapping.AddKeyword(PvlKeyword("Scale", "1.0", "pixels/degree"));
  OrvaTest::writeMapCube(file, 40, 30, 2, mapping, position);
  std::string before = bytesOf(file);
  window->workspace()->addCubeViewport(QString::fromStdString(file));
  MdiCubeViewport *vp = window->workspace()->cubeViewportList()->back();
  ASSERT_TRUE(loaded(vp));

  struct Case { std::string name; double scale; };
  int count = 0;
  for (Case const &c : {Case{"enlarged", 2.5}, Case{"reduced", 0.5}, Case{"reduced, part", 0.75},
                        Case{"at scale 1", 1.0}}) {
    SCOPED_TRACE(c.name);
    vp->setScale(c.scale, 17.0, 12.0);
    ASSERT_TRUE(loaded(vp));
    double ss, es, sl, el;
    vp->getCubeArea(ss, es, sl, el);
    chooseSaveAs(vp, 1);
    tool->enableSave(true);
    std::string out = dir.file("shown" + std::to_string(count++) + ".cub");
    std::remove(out.c_str());
    size_t shownBefore = shownFiles().size();
    // Zoomed saves keep the source's pixel type whatever the name asks for.
    std::string asked = c.scale == 1.0 ? out : out + "+8bit+0:255";
    GuiTest::Shown shown;
    {
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::button("OK", &shown));
      tool->saveAsCubeByOption(QString::fromStdString(asked));
    }
    ASSERT_EQ(shown.text.toStdString(), "");
    ASSERT_EQ(shownFiles().size(), shownBefore + 1);
    EXPECT_FALSE(tool->saveAction()->isEnabled());

    Cube copy;
    copy.open(out, "r");
    EXPECT_EQ(copy.getPixelType(), Real);
    EXPECT_EQ(copy.getBandCount(), 2);
    int ns = copy.getSampleCount(), nl = copy.getLineCount();
    std::vector<double> values;
    for (int b = 1; b <= 2; b++) {
      LineManager line(copy);
      for (int l = 1; l <= nl; l++) {
        line.SetLine(l, b);
        copy.read(line);
        for (int s = 0; s < ns; s++) values.push_back(line[s]);
      }
    }
    // A reduction whose two increments differ drops the map (the pixels are no longer square).
    bool mapped = copy.getLabel()->HasObject("OrvaCube") &&
                  copy.getLabel()->FindObject("OrvaCube").HasGroup("Mapping");
    double resolution = mapped ? copy.getLabel()->FindGroup("Mapping", Pvl::Traverse)
                                     ["PixelResolution"][0].ToDouble() : -1.0;
    EXPECT_TRUE(mapped || c.scale < 1.0);
    copy.close();

    // The nearest source pixel of every output pixel, written independently.
    std::ostringstream script;
    script.precision(17);
    script << "import math\nimport numpy as np\n"
           << "ss, es, sl, el, s = " << ss << ", " << es << ", " << sl << ", " << el << ", "
           << c.scale << "\n"
           << R"(
def value(S, L, B): return S + 100.0 * L + 10000.0 * (B - 1)
t = lambda x: int(x)
if s > 1:
    ns, nl = math.ceil(s * (es - ss)), math.ceil(s * (el - sl))
    # A position half way between two pixels may go to either (the rubber
    # sheet interpolates its positions across quads).
    near = lambda x: (math.floor(x + 0.5),) if x + 0.5 != math.floor(x + 0.5) else (x - 0.5, x + 0.5)
    S = [near((i - 0.5) / s + 0.5 + t(ss) - 1) for i in range(1, ns + 1)]
    L = [near((j - 0.5) / s + 0.5 + t(sl) - 1) for j in range(1, nl + 1)]
elif s < 1:
    rs, rl = math.ceil(s * (es - ss)), math.ceil(s * (el - sl))
    ns, nl = rs + 1, rl + 1
    sscale, lscale = (es - ss) / rs, (el - sl) / rl
    ons = math.ceil((t(es) - t(ss) + 1) / sscale)
    onl = math.ceil((t(el) - t(sl) + 1) / lscale)
    S = [(t(ss) + int(i * sscale),) if i < ons else None for i in range(ns)]
    # The reduction's own line walk: it moves to the next band after onl lines.
    rows, band, line = [], 1, 1.0
    for B in (1, 2):
        for k in range(1, nl + 1):
            rows.append((band, (t(sl) - 1 + int(line + 0.5),)))
            if k == onl:
                band, line = band + 1, 1.0
            else:
                line += lscale
else:
    S = [(v,) for v in range(t(ss + 0.5), t(es + 0.5) + 1)]
    L = [(v,) for v in range(t(sl + 0.5), t(el + 0.5) + 1)]
    ns, nl = len(S), len(L)
print(ns, nl)
def cell(Sv, Lv, B):
    if Sv is None: return "nan"
    found = [repr(value(a, b, B)) for b in Lv for a in Sv if 1 <= b <= 30 and 1 <= a <= 40]
    return "|".join(found) if found else "nan"
if s >= 1:
    rows = [(B, Lv) for B in (1, 2) for Lv in L]
for B, Lv in rows:
    print(" ".join(cell(Sv, Lv, B) if B <= 2 else "nan" for Sv in S))
)";
    std::istringstream expected(OrvaTest::python(script.str()));
    int ens = 0, enl = 0;
    expected >> ens >> enl;
    ASSERT_EQ(ns, ens);
    ASSERT_EQ(nl, enl);
    for (size_t i = 0; i < values.size(); i++) {
      std::string text;
      expected >> text;
      if (text == "nan") {
        EXPECT_TRUE(IsSpecial(values[i])) << "pixel " << i;
        continue;
      }
      bool any = false;
      std::istringstream choices(text);
      for (std::string choice; std::getline(choices, choice, '|');) {
        if (std::stod(choice) == values[i]) any = true;
      }
      EXPECT_TRUE(any) << "pixel " << i << ": " << values[i] << " is not " << text;
    }
    if (c.scale == 1.0) {
      // The same window cut from the source's raw bytes by GDAL.
      Pvl sourceLabel(file);
      int start = sourceLabel.FindObject("OrvaCube").FindObject("Core")["StartByte"][0].ToInteger();
      int s0 = (int) (ss + 0.5), l0 = (int) (sl + 0.5);
      std::ostringstream peer;
      peer << "from osgeo import gdal\ngdal.UseExceptions()\n"
           << "vrt = '<VRTDataset rasterXSize=\"40\" rasterYSize=\"30\">"
           << "<VRTRasterBand dataType=\"Float32\" band=\"1\" subClass=\"VRTRawRasterBand\">"
           << "<SourceFilename relativeToVRT=\"0\">" << file << "</SourceFilename>"
           << "<ImageOffset>" << start - 1 << "</ImageOffset><PixelOffset>4</PixelOffset>"
           << "<LineOffset>160</LineOffset><ByteOrder>LSB</ByteOrder></VRTRasterBand>"
           << "</VRTDataset>'\n"
           << "out = gdal.Translate('/vsimem/w.tif', vrt, srcWin=[" << s0 - 1 << ", " << l0 - 1
           << ", " << ns << ", " << nl << "])\n"
           << "print(' '.join(repr(float(v)) for v in out.GetRasterBand(1).ReadAsArray().ravel()))\n";
      std::istringstream cut(OrvaTest::python(peer.str()));
      for (int i = 0; i < ns * nl; i++) {
        double v = -1;
        cut >> v;
        EXPECT_EQ(v, values[i]) << "pixel " << i;
      }
    }
    // The copy's map knows its own pixel size.
    if (c.scale > 1.0) EXPECT_NEAR(resolution, 1.0 / c.scale, 1e-12);
    else if (c.scale < 1.0) EXPECT_TRUE(!mapped || resolution > 1.0) << resolution;
    else EXPECT_DOUBLE_EQ(resolution, 1.0);
  }
  EXPECT_EQ(bytesOf(file), before);
}

TEST_F(FileToolTest, AFailedEnlargedSaveSaysSoAndStops) {
  std::string file = cube("enlarge.cub");
  MdiCubeViewport *vp = open("enlarge.cub");
  vp->setScale(3.0);
  ASSERT_TRUE(loaded(vp));
  chooseSaveAs(vp, 1);
  tool->enableSave(true);
  QString last = tool->lastFile();
  std::string bad = dir.file("missing/dir/out.cub");
  GuiTest::Shown shown;
  {
    GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::button("OK", &shown));
    tool->saveAsCubeByOption(QString::fromStdString(bad));
  }
  EXPECT_EQ(shown.title, "Error");
  EXPECT_TRUE(shown.text.startsWith("Cannot open file, please check permissions\n")) << shown.text.toStdString();
  EXPECT_GT(shown.text.size(), QString("Cannot open file, please check permissions\n").size());
  EXPECT_EQ(shownFiles().size(), 1u);
  EXPECT_TRUE(tool->saveAction()->isEnabled());
  EXPECT_EQ(tool->lastFile(), last);
  EXPECT_EQ(OrvaTest::errorsOf([] {}), "");
}

TEST_F(FileToolTest, FullSavesCarryGroupsBlobsAndKernelValues) {
  // A map cube with a table, a footprint, its original label, a history and kernel values.
  std::string file = dir.file("rich.cub");
  PvlGroup mapping = OrvaTest::degreeMapping(10.0, 50.0);
  mapping.AddKeyword(PvlKeyword("Scale", "1.0", "pixels/degree"));
  OrvaTest::writeMapCube(file, 40, 30, 1, mapping, position);
  {
    Cube cube;
    cube.open(file, "rw");
    TableField field("Value", TableField::Double);
    TableRecord record;
    record += field;
    Table table("Notes", record);
    record[0] = 42.5;
    table += record;
    cube.write(table);
    Pvl original;
    original.AddGroup(PvlGroup("FromTheMission"));
    OriginalLabel label(original);
    cube.write(label);
    ImagePolygon footprint;
    footprint.Create(cube, 1, 1, 1, 1, 0, 0, 1, false);
    cube.write(footprint);
    History history("OrvaCube");
    PvlObject entry("makecube");
    history.AddEntry(entry);
    cube.write(history);
    PvlObject kernels("NaifKeywords");
    kernels.AddKeyword(PvlKeyword("BODY499_RADII", "(3396.19, 3396.19, 3376.2)"));
    cube.getLabel()->AddObject(kernels);
    cube.close();
  }
  std::string before = bytesOf(file);
  window->workspace()->addCubeViewport(QString::fromStdString(file));
  MdiCubeViewport *vp = window->workspace()->cubeViewportList()->back();
  ASSERT_TRUE(loaded(vp));

  struct Case { std::string name; int type; double scale; };
  for (Case const &c : {Case{"full image", 0, 1.0}, Case{"full resolution of a part", 2, 25.0}}) {
    SCOPED_TRACE(c.name);
    vp->setScale(c.scale, 17.0, 12.0);
    ASSERT_TRUE(loaded(vp));
    chooseSaveAs(vp, c.type);
    std::string out = dir.file(c.type == 0 ? "richfull.cub" : "richpart.cub");
    tool->saveAsCubeByOption(QString::fromStdString(out));

    Pvl label(out);
    PvlObject &core = label.FindObject("OrvaCube");
    EXPECT_TRUE(core.HasGroup("Mapping"));
    EXPECT_TRUE(label.HasObject("NaifKeywords"));
    int tables = 0, polygons = 0, originals = 0, histories = 0;
    for (int o = 0; o < label.Objects(); o++) {
      tables += label.Object(o).IsNamed("Table");
      polygons += label.Object(o).IsNamed("Polygon");
      originals += label.Object(o).IsNamed("OriginalLabel");
      histories += label.Object(o).IsNamed("History");
    }
    EXPECT_EQ(1, tables);
    EXPECT_EQ(1, polygons);
    EXPECT_EQ(1, originals);
    EXPECT_EQ(0, histories);  // the copy's history is its own

    Cube copy;
    copy.open(out, "r");
    Table notes("Notes");
    copy.read(notes);
    ASSERT_EQ(1, notes.RecordCount());
    EXPECT_EQ(42.5, (double) notes[0][0]);
    OriginalLabel original;
    copy.read(original);
    EXPECT_TRUE(original.ReturnLabels().HasGroup("FromTheMission"));
    PvlGroup &map = copy.getLabel()->FindGroup("Mapping", Pvl::Traverse);
    double x0 = map["UpperLeftCornerX"][0].ToDouble(), y0 = map["UpperLeftCornerY"][0].ToDouble();
    int ns = copy.getSampleCount(), nl = copy.getLineCount();
    double first = -1.0;
    {
      LineManager line(copy);
      line.SetLine(1, 1);
      copy.read(line);
      first = line[0];
    }
    copy.close();
    if (c.type == 0) {
      EXPECT_EQ(40, ns);
      EXPECT_EQ(30, nl);
      EXPECT_EQ(10.0, x0);
      EXPECT_EQ(50.0, y0);
    }
    else {
      // The part's map starts at its own first pixel, whose value names it.
      int s0 = (int) first % 100, l0 = (int) first / 100;
      EXPECT_LT(ns, 40);
      EXPECT_DOUBLE_EQ(10.0 + (s0 - 1), x0);
      EXPECT_DOUBLE_EQ(50.0 - (l0 - 1), y0);
    }
  }
  EXPECT_EQ(bytesOf(file), before);
}

TEST_F(FileToolTest, SaveAsAfterAnEditWritesTheEditedPixels) {
  EditTool *edit = editTool();
  std::string file = cube("edited.cub");
  MdiCubeViewport *vp = open("edited.cub");
  vp->setScale(4.0, 20.5, 15.5);
  ASSERT_TRUE(loaded(vp));
  // Line 12 and then the pixel (20, 15) become 1000, unsaved.
  editAt(edit, vp, EditTool::HorizontalLine, 20, 12);
  editAt(edit, vp, EditTool::Point, 20, 15);
  ASSERT_EQ(edit->undoDepth(vp), 2);
  ASSERT_TRUE(tool->saveAction()->isEnabled());
  auto shown = [](int s, int l) {
    return (l == 12 || (s == 20 && l == 15)) ? 1000.0 : (float) ViewportTest::gradient(s, l, 1);
  };

  // Every kind of Save As writes the pixels as the viewport shows them.
  struct Case { std::string name; int type; double scale; };
  int count = 0;
  for (Case const &c : {Case{"full image", 0, 4.0}, Case{"full resolution", 2, 20.0},
                        Case{"as is, enlarged", 1, 2.0}, Case{"as is, reduced", 1, 0.5}}) {
    SCOPED_TRACE(c.name);
    vp->setScale(c.scale, 20.5, 15.5);
    ASSERT_TRUE(loaded(vp));
    double ss, es, sl, el;
    vp->getCubeArea(ss, es, sl, el);
    chooseSaveAs(vp, c.type);
    std::string out = dir.file("copy" + std::to_string(count++) + ".cub");
    tool->saveAsCubeByOption(QString::fromStdString(out));

    Cube copy;
    copy.open(out, "r");
    int ns = copy.getSampleCount(), nl = copy.getLineCount();
    copy.close();
    std::vector<double> got = pixels(out);
    ASSERT_EQ(got.size(), (size_t) (ns * nl));
    if (c.type == 1) {
      // The zoomed copies sample the visible area: the edited line crosses them.
      EXPECT_NE(std::count(got.begin(), got.end(), 1000.0), 0);
      continue;
    }
    int s0 = c.type == 0 ? 1 : (int) (ss + 0.5), l0 = c.type == 0 ? 1 : (int) (sl + 0.5);
    ASSERT_TRUE(c.type == 0 || ns < 40 || nl < 30);
    std::vector<double> expected;
    for (int l = l0; l < l0 + nl; l++) {
      for (int s = s0; s < s0 + ns; s++) expected.push_back(shown(s, l));
    }
    EXPECT_EQ(got, expected);
  }

  // The edits stay unsaved in the source: a discard takes them back out of its file.
  tool->setCubeViewport(vp);
  tool->discard();
  vp->reopenReadWrite();
  std::vector<double> original;
  for (int l = 1; l <= 30; l++) {
    for (int s = 1; s <= 40; s++) original.push_back((float) ViewportTest::gradient(s, l, 1));
  }
  EXPECT_EQ(pixels(file), original);
}

TEST_F(FileToolTest, EveryWayOfClosingAnEditedViewAsks) {
  EditTool *edit = editTool();
  // The viewer program ends itself through Exit when its window is closed.
  QObject::connect(window.get(), SIGNAL(closeWindow()), tool, SLOT(exit()));
  std::vector<double> original;
  for (int l = 1; l <= 30; l++) {
    for (int s = 1; s <= 40; s++) original.push_back((float) ViewportTest::gradient(s, l, 1));
  }
  std::vector<double> edited = original;
  edited[(15 - 1) * 40 + (20 - 1)] = 1000.0;

  // Two edited views, the second one active; each way of closing starts with the first.
  enum Way { Button, CloseAll, Exit, MainWindow };
  struct Case {
    char const *name;
    Way way;
    char const *answer;
    int questions;                  // the questions asked
    std::vector<std::string> left;  // the views still open
    bool restored;                  // the files are back at their last save
    bool quits;
  };
  Case const cases[] = {
    {"its close button, Cancel", Button, "Cancel", 1, {"a0.cub", "b0.cub"}, false, false},
    {"its close button, Discard", Button, "Discard", 1, {"b1.cub"}, true, false},
    {"its close button, Save", Button, "Save", 1, {"b2.cub"}, false, false},
    {"Close All, Cancel", CloseAll, "Cancel", 2, {"a3.cub", "b3.cub"}, false, false},
    {"Close All, Discard", CloseAll, "Discard", 2, {}, true, false},
    {"Exit, Cancel", Exit, "Cancel", 1, {"a5.cub", "b5.cub"}, false, false},
    {"Exit, Discard", Exit, "Discard", 2, {}, true, true},
    {"the main window's close, Cancel", MainWindow, "Cancel", 1, {"a7.cub", "b7.cub"}, false,
     false},
    {"the main window's close, Discard", MainWindow, "Discard", 2, {}, true, true},
  };
  int n = 0;
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = std::to_string(n++) + ".cub";
    std::string fileA = dir.file("a" + name), fileB = dir.file("b" + name);
    MdiCubeViewport *a = open("a" + name);
    MdiCubeViewport *b = open("b" + name);
    for (MdiCubeViewport *vp : {a, b}) {
      window->workspace()->setActiveSubWindow(subWindowOf(vp));
      ASSERT_EQ(edit->cubeViewport(), vp);
      editAt(edit, vp, EditTool::Point, 20, 15);
      ASSERT_TRUE(vp->cubeChanged());
    }
    ASSERT_EQ(tool->cubeViewport(), b);

    {
      // One answer more than expected, for a question asked once too often.
      QStringList replies;
      for (int i = 0; i <= c.questions; i++) replies << c.answer;
      GuiTest::BoxAnswers answers(replies);
      switch (c.way) {
        case Button: clickCloseButton(subWindowOf(a)); break;
        case CloseAll: tool->closeAllAction()->trigger(); break;
        case Exit: tool->exitAction()->trigger(); break;
        case MainWindow: window->close(); break;
      }
      EXPECT_EQ(answers.shown().size(), c.questions);
      for (GuiTest::Shown const &shown : answers.shown()) {
        EXPECT_EQ(shown.title, "Pixscope");
        EXPECT_EQ(shown.text, "The document contains unsaved changes\n"
                              "Do you want to save the changes before exiting?");
        EXPECT_EQ(shown.buttons, QStringList({"Save", "Discard", "Cancel"}));
      }
    }
    EXPECT_EQ(shownFiles(), c.left);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(quitRequested(), c.quits);

    // The views left open close without a question and keep their edits, which their
    // cubes write out as they close.
    for (MdiCubeViewport *vp : *window->workspace()->cubeViewportList()) vp->cubeChanged(false);
    window->workspace()->closeAllSubWindows();
    shownFiles();
    // Discard took the edits of each view it closed back out of its file.
    bool aClosed = std::find(c.left.begin(), c.left.end(), "a" + name) == c.left.end();
    bool bClosed = std::find(c.left.begin(), c.left.end(), "b" + name) == c.left.end();
    EXPECT_EQ(pixels(fileA), c.restored && aClosed ? original : edited);
    EXPECT_EQ(pixels(fileB), c.restored && bClosed ? original : edited);
  }
}

namespace {
  //! Every pixel of band 1 of the gradient test cube as first written.
  std::vector<double> gradientPixels() {
    std::vector<double> values;
    for (int l = 1; l <= 30; l++) {
      for (int s = 1; s <= 40; s++) values.push_back((float) ViewportTest::gradient(s, l, 1));
    }
    return values;
  }

  //! The name field of a file dialog.
  QLineEdit *nameField(QFileDialog *dialog) {
    return dialog->findChild<QLineEdit *>("fileNameEdit");
  }

  //! Types the name into the dialog's name field, then presses Return there.
  void typeAndReturn(QFileDialog *dialog, QString const &name) {
    QLineEdit *field = nameField(dialog);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, name);
    QTest::keyClick(field, Qt::Key_Return);
  }
}

TEST_F(FileToolTest, BrowseOverAnEditedViewAsksFirst) {
  EditTool *edit = editTool();
  std::vector<double> original = gradientPixels(), edited = original;
  edited[(15 - 1) * 40 + (20 - 1)] = 1000.0;

  struct Case {
    char const *answer;
    std::vector<std::string> left;  // the views open after the View
    bool editKept;                  // the newest view's file holds its edit
  } const cases[] = {
    {"Cancel", {"a0.cub", "b0.cub"}, true},
    {"Discard", {"a1.cub", "c1.cub"}, false},
    {"Save", {"a2.cub", "c2.cub"}, true},
  };
  int n = 0;
  for (Case const &c : cases) {
    SCOPED_TRACE(c.answer);
    std::string name = std::to_string(n++) + ".cub";
    open("a" + name);
    MdiCubeViewport *b = open("b" + name);
    std::string fileB = b->cube()->getFilename();
    std::string fileC = cube("c" + name);
    window->workspace()->setActiveSubWindow(subWindowOf(b));
    editAt(edit, b, EditTool::Point, 20, 15);
    ASSERT_TRUE(b->cubeChanged());

    tool->browseAction()->trigger();
    QList<BrowseDialog *> dialogs = GuiTest::shownTopLevels<BrowseDialog>();
    ASSERT_EQ(dialogs.size(), 1);
    {
      GuiTest::BoxAnswers answers({c.answer, c.answer});
      typeAndReturn(dialogs[0], QString::fromStdString(fileC));
      ASSERT_EQ(answers.shown().size(), 1);
      EXPECT_EQ(answers.shown()[0].title, "Pixscope");
      EXPECT_EQ(answers.shown()[0].text, "The document contains unsaved changes\n"
                                         "Do you want to save the changes before exiting?");
    }
    EXPECT_EQ(shownFiles(), c.left);
    EXPECT_TRUE(dialogs[0]->isVisible());
    dialogs[0]->close();

    for (MdiCubeViewport *vp : *window->workspace()->cubeViewportList()) vp->cubeChanged(false);
    window->workspace()->closeAllSubWindows();
    shownFiles();
    EXPECT_EQ(pixels(fileB), c.editKept ? edited : original);
  }
}

TEST_F(FileToolTest, SaveAsOverAnExistingFileAsksFirst) {
  MdiCubeViewport *vp = open("source.cub");
  // A cube of other pixels under each name the save writes.
  std::string old = gradientCube(dir.file("old.cub"), 20, 10, 1);
  std::string before = bytesOf(old);

  // Typed with and without the ".cub" the save adds; Return and the Save button.
  struct Case { char const *typed; bool button; } const cases[] = {
    {"old.cub", false}, {"old", false}, {"old.cub", true}};
  for (Case const &c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.button ? ", the Save button" : ", Return"));
    tool->setCubeViewport(vp);
    tool->saveAsAction()->trigger();
    QList<SaveAsDialog *> dialogs = GuiTest::shownTopLevels<SaveAsDialog>();
    ASSERT_EQ(dialogs.size(), 1);
    SaveAsDialog *dialog = dialogs[0];
    QString typed = QString::fromStdString(dir.file(c.typed));
    {
      GuiTest::BoxAnswers answers({"No", "No"});
      if (c.button) {
        nameField(dialog)->setText(typed);
        QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
        ASSERT_FALSE(buttons.isEmpty());
        buttons[0]->click();
      }
      else {
        typeAndReturn(dialog, typed);
      }
      ASSERT_EQ(answers.shown().size(), 1);
      EXPECT_EQ(answers.shown()[0].title, "Save As");
      EXPECT_EQ(answers.shown()[0].text, "old.cub already exists.\nDo you want to replace it?");
      EXPECT_EQ(answers.shown()[0].buttons, QStringList({"Yes", "No"}));
    }
    // No keeps the old file and the dialog.
    EXPECT_EQ(bytesOf(old), before);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(shownFiles(), std::vector<std::string>({"source.cub"}));
    dialog->close();
  }

  // Yes replaces it with the copy, which opens.
  tool->setCubeViewport(vp);
  tool->saveAsAction()->trigger();
  SaveAsDialog *dialog = GuiTest::shownTopLevels<SaveAsDialog>().value(0);
  ASSERT_NE(dialog, nullptr);
  {
    GuiTest::BoxAnswers answers({"Yes", "Yes"});
    typeAndReturn(dialog, QString::fromStdString(old));
    EXPECT_EQ(answers.shown().size(), 1);
  }
  QApplication::processEvents();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(shownFiles(), std::vector<std::string>({"source.cub", "old.cub"}));
  EXPECT_EQ(pixels(old), pixels(vp->cube()->getFilename()));

  // A new name asks nothing.
  tool->setCubeViewport(vp);
  tool->saveAsAction()->trigger();
  dialog = GuiTest::shownTopLevels<SaveAsDialog>().value(0);
  ASSERT_NE(dialog, nullptr);
  {
    GuiTest::BoxAnswers answers({"No"});
    typeAndReturn(dialog, QString::fromStdString(dir.file("new.cub")));
    EXPECT_TRUE(answers.shown().isEmpty());
  }
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir.file("new.cub"))));
}

TEST_F(FileToolTest, ExportViewAndSaveInfoAskBeforeReplacingTheFileTheyWrite) {
  open("shown.cub");
  // The name typed without its suffix: the file written is the one with the suffix.
  struct Case { char const *command, *typed, *written; } const cases[] = {
    {"Export View", "view", "view.png"},
    {"Export View", "view.png", "view.png"},
    {"Save Info", "info", "info.pvl"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.typed);
    std::string written = dir.file(c.written);
    OrvaTest::writeFile(written, "old");
    QAction *action = std::string(c.command) == "Export View" ? tool->exportViewAction()
                                                              : tool->saveInfoAction();
    for (char const *answer : {"No", "Yes"}) {
      SCOPED_TRACE(answer);
      GuiTest::SaveAsked asked = GuiTest::saveUnder([action] { action->trigger(); },
                                                    QString::fromStdString(dir.file(c.typed)),
                                                    answer);
      ASSERT_EQ(asked.shown.size(), 1);
      EXPECT_EQ(asked.shown[0].title, "Choose output file");
      EXPECT_EQ(asked.shown[0].text, QString(c.written) +
                                     " already exists.\nDo you want to replace it?");
      bool replaced = std::string(answer) == "Yes";
      EXPECT_EQ(asked.stayedOpen, !replaced);
      EXPECT_EQ(bytesOf(written) == "old", !replaced);
    }
  }
}

TEST_F(FileToolTest, AFailedExportViewOrSaveInfoLeavesTheFileItWasToReplaceWhole) {
  open("shown.cub");
  struct Case { char const *command, *written; } const cases[] = {
    {"Export View", "view.png"},
    {"Save Info", "info.pvl"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.command);
    std::string written = dir.file(c.written);
    OrvaTest::writeFile(written, "old");
    QAction *action = std::string(c.command) == "Export View" ? tool->exportViewAction()
                                                              : tool->saveInfoAction();
    GuiTest::SaveAsked asked;
    std::string errors;
    {
      // The disk fills after a few bytes of the new file.
      OrvaTest::FileSizeLimit limit(8);
      ASSERT_TRUE(limit.set());
      asked = GuiTest::saveUnder([&] { errors = OrvaTest::errorsOf([&] { action->trigger(); }); },
                                 QString::fromStdString(written), "Yes");
    }
    // The replace question, then the failure: a box or an error.
    ASSERT_FALSE(asked.shown.isEmpty());
    EXPECT_TRUE(asked.shown.size() == 2 || !errors.empty()) << errors;
    EXPECT_EQ(bytesOf(written), "old");
  }
}

TEST_F(FileToolTest, ClosingTheMainWindowAsksBeforeClosingAnyView) {
  EditTool *edit = editTool();
  // The viewer program ends itself through Exit when its window is closed.
  QObject::connect(window.get(), SIGNAL(closeWindow()), tool, SLOT(exit()));
  std::vector<double> original = gradientPixels(), edited = original;
  edited[(15 - 1) * 40 + (20 - 1)] = 1000.0;

  // Views p (plain), e (edited), q (plain), f (edited), in that order; the answers in turn.
  struct Case {
    QStringList answers;
    int questions;
    bool closed;           // every view closed and the viewer ends
    bool eSaved, fSaved;   // the files hold their edits afterwards
  } const cases[] = {
    {{"Cancel"}, 1, false, true, true},
    {{"Discard", "Cancel"}, 2, false, true, true},
    {{"Save", "Cancel"}, 2, false, true, true},
    {{"Discard", "Save"}, 2, true, false, true},
  };
  int n = 0;
  for (Case const &c : cases) {
    SCOPED_TRACE(c.answers.join(", ").toStdString());
    std::string name = std::to_string(n++) + ".cub";
    std::vector<std::string> all;
    std::vector<MdiCubeViewport *> views;
    for (char const *v : {"p", "e", "q", "f"}) {
      views.push_back(open(v + name));
      all.push_back(v + name);
    }
    for (MdiCubeViewport *vp : {views[1], views[3]}) {
      window->workspace()->setActiveSubWindow(subWindowOf(vp));
      editAt(edit, vp, EditTool::Point, 20, 15);
      ASSERT_TRUE(vp->cubeChanged());
    }
    window->workspace()->setActiveSubWindow(subWindowOf(views[2]));
    std::string fileE = views[1]->cube()->getFilename(), fileF = views[3]->cube()->getFilename();

    {
      QStringList replies = c.answers;
      replies << c.answers.last();
      GuiTest::BoxAnswers answers(replies);
      window->close();
      EXPECT_EQ(answers.shown().size(), c.questions);
    }
    if (c.closed) {
      EXPECT_TRUE(shownFiles().empty());
      EXPECT_TRUE(quitRequested());
    }
    else {
      // Every view as it was: open, its edits unanswered, the active one still active.
      EXPECT_EQ(shownFiles(), all);
      EXPECT_TRUE(views[1]->cubeChanged());
      EXPECT_TRUE(views[3]->cubeChanged());
      EXPECT_EQ(window->workspace()->activeSubWindow(), subWindowOf(views[2]));
      EXPECT_FALSE(quitRequested());
    }
    for (MdiCubeViewport *vp : *window->workspace()->cubeViewportList()) vp->cubeChanged(false);
    window->workspace()->closeAllSubWindows();
    shownFiles();
    EXPECT_EQ(pixels(fileE), c.eSaved ? edited : original);
    EXPECT_EQ(pixels(fileF), c.fSaved ? edited : original);
  }
}

TEST_F(FileToolTest, TypedNamesOpenTheirCubesOnceAndLeaveNoCompletionList) {
  typedNamesOpenOnce();
}

// Run on a real X display by TypedNamesOpenTheirCubesOnceOnAnXDisplay.
TEST_F(FileToolTest, TypedNamesOnAnXDisplayChild) {
  if (!std::getenv("ORVA_FILETOOL_X_CHILD")) GTEST_SKIP() << "run by ...OnAnXDisplay";
  typedNamesOpenOnce();
}

TEST(FileToolXTest, TypedNamesOpenTheirCubesOnceOnAnXDisplay) {
  if (std::getenv("ORVA_FILETOOL_X_CHILD")) GTEST_SKIP() << "the child itself";
  XTest::XvfbDisplay server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  EXPECT_EQ(server.runTest("FileToolTest.TypedNamesOnAnXDisplayChild", "ORVA_FILETOOL_X_CHILD"),
            0);
}

/**
 * One cube in two views, opened through File > Open: looking at it twice
 * (another band, another spelling of its name) stays possible, but an edit
 * in either view while the other is open is refused with a box naming the
 * other view, and a second view of a cube with unsaved edits is refused
 * with an error naming the edited view. So no save writes one view's old
 * copy over the other's saved edit, and every view shows what the file holds.
 */
namespace {
  void FileToolTest::twoViewsOfOneCube() {
    EditTool *edit = editTool();
    std::string file = cube("twice.cub", 2);
    // A name chosen in the Open dialog that File > Open shows.
    auto openChosen = [this](std::string const &name) {
      tool->openAction()->trigger();
      FileDialog *dialog = newestDialog<FileDialog>();
      ASSERT_NE(dialog, nullptr);
      emit dialog->fileSelected(QString::fromStdString(name));
      dialog->close();
    };
    auto caption = [](MdiCubeViewport *vp) { return Workspace::captionOf(vp); };
    auto refusedEdit = [&](MdiCubeViewport *vp, int line) {
      GuiTest::BoxAnswers answers({"OK"});
      window->workspace()->setActiveSubWindow(subWindowOf(vp));
      editAt(edit, vp, EditTool::HorizontalLine, 20, line);
      return answers.shown().isEmpty() ? GuiTest::Shown() : answers.shown().first();
    };
    std::vector<double> expected = gradientPixels();
    auto editLine = [&expected](int line) {
      for (int s = 1; s <= 40; s++) expected[(line - 1) * 40 + s - 1] = 1000.0;
    };

    openChosen(file);
    openChosen(file + "+2");
    openChosen(dir.path() + "/./twice.cub");
    std::vector<MdiCubeViewport *> views = *window->workspace()->cubeViewportList();
    ASSERT_EQ(views.size(), 3u);
    for (MdiCubeViewport *vp : views) ASSERT_TRUE(loaded(vp));

    // Nothing edited: every view may stay, but none may edit while another shows the file.
    GuiTest::Shown shown = refusedEdit(views[0], 10);
    EXPECT_EQ(shown.title, "Error");
    EXPECT_EQ(shown.text, "Cannot edit while the view \"" + caption(views[1]) +
                          "\" shows this cube too; close that view first");
    shown = refusedEdit(views[2], 11);
    EXPECT_EQ(shown.text, "Cannot edit while the view \"" + caption(views[0]) +
                          "\" shows this cube too; close that view first");
    EXPECT_EQ(edit->undoDepth(views[0]), 0);
    // (An edited view would ask when it closes below.)
    ASSERT_FALSE(views[0]->cubeChanged());
    ASSERT_FALSE(views[2]->cubeChanged());
    EXPECT_EQ(pixels(file), expected);

    // The only view edits; a second view of its unsaved edits is refused, naming it.
    subWindowOf(views[1])->close();
    subWindowOf(views[2])->close();
    shownFiles();
    MdiCubeViewport *first = views[0];
    window->workspace()->setActiveSubWindow(subWindowOf(first));
    editAt(edit, first, EditTool::HorizontalLine, 20, 10);
    editLine(10);
    ASSERT_TRUE(first->cubeChanged());
    std::string errors = OrvaTest::errorsOf([&] { openChosen(dir.path() + "/./twice.cub"); });
    EXPECT_NE(errors.find("Cannot show [" + file + "] in another view while the view [" +
                          caption(first).toStdString() + "] holds unsaved edits of it"),
              std::string::npos) << errors;
    ASSERT_EQ(window->workspace()->cubeViewportList()->size(), 1u);

    // Saved, it may be shown again, and the new view shows the saved edit.
    {
      GuiTest::BoxAnswers answers({"Save"});
      tool->saveAction()->trigger();
      ASSERT_EQ(answers.shown().size(), 1);
    }
    EXPECT_EQ(pixels(file), expected);
    openChosen(file);
    ASSERT_EQ(window->workspace()->cubeViewportList()->size(), 2u);
    MdiCubeViewport *second = window->workspace()->cubeViewportList()->back();
    ASSERT_TRUE(loaded(second));
    EXPECT_EQ(second->grayPixel(5, 10), 1000.0);

    // Neither an edit in the new view nor an undo in the first may change the file now.
    shown = refusedEdit(second, 20);
    EXPECT_EQ(shown.text, "Cannot edit while the view \"" + caption(first) +
                          "\" shows this cube too; close that view first");
    {
      GuiTest::BoxAnswers answers({"OK"});
      window->workspace()->setActiveSubWindow(subWindowOf(first));
      edit->undoButton()->click();
      ASSERT_EQ(answers.shown().size(), 1);
      EXPECT_EQ(answers.shown().first().text, "Cannot edit while the view \"" + caption(second) +
                                                  "\" shows this cube too; close that view first");
    }
    EXPECT_EQ(edit->undoDepth(first), 1);
    ASSERT_FALSE(first->cubeChanged());
    EXPECT_EQ(pixels(file), expected);

    // With the first view closed, the second edits and saves: the file keeps both edits.
    subWindowOf(first)->close();
    shownFiles();
    window->workspace()->setActiveSubWindow(subWindowOf(second));
    editAt(edit, second, EditTool::HorizontalLine, 20, 20);
    editLine(20);
    EXPECT_EQ(second->grayPixel(5, 20), 1000.0);
    {
      GuiTest::BoxAnswers answers({"Save"});
      tool->saveAction()->trigger();
    }
    EXPECT_EQ(pixels(file), expected);
  }
}

TEST_F(FileToolTest, TwoViewsOfOneCubeNeverLoseASavedEditNorShowOldPixels) {
  twoViewsOfOneCube();
}

// Run on a real X display by TwoViewsOfOneCubeOnAnXDisplay.
TEST_F(FileToolTest, TwoViewsOfOneCubeOnAnXDisplayChild) {
  if (!std::getenv("ORVA_FILETOOL_TWO_VIEWS_X_CHILD")) GTEST_SKIP() << "run by ...OnAnXDisplay";
  twoViewsOfOneCube();
}

TEST(FileToolXTest, TwoViewsOfOneCubeOnAnXDisplay) {
  if (std::getenv("ORVA_FILETOOL_TWO_VIEWS_X_CHILD")) GTEST_SKIP() << "the child itself";
  XTest::XvfbDisplay server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  // Nothing is drawn through OpenGL; the X driver's allocations stay out of the leak check.
  ::setenv("QT_XCB_GL_INTEGRATION", "none", 1);
  EXPECT_EQ(server.runTest("FileToolTest.TwoViewsOfOneCubeOnAnXDisplayChild",
                           "ORVA_FILETOOL_TWO_VIEWS_X_CHILD"),
            0);
}
