// The mosaic program's costs per cube, offscreen.
//
// N synthetic cubes (N = 500, 1000, 2000), each a 2 x 2 Mars map cube
// carrying a 50-vertex "Footprint" (and, as many real inputs, no camera
// statistics table; the displays' notes about it go to /dev/null), are
// written once per run. For each N:
//   - "Open": MosaicController::openCubes of the N names until the last
//     cubesAdded has been handled by the scene, the world view and the file
//     list, with every thread of the pool ("maxThreads" 0) and with
//     "maxThreads" 2 (one pool thread), against the yardstick of a
//     sequential loop of Cube::open and the footprint blob's read ("ratio");
//   - "Restore": readProject of a project holding the N cubes until the
//     file list and the scene are restored, against reading the file's PVL
//     plus that loop over its cubes ("ratio");
//   - "FileListAdd": MosaicFileListWidget::addCubes of N displays, against
//     QTreeWidgetItem::addChildren of N plain items named alike ("ratio");
//   - "SelectAll": selecting every cube of the primary scene by area with
//     the world view and the file list attached (each cube's selection
//     reaches both, and each view then shows every cube selected once),
//     against selecting as many plain tree rows of a plain QTreeWidget in
//     one range selection, as a user selects them all at once ("ratio"),
//     and against selecting N plain polygon items (QGraphicsPolygonItem) of
//     the same shapes in a plain QGraphicsScene by area ("polygonRatio",
//     with "polygonRatioGrowth"); "growth" shows whether the mosaic's own
//     cost per cube stays flat.
//   - "SelectRows": selecting the N cube rows of the file list one by one
//     with both scenes attached (each row's selection reaches both), against
//     selecting as many plain tree rows one by one ("ratio"); here both
//     sides share the selection model's growing cost per row.
// Each benchmark also reports its per-cube time and "growth": the per-cube
// time over the same at the smallest N (about 1 when the cost grows
// linearly), "ratioGrowth", the ratio over the ratio at the smallest N, and
// "load", the machine's one-minute load average when it was done.
//
// Options (besides Google Benchmark's own):
//   --dir=PATH     where the cubes go; default a new directory beside the
//                  program (in the build tree), removed afterwards
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "MosaicBenchCubes.h"

#include <QApplication>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QPainterPath>
#include <QSettings>
#include <QStatusBar>
#include <QThreadPool>
#include <QTreeWidget>

#include "Cube.h"
#include "CubeDisplayProperties.h"
#include "ImagePolygon.h"
#include "MosaicController.h"
#include "MosaicFileListWidget.h"
#include "MosaicSceneItem.h"
#include "MosaicSceneWidget.h"
#include "ProgressBar.h"
#include "Pvl.h"

namespace {

  using namespace OrvaBench;
  using Clock = std::chrono::steady_clock;
  using Displays = QList<Orva::CubeDisplayProperties *>;

  std::vector<int> const counts = {500, 1000, 2000};

  QStringList &names() {
    static QStringList made;
    return made;
  }

  //! Standard error goes to /dev/null while it lives.
  class QuietErrors {
    public:
      QuietErrors() : m_saved(dup(2)) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(null);
      }
      ~QuietErrors() {
        fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
      }

