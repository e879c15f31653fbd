// The file tool in a real viewer: its menu and permanent tool bar, the
// commands refused without a viewport, Save following the active viewport's
// "*" mark, save and discard, Open's filters and folder, Export View's
// suffix rules and the written images, Save Info, printing to a PDF file,
// Close All and Exit with a refused close, and a screenshot of the open menu.
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrinter>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolBar>

#include "BrowseDialog.h"
#include "Cube.h"
#include "FileDialog.h"
#include "FileTool.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "LineManager.h"
#include "ModalAnswer.h"
#include "SaveAsDialog.h"
#include "MdiCubeViewport.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "ViewerShellTestSupport.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"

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

      //! The newest dialog of the type among the main window's children.
      template <class D> D *newestDialog() {
        QList<D *> dialogs = window->findChildren<D *>();
        return dialogs.isEmpty() ? nullptr : dialogs.last();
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
    if (c.exact) EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), grab);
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
  EXPECT_EQ(shownFiles(), std::vector<std::string>({"second.cub", "third.cub"}));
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
  tool->saveAs();
  // The dialog's third choice, Full Resolution.
  QList<QRadioButton *> choices = tool->saveAsDialog()->findChildren<QRadioButton *>();
  ASSERT_EQ(choices.size(), 3);
  choices[2]->click();
  ASSERT_EQ(tool->saveAsDialog()->getSaveAsType(), 2);
  tool->setCubeViewport(vp);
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

TEST_F(FileToolTest, SaveAsRefusesOpenNamesAndUnrangedReductions) {
  std::string file = cube("open.cub");
  open("open.cub");
  tool->saveAs();
  const std::string names[] = {file, dir.file("open"), dir.file("open.cub+8bit+0:255"),
                               dir.path() + "/./open.cub"};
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
