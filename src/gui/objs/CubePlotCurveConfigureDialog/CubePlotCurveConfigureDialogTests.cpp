// The curve configuration dialog: what it reads from a curve, what Apply
// and Ok write back, colour choice and cancel, and curves on no plot or
// already deleted.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <qwt_plot.h>
#include <qwt_plot_marker.h>

#include "CubePlotCurve.h"
#include "CubePlotCurveConfigureDialog.h"
#include "ModalAnswer.h"
#include "PlotTestSupport.h"

using namespace Orva;

namespace {
  // Calls GuiTest::application() before each test, since Qt widgets can't be created without an
  // application object.
  class ConfigureDialogTest : public ::testing::Test {
    protected:
      void SetUp() override { GuiTest::application(); }
  };

  //! Counts the plot's replots.
  class CountingPlot : public QwtPlot {
    public:
      // Counts first and then forwards, so the plot still draws. Tests compare with an earlier
      // count rather than expect an exact number.
      void replot() override {
        replots++;
        QwtPlot::replot();
      }
      int replots = 0;
  };

  QList<QComboBox *> choosers(QDialog *d) {
    // The search is recursive, which it must be: the lists are children of the options holder, not
    // of the dialog itself.
    return d->findChildren<QComboBox *>();  // style, size, symbol in creation order
  }

  // The text must match exactly, ampersand included: "&Ok" finds the button, "Ok" gives nullptr.
  QPushButton *button(QDialog *d, QString const &text) {
    for (QPushButton *b : d->findChildren<QPushButton *>()) {
      if (b->text() == text) return b;
    }
    return nullptr;
  }

  QPushButton *colourButton(QDialog *d) {
    // The colour button is found as the one without text; a second button without text would make
    // this ambiguous.
    return button(d, "");
  }
}


TEST_F(ConfigureDialogTest, ShowsTheCurve) {
  std::unique_ptr<CubePlotCurve> curve(
      PlotTest::curve(PlotCurve::Band, PlotCurve::PixelValue, "Average - img", {{1, 1}}));
  curve->setColor(Qt::magenta);
  // The black pen is set after the magenta colour, yet magenta is expected below: the curve's own
  // colour has to win over the pen's.
  curve->setPen(QPen(QBrush(Qt::black), 3, Qt::DashDotLine));
  PlotSymbolStyle symbol = curve->markerSymbol();
  // Ellipse has the value 0, the same as a separator's missing data reads, so this symbol also
  // tests that the last match is selected.
  symbol.style = QwtSymbol::Ellipse;
  curve->setMarkerSymbol(symbol);

  CubePlotCurveConfigureDialog dialog(curve.get());
  EXPECT_EQ("Configure Average - img", dialog.windowTitle());
  EXPECT_EQ("Average - img", dialog.findChild<QLineEdit *>()->text());
  EXPECT_EQ(QColor(Qt::magenta), colourButton(&dialog)->palette().color(QPalette::Button));
  EXPECT_EQ(25, colourButton(&dialog)->width());
  QList<QComboBox *> c = choosers(&dialog);
  // An assertion, because the indexing below would run past the end of a shorter list.
  ASSERT_EQ(3, c.size());
  EXPECT_EQ("Dash Dot Line", c[0]->currentText());
  EXPECT_EQ("3", c[1]->currentText());
  EXPECT_EQ("Ellipse", c[2]->currentText());

  // Ties each label to its enum number and fixes the order of the entries; a separator has no text
  // and appears as "-".
  QStringList symbols;
  for (int i = 0; i < c[2]->count(); i++) {
    symbols << (c[2]->itemText(i).isEmpty() ? QString("-") :
                c[2]->itemText(i) + "=" + c[2]->itemData(i).toString());
  }
  EXPECT_EQ(QStringList({"None=-1", "Diamond=2", "Rectangle=1", "Triangle=3", "-",
                         "Down Facing Triangle=5", "Up Facing Triangle=4",
                         "Left Facing Triangle=7", "Right Facing Triangle=6", "-",
                         "Diagonal Cross (X)=9", "Eight-Pointed Star=12", "Ellipse=0",
                         "Hexagon=14", "Horizontal Line=10", "Plus Sign (+)=8",
                         "Six-Pointed Star=13", "Vertical Line=11"}),
            symbols);
  GuiTest::screenshot(&dialog, "CubePlotCurveConfigureDialog");
}


// Applying writes what the lists show, so a value they can't show is replaced. Width 7 with a
// custom dash selects the first entries, "1" and "No Line", and Apply turns the pen into width 1
// and Qt::NoPen. The last row lies inside both lists and must come back unchanged.
TEST_F(ConfigureDialogTest, ValuesOutsideTheListsShowTheFirstEntry) {
  struct Case {
    int width;
    Qt::PenStyle style;
    QString widthShown, styleShown;
    int widthApplied;
    Qt::PenStyle styleApplied;
  };
  for (Case c : std::vector<Case>{{7, Qt::CustomDashLine, "1", "No Line", 1, Qt::NoPen},
                                  {0, Qt::SolidLine, "1", "Solid Line", 1, Qt::SolidLine},
                                  {4, Qt::DotLine, "4", "Dot Line", 4, Qt::DotLine}}) {
    CountingPlot plot;
    CubePlotCurve *curve = PlotTest::curve(PlotCurve::Band, PlotCurve::PixelValue, "c", {{1, 1}});
    // The plot deletes the curves attached to it when it is destroyed. The dialog is declared
    // later and so goes first, while its curve still exists.
    curve->attach(&plot);
    curve->setPen(QPen(QBrush(Qt::red), c.width, c.style));
    CubePlotCurveConfigureDialog dialog(curve);
    EXPECT_EQ(c.styleShown, choosers(&dialog)[0]->currentText());
    EXPECT_EQ(c.widthShown, choosers(&dialog)[1]->currentText());
    button(&dialog, "&Apply")->click();
    EXPECT_EQ(c.widthApplied, curve->pen().width());
    EXPECT_EQ(c.styleApplied, curve->pen().style());
  }
}


