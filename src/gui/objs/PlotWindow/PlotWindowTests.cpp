// Plot windows: construction and menus chosen by the option bits, the curve
// rules (units, unique titles, transparent curves), scaling, curves coming
// in by drop and paste through a real clipboard, the paste menu off the
// canvas, the close signal and the saved tool-bar state, the switches and
// dialogs of the menus, the saved pictures (a question before one is
// replaced), the data table, and the axis titles drawn whole in
// every font (renamed ones too), offscreen and on a real X display.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QToolBar>

#include <qwt_legend.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_widget.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_div.h>
#include <qwt_scale_engine.h>

#include "CubePlotCurve.h"
#include "ModalAnswer.h"
#include "OrvaTestSupport.h"
#include "PlotTestSupport.h"
#include "PlotWindow.h"
#include "SpecialPixel.h"
#include "TableMainWindow.h"
#include "XvfbDisplay.h"

using namespace Orva;
using PlotTest::curve;

namespace {
  // Every test gets its own parent widget, an empty clipboard and, after the previous test's
  // clean-up, an empty error stack, so what one test copies or raises cannot change the next. The
  // windows themselves belong to the tests: they are deleted inside the test body, before
  // TearDown() deletes the parent.
  class PlotWindowTest : public ::testing::Test {
    protected:
      // The application comes first because neither the clipboard nor a QWidget can be used before
      // a QApplication exists.
      void SetUp() override {
        GuiTest::application();
        GuiTest::setDataArea();
        // The name becomes a directory of the saved window state: the closing test looks for
        // .Orva/plottests/Stateful.config, so both have to change together.
        QCoreApplication::setApplicationName("plottests");
        QApplication::clipboard()->clear();
        parent.reset(new QWidget);
        parent->setWindowTitle("plotparent");
      }
      // The error stack is emptied last, so errors raised while the parent is deleted or the
      // clipboard is cleared are dropped too. PasteFollowsTheClipboard counts errors from zero and
      // relies on this.
      void TearDown() override {
        parent.reset();
        QApplication::clipboard()->clear();
        iException::Clear();
      }

      // The caller owns the result and normally puts it into a unique_ptr. With the default units
      // a curve has to be Band against PixelValue, or add() refuses it with a modal box that the
      // test must answer.
      PlotWindow *window(PlotWindow::MenuOptions options = PlotWindow::AllMenuOptions,
                         PlotCurve::Units x = PlotCurve::Band,
                         PlotCurve::Units y = PlotCurve::PixelValue,
                         QString const &title = "Plot") {
        return new PlotWindow(title, x, y, parent.get(), options);
      }

      std::unique_ptr<QWidget> parent;
  };

  // A separator is written as "-", so comparing whole lists also catches a separator that is
  // missing, misplaced or not expected.
  QStringList texts(QList<QAction *> const &actions) {
    QStringList out;
    for (QAction *a : actions) out << (a->isSeparator() ? "-" : a->text());
    return out;
  }

  QStringList menuTitles(PlotWindow *w) {
    return texts(w->menuBar()->actions());
  }

  // Compares the full text, mnemonic ampersand included: "&File" is found, "File" is not. Null
  // when the bar has no such menu, as with "&Options" when no option asks for it.
  QMenu *menu(PlotWindow *w, QString const &title) {
    for (QAction *a : w->menuBar()->actions()) {
      if (a->text() == title) return a->menu();
    }
    return nullptr;
  }

  // Looks through the plot's children at any depth, by the text an action has at this moment. An
  // action that renames itself is found only under its current name: once "Show Grid" was
  // triggered it must be looked up as "Hide Grid".
  QAction *action(PlotWindow *w, QString const &text) {
    for (QAction *a : w->plot()->findChildren<QAction *>()) {
      if (a->text() == text) return a;
    }
    return nullptr;
  }

  // Goes by object name among the window's children, so the bar is still found after
  // removeToolBar(), which hides it without deleting it.
  QToolBar *toolBar(PlotWindow *w) {
    return w->findChild<QToolBar *>("PlotWindow");
  }

  // Uses up the curve: it is deleted as soon as its data is made, so the data must stand without
  // it. The caller owns the data until it hands it on, for instance to the clipboard.
  QMimeData *mimeOf(CubePlotCurve *c) {
    QMimeData *data = c->createMimeData();
    delete c;
    return data;
  }

  //! Sends a drag enter and then a drop of the data; whether each was accepted.
  std::pair<bool, bool> dragAndDrop(PlotWindow *w, QMimeData *data, Qt::DropActions possible,
                                    Qt::DropAction proposed) {
    // The events are sent to the window and not to the canvas, so a point just inside the canvas
    // is converted to window coordinates.
    QPoint at = w->plot()->canvas()->mapTo(w, QPoint(5, 5));
    // Qt proposes a move when Shift is held, otherwise a copy.
    Qt::KeyboardModifiers keys = proposed == Qt::MoveAction ? Qt::ShiftModifier : Qt::NoModifier;
    QDragEnterEvent enter(at, possible, data, Qt::LeftButton, keys);
    // Starts the event as refused. The accepted flag returned at the end can then only come from
    // the handling of the event.
    enter.ignore();
    QApplication::sendEvent(w, &enter);
    QDropEvent drop(at, possible, data, Qt::LeftButton, keys);
    // Qt derives the proposal from the keys and the possible actions. Checking it here makes a
    // case fail plainly if its keys did not give the proposal it is about.
    EXPECT_EQ(proposed, drop.proposedAction());
    drop.ignore();
    QApplication::sendEvent(w, &drop);
    return {enter.isAccepted(), drop.isAccepted()};
  }

  // Keeps the order of plotCurves(), newest curve first, and uses its non-const form, which leaves
  // out fully transparent curves.
  QStringList curveTitles(PlotWindow *w) {
    QStringList out;
    for (CubePlotCurve *c : w->plotCurves()) out << c->title().text();
    return out;
  }

}


// Built directly, since window() would pass the fixture's parent. The constructor itself has to
// throw, so no window is left to delete.
TEST_F(PlotWindowTest, NullParentIsAProgrammerError) {
  OrvaTest::expectError([] { PlotWindow w("Plot", PlotCurve::Band, PlotCurve::PixelValue, nullptr); },
                        iException::ProgrammerError,
                        "PlotWindow cannot be instantiated with a NULL parent");
}


// Only the x units vary; the y units stay Percentage, which shows that each axis takes its title
// from its own units. The other checks fix the state of a new window: black, not yet shown, and
// open to drops.
TEST_F(PlotWindowTest, AxisTitlesFollowTheUnits) {
  struct Case {
    int units;
    QString title;
  };
  // The units are given as plain numbers, so the table fixes the enumerators' values along with
  // their titles. 0 and 7, just outside the titled 1 to 6, have to give an empty title and no
  // error.
  for (Case c : std::vector<Case>{{1, "Band"}, {2, "Pixel Value"}, {3, "Elevation"},
                                  {4, "Percentage"}, {5, "Pixel Number"}, {6, "Wavelength"},
                                  {0, ""}, {7, ""}}) {
    PlotWindow *w = window(PlotWindow::AllMenuOptions, (PlotCurve::Units) c.units,
                           PlotCurve::Percentage, "Units");
    EXPECT_EQ(c.title, w->plot()->axisTitle(QwtPlot::xBottom).text()) << c.units;
    EXPECT_EQ("Percentage", w->plot()->axisTitle(QwtPlot::yLeft).text());
    EXPECT_EQ("Units", w->plotTitle());
    EXPECT_EQ("Units", w->windowTitle());
    EXPECT_EQ(QColor(Qt::black), w->plotBackgroundColor());
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->acceptDrops());
    delete w;
  }
  EXPECT_EQ("Plot", PlotWindow::defaultWindowTitle());
}


