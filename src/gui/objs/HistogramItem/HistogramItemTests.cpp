// The histogram bars item: its bounding rectangle, what its setters report
// to the plot, and the bevelled bars it paints for known scale maps.
#include <cmath>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <qwt_plot.h>
#include <qwt_plot_item.h>
#include <qwt_scale_map.h>

#include "GuiTestSupport.h"
#include "HistogramItem.h"
#include "Cube.h"
#include "OrvaTestSupport.h"
#include "CubeDataThreadTestSupport.h"
#include "ViewportTestSupport.h"

using namespace Orva;

namespace {
  //! Counts the item's change reports to its plot.
  class CountingItem : public HistogramItem {
    public:
      // Calls to itemChanged() made while the base class is being constructed do not reach the
      // override below, so the count starts at 0 for a finished item.
      CountingItem() : HistogramItem(QString("bars")) {}
      void itemChanged() override {
        changes++;
        HistogramItem::itemChanged();
      }
      int changes = 0;
  };

  // Builds adjoining intervals from their shared edges, so there must be one more edge than
  // values: edges 1, 2, 3 with values 2, 5 give 1 to 2 with value 2 and 2 to 3 with value 5.
  QwtIntervalData bars(QVector<double> const &edges, QVector<double> const &values) {
    QVector<QwtDoubleInterval> intervals;
    for (int i = 0; i + 1 < edges.size(); i++) intervals << QwtDoubleInterval(edges[i], edges[i + 1]);
    return QwtIntervalData(intervals, values);
  }

  class HistogramItemTest : public ::testing::Test {
    protected:
      // Qt needs an application object before a widget such as QwtPlot can be created.
      void SetUp() override { GuiTest::application(); }
  };
}


TEST_F(HistogramItemTest, NewItemIsAHistogramItemNotACurve) {
  HistogramItem item(QString("Frequency"));
  EXPECT_FALSE(item.color().isValid());
  EXPECT_EQ(0.0, item.baseline());
  EXPECT_EQ(20.0, item.z());
  EXPECT_EQ(QwtPlotItem::Rtti_PlotHistogram, item.rtti());
  EXPECT_NE(QwtPlotItem::Rtti_PlotCurve, item.rtti());
  EXPECT_TRUE(item.testItemAttribute(QwtPlotItem::AutoScale));
  EXPECT_TRUE(item.testItemAttribute(QwtPlotItem::Legend));
  EXPECT_EQ("Frequency", item.title().text());
  EXPECT_EQ(0, item.data().size());
  // With no data, boundingRect() returns the data's own rectangle unchanged, and that one is
  // invalid.
  EXPECT_FALSE(item.boundingRect().isValid());
}


// Edges 1 to 3 and values 2 to 5 span a box of width 2 and height 3, which must grow just far
// enough to touch the baseline. In the horizontal case with baseline 7, the exchanged box starts
// at x 2 and ends at 5, so its width becomes 7 - 2 = 5.
TEST_F(HistogramItemTest, BoundingRectangleReachesTheBaseline) {
  struct Case {
    const char *name;
    QVector<double> values;
    double baseline;
    bool horizontal;
    QRectF expected;
  } cases[] = {
    {"vertical, baseline 0", {2, 5}, 0.0, false, QRectF(1, 0, 2, 5)},
    {"vertical, baseline 7", {2, 5}, 7.0, false, QRectF(1, 2, 2, 5)},
    {"horizontal, baseline 0", {2, 5}, 0.0, true, QRectF(0, 1, 5, 2)},
    {"horizontal, baseline 7", {2, 5}, 7.0, true, QRectF(2, 1, 5, 2)},
    {"equal values: unchanged", {4, 4}, 0.0, false, QRectF(1, 4, 2, 0)},
  };
  for (Case const &c : cases) {
    HistogramItem item(QString(""));
    item.setData(bars({1, 2, 3}, c.values));
    item.setBaseline(c.baseline);
    item.setHistogramAttribute(HistogramItem::HorizontalBars, c.horizontal);
    EXPECT_EQ(c.expected, item.boundingRect()) << c.name;
  }
}


// The expected numbers are running totals over the whole test, so a step added in the middle
// shifts all the later ones.
TEST_F(HistogramItemTest, SettersReportOnlyChanges) {
  CountingItem item;
  item.setColor(Qt::red);
  item.setColor(Qt::red);
  EXPECT_EQ(1, item.changes);
  // The baseline of a new item is already 0.0, so this is no change.
  item.setBaseline(0.0);
  EXPECT_EQ(1, item.changes);
  item.setBaseline(3.0);
  EXPECT_EQ(2, item.changes);
  item.setBaseline(NAN);
  item.setBaseline(NAN);
  EXPECT_EQ(4, item.changes) << "a NaN baseline always counts as a change";
  item.setHistogramAttribute(HistogramItem::HorizontalBars, true);
  item.setHistogramAttribute(HistogramItem::HorizontalBars, true);
  EXPECT_EQ(5, item.changes);
  EXPECT_TRUE(item.testHistogramAttribute(HistogramItem::HorizontalBars));
  item.setHistogramAttribute(HistogramItem::HorizontalBars, false);
  EXPECT_EQ(6, item.changes);
  QwtIntervalData data = bars({0, 1}, {1});
  item.setData(data);
  // Unlike the other setters, setData() counts even when the same data is given again.
  item.setData(data);
  EXPECT_EQ(8, item.changes);
  EXPECT_EQ(1, item.data().size());
}


