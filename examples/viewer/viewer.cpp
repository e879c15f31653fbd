// A small cube viewer: the library's viewer main window with its tools and the
// rubber band, opening the cubes named on the command line (each may carry a
// band selection, for example in.cub+3,2,1 for a colour view).
//
//   viewer [--grab OUT.png] [CUBE ...]
//
// With --grab the viewer waits until every cube is drawn, saves a picture of
// the whole window to OUT.png and ends; with QT_QPA_PLATFORM=offscreen this
// needs no display.
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include <QElapsedTimer>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include "AdvancedTrackTool.h"
#include "BandTool.h"
#include "BlinkTool.h"
#include "EditTool.h"
#include "FileTool.h"
#include "FindTool.h"
#include "HelpTool.h"
#include "HistogramTool.h"
#include "iException.h"
#include "MdiCubeViewport.h"
#include "MeasureTool.h"
#include "PanTool.h"
#include "QOrvaApplication.h"
#include "RubberBandTool.h"
#include "ScatterPlotTool.h"
#include "SpatialPlotTool.h"
#include "SpecialPixelTool.h"
#include "SpectralPlotTool.h"
#include "StatisticsTool.h"
#include "StretchTool.h"
#include "ViewportBuffer.h"
#include "ViewportMainWindow.h"
#include "WindowTool.h"
#include "Workspace.h"
#include "ZoomTool.h"

using namespace Orva;

namespace {
  /**
   * Whether every open viewport has read and drawn what it shows and has
   * said so on its progress bar (finished: the viewports whose last progress
   * was 100 percent).
   */
  bool allDrawn(Workspace *workspace, std::set<MdiCubeViewport *> const &finished) {
    for (MdiCubeViewport *vp : *workspace->cubeViewportList()) {
      if (!finished.count(vp)) return false;
      for (ViewportBuffer *b : {vp->grayBuffer(), vp->redBuffer(), vp->greenBuffer(),
                                vp->blueBuffer()}) {
        if (b && b->working()) return false;
      }
    }
    return true;
  }
}

int main(int argc, char *argv[]) {
  QOrvaApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments().mid(1);
  QString grabFile;
  if (args.size() >= 2 && args[0] == "--grab") {
    grabFile = args[1];
    args = args.mid(2);
  }

  // The window (and the tools it owns) goes before the application object.
  std::unique_ptr<ViewportMainWindow> owner(new ViewportMainWindow("viewer"));
  ViewportMainWindow *window = owner.get();

  // The tools, in the order of their buttons on the tool pad and the tool bars.
  FileTool *fileTool = new FileTool(window);
  fileTool->addTo(window);
  Tool *tools[] = {new BandTool(window), new ZoomTool(window), new PanTool(window),
                   new StretchTool(window)};
  for (Tool *t : tools) t->addTo(window);
  FindTool *findTool = new FindTool(window);
  findTool->addTo(window);
  (new BlinkTool(window))->addTo(window);
  AdvancedTrackTool *trackTool = new AdvancedTrackTool(window);
  trackTool->addTo(window);
  EditTool *editTool = new EditTool(window);
  editTool->addTo(window);
  Tool *more[] = {new WindowTool(window), new MeasureTool(window), new HistogramTool(window),
                  new StatisticsTool(window), new SpatialPlotTool(window),
                  new SpectralPlotTool(window), new ScatterPlotTool(window),
                  new SpecialPixelTool(window), new HelpTool(window)};
  for (Tool *t : more) t->addTo(window);
  RubberBandTool::getInstance(window)->addTo(window->workspace());

  // Edits are saved and discarded through the file tool; the find tool's
  // points go to the tracking tool's table.
  QObject::connect(editTool, SIGNAL(cubeChanged(bool)), fileTool, SLOT(enableSave(bool)));
  QObject::connect(editTool, SIGNAL(save()), fileTool, SLOT(save()));
  QObject::connect(editTool, SIGNAL(saveAs()), fileTool, SLOT(saveAs()));
  QObject::connect(fileTool, SIGNAL(saveChanges(MdiCubeViewport *)), editTool,
                   SLOT(save(MdiCubeViewport *)));
  QObject::connect(fileTool, SIGNAL(discardChanges(MdiCubeViewport *)), editTool,
                   SLOT(undoAll(MdiCubeViewport *)));
  QObject::connect(findTool, SIGNAL(recordPoint(QPoint)), trackTool, SLOT(record(QPoint)));
  // Closing the window asks about unsaved edits, then ends the program.
  QObject::connect(window, SIGNAL(closeWindow()), fileTool, SLOT(exit()));

  if (!grabFile.isEmpty()) window->resize(1280, 800);
  window->show();

  std::set<MdiCubeViewport *> finished;
  QObject::connect(window->workspace(), &Workspace::cubeViewportAdded,
                   [&finished](MdiCubeViewport *vp) {
    QObject::connect(vp, &CubeViewport::progressChanged, vp, [&finished, vp](int percent) {
      if (percent == 100) finished.insert(vp);
      else finished.erase(vp);
    });
  });

  int status = 0;
  for (QString const &cube : args) {
    try {
      window->workspace()->addCubeViewport(cube);
    }
    catch (iException &) {
      std::cerr << "viewer: cannot show " << cube.toStdString() << std::endl;
      status = iException::Report(false);
    }
  }
  if (args.size() > 1) window->workspace()->tileSubWindows();

  if (grabFile.isEmpty()) {
    int result = app.exec();
    return status ? status : result;
  }

  // Wait (a minute at most) until the viewports are drawn, then save the window's picture:
  // the pending show, tile and resize events first, which start the viewports' reading.
  QCoreApplication::processEvents();
  QElapsedTimer clock;
  clock.start();
  while (!allDrawn(window->workspace(), finished) && clock.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  QCoreApplication::processEvents();
  if (!allDrawn(window->workspace(), finished)) {
    std::cerr << "viewer: the cubes were not drawn within a minute" << std::endl;
    return 1;
  }
  if (!window->grab().save(grabFile)) {
    std::cerr << "viewer: cannot write " << grabFile.toStdString() << std::endl;
    return 1;
  }
  std::cout << "viewer: the window's picture is in " << grabFile.toStdString() << std::endl;
  return status;
}