// Compares whole lists, so a wrong order or an extra entry fails as well as a missing one.
// "&Close" and "&Paste Curve" are expected in every case, even with no option set.
TEST_F(PlotWindowTest, MenusAndToolBarFollowTheOptionBits) {
  struct Case {
    std::string name;
    PlotWindow::MenuOptions options;
    QStringList menus, file, edit, opts, bar;
  };
  // The last two cases keep menu and tool bar apart: Reset Scale and Clear Plot appear only on the
  // bar and bring no "&Options" menu, while mouse tracking appears only in that menu.
  // ReservedOption adds nothing to either.
  std::vector<Case> cases = {
    {"none", PlotWindow::MenuOptions(), {"&File", "&Edit"}, {"&Close"}, {"&Paste Curve"}, {}, {}},
    {"all", PlotWindow::AllMenuOptions, {"&File", "&Edit", "&Options"},
     {"&Save Plot As", "&Print Plot", "Show Table", "&Close"}, {"&Paste Curve"},
     {"Show Mouse &Tracking", "White/Black &Background", "Show Grid", "Rename Plot &Labels",
      "Set &Display Range", "Hide All Curves", "Hide All Symbols", "Create Best Fit Line"},
     {"&Save Plot As", "&Print Plot", "Show Table", "White/Black &Background", "Show Grid",
      "Rename Plot &Labels", "Set &Display Range", "Hide All Curves", "Hide All Symbols",
      "Reset Scale", "Clear Plot", "Create Best Fit Line"}},
    {"tool bar only", PlotWindow::ResetScaleOption | PlotWindow::ClearPlotOption |
                      PlotWindow::ReservedOption,
     {"&File", "&Edit"}, {"&Close"}, {"&Paste Curve"}, {}, {"Reset Scale", "Clear Plot"}},
    {"tracking", PlotWindow::TrackMouseOption, {"&File", "&Edit", "&Options"}, {"&Close"},
     {"&Paste Curve"}, {"Show Mouse &Tracking"}, {}},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PlotWindow> w(window(c.options));
    EXPECT_EQ(c.menus, menuTitles(w.get()));
    EXPECT_EQ(c.file, texts(menu(w.get(), "&File")->actions()));
    EXPECT_EQ(c.edit, texts(menu(w.get(), "&Edit")->actions()));
    // Without an entry for it the "&Options" menu does not exist and menu() returns null, so it is
    // only opened when entries are expected.
    if (!c.opts.isEmpty()) {
      EXPECT_EQ(c.opts, texts(menu(w.get(), "&Options")->actions()));
    }
    ASSERT_NE(nullptr, toolBar(w.get()));
    EXPECT_EQ(c.bar, texts(toolBar(w.get())->actions()));
    EXPECT_EQ(QSize(22, 22), toolBar(w.get())->iconSize());
    QAction *paste = action(w.get(), "&Paste Curve");
    ASSERT_NE(nullptr, paste);
    // SetUp() emptied the clipboard, so there is nothing to paste yet.
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_EQ(QKeySequence(Qt::CTRL + Qt::Key_V), paste->shortcut());
    for (QAction *a : w->plot()->findChildren<QAction *>()) {
      // A tool tip is either the action's text put through GuiTest::plain() or empty; a wording of
      // its own would fail.
      EXPECT_TRUE(a->toolTip() == GuiTest::plain(a->text()) || a->toolTip().isEmpty());
      if (!a->whatsThis().isEmpty()) {
        EXPECT_TRUE(a->whatsThis().startsWith("<b>Function:</b>"));
      }
    }
  }

  // Every action whose icon is a picture of the installation shows one,
  // also the curves action after each of its switches.
  std::unique_ptr<PlotWindow> w(window(PlotWindow::AllMenuOptions));
  // These are the texts of a window without curves in its starting state, hence "Show Grid" but
  // "Hide All Curves". Saving and printing are left to the icon test that follows.
  for (char const *text : {"Show Table", "Show Mouse &Tracking", "White/Black &Background",
                           "Show Grid", "Rename Plot &Labels", "Set &Display Range",
                           "Hide All Curves", "Hide All Symbols", "Reset Scale", "Clear Plot",
                           "Create Best Fit Line"}) {
    QAction *a = action(w.get(), text);
    ASSERT_NE(nullptr, a) << text;
    EXPECT_FALSE(a->icon().isNull()) << text;
  }
  // The pointer is kept because the text changes with every switch, and a second lookup under this
  // name would fail halfway. Two rounds cover the icon of each state and bring the action back to
  // where it began.
  QAction *curves = action(w.get(), "Hide All Curves");
  for (int i = 0; i < 2; i++) {
    w->showHideAllCurves();
    EXPECT_FALSE(curves->icon().isNull()) << curves->text().toStdString();
  }
  // The help shows its two pictures.
  w->showHelp();
  // showHelp() returns with its dialog still open, so the dialog is looked up by title among the
  // plot's children.
  QDialog *help = nullptr;
  for (QDialog *d : w->plot()->findChildren<QDialog *>()) {
    if (d->windowTitle() == "Basic Help") help = d;
  }
  ASSERT_NE(nullptr, help);
  int pictures = 0;
  for (QLabel *label : help->findChildren<QLabel *>()) {
    // A label that holds text gives a null pixmap, so only the labels with a picture that did load
    // are counted.
    if (!label->pixmap(Qt::ReturnByValue).isNull()) pictures++;
  }
  EXPECT_EQ(2, pictures);
  delete help;
}


TEST_F(PlotWindowTest, EveryToolBarAndFileActionShowsAnIcon) {
  // Without a desktop theme (the offscreen platform has none) saving and printing
  // show the installed pictures instead of words.
  std::unique_ptr<PlotWindow> w(window(PlotWindow::AllMenuOptions));
  ASSERT_NE(nullptr, toolBar(w.get()));
  QList<QAction *> shown = toolBar(w.get())->actions();
  // The File entries are added to those of the bar, which checks save, print and table twice.
  // "&Close" is the one entry allowed to have no icon.
  for (QAction *a : menu(w.get(), "&File")->actions()) {
    if (a->text() != "&Close") shown << a;
  }
  for (QAction *a : shown) {
    if (a->isSeparator()) continue;
    EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
    // An icon made from a file name is not null even when the file cannot be read. Asking for a
    // pixmap, at the bar's icon size of 22, forces the picture to be loaded.
    EXPECT_FALSE(a->icon().pixmap(22, 22).isNull()) << a->text().toStdString();
  }
}


// The first part follows title numbering, the second the refusal of curves with other units. The
// curves taken in the first part belong to the plot from then on and are not deleted here.
TEST_F(PlotWindowTest, TitlesAreMadeUniqueAndUnitsMustMatch) {
  std::unique_ptr<PlotWindow> w(window());
  w->add(curve(PlotCurve::Band, PlotCurve::PixelValue, "Average", {{1, 1}}));
  w->add(curve(PlotCurve::Band, PlotCurve::PixelValue, "Average", {{1, 2}}));
  w->add(curve(PlotCurve::Band, PlotCurve::PixelValue, "Average", {{1, 3}}));
  w->add(curve(PlotCurve::Band, PlotCurve::PixelValue, "", {{1, 3}}));
  w->add(curve(PlotCurve::Band, PlotCurve::PixelValue, "average", {{1, 3}}));
  // Newest first. The second and third "Average" become "Average (2)" and "Average (3)". The empty
  // title is numbered although it is the first of its kind, giving " (2)". "average" stays as it
  // is, since titles are compared with case.
  EXPECT_EQ(QStringList({"average", " (2)", "Average (3)", "Average (2)", "Average"}),
            curveTitles(w.get()));
  // Adding a curve has to attach its markers to the same plot too; otherwise the line would be
  // drawn without its symbols.
  for (CubePlotCurve *c : w->plotCurves()) {
    EXPECT_EQ(w->plot(), c->plot());
    for (QwtPlotMarker *m : c->markers()) EXPECT_EQ(w->plot(), m->plot());
  }

  struct Case {
    PlotCurve::Units x, y;
  };
  // The first pair differs in x only, the second in y only: one wrong axis is enough for a
  // refusal.
  for (Case c : std::vector<Case>{{PlotCurve::Wavelength, PlotCurve::PixelValue},
                                  {PlotCurve::Band, PlotCurve::Percentage}}) {
    // A refused curve stays with the caller, so the test keeps it in a unique_ptr. The curves that
    // were accepted must not be held like this, as the plot deletes them.
    std::unique_ptr<CubePlotCurve> other(curve(c.x, c.y, "other", {{1, 1}}));
    EXPECT_FALSE(w->canAdd(other.get()));
    GuiTest::Shown shown;
    {
      // The answer has to be in place before add(), whose message box is modal and would otherwise
      // wait for a click that never comes. What the box showed is kept in the variable outside the
      // block.
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::button("OK", &shown));
      w->add(other.get());
    }
    EXPECT_EQ("Failed to add plot curve", shown.title);
    EXPECT_EQ("Can not add plot curves with x/y units that do not match the plot's x/y units",
              shown.text);
    EXPECT_EQ(QStringList{"OK"}, shown.buttons);
    // The refusal must leave no trace: the curve has no plot and the window still has its five
    // curves.
    EXPECT_EQ(nullptr, other->plot());
    EXPECT_EQ(5, w->plotCurves().size());
  }
}