TEST_F(ConfigureDialogTest, OkWithoutChangesKeepsNameButShowsAndReplots) {
  CountingPlot plot;
  CubePlotCurve *curve = PlotTest::curve(PlotCurve::Band, PlotCurve::PixelValue, "kept", {{1, 1}});
  curve->attach(&plot);
  // Hidden on purpose, to show that Ok makes the curve visible although nothing was edited.
  curve->setVisible(false);
  CubePlotCurveConfigureDialog dialog(curve);
  dialog.show();
  // Taken after the set-up, so that only replots caused by Ok count.
  int before = plot.replots;
  button(&dialog, "&Ok")->click();
  EXPECT_EQ("kept", curve->title().text());
  EXPECT_TRUE(curve->autoRenaming());
  EXPECT_TRUE(curve->isVisible());
  EXPECT_GT(plot.replots, before);
  EXPECT_FALSE(dialog.isVisible());
}


TEST_F(ConfigureDialogTest, ApplyWritesNameColourAndSymbol) {
  CountingPlot plot;
  CubePlotCurve *curve = PlotTest::curve(PlotCurve::Band, PlotCurve::PixelValue, "old", {{1, 1}, {2, 2}});
  curve->attach(&plot);
  // Puts the markers on the plot before the change, so the loop at the end can check that they
  // take the new look and stay attached.
  curve->attachMarkers();
  CubePlotCurveConfigureDialog dialog(curve);
  dialog.findChild<QLineEdit *>()->setText("renamed");
  {
    // The answer has to be ready before the click: QColorDialog::getColor() runs its own event
    // loop, and click() doesn't return until that dialog closes.
    GuiTest::ModalAnswer answer([](QWidget *modal) {
      QColorDialog *colours = qobject_cast<QColorDialog *>(modal);
      // Another modal window is closed rather than left open, which would block the click.
      if (!colours) return modal->close();
      colours->setCurrentColor(QColor(10, 200, 30));
      colours->accept();
      return true;
    });
    colourButton(&dialog)->click();
  }
  EXPECT_EQ(QColor(10, 200, 30), colourButton(&dialog)->palette().color(QPalette::Button));
  EXPECT_EQ(QColor(Qt::white), curve->color());  // not before Apply
  choosers(&dialog)[2]->setCurrentText("Hexagon");
  button(&dialog, "&Apply")->click();

  EXPECT_EQ("renamed", curve->title().text());
  EXPECT_FALSE(curve->autoRenaming());
  EXPECT_EQ("Configure renamed", dialog.windowTitle());
  EXPECT_EQ(QColor(10, 200, 30), curve->color());
  EXPECT_EQ(QColor(10, 200, 30), curve->pen().color());
  EXPECT_EQ(QwtSymbol::Hexagon, curve->markerSymbol().style);
  for (QwtPlotMarker *m : curve->markers()) {
    EXPECT_EQ(QColor(10, 200, 30), m->symbol()->pen().color());
    EXPECT_EQ(QwtSymbol::Hexagon, m->symbol()->style());
    EXPECT_EQ(&plot, m->plot());
  }
}


TEST_F(ConfigureDialogTest, CancelAfterChoosingAColourChangesNothing) {
  std::unique_ptr<CubePlotCurve> curve(
      PlotTest::curve(PlotCurve::Band, PlotCurve::PixelValue, "c", {{1, 1}}));
  curve->setColor(Qt::blue);
  CubePlotCurveConfigureDialog dialog(curve.get());
  {
    GuiTest::ModalAnswer answer([](QWidget *modal) {
      if (QColorDialog *colours = qobject_cast<QColorDialog *>(modal)) {
        // The colour dialog is accepted here, so the new colour does reach the button; only the
        // configuration dialog is cancelled.
        colours->setCurrentColor(Qt::red);
        colours->accept();
      }
    });
    colourButton(&dialog)->click();
  }
  button(&dialog, "&Cancel")->click();
  EXPECT_EQ(QColor(Qt::blue), curve->color());
}


TEST_F(ConfigureDialogTest, CurvesOnNoPlotOrDeletedAreHandled) {
  // Attached to no plot, so the test has to delete the curve itself.
  CubePlotCurve *curve = PlotTest::curve(PlotCurve::Band, PlotCurve::PixelValue, "loose", {{1, 1}});
  CubePlotCurveConfigureDialog dialog(curve);
  choosers(&dialog)[1]->setCurrentText("2");
  button(&dialog, "&Apply")->click();  // no plot: changed, not replotted
  EXPECT_EQ(2, curve->pen().width());
  // Deleting the curve clears the dialog's QPointer, which is what the next two clicks rely on.
  delete curve;
  button(&dialog, "&Apply")->click();  // gone: nothing to change
  button(&dialog, "&Ok")->click();
  // There is nothing left to compare; getting here without a crash is the result.
  SUCCEED();
}