TEST_F(HistogramItemTest, VerticesNeedAViewport) {
  HistogramItem item(QString(""));
  EXPECT_EQ(nullptr, item.getViewPort());
  // There is nothing to convert the pixels with, so the call must leave the list empty and not
  // touch the null viewport.
  item.setVertices({QPoint(1, 2), QPoint(3, 4)});
  EXPECT_TRUE(item.getVertices().isEmpty());
}


TEST_F(HistogramItemTest, VerticesAreCubePositionsOfTheViewportPixels) {
  OrvaTest::TempDir dir;
  OrvaTest::makeBsqCube(dir.file("v.cub"), 60, 50, 1, ViewportTest::gradient);
  Cube cube;
  cube.open(dir.file("v.cub"), "r");
  {
    // The inner block destroys the viewport before the cube it shows is closed. The item is
    // declared after the viewport and so goes first, which keeps its pointer valid for its whole
    // life.
    ViewportTest::TestViewport view(&cube);
    ViewportTest::sizeTo(&view, 200, 100);
    view.show();
    ASSERT_TRUE(ViewportTest::waitUntil([&] { return ViewportTest::idle(&view); }));
    view.setScale(2.0, 20.0, 30.0);
    // Waits again after the scale change, so that the positions are taken from a settled viewport.
    ASSERT_TRUE(ViewportTest::waitUntil([&] { return ViewportTest::idle(&view); }));

    HistogramItem item(QString(""));
    item.setViewPort(&view);
    EXPECT_EQ(&view, item.getViewPort());
    // The centre of the viewport shows the sample and line it was centred on;
    // two pixels to the right and one down are one sample right, half a line down.
    item.setVertices({QPoint(100, 50), QPoint(102, 51), QPoint(0, 0)});
    QList<QPointF> v = item.getVertices();
    ASSERT_EQ(3, v.size());
    // At scale 2 one viewport pixel is half a sample, so the centre may be off by one pixel. The
    // checks below compare with this first vertex and need no such tolerance.
    EXPECT_NEAR(20.0, v[0].x(), 0.5);
    EXPECT_NEAR(30.0, v[0].y(), 0.5);
    EXPECT_DOUBLE_EQ(v[0].x() + 1.0, v[1].x());
    EXPECT_DOUBLE_EQ(v[0].y() + 0.5, v[1].y());
    // The corner is 100 pixels left of the centre and 50 above it, which at scale 2 makes 50
    // samples and 25 lines.
    EXPECT_DOUBLE_EQ(v[0].x() - 50.0, v[2].x());
    EXPECT_DOUBLE_EQ(v[0].y() - 25.0, v[2].y());

    // A new list replaces the old one.
    item.setVertices({QPoint(102, 51)});
    ASSERT_EQ(1, item.getVertices().size());
    EXPECT_EQ(v[1], item.getVertices()[0]);
  }
  cube.close();
}


namespace {
  //! Maps 0..10 onto pixels 0..100 across and 100..0 up.
  struct Maps {
    // The y pixels run downwards, so its paint interval is reversed: value 0 lies at pixel 100 and
    // value 5 at pixel 50.
    QwtScaleMap x, y;
    Maps() {
      x.setScaleInterval(0, 10);
      x.setPaintInterval(0, 100);
      y.setScaleInterval(0, 10);
      y.setPaintInterval(100, 0);
    }
    // Rounds in the same way as draw(), so that the tests can name the exact pixels a bar should
    // cover.
    int X(double v) const { return qRound(x.transform(v)); }
    int Y(double v) const { return qRound(y.transform(v)); }
  };

  // The image is larger than the mapped 0 to 100 pixels, which leaves room for edges drawn past a
  // bar's rectangle. The white ground shows where nothing was painted.
  QImage paint(HistogramItem const &item, Maps const &maps) {
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    item.draw(&painter, maps.x, maps.y, QRectF(0, 0, 120, 120));
    return image;
  }
}