// Follows findDataRange() and the visible scale together through an empty plot, a curve of zero
// width, a transparent curve and a deletion.
TEST_F(PlotWindowTest, DataRangeAndScale) {
  std::unique_ptr<PlotWindow> w(window());
  // With no curve on the axis the range falls back to 1 to 10, which gives the scale something to
  // span.
  EXPECT_EQ(qMakePair(1.0, 10.0), w->findDataRange(QwtPlot::xBottom));
  w->resetScale();
  EXPECT_EQ(1.0, w->plot()->axisScaleDiv(QwtPlot::xBottom).lowerBound());
  EXPECT_EQ(10.0, w->plot()->axisScaleDiv(QwtPlot::xBottom).upperBound());

  w->add(curve(PlotCurve::Band, PlotCurve::PixelValue, "five", {{5, 2}, {5, 7}}));
  // Both points lie at x = 5, a range of no width, so it is widened by 0.5 on each side to 4.5 and
  // 5.5. The y values 2 and 7 already span a range and are taken as they are. The right axis has
  // no curve and keeps 1 to 10.
  EXPECT_EQ(qMakePair(4.5, 5.5), w->findDataRange(QwtPlot::xBottom));
  EXPECT_EQ(qMakePair(2.0, 7.0), w->findDataRange(QwtPlot::yLeft));
  EXPECT_EQ(qMakePair(1.0, 10.0), w->findDataRange(QwtPlot::yRight));
  // The scale already follows the new curve: add() rescales without a call of resetScale().
  EXPECT_EQ(4.5, w->plot()->axisScaleDiv(QwtPlot::xBottom).lowerBound());
  EXPECT_EQ(5.5, w->plot()->axisScaleDiv(QwtPlot::xBottom).upperBound());

  // A transparent curve is gone from the lists but still counts for the range.
  CubePlotCurve *gone = curve(PlotCurve::Band, PlotCurve::PixelValue, "gone", {{-3, 1}, {9, 1}});
  w->add(gone);
  gone->setColor(QColor(255, 255, 255, 0));
  EXPECT_EQ(QStringList{"five"}, curveTitles(w.get()));
  // The cast picks the const overload of plotCurves(), which also returns transparent curves: two
  // here, against one from the non-const form just before. Code that changes from one form to the
  // other changes what it counts.
  EXPECT_EQ(2, static_cast<PlotWindow const *>(w.get())->plotCurves().size());
  EXPECT_EQ(qMakePair(-3.0, 9.0), w->findDataRange(QwtPlot::xBottom));

  // Deleting a curve anywhere rescales the plot without it.
  delete gone;
  // No method of the window is called here; the deletion alone brings the scale back to the one
  // remaining curve, from 4.5 to 5.5.
  EXPECT_EQ(4.5, w->plot()->axisScaleDiv(QwtPlot::xBottom).lowerBound());
}


// Tells deleting from detaching: the QPointer turns null only when the curve object is really
// destroyed.
TEST_F(PlotWindowTest, ClearPlotDeletesCurvesOnly) {
  std::unique_ptr<PlotWindow> w(window());
  QPointer<CubePlotCurve> a(curve(PlotCurve::Band, PlotCurve::PixelValue, "a", {{1, 1}, {2, 2}}));
  w->add(a);
  w->add(curve(PlotCurve::Band, PlotCurve::PixelValue, "b", {{1, 1}}));
  // This marker belongs to no curve. It has to survive together with the grid, while the markers
  // of the two curves have to go with them.
  QwtPlotMarker *marker = new QwtPlotMarker;
  marker->attach(w->plot());
  // Made after the curves were added, so that it counts the signals of clearPlot() and not those
  // of add().
  QSignalSpy changed(w.get(), SIGNAL(plotChanged()));
  w->clearPlot();
  EXPECT_TRUE(a.isNull());
  EXPECT_TRUE(w->plotCurves().isEmpty());
  // The list must hold exactly this one marker, which also shows that no marker of a deleted curve
  // stayed behind.
  EXPECT_EQ(QwtPlotItemList{marker}, w->plot()->itemList(QwtPlotItem::Rtti_PlotMarker));
  EXPECT_EQ(1, w->plot()->itemList(QwtPlotItem::Rtti_PlotGrid).size());
  EXPECT_GE(changed.count(), 1);
}


// First checks when the paste action is enabled, then pastes, then switches adding off.
TEST_F(PlotWindowTest, PasteFollowsTheClipboard) {
  std::unique_ptr<PlotWindow> w(window());
  QAction *paste = action(w.get(), "&Paste Curve");
  QClipboard *clipboard = QApplication::clipboard();

  // The data is held as a function that makes it, because the clipboard takes ownership of what it
  // is given and each case needs an object of its own.
  struct Case {
    std::string name;
    std::function<QMimeData *()> data;
    bool enabled;
  };
  std::vector<Case> cases = {
    {"matching curve", [] { return mimeOf(curve(PlotCurve::Band, PlotCurve::PixelValue, "in", {{1, 1}})); }, true},
    {"other units", [] { return mimeOf(curve(PlotCurve::Wavelength, PlotCurve::PixelValue, "x", {{1, 1}})); }, false},
    {"broken form", [] {
       QMimeData *d = new QMimeData;
       // The right format name and a plausible beginning, but no curve behind it. The content must
       // be read before the action is enabled; looking at the format name alone would not do.
       d->setData(CubePlotCurve::mimeType(), QByteArray("PLOT_CURVE_V1xxxxxxxx"));
       return d;
     }, false},
    {"text", [] {
       QMimeData *d = new QMimeData;
       // The opposite of the case before: the familiar beginning, but offered as plain text and so
       // not as a curve.
       d->setText("PLOT_CURVE_V1");
       return d;
     }, false},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    clipboard->setMimeData(c.data(), QClipboard::Clipboard);
    // Lets the window handle the clipboard change before the state of its action is looked at.
    QCoreApplication::processEvents();
    EXPECT_EQ(c.enabled, paste->isEnabled());
    EXPECT_EQ(0, iException::Count());  // a form that fails to read leaves no error behind
  }

  clipboard->setMimeData(mimeOf(curve(PlotCurve::Band, PlotCurve::PixelValue, "in", {{1, 1}})));
  QSignalSpy changed(w.get(), SIGNAL(plotChanged()));
  paste->trigger();
  // Pasting does not use up the clipboard. The second paste brings the same curve again, which the
  // window renames to "in (2)".
  paste->trigger();
  EXPECT_EQ(QStringList({"in (2)", "in"}), curveTitles(w.get()));
  EXPECT_GE(changed.count(), 2);

  // With adding switched off, triggering paste adds nothing, and userCanAddCurve() refuses data
  // that it would otherwise take.
  w->setUserCanAddCurves(false);
  EXPECT_FALSE(w->userCanAddCurves());
  paste->trigger();
  EXPECT_EQ(2, w->plotCurves().size());
  EXPECT_FALSE(w->userCanAddCurve(clipboard->mimeData()));
}