    private:
      int m_saved;
  };

  //! The settings file of the benchmark's controllers, in the cubes' directory.
  QSettings &settings() {
    static QSettings s(QString::fromStdString(path("tilescape.config")), QSettings::NativeFormat);
    return s;
  }

  void writeCubes() {
    std::mt19937 random(71);
    for (int i = 0; i < counts.back(); i++) {
      std::string file = path("cube" + std::to_string(i) + ".cub");
      makeFootprintCube(file, starFootprint(random));
      names() << QString::fromStdString(file);
    }
  }

  //! A controller; it deletes its displays when it goes.
  struct Mosaic {
    explicit Mosaic(int maxThreads) {
      settings().setValue("MosaicController/maxThreads", maxThreads);
      controller = new Orva::MosaicController(&status, settings());
    }
    ~Mosaic() {
      delete controller;
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    //! Opens the first n cubes and waits until every view has them.
    void open(int n) {
      QuietErrors quiet;
      controller->openCubes(names().mid(0, n));
      waitIdle();
    }
    //! Runs the event loop until the controller's bar is hidden again.
    void waitIdle() {
      QCoreApplication::processEvents();
      while (!controller->getProgress()->isHidden()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
      }
    }
    QStatusBar status;
    Orva::MosaicController *controller;
  };

  //! The yardstick of opening: each cube opened and its footprint blob read, in turn.
  double plainOpen(QStringList const &files) {
    auto start = Clock::now();
    for (QString const &file : files) {
      Orva::Cube cube;
      cube.open(file.toStdString(), "r");
      Orva::ImagePolygon footprint;
      cube.read(footprint);
      cube.close();
    }
    return seconds(start);
  }

  //! The one-minute load average, -1 when unreadable.
  double loadAverage() {
    double load = -1.0;
    std::ifstream in("/proc/loadavg");
    in >> load;
    return load;
  }

  //! Per-cube time, its growth from the smallest N, the ratio and its growth.
  void report(benchmark::State &state, std::string const &key, double measured, double plain) {
    static std::map<std::string, std::pair<double, double>> smallest;
    int n = static_cast<int>(state.range(0));
    double perCube = measured / state.iterations() / n, ratio = measured / plain;
    if (n == counts.front()) smallest[key] = {perCube, ratio};
    state.counters["ratio"] = ratio;
    state.counters["perCube_us"] = 1e6 * perCube;
    state.counters["load"] = loadAverage();
    if (smallest.count(key)) {
      state.counters["growth"] = perCube / smallest[key].first;
      state.counters["ratioGrowth"] = ratio / smallest[key].second;
    }
  }

  void BM_Open(benchmark::State &state) {
    int n = static_cast<int>(state.range(0)), maxThreads = static_cast<int>(state.range(1));
    QStringList files = names().mid(0, n);
    double measured = 0, plain = 0;
    for (auto _ : state) {
      Mosaic mosaic(maxThreads);
      Clock::time_point last;
      QObject::connect(mosaic.controller, &Orva::MosaicController::cubesAdded,
                       [&last] { last = Clock::now(); });
      QuietErrors quiet;
      auto start = Clock::now();
      mosaic.controller->openCubes(files);
      mosaic.waitIdle();
      double time = seconds(start, last);
      state.SetIterationTime(time);
      measured += time;
      plain += plainOpen(files);
    }
    state.counters["threads"] = QThreadPool::globalInstance()->maxThreadCount();
    report(state, "open" + std::to_string(maxThreads), measured, plain);
  }

  //! A project of the first n cubes, saved once by a controller.
  std::string project(int n) {
    std::string file = path("project" + std::to_string(n) + ".mos");
    if (access(file.c_str(), F_OK) == 0) return file;
    Mosaic mosaic(0);
    QuietErrors quiet;
    mosaic.controller->openCubes(names().mid(0, n));
    mosaic.waitIdle();
    mosaic.controller->saveProject(QString::fromStdString(file));
    return file;
  }

  void BM_Restore(benchmark::State &state) {
    int n = static_cast<int>(state.range(0));
    std::string file = project(n);
    double measured = 0, plain = 0;
    for (auto _ : state) {
      Mosaic mosaic(0);
      QuietErrors quiet;
      auto start = Clock::now();
      mosaic.controller->readProject(QString::fromStdString(file));
      mosaic.waitIdle();
      double time = seconds(start);
      state.SetIterationTime(time);
      measured += time;

      auto plainStart = Clock::now();
      Orva::Pvl read(file);
      QStringList files;
      Orva::PvlObject &cubes = read.FindObject("Cubes");
      for (int i = 0; i < cubes.Objects(); i++) {
        files << QString::fromStdString(cubes.Object(i)["Filename"][0]);
      }
      double reading = seconds(plainStart);
      plain += reading + plainOpen(files);
    }
    report(state, "restore", measured, plain);
  }

  //! Displays of all the cubes, opened once, their cubes closed.
  Displays &displays() {
    static Displays made;
    if (made.isEmpty()) {
      QuietErrors quiet;
      for (QString const &file : names()) {
        Orva::CubeDisplayProperties *d = new Orva::CubeDisplayProperties(file, nullptr);
        d->closeCube();
        made << d;
      }
    }
    return made;
  }

  void BM_FileListAdd(benchmark::State &state) {
    int n = static_cast<int>(state.range(0));
    Displays list = displays().mid(0, n);
    double measured = 0, plain = 0;
    for (auto _ : state) {
      {
        Orva::MosaicFileListWidget fileList(settings());
        auto start = Clock::now();
        fileList.addCubes(list);
        double time = seconds(start);
        state.SetIterationTime(time);
        measured += time;
      }
      QTreeWidget tree;
      tree.setColumnCount(8);
      QTreeWidgetItem *group = new QTreeWidgetItem(&tree);
      group->setText(0, "Group1");
      auto start = Clock::now();
      QList<QTreeWidgetItem *> rows;
      for (Orva::CubeDisplayProperties *d : list) {
        QTreeWidgetItem *row = new QTreeWidgetItem(QTreeWidgetItem::UserType);
        row->setText(0, d->displayName());
        rows << row;
      }
      group->addChildren(rows);
      plain += seconds(start);
    }
    report(state, "filelist", measured, plain);
  }

  //! Selects everything inside the scene's rectangle; the time it took.
  double selectAll(QGraphicsScene &scene) {
    QPainterPath area;
    area.addRect(scene.itemsBoundingRect().adjusted(-1, -1, 1, 1));
    auto start = Clock::now();
    scene.setSelectionArea(area);
    return seconds(start);
  }

  //! A tree of one group holding n plain rows named like the cubes, as the file list holds them.
  struct PlainTree {
    PlainTree(Displays const &list) {
      tree.setColumnCount(8);
      tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
      QTreeWidgetItem *group = new QTreeWidgetItem(&tree);
      group->setText(0, "Group1");
      for (Orva::CubeDisplayProperties *d : list) {
        QTreeWidgetItem *row = new QTreeWidgetItem(QTreeWidgetItem::UserType);
        row->setText(0, d->displayName());
        rows << row;
      }
      group->addChildren(rows);
      group->setExpanded(true);
    }
    //! Selects every row in turn, as a program selects items one by one; the time it took.
    double selectOneByOne() {
      auto start = Clock::now();
      for (QTreeWidgetItem *row : rows) row->setSelected(true);
      return seconds(start);
    }
    //! Selects every row at once, as a user selects a range of rows; the time it took.
    double selectRange() {
      QAbstractItemModel *model = tree.model();
      QModelIndex group = model->index(0, 0);
      QModelIndex first = model->index(0, 0, group);
      QModelIndex last = model->index(rows.size() - 1, 0, group);
      auto start = Clock::now();
      tree.selectionModel()->select(QItemSelection(first, last),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
      return seconds(start);
    }
    QTreeWidget tree;
    QList<QTreeWidgetItem *> rows;
  };

  void BM_SelectAll(benchmark::State &state) {
    int n = static_cast<int>(state.range(0));
    Mosaic mosaic(0);
    mosaic.open(n);
    Orva::MosaicSceneWidget &scene = *mosaic.controller->getMosaicScene();

    // The yardsticks: the same polygons as plain selectable items, and as
    // many plain tree rows.
    QGraphicsScene plainScene;
    for (Orva::MosaicSceneItem *item : scene.items()) {
      for (QGraphicsItem *child : item->childItems()) {
        if (auto *polygon = dynamic_cast<QGraphicsPolygonItem *>(child)) {
          QGraphicsPolygonItem *copy = plainScene.addPolygon(polygon->polygon());
          copy->setFlag(QGraphicsItem::ItemIsSelectable);
        }
      }
    }
    PlainTree plainTree(mosaic.controller->displays());

    double measured = 0, plain = 0, plainRows = 0;
    for (auto _ : state) {
      scene.getScene()->clearSelection();
      plainScene.clearSelection();
      plainTree.tree.clearSelection();
      double time = selectAll(*scene.getScene());
      state.SetIterationTime(time);
      measured += time;
      plain += selectAll(plainScene);
      plainRows += plainTree.selectRange();
    }

    // Every cube selected once in each view, as the user sees it.
    Orva::MosaicFileListWidget &fileList = *mosaic.controller->getMosaicFileList();
    Displays all = mosaic.controller->displays();
    int selected = 0;
    for (Orva::CubeDisplayProperties *d : all) {
      selected += d->getValue(Orva::CubeDisplayProperties::Selected).toBool();
    }
    if (selected != n || scene.getSelectedCubes().size() != n ||
        mosaic.controller->getMosaicWorldScene()->getSelectedCubes().size() != n ||
        fileList.findChild<QTreeWidget *>()->selectedItems().size() != n ||
        plainTree.tree.selectedItems().size() != n ||
        plainScene.selectedItems().size() != n) {
      state.SkipWithError("not every cube was selected in every view");
    }
    report(state, "select", measured, plainRows);
    static std::map<int, double> polygonRatios;
    polygonRatios[n] = measured / plain;
    state.counters["polygonRatio"] = polygonRatios[n];
    state.counters["polygonRatioGrowth"] = polygonRatios[n] / polygonRatios.begin()->second;
  }

  //! Selects every cube row of the file list in turn; the time it took.
  double selectRows(QTreeWidget &tree) {
    QList<QTreeWidgetItem *> rows;
    for (int g = 0; g < tree.topLevelItemCount(); g++) {
      for (int r = 0; r < tree.topLevelItem(g)->childCount(); r++) rows << tree.topLevelItem(g)->child(r);
    }
    auto start = Clock::now();
    for (QTreeWidgetItem *row : rows) row->setSelected(true);
    return seconds(start);
  }

  void BM_SelectRows(benchmark::State &state) {
    int n = static_cast<int>(state.range(0));
    Mosaic mosaic(0);
    mosaic.open(n);
    QTreeWidget &tree = *mosaic.controller->getMosaicFileList()->findChild<QTreeWidget *>();
    PlainTree plainTree(mosaic.controller->displays());

    double measured = 0, plain = 0;
    for (auto _ : state) {
      tree.clearSelection();
      plainTree.tree.clearSelection();
      double time = selectRows(tree);
      state.SetIterationTime(time);
      measured += time;
      plain += plainTree.selectOneByOne();
    }

    if (mosaic.controller->getMosaicScene()->getSelectedCubes().size() != n ||
        mosaic.controller->getMosaicWorldScene()->getSelectedCubes().size() != n) {
      state.SkipWithError("not every cube was selected in both scenes");
    }
    report(state, "rows", measured, plain);
  }
}

int main(int argc, char **argv) {
  std::vector<char *> rest = OrvaBench::splitArguments(argc, argv);

  if (!OrvaBench::makeDefaultDir(argv[0], "mosaicprogram-bench")) return 1;
  // The cubes' projection plug-in is the test tree's.
  if (qEnvironmentVariableIsEmpty("ZEZUZODU")) setenv("ZEZUZODU", ORVA_BENCH_TREE, 1);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qRegisterMetaType<Displays>();
  qRegisterMetaType<Displays>("QList<CubeDisplayProperties*>");
  QApplication app(argc, argv);
  return OrvaBench::runSession(rest, [&](std::function<void()> const &run) {
    OrvaBench::quietPreferences();
    writeCubes();
    auto *open = benchmark::RegisterBenchmark("Open", BM_Open);
    for (int threads : {0, 2}) {
      for (int n : counts) open->Args({n, threads});
    }
    open->ArgNames({"n", "maxThreads"});
    std::vector<benchmark::internal::Benchmark *> all = {open};
    for (auto const &b : std::vector<std::pair<char const *, void (*)(benchmark::State &)>>{
             {"Restore", BM_Restore},
             {"FileListAdd", BM_FileListAdd},
             {"SelectAll", BM_SelectAll},
             {"SelectRows", BM_SelectRows}}) {
      auto *bench = benchmark::RegisterBenchmark(b.first, b.second);
      for (int n : counts) bench->Arg(n);
      bench->ArgName("n");
      all.push_back(bench);
    }
    for (auto *bench : all) bench->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    run();
    for (Orva::CubeDisplayProperties *d : displays()) delete d;
    displays().clear();
  });
}
