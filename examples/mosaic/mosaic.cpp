// A small mosaic program: the library's mosaic main window with its tools
// (the scene with its tool pad and tool bars, the file list and the world
// view), opening the cubes, cube lists (.lis, .txt) and project (.mos) named
// on its command line.
//
//   mosaic [--network NET] [--grab OUT.png] [FILE ...]
//
// With --network the control network tool opens the network once the cubes
// are shown and draws its points with their movement arrows (from the
// a-priori to the adjusted ground point). With --grab the program waits
// until the cubes (and the network) are shown, saves a picture of the whole
// window to OUT.png and ends; with QT_QPA_PLATFORM=offscreen this needs no
// display. A box the window opens meanwhile ends the run with its text.
#include <iostream>
#include <memory>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "iException.h"
#include "MosaicController.h"
#include "MosaicControlNetTool.h"
#include "MosaicMainWindow.h"
#include "MosaicSceneWidget.h"
#include "ProgressBar.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QOrvaApplication.h"
#include "ToolPad.h"

using namespace Orva;

namespace {
  //! The main window, with its current mosaic within reach.
  class ExampleMosaicWindow : public MosaicMainWindow {
    public:
      using MosaicMainWindow::MosaicMainWindow;
      MosaicController *mosaic() const { return controller(); }
  };

  //! Prints a message box's texts to standard error.
  void reportBox(QMessageBox *box) {
    std::cerr << "mosaic: " << box->windowTitle().toStdString() << ": "
              << box->text().toStdString();
    if (!box->informativeText().isEmpty()) std::cerr << " " << box->informativeText().toStdString();
    std::cerr << std::endl;
  }

  //! Whether every cube the window was asked for is open and shown (no opening under way).
  bool loaded(ExampleMosaicWindow &window) {
    MosaicController *mosaic = window.mosaic();
    return !mosaic || mosaic->getProgress()->isHidden();
  }

  /**
   * Opens the network in the scene's control network tool as a project does,
   * makes the tool the active one and shows the movement arrows.
   */
  void showNetwork(ExampleMosaicWindow &window, QString const &network) {
    MosaicSceneWidget *scene = window.mosaic()->getMosaicScene();
    MosaicControlNetTool *tool = nullptr;
    for (MosaicTool *t : scene->tools()) {
      if (!tool) tool = qobject_cast<MosaicControlNetTool *>(t);
    }
    if (!tool) return;

    PvlObject project("MosaicControlNetTool");
    project.AddKeyword(PvlKeyword("Filename", network.toStdString()));
    project.AddKeyword(PvlKeyword("Visible", "1"));
    tool->fromPvl(project);

    // The tool pad's button of the tool (the action the tool made) and its Show Movement button.
    for (QAction *action : window.findChild<ToolPad *>()->actions()) {
      if (action->parent() == tool && !action->isChecked()) action->trigger();
    }
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
      if (button->text() == "Show Movement" && button->isEnabled() && !button->isChecked()) {
        button->click();
      }
    }
  }
}

int main(int argc, char *argv[]) {
  QOrvaApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments().mid(1);
  QString grabFile, network;
  for (int i = 0; i + 1 < args.size(); i++) {
    if (args[i] == "--grab") grabFile = args[i + 1];
    if (args[i] == "--network") network = args[i + 1];
  }

  // Unattended, a box would wait for a click that never comes: it is reported and closed
  // (the boxes the window opens while it handles its command line included).
  int status = 0;
  QTimer boxes;
  if (!grabFile.isEmpty()) {
    QObject::connect(&boxes, &QTimer::timeout, [&status] {
      if (QMessageBox *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        reportBox(box);
        box->close();
        status = 1;
      }
    });
    boxes.start(50);
  }

  // The window reads the file names from the command line itself; it ignores the options.
  std::unique_ptr<ExampleMosaicWindow> window(new ExampleMosaicWindow("mosaic"));
  if (!grabFile.isEmpty()) window->resize(1280, 800);
  window->show();

  if (!network.isEmpty() || !grabFile.isEmpty()) {
    // Wait (a minute at most) until the cubes are open and drawn.
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::processEvents();
    while (!loaded(*window) && clock.elapsed() < 60000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (!loaded(*window)) {
      std::cerr << "mosaic: the cubes were not open within a minute" << std::endl;
      return 1;
    }
    if (!network.isEmpty()) showNetwork(*window, network);
  }

  if (grabFile.isEmpty()) return app.exec();

  QCoreApplication::processEvents();
  // A box that does not block (the scene's reason for showing nothing) fails the run too.
  for (QMessageBox *box : window->findChildren<QMessageBox *>()) {
    if (box->isVisible()) {
      reportBox(box);
      status = 1;
    }
  }
  if (!window->grab().save(grabFile)) {
    std::cerr << "mosaic: cannot write " << grabFile.toStdString() << std::endl;
    return 1;
  }
  std::cout << "mosaic: the window's picture is in " << grabFile.toStdString() << std::endl;
  return status;
}