// Each case gets a new window and new data, so its curve count is either 0 or 1.
TEST_F(PlotWindowTest, DropsAreTakenAsTheUserChooses) {
  struct Case {
    std::string name;
    Qt::DropActions possible;
    Qt::DropAction proposed;
    QString choice;  // empty: no menu expected
    bool added;
    Qt::DropAction result;
    QStringList bold;
  };
  // A menu opens only when both copy and move are possible. The proposed action is shown in bold,
  // but the choice decides: in the second case copy is proposed and move is chosen. Cancelling and
  // dismissing the menu both add nothing.
  std::vector<Case> cases = {
    {"copy only", Qt::CopyAction, Qt::CopyAction, "", true, Qt::CopyAction, {}},
    {"copy or move, move chosen", Qt::CopyAction | Qt::MoveAction, Qt::CopyAction, "Move Here",
     true, Qt::MoveAction, {"Copy Here"}},
    {"copy or move, copy chosen", Qt::CopyAction | Qt::MoveAction, Qt::MoveAction, "Copy Here",
     true, Qt::CopyAction, {"Move Here"}},
    {"cancelled", Qt::CopyAction | Qt::MoveAction, Qt::CopyAction, "Cancel", false,
     Qt::CopyAction, {"Copy Here"}},
    {"dismissed", Qt::CopyAction | Qt::MoveAction, Qt::CopyAction, "-", false, Qt::CopyAction,
     {"Copy Here"}},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PlotWindow> w(window());
    // The drag events only point to the data and do not own it, so the test holds it until both
    // events are done.
    std::unique_ptr<QMimeData> data(
        mimeOf(curve(PlotCurve::Band, PlotCurve::PixelValue, "dropped", {{1, 2}, {3, 4}})));
    PlotTest::MenuSeen seen;
    std::pair<bool, bool> accepted;
    {
      // Set up before the events are sent, because the drop does not return until its menu is
      // closed.
      PlotTest::MenuAnswer answer(c.choice == "-" ? QString() : c.choice, &seen);
      accepted = dragAndDrop(w.get(), data.get(), c.possible, c.proposed);
    }
    // Entering is accepted in every case, also where the drop is cancelled later: the user is
    // asked only when the curve is dropped.
    EXPECT_TRUE(accepted.first);
    EXPECT_EQ(c.added, accepted.second);
    EXPECT_EQ(c.added ? 1 : 0, w->plotCurves().size());
    // Also checks the opposite: with copy as the only possible action no menu may open.
    EXPECT_EQ(!c.choice.isEmpty(), seen.opened);
    if (seen.opened) {
      EXPECT_EQ(QStringList({"Copy Here", "Move Here", "-", "Cancel"}), seen.entries);
      EXPECT_EQ(c.bold, seen.bold);
    }
  }
}


// Two reasons for a refusal: units that do not match, and a window in which the user may not add
// curves.
TEST_F(PlotWindowTest, DragsThatCannotBeTakenAreRefused) {
  std::unique_ptr<PlotWindow> w(window());
  std::unique_ptr<QMimeData> other(
      mimeOf(curve(PlotCurve::Wavelength, PlotCurve::PixelValue, "other", {{1, 2}})));
  GuiTest::Shown shown;
  {
    // The refused curve raises the units box, answered here.
    GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::button("OK", &shown));
    std::pair<bool, bool> accepted = dragAndDrop(w.get(), other.get(), Qt::CopyAction,
                                                 Qt::CopyAction);
    EXPECT_FALSE(accepted.first);
  }
  EXPECT_TRUE(w->plotCurves().isEmpty());

  // Data made from a curve that is already in this plot is still welcome; a title that is taken is
  // no reason to refuse it.
  w->add(curve(PlotCurve::Band, PlotCurve::PixelValue, "own", {{1, 2}}));
  std::unique_ptr<QMimeData> own(w->plotCurves().first()->createMimeData());
  EXPECT_TRUE(w->userCanAddCurve(own.get()));

  w->setUserCanAddCurves(false);
  // No answer is prepared this time, since a window closed to new curves refuses without a message
  // box. Both events have to come back refused.
  std::pair<bool, bool> accepted = dragAndDrop(w.get(), own.get(), Qt::CopyAction,
                                               Qt::CopyAction);
  EXPECT_FALSE(accepted.first);
  EXPECT_FALSE(accepted.second);
  EXPECT_EQ(1, w->plotCurves().size());
}


// The same right click is made over the left axis and over the canvas; only the first may open the
// paste menu.
TEST_F(PlotWindowTest, PasteMenuOffTheCanvasOnly) {
  std::unique_ptr<PlotWindow> w(window());
  // The window is shown first so that the axis and the canvas have their real sizes and places,
  // from which the click positions are worked out.
  w->showWindow();
  QApplication::clipboard()->setMimeData(
      mimeOf(curve(PlotCurve::Band, PlotCurve::PixelValue, "clip", {{1, 1}})));
  QCoreApplication::processEvents();

  // The click is sent to the window itself; the widget given only supplies the position. The
  // window therefore has to find out from the coordinates what lies under the mouse.
  auto rightClick = [&w](QWidget *on, QPoint at) {
    QPoint inWindow = on->mapTo(w.get(), at);
    QMouseEvent press(QEvent::MouseButtonPress, inWindow, w->mapToGlobal(inWindow),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &press);
    return press.isAccepted();
  };

  QWidget *axis = w->plot()->axisWidget(QwtPlot::yLeft);
  PlotTest::MenuSeen seen;
  {
    PlotTest::MenuAnswer answer("Paste", &seen);
    rightClick(axis, QPoint(axis->width() / 2, axis->height() / 2));
  }
  EXPECT_TRUE(seen.opened);
  EXPECT_EQ(QStringList{"Paste"}, seen.entries);
  // Choosing the entry does paste: the curve from the clipboard is now in the plot.
  EXPECT_EQ(QStringList{"clip"}, curveTitles(w.get()));

  PlotTest::MenuSeen canvasSeen;
  {
    PlotTest::MenuAnswer answer("Paste", &canvasSeen);
    QWidget *canvas = w->plot()->canvas();
    rightClick(canvas, QPoint(canvas->width() / 2, canvas->height() / 2));
    // Lets pending events run while the answer is still in place, so a menu that opened late would
    // be noticed as well.
    QCoreApplication::processEvents();
  }
  EXPECT_FALSE(canvasSeen.opened);
  EXPECT_EQ(1, w->plotCurves().size());
}


// Three windows in turn: one is rearranged and closed, one of the same title has to come up
// rearranged, and one of another title must not. Each is destroyed before the next is made.
TEST_F(PlotWindowTest, ClosingEmitsClosedOnceAndKeepsTheToolBarState) {
  OrvaTest::TempDir home;
  // HOME points to a temporary directory while the test runs, so the user's own settings are
  // neither read nor written. It is changed before the first window is made, since a window
  // restores its state while being constructed, and put back at the end.
  QByteArray savedHome = qgetenv("HOME");
  qputenv("HOME", QByteArray::fromStdString(home.path()));
  {
    std::unique_ptr<PlotWindow> w(window(PlotWindow::AllMenuOptions, PlotCurve::Band,
                                         PlotCurve::PixelValue, "Stateful"));
    w->showWindow();
    w->removeToolBar(toolBar(w.get()));
    w->addToolBar(Qt::LeftToolBarArea, toolBar(w.get()));
    // removeToolBar() hid the bar, and adding it again does not show it.
    toolBar(w.get())->show();
    QSignalSpy closed(w.get(), SIGNAL(closed()));
    w->close();
    EXPECT_EQ(1, closed.count());
    EXPECT_FALSE(w->isVisible());
  }
  // The path is made up of HOME, .Orva, the application name and the window title. Windows with
  // the same title therefore share their saved state.
  std::string file = home.path() + "/.Orva/plottests/Stateful.config";
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(file)));
  QSettings settings(QString::fromStdString(file), QSettings::NativeFormat);
  EXPECT_TRUE(settings.contains("state"));
  {
    std::unique_ptr<PlotWindow> w(window(PlotWindow::AllMenuOptions, PlotCurve::Band,
                                         PlotCurve::PixelValue, "Stateful"));
    // Nothing is called to restore the state: the new window has it once it is constructed.
    EXPECT_EQ(Qt::LeftToolBarArea, w->toolBarArea(toolBar(w.get())));
  }
  {
    std::unique_ptr<PlotWindow> w(window(PlotWindow::AllMenuOptions, PlotCurve::Band,
                                         PlotCurve::PixelValue, "Fresh"));
    // No state was ever saved under this title, so the bar is in its default place at the top.
    EXPECT_EQ(Qt::TopToolBarArea, w->toolBarArea(toolBar(w.get())));
  }
  qputenv("HOME", savedHome);
}