TEST_F(HistogramItemTest, BarsAreLitFromTheTopLeft) {
  QColor c(40, 80, 200);
  HistogramItem item(QString(""));
  item.setColor(c);
  item.setData(bars({1, 2, 3, 4, 5}, {5, 5, 5, 5}));
  Maps maps;
  QImage image = paint(item, maps);
  image.save(QString::fromStdString(GuiTest::screenshotDir() + "/histogram-item-bars.png"));

  QRgb fill = c.rgb(), light = c.lighter(125).rgb(), dark = c.darker(125).rgb();
  // The first bar's rectangle from its corners, one pixel narrower as the
  // next bar adjoins it on the same side of the baseline.
  QRect r = QRect(maps.X(1), maps.Y(0), maps.X(2) - 1 - maps.X(1), maps.Y(5) - maps.Y(0))
                .normalized();
  // Probes in the middle row and column stay clear of the corners, where light and dark edges
  // meet. The first bar starts at column 10 with width 9: light at 10 and 11, fill at 14, dark at
  // 18 and 19.
  int mid = r.center().y(), midX = r.center().x();
  EXPECT_EQ(fill, image.pixel(midX, mid));
  EXPECT_EQ(light, image.pixel(r.left(), mid));
  EXPECT_EQ(light, image.pixel(r.left() + 1, mid));
  EXPECT_EQ(light, image.pixel(midX, r.top() + 2));
  EXPECT_EQ(dark, image.pixel(midX, r.bottom()));
  EXPECT_EQ(dark, image.pixel(r.right() + 1, mid));
  EXPECT_EQ(dark, image.pixel(r.right(), mid));
  // Narrowed bars end in their dark edge one pixel before the next bar; the
  // last two are not narrowed, so the same column holds the third bar's fill.
  EXPECT_EQ(dark, image.pixel(maps.X(2) - 2, mid));
  EXPECT_EQ(light, image.pixel(maps.X(2), mid));
  // The third bar starts at column 30 with its full width of 10, so its fill reaches column 38 and
  // its dark edge starts at 39.
  EXPECT_EQ(fill, image.pixel(maps.X(4) - 2, mid));
  // Nothing above the bars.
  EXPECT_EQ(qRgb(255, 255, 255), image.pixel(midX, r.top() - 3));
}


TEST_F(HistogramItemTest, BarsOnTheBaselineAndEmptyDataPaintNothing) {
  Maps maps;
  HistogramItem item(QString(""));
  item.setColor(Qt::black);
  // Must have the size and format that paint() uses, as the comparison covers the whole image.
  QImage blank(120, 120, QImage::Format_RGB32);
  blank.fill(Qt::white);
  EXPECT_EQ(blank, paint(item, maps));
  // 0.04 lands on the baseline's pixel.
  item.setData(bars({1, 2, 4, 5}, {0.0, 0.04, 0.0}));
  EXPECT_EQ(blank, paint(item, maps));
}


TEST_F(HistogramItemTest, HorizontalBarsGrowFromTheBaselineAcross) {
  QColor c(200, 40, 40);
  HistogramItem item(QString(""));
  item.setColor(c);
  item.setHistogramAttribute(HistogramItem::HorizontalBars, true);
  // The single bar spans rows 70 to 90 and columns 0 to 60. The first probe hits its middle at
  // column 30, and the second, at column 64, lies past its dark edge.
  item.setData(bars({1, 3}, {6}));
  Maps maps;
  QImage image = paint(item, maps);
  int midY = (maps.Y(1) + maps.Y(3)) / 2;
  EXPECT_EQ(c.rgb(), image.pixel((maps.X(0) + maps.X(6)) / 2, midY));
  EXPECT_EQ(qRgb(255, 255, 255), image.pixel(maps.X(6) + 4, midY));
}


TEST_F(HistogramItemTest, DrawsInAPlot) {
  QwtPlot plot;
  // Once attached, the item belongs to the plot, which by default deletes it, so the test does
  // not.
  HistogramItem *item = new HistogramItem(QString(""));
  item->setColor(Qt::darkGreen);
  item->setData(bars({0, 1, 2, 3, 4}, {20, 100, 60, 30}));
  item->attach(&plot);
  plot.resize(300, 240);
  plot.replot();
  QImage image = plot.grab().toImage();
  GuiTest::screenshot(&plot, "histogram-item-plot");
  int green = 0;
  for (int y = 0; y < image.height(); y++) {
    for (int x = 0; x < image.width(); x++) {
      // Counts only the exact fill colour; the lighter and darker bevel pixels do not match.
      if (image.pixel(x, y) == QColor(Qt::darkGreen).rgb()) green++;
    }
  }
  // A loose lower limit, since the room left for the bars depends on the fonts and style of the
  // plot.
  EXPECT_GT(green, 1000);
  // The plot finds the item by the value its rtti() returns.
  EXPECT_EQ(1, plot.itemList(QwtPlotItem::Rtti_PlotHistogram).size());
}