// The switches are driven through their menu actions, so the test also covers that each action is
// connected to its slot.
TEST_F(PlotWindowTest, BackgroundGridAndTrackerSwitches) {
  std::unique_ptr<PlotWindow> w(window());
  // The list holds only items that report themselves as grids, which is what allows the
  // static_cast.
  QwtPlotGrid *grid = static_cast<QwtPlotGrid *>(w->plot()->itemList(QwtPlotItem::Rtti_PlotGrid).first());
  EXPECT_FALSE(grid->isVisible());
  EXPECT_TRUE(grid->xMinEnabled());
  EXPECT_EQ(QColor(Qt::gray), grid->minorPen().color());

  struct Step {
    QColor background, lines;
  };
  // The window starts black, so the first switch gives white with black lines and the second goes
  // back. Major grid lines, rubber band and tracker text change with the background to stay
  // visible; the minor lines are gray on both.
  for (Step s : std::vector<Step>{{Qt::white, Qt::black}, {Qt::black, Qt::white}}) {
    action(w.get(), "White/Black &Background")->trigger();
    EXPECT_EQ(s.background, w->plotBackgroundColor());
    EXPECT_EQ(s.lines, grid->majorPen().color());
    EXPECT_EQ(Qt::DotLine, grid->majorPen().style());
    EXPECT_EQ(s.lines, w->zoomer()->rubberBandPen().color());
    EXPECT_EQ(s.lines, w->zoomer()->trackerPen().color());
    EXPECT_EQ(QColor(Qt::gray), grid->minorPen().color());
  }

  action(w.get(), "Show Grid")->trigger();
  EXPECT_TRUE(grid->isVisible());
  // The action has renamed itself, so the next step has to look it up as "Hide Grid".
  ASSERT_NE(nullptr, action(w.get(), "Hide Grid"));
  action(w.get(), "Hide Grid")->trigger();
  EXPECT_FALSE(grid->isVisible());

  QwtPicker::DisplayMode start = w->zoomer()->trackerMode();
  action(w.get(), "Show Mouse &Tracking")->trigger();
  EXPECT_EQ(start == QwtPicker::ActiveOnly ? QwtPicker::AlwaysOn : QwtPicker::ActiveOnly,
            w->zoomer()->trackerMode());
  action(w.get(), "Show Mouse &Tracking")->trigger();
  EXPECT_EQ(start == QwtPicker::ActiveOnly ? QwtPicker::ActiveOnly : QwtPicker::ActiveOnly,
            w->zoomer()->trackerMode());
}


// The two switches are states of the window and not single operations on the curves present: a
// curve added later has to take them over.
TEST_F(PlotWindowTest, HiddenCurvesAndSymbolsStayHiddenForNewCurves) {
  std::unique_ptr<PlotWindow> w(window());
  w->add(curve(PlotCurve::Band, PlotCurve::PixelValue, "a", {{1, 1}, {2, 2}}));
  action(w.get(), "Hide All Curves")->trigger();
  ASSERT_NE(nullptr, action(w.get(), "Show All Curves"));
  action(w.get(), "Hide All Symbols")->trigger();
  ASSERT_NE(nullptr, action(w.get(), "Show All Symbols"));
  // Added while both are hidden. Without the check made on adding, this curve alone would be
  // visible under a menu that offers "Show All Curves".
  w->add(curve(PlotCurve::Band, PlotCurve::PixelValue, "b", {{1, 1}, {3, 3}}));
  for (CubePlotCurve *c : w->plotCurves()) {
    EXPECT_FALSE(c->isVisible()) << c->title().text().toStdString();
    for (QwtPlotMarker *m : c->markers()) EXPECT_FALSE(m->isVisible());
  }
  // Hidden and transparent are different things: plotCurves() leaves out transparent curves but
  // keeps hidden ones, which is what lets them be shown again.
  EXPECT_EQ(2, w->plotCurves().size());  // hidden curves are still listed

  action(w.get(), "Show All Curves")->trigger();
  action(w.get(), "Show All Symbols")->trigger();
  for (CubePlotCurve *c : w->plotCurves()) {
    EXPECT_TRUE(c->isVisible());
    for (QwtPlotMarker *m : c->markers()) EXPECT_TRUE(m->isVisible());
  }
}


// Goes through both dialogs in one window, as the range dialog has to remember that auto-scale was
// switched off when it is opened a second time.
TEST_F(PlotWindowTest, LabelAndRangeDialogs) {
  std::unique_ptr<PlotWindow> w(window(PlotWindow::AllMenuOptions, PlotCurve::PixelNumber,
                                       PlotCurve::PixelValue));
  w->add(curve(PlotCurve::PixelNumber, PlotCurve::PixelValue, "a", {{0, 1}, {20, 40}}));

  action(w.get(), "Rename Plot &Labels")->trigger();
  QDialog *labels = nullptr;
  // The dialog is open but does not block, so the test finds it among the window's children and
  // fills it in directly.
  for (QDialog *d : w->findChildren<QDialog *>()) {
    if (d->windowTitle() == "Name Plot Labels") labels = d;
  }
  ASSERT_NE(nullptr, labels);
  // Fields are addressed by position: title, x axis, y axis. A change in the order in which the
  // dialog creates them breaks this test.
  QList<QLineEdit *> edits = labels->findChildren<QLineEdit *>();
  ASSERT_EQ(3, edits.size());
  EXPECT_EQ("Plot", edits[0]->text());
  EXPECT_EQ("Pixel Number", edits[1]->text());
  edits[0]->setText("New title");
  edits[1]->setText("Samples");
  edits[2]->setText("DN");
  GuiTest::screenshot(labels, "PlotWindow-labels");
  labels->accept();
  EXPECT_EQ("New title", w->plotTitle());
  EXPECT_EQ("Samples", w->plot()->axisTitle(QwtPlot::xBottom).text());
  EXPECT_EQ("DN", w->plot()->axisTitle(QwtPlot::yLeft).text());

  action(w.get(), "Set &Display Range")->trigger();
  QDialog *range = nullptr;
  for (QDialog *d : w->findChildren<QDialog *>()) {
    if (d->windowTitle() == "Set Display Range") range = d;
  }
  ASSERT_NE(nullptr, range);
  QList<QCheckBox *> boxes = range->findChildren<QCheckBox *>();
  QList<QLineEdit *> bounds = range->findChildren<QLineEdit *>();
  ASSERT_EQ(3, boxes.size());
  ASSERT_EQ(4, bounds.size());
  // Auto-scale is on at first and locks the four bounds; switching it off unlocks them.
  EXPECT_TRUE(boxes[0]->isChecked());
  for (QLineEdit *e : bounds) EXPECT_FALSE(e->isEnabled());
  boxes[0]->setChecked(false);
  for (QLineEdit *e : bounds) EXPECT_TRUE(e->isEnabled());
  // The order is x minimum, x maximum, y minimum, y maximum. The text that is no number counts as
  // 0, so the y axis runs from 0 to 50 and the dialog is still accepted.
  bounds[0]->setText("2");
  bounds[1]->setText("8");
  bounds[2]->setText("not a number");
  bounds[3]->setText("50");
  GuiTest::screenshot(range, "PlotWindow-range");
  range->accept();
  EXPECT_EQ(2.0, w->plot()->axisScaleDiv(QwtPlot::xBottom).lowerBound());
  EXPECT_EQ(8.0, w->plot()->axisScaleDiv(QwtPlot::xBottom).upperBound());
  EXPECT_EQ(0.0, w->plot()->axisScaleDiv(QwtPlot::yLeft).lowerBound());
  EXPECT_EQ(50.0, w->plot()->axisScaleDiv(QwtPlot::yLeft).upperBound());

  // A new curve keeps the fixed scale while auto-scale is off.
  w->add(curve(PlotCurve::PixelNumber, PlotCurve::PixelValue, "b", {{-100, 1}, {100, 400}}));
  // The new curve runs from -100 to 100 in x, yet the axis still ends at 8.
  EXPECT_EQ(8.0, w->plot()->axisScaleDiv(QwtPlot::xBottom).upperBound());

  action(w.get(), "Set &Display Range")->trigger();
  QList<QDialog *> dialogs;
  for (QDialog *d : w->findChildren<QDialog *>()) {
    // The first range dialog may still be among the children after it was accepted, so it is left
    // out by comparing pointers.
    if (d->windowTitle() == "Set Display Range" && d != range) dialogs << d;
  }
  ASSERT_EQ(1, dialogs.size());
  boxes = dialogs[0]->findChildren<QCheckBox *>();
  EXPECT_FALSE(boxes[0]->isChecked());
  boxes[0]->setChecked(true);
  boxes[1]->setChecked(true);  // logarithmic x
  dialogs[0]->accept();
  // The axis is judged by the type of its scale engine; its bounds depend on the data and would
  // not show whether the scale is logarithmic.
  EXPECT_NE(nullptr, dynamic_cast<QwtLogScaleEngine *>(w->plot()->axisScaleEngine(QwtPlot::xBottom)));
}


// The dialogs are not modal, so one may still be open when the next is
// made: each works on its own fields, whichever of them is used last.
TEST_F(PlotWindowTest, TwoOpenLabelOrRangeDialogsEachApplyTheirOwnFields) {
  // Widgets kept in members of the window would point to the dialog made last. Accepting the first
  // dialog would then apply the fields of the second, which is what the different texts here bring
  // to light.
  std::unique_ptr<PlotWindow> w(window(PlotWindow::AllMenuOptions, PlotCurve::PixelNumber,
                                       PlotCurve::PixelValue));
  w->add(curve(PlotCurve::PixelNumber, PlotCurve::PixelValue, "a", {{0, 1}, {20, 40}}));
  auto dialogsTitled = [&](QString const &title) {
    QList<QDialog *> found;
    for (QDialog *d : w->findChildren<QDialog *>()) {
      if (d->windowTitle() == title) found << d;
    }
    return found;
  };

  // Triggered twice without closing anything, so two dialogs of the same title are open together.
  action(w.get(), "Rename Plot &Labels")->trigger();
  action(w.get(), "Rename Plot &Labels")->trigger();
  QList<QDialog *> labels = dialogsTitled("Name Plot Labels");
  ASSERT_EQ(2, labels.size());
  QList<QLineEdit *> first = labels[0]->findChildren<QLineEdit *>();
  QList<QLineEdit *> second = labels[1]->findChildren<QLineEdit *>();
  ASSERT_EQ(3, first.size());
  ASSERT_EQ(3, second.size());
  first[0]->setText("From the first");
  first[1]->setText("x first");
  first[2]->setText("y first");
  second[0]->setText("From the second");
  labels[0]->accept();
  EXPECT_EQ("From the first", w->plotTitle());
  EXPECT_EQ("x first", w->plot()->axisTitle(QwtPlot::xBottom).text());
  EXPECT_EQ("y first", w->plot()->axisTitle(QwtPlot::yLeft).text());
  // Rejecting must drop the title typed into the second dialog and leave what the first one
  // applied.
  labels[1]->reject();
  EXPECT_EQ("From the first", w->plotTitle());

  action(w.get(), "Set &Display Range")->trigger();
  action(w.get(), "Set &Display Range")->trigger();
  QList<QDialog *> ranges = dialogsTitled("Set Display Range");
  ASSERT_EQ(2, ranges.size());
  QList<QCheckBox *> boxes = ranges[0]->findChildren<QCheckBox *>();
  QList<QLineEdit *> bounds = ranges[0]->findChildren<QLineEdit *>();
  QList<QLineEdit *> otherBounds = ranges[1]->findChildren<QLineEdit *>();
  ASSERT_EQ(3, boxes.size());
  ASSERT_EQ(4, bounds.size());
  ASSERT_EQ(4, otherBounds.size());
  // Clearing the box in one dialog has to unlock only the bounds of that dialog; those of the
  // other stay locked.
  boxes[0]->setChecked(false);
  for (QLineEdit *e : bounds) EXPECT_TRUE(e->isEnabled());
  for (QLineEdit *e : otherBounds) EXPECT_FALSE(e->isEnabled());
  bounds[0]->setText("3");
  bounds[1]->setText("9");
  bounds[2]->setText("5");
  bounds[3]->setText("30");
  ranges[0]->accept();
  EXPECT_EQ(3.0, w->plot()->axisScaleDiv(QwtPlot::xBottom).lowerBound());
  EXPECT_EQ(9.0, w->plot()->axisScaleDiv(QwtPlot::xBottom).upperBound());
  EXPECT_EQ(5.0, w->plot()->axisScaleDiv(QwtPlot::yLeft).lowerBound());
  EXPECT_EQ(30.0, w->plot()->axisScaleDiv(QwtPlot::yLeft).upperBound());

  // Cancelling the other one changes nothing.
  ranges[1]->reject();
  EXPECT_EQ(9.0, w->plot()->axisScaleDiv(QwtPlot::xBottom).upperBound());
}


// Goes through the names a user can give, then a cancelled chooser, then a place that cannot be
// written to.
TEST_F(PlotWindowTest, SavedPicturesTakeTheirSuffix) {
  OrvaTest::TempDir dir;
  std::unique_ptr<PlotWindow> w(window());
  w->add(curve(PlotCurve::Band, PlotCurve::PixelValue, "a", {{1, 1}, {2, 4}}));
  struct Case {
    std::string given, saved;
    const char *format;
  };
  // A name without a known suffix gets ".png", while ".jpg" and ".tif" are kept and choose the
  // format. Suffixes are compared with case, so "upper.PNG" is not recognised and is saved as
  // "upper.PNG.png".
  std::vector<Case> cases = {
    {"plain", "plain.png", "png"},
    {"photo.jpg", "photo.jpg", "jpeg"},
    {"scan.tif", "scan.tif", "tiff"},
    {"upper.PNG", "upper.PNG.png", "png"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.given);
    GuiTest::Chooser seen;
    {
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(
          QString::fromStdString(dir.file(c.given)), &seen));
      action(w.get(), "&Save Plot As")->trigger();
    }
    EXPECT_EQ("Choose output file", seen.title);
    EXPECT_EQ(QStringList{"Images (*.png *.jpg *.tif)"}, seen.filters);
    QString saved = QString::fromStdString(dir.file(c.saved));
    ASSERT_TRUE(QFileInfo::exists(saved)) << c.saved;
    QImageReader reader(saved);
    // Checks the file as well as its name: a PNG picture merely named photo.jpg must not pass.
    EXPECT_EQ(QByteArray(c.format), reader.format());
  }

  GuiTest::Chooser cancelled;
  {
    GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file("", &cancelled));
    // Cancelling ends the save quietly. Only the chooser gets an answer here, as no message box
    // may follow.
    action(w.get(), "&Save Plot As")->trigger();
  }
  EXPECT_TRUE(cancelled.opened);

  GuiTest::Shown shown;
  GuiTest::Chooser seen;
  {
    // Nothing can be written into /proc.
    GuiTest::ModalAnswer file(GuiTest::ModalAnswer::file("/proc/x.png", &seen));
    // Two answers are waiting at once because two modal windows follow one another within a single
    // trigger: first the chooser, then the error box.
    GuiTest::ModalAnswer box(GuiTest::ModalAnswer::button("OK", &shown));
    action(w.get(), "&Save Plot As")->trigger();
  }
  EXPECT_EQ("Error", shown.title);
  EXPECT_EQ("Unable to save /proc/x.png", shown.text);
}


TEST_F(PlotWindowTest, SavePlotAsksBeforeReplacingThePictureItWrites) {
  OrvaTest::TempDir dir;
  std::unique_ptr<PlotWindow> w(window());
  w->add(curve(PlotCurve::Band, PlotCurve::PixelValue, "a", {{1, 1}, {2, 4}}));
  // Typed without the ".png" the save adds.
  OrvaTest::writeFile(dir.file("plain.png"), "old");
  QAction *save = action(w.get(), "&Save Plot As");
  // "No" has to come first: it leaves the old file in place, so the second round finds it again
  // and is asked again.
  for (char const *answer : {"No", "Yes"}) {
    SCOPED_TRACE(answer);
    GuiTest::SaveAsked asked = GuiTest::saveUnder([save] { save->trigger(); },
                                                  QString::fromStdString(dir.file("plain")),
                                                  answer);
    ASSERT_EQ(asked.shown.size(), 1);
    EXPECT_EQ(asked.shown[0].title, "Choose output file");
    // The name typed is "plain", but the question is about "plain.png". The check for an existing
    // file has to use the name after the suffix is added, or the old picture would be replaced
    // without a question.
    EXPECT_EQ(asked.shown[0].text, "plain.png already exists.\nDo you want to replace it?");
    bool replaced = std::string(answer) == "Yes";
    // After "No" the chooser stays open so that another name can be given; after "Yes" it closes.
    EXPECT_EQ(asked.stayedOpen, !replaced);
    EXPECT_EQ(OrvaTest::readFile(dir.file("plain.png")) == "old", !replaced);
  }
}


// The new picture may take the place of the old one only when it is complete. Writing straight
// into the existing file would destroy it before the failure is noticed.
TEST_F(PlotWindowTest, AFailedSaveLeavesThePictureItWasToReplaceWhole) {
  OrvaTest::TempDir dir;
  std::unique_ptr<PlotWindow> w(window());
  w->add(curve(PlotCurve::Band, PlotCurve::PixelValue, "a", {{1, 1}, {2, 4}}));
  std::string picture = dir.file("plain.png");
  OrvaTest::writeFile(picture, "old");
  QAction *save = action(w.get(), "&Save Plot As");
  GuiTest::SaveAsked asked;
  {
    // The disk fills after a few bytes of the new picture.
    OrvaTest::FileSizeLimit limit(8);
    // Without the limit the save would succeed and the test would prove nothing, so it stops here.
    // The limit ends with this block, before the file is read back.
    ASSERT_TRUE(limit.set());
    asked = GuiTest::saveUnder([save] { save->trigger(); }, QString::fromStdString(picture),
                               "Yes");
  }
  // The first box is the question about replacing the file, the second reports the failure.
  ASSERT_EQ(asked.shown.size(), 2);
  EXPECT_EQ(asked.shown[1].text, "Unable to save " + QString::fromStdString(picture));
  EXPECT_EQ(OrvaTest::readFile(picture), "old");
}


TEST_F(PlotWindowTest, ScreenshotOfThreeCurvesWithTheGrid) {
  std::unique_ptr<PlotWindow> w(window());
  QColor colours[] = {Qt::red, Qt::green, Qt::cyan};
  for (int k = 0; k < 3; k++) {
    std::vector<std::pair<double, double>> points;
    // The base lines are 20 apart and the waves swing by 15, one radian out of step. Neighbouring
    // curves differ by at least 20 - 15 * 2 * sin(0.5), about 5.6, so the three never cross in the
    // picture.
    for (int b = 1; b <= 12; b++) points.push_back({b, 100 + 20 * k + 15 * std::sin(b * 0.6 + k)});
    CubePlotCurve *c = curve(PlotCurve::Band, PlotCurve::PixelValue, "Average", points);
    c->setColor(colours[k]);
    w->add(c);
  }
  action(w.get(), "Show Grid")->trigger();
  w->resize(700, 420);
  w->showWindow();
  // Lets the window lay itself out and paint before the picture is taken.
  QCoreApplication::processEvents();
  std::string path = GuiTest::screenshot(w.get(), "PlotWindow-three-curves");
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
  w->showHelp();
  for (QDialog *d : w->plot()->findChildren<QDialog *>()) {
    if (d->windowTitle() == "Basic Help") GuiTest::screenshot(d, "PlotWindow-help");
  }
}


namespace {
  //! The table's headings and cells, row by row.
  QStringList headings(QTableWidget *table) {
    QStringList out;
    for (int c = 0; c < table->columnCount(); c++) {
      // A heading that was never set reads "?", which keeps it apart from one that is set but
      // empty.
      out << (table->horizontalHeaderItem(c) ? table->horizontalHeaderItem(c)->text() : "?");
    }
    return out;
  }

  // Read by position, row by row. A cell without an item gives "?" and so cannot be taken for
  // "N/A", which the table writes itself.
  std::vector<QStringList> rows(QTableWidget *table) {
    std::vector<QStringList> out;
    for (int r = 0; r < table->rowCount(); r++) {
      QStringList row;
      for (int c = 0; c < table->columnCount(); c++) {
        row << (table->item(r, c) ? table->item(r, c)->text() : "?");
      }
      out.push_back(row);
    }
    return out;
  }
}


// Follows one table window from its first showing through every change of the plot; after the
// first fill no call of showTable() is needed to keep it current.
TEST_F(PlotWindowTest, TableHasARowPerDistinctXAndAColumnPerCurve) {
  std::unique_ptr<PlotWindow> w(window());
  w->showTable();
  EXPECT_EQ(nullptr, w->tableWindow());  // no curves: nothing made

  w->add(curve(PlotCurve::Band, PlotCurve::PixelValue, "a: first", {{1, 10}, {2, 20}, {3, 30}}));
  w->add(curve(PlotCurve::Band, PlotCurve::PixelValue, "b", {{4, 0.5}, {2, Null}, {3, Lrs},
                                                             {2, 2.25}}));
  // Made transparent, this curve must give neither a column nor a row for its x of 9.
  CubePlotCurve *gone = curve(PlotCurve::Band, PlotCurve::PixelValue, "gone", {{9, 9}});
  w->add(gone);
  gone->setColor(QColor(255, 255, 255, 0));
  w->showTable();
  ASSERT_NE(nullptr, w->tableWindow());
  QTableWidget *table = w->tableWindow()->table();
  EXPECT_EQ("Plot Table", w->tableWindow()->windowTitle());
  // The table belongs to the parent of the plot window, not to the plot window itself.
  EXPECT_EQ(parent.get(), w->tableWindow()->parentWidget());
  EXPECT_TRUE(w->tableWindow()->isVisible());
  EXPECT_EQ(QStringList({"Band", "b", "a: first"}), headings(table));
  // Rows are the distinct x values in rising order, columns the curves, newest first. For "b", x =
  // 1 has no point and x = 3 holds a special pixel, so both read "N/A". At x = 2 it has a special
  // pixel and then 2.25, and the real value is shown.
  std::vector<QStringList> expected = {{"1.0", "N/A", "10.0"},
                                       {"2.0", "2.25", "20.0"},
                                       {"3.0", "N/A", "30.0"},
                                       {"4.0", "0.5", "N/A"}};
  EXPECT_EQ(expected, rows(table));
  QListWidget *columns = w->tableWindow()->listWidget();
  // One entry for each column, the x column included, and in the same order, so entry 2 stands for
  // the third column.
  ASSERT_EQ(3, columns->count());
  EXPECT_EQ("a: first", columns->item(2)->text());
  EXPECT_EQ(Qt::Checked, columns->item(2)->checkState());
  GuiTest::screenshot(w->tableWindow(), "PlotWindow-table");

  // Hidden curves keep their column; the table follows every change.
  action(w.get(), "Hide All Curves")->trigger();
  w->add(curve(PlotCurve::Band, PlotCurve::PixelValue, "c", {{0.5, 7}}));
  EXPECT_EQ(QStringList({"Band", "c", "b", "a: first"}), headings(table));
  EXPECT_EQ("0.5", table->item(0, 0)->text());
  // The x of 0.5 is new, so it adds a row to the four there were, and sorts to the top.
  EXPECT_EQ(5, table->rowCount());

  w->setAxisLabel(QwtPlot::xBottom, "Filter");
  w->replot();
  // The first heading is the title of the x axis, taken over when the plot is drawn again.
  EXPECT_EQ("Filter", headings(table)[0]);

  w->clearPlot();
  // The x column stays even without curves; only its rows go.
  EXPECT_EQ(1, table->columnCount());
  EXPECT_EQ(0, table->rowCount());
}


// Compares the rows with a union worked out independently by numpy.
TEST_F(PlotWindowTest, TableRowsAreNumpysUnionOfTheXValues) {
  std::unique_ptr<PlotWindow> w(window(PlotWindow::AllMenuOptions, PlotCurve::Wavelength,
                                       PlotCurve::PixelValue));
  // Unsorted on purpose, with repeats inside a curve (0.4) and between curves (0.75, 1.9, 2.5), a
  // negative and a small value. The 12 numbers have 8 distinct values, so 8 rows are due.
  std::vector<std::vector<double>> xs = {{0.75, 0.4, 1.9, 0.4, 2.5}, {2.5, 0.1, 0.75},
                                         {3.125, 1.9, -0.5, 1e-3}};
  std::string lists = "[";
  for (size_t k = 0; k < xs.size(); k++) {
    std::vector<std::pair<double, double>> points;
    lists += "[";
    for (double x : xs[k]) {
      points.push_back({x, x * 10 + k});
      // std::to_string() writes six decimals, enough to give each of these values exactly as
      // listed. The commas left at the end are allowed in a Python list.
      lists += std::to_string(x) + ",";
    }
    lists += "],";
    w->add(curve(PlotCurve::Wavelength, PlotCurve::PixelValue, QString("c%1").arg(k), points));
  }
  lists += "]";
  w->showTable();
  QTableWidget *table = w->tableWindow()->table();
  std::string out = OrvaTest::python(
      "import numpy as np\nfrom functools import reduce\n"
      "print(' '.join(repr(float(v)) for v in reduce(np.union1d, " + lists + ")))\n");
  QStringList peer = QString::fromStdString(out).trimmed().split(' ');
  // Stops on a different count, since the loop that follows uses the row number as an index into
  // the numpy values.
  ASSERT_EQ(peer.size(), table->rowCount()) << out;
  for (int r = 0; r < table->rowCount(); r++) {
    // Compared as numbers, because the table and Python may write the same value differently.
    EXPECT_DOUBLE_EQ(peer[r].toDouble(), table->item(r, 0)->text().toDouble()) << r;
  }
}


TEST_F(PlotWindowTest, CancelledPrintPrintsNothingAndKeepsThePrinter) {
  std::unique_ptr<PlotWindow> w(window());
  // The first round makes the printer, the second has to find it again.
  for (int i = 0; i < 2; i++) {
    bool asked = false;
    {
      // Rejects whatever modal window comes up; one that is no QDialog is closed instead, so the
      // test cannot hang. The flag shows that the user was asked at all.
      GuiTest::ModalAnswer answer([&asked](QWidget *modal) {
        asked = true;
        if (QDialog *d = qobject_cast<QDialog *>(modal)) d->reject();
        else modal->close();
      });
      action(w.get(), "&Print Plot")->trigger();
    }
    EXPECT_TRUE(asked);
    // Being static, it is set once, in the first round after the print was cancelled. In the
    // second round it still holds the old pointer, and the comparison shows that no new printer
    // was made.
    static QPrinter *first = PlotWindow::sharedPrinter();
    ASSERT_NE(nullptr, PlotWindow::sharedPrinter());
    EXPECT_EQ(first, PlotWindow::sharedPrinter());
  }
}


namespace {
  /**
   * The titles not drawn whole of a spatial plot's window, shown with its axes as short
   * as their titles, then with longer titles of the user's (which keep the fonts).
   */
  std::vector<std::string> titlesNotDrawnWhole(QWidget *parent, std::string const &name) {
    std::unique_ptr<PlotWindow> w(new PlotWindow("Spatial Plot", PlotCurve::PixelNumber,
                                                 PlotCurve::PixelValue, parent,
                                                 PlotWindow::AllMenuOptions));
    // The window has to be shown and laid out before anything can be said about how its titles are
    // drawn.
    w->showWindow();
    QCoreApplication::processEvents();
    std::vector<std::string> cut = PlotTest::titlesNotDrawnWholeOnShortestAxes(w->plot(), name);
    // The new titles are longer than those the window chose itself, so an axis that was just long
    // enough no longer is. Only the x axis is fitted again before the second look.
    w->setAxisLabel(QwtPlot::xBottom, "Distance Along The Line");
    w->setAxisLabel(QwtPlot::yLeft, "Radiance Of The Pixels");
    PlotTest::fitAxisToTitle(w->plot(), QwtPlot::xBottom);
    for (std::string const &c : PlotTest::titlesNotDrawnWhole(w->plot())) {
      // The prefix tells in the failure message whether a title was cut before or after the
      // renaming.
      cut.push_back("renamed: " + c);
    }
    return cut;
  }
}


TEST_F(PlotWindowTest, AxisTitlesAreDrawnWhole) {
  // Compared with an empty list and not by its size, so a failure names each title that was cut.
  EXPECT_EQ(PlotTest::titlesNotDrawnWholeInEachFont(
                [this](std::string const &n) { return titlesNotDrawnWhole(parent.get(), n); },
                "PlotWindow-shortest-axis"),
            std::vector<std::string>());
}

// Run on a real X display by AxisTitlesAreDrawnWholeOnAnXDisplay.
TEST_F(PlotWindowTest, AxisTitlesOnAnXDisplayChild) {
  // Skips unless the variable is set, so an ordinary run of all tests does not repeat the
  // offscreen check under this name.
  if (!std::getenv("ORVA_PLOTWINDOW_X_CHILD")) {
    GTEST_SKIP() << "run by AxisTitlesAreDrawnWholeOnAnXDisplay";
  }
  EXPECT_EQ(PlotTest::titlesNotDrawnWholeInEachFont(
                [this](std::string const &n) { return titlesNotDrawnWhole(parent.get(), n); },
                "PlotWindow-shortest-axis-on-x"),
            std::vector<std::string>());
}

// A running application cannot change its display, so the check is repeated in a child process
// started on an X server of its own.
TEST_F(PlotWindowTest, AxisTitlesAreDrawnWholeOnAnXDisplay) {
  // Keeps the child from starting a server and another child in turn.
  if (std::getenv("ORVA_PLOTWINDOW_X_CHILD")) GTEST_SKIP() << "the child itself";
  XTest::XvfbDisplay server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  // A skipped test also ends with 0, so the variable named here has to be the one the child test
  // looks for; with another name this would pass without checking anything.
  EXPECT_EQ(server.runTest("PlotWindowTest.AxisTitlesOnAnXDisplayChild",
                           "ORVA_PLOTWINDOW_X_CHILD"), 0);
}
