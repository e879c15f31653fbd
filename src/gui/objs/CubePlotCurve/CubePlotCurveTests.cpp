// Cube plot curves: their source (renaming, outlines on viewports of the
// same file), the byte form with its tool part checked against an
// independent decoder both ways and through the clipboard, and the legend
// entry's context menu.
#include <vector>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtEndian>

#include <qwt_legend.h>
#include <qwt_plot.h>

#include "CubePlotCurve.h"
#include "ModalAnswer.h"
#include "OrvaTestSupport.h"
#include "PlotTestSupport.h"

using namespace Orva;

namespace {
  // Widgets, pixmaps and the clipboard need a QApplication, so each test asks for the application
  // before its body runs.
  class CubePlotCurveTest : public ::testing::Test {
    protected:
      void SetUp() override { GuiTest::application(); }
  };

  // Builds integer fields without ByteForm, so the malformed forms below do not depend on the code
  // under test. For example, le32(1) gives the bytes 01 00 00 00.
  QByteArray le32(qint32 v) {
    char raw[4];
    qToLittleEndian<qint32>(v, raw);
    return QByteArray(raw, 4);
  }

  //! The peer's reading of each form, in order.
  QJsonArray decodeAll(std::vector<QByteArray> const &forms) {
    // The directory has to outlive the Python run, which opens the files by path. One run decodes
    // all the forms, so a test with many cases starts the interpreter once.
    OrvaTest::TempDir dir;
    std::string files = "[";
    for (size_t i = 0; i < forms.size(); i++) {
      std::string file = dir.file("form" + std::to_string(i));
      OrvaTest::writeFile(file, forms[i].toStdString());
      // The paths become single-quoted Python literals, so they must not contain a quote or a
      // backslash. Python accepts the comma left after the last element.
      files += "'" + file + "',";
    }
    files += "]";
    std::string out = OrvaTest::python(
        "import json, runpy\n"
        "peer = runpy.run_path('" + PlotTest::peer() + "')\n"
        "print(json.dumps([peer['decode'](open(f, 'rb').read()) for f in " + files + "]))\n");
    // Output that is not valid JSON gives an empty array here, so callers with several forms
    // compare the size before they index.
    return QJsonDocument::fromJson(QByteArray::fromStdString(out)).array();
  }

  QJsonArray rgba(QColor const &c) {
    return QJsonArray{c.red(), c.green(), c.blue(), c.alpha()};
  }

  // sendEvent delivers at once and returns only when the event has been handled. A right press
  // therefore blocks until the menu, and a dialog opened from it, has closed; whatever answers
  // them must be set up before this call.
  void pressOn(QWidget *widget, Qt::MouseButton button) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), widget->mapToGlobal(QPoint(3, 3)),
                      button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
  }
}


TEST_F(CubePlotCurveTest, FormsAgreeWithTheIndependentDecoder) {
  struct Case {
    QString title;
    int points;
    Qt::PenStyle pen;
    int symbol;
    int vertices;
  };
  // The cases vary the title's character set, the number of points, the line style and the symbol.
  // Symbol -1 is QwtSymbol::NoSymbol, and the second case combines a symbol with a curve that has
  // no line.
  std::vector<Case> cases = {
    {"Average - img", 0, Qt::SolidLine, -1, 0},
    {QString::fromUtf8("Spectre à λ"), 3, Qt::NoPen, 0, 1},
    {"long", 10000, Qt::DashDotDotLine, 14, 5},
    {"dash", 2, Qt::DashLine, 7, 4},
  };
  std::vector<QByteArray> forms;
  for (Case const &c : cases) {
    std::vector<std::pair<double, double>> points;
    // Values such as 1/3 have no exact binary form, so a loss of precision on the way would show.
    // The + 3 also keeps the divisor away from zero at i = 0.
    for (int i = 0; i < c.points; i++) points.push_back({i * 0.5, 1.0 / (i + 3)});
    std::unique_ptr<CubePlotCurve> curve(
        PlotTest::curve(PlotCurve::Wavelength, PlotCurve::PixelValue, c.title, points));
    curve->setColor(QColor(200, 100, 50, 255));
    // The black brush must not win: the checks below expect the pen to keep the colour given to
    // setColor, 200, 100, 50, and to take only width and style from here.
    curve->setPen(QPen(QBrush(Qt::black), 3, c.pen));
    PlotSymbolStyle symbol = curve->markerSymbol();
    symbol.style = (QwtSymbol::Style) c.symbol;
    // The symbol's fill has a colour of its own, while its outline is expected to follow the curve
    // colour.
    symbol.brush = QBrush(QColor(1, 2, 3));
    symbol.size = QSize(8, 5);
    curve->setMarkerSymbol(symbol);
    forms.push_back(curve->toByteArray());
  }
  QJsonArray decoded = decodeAll(forms);
  // The loop below indexes the decoded array by case number, so a wrong size has to end the test
  // here.
  ASSERT_EQ((int) cases.size(), decoded.size());
  for (size_t k = 0; k < cases.size(); k++) {
    Case const &c = cases[k];
    SCOPED_TRACE(c.title.toStdString());
    QJsonObject f = decoded[(int) k].toObject();
    EXPECT_EQ(c.title, f["title"].toString());
    // The unit numbers are part of the byte form. Written as literals, they make this test fail if
    // PlotCurve::Units is renumbered, which would change the meaning of forms already stored
    // elsewhere.
    EXPECT_EQ(6, f["xUnits"].toInt());
    EXPECT_EQ(2, f["yUnits"].toInt());
    EXPECT_EQ((int) c.pen, f["pen"].toObject()["style"].toInt());
    EXPECT_EQ(3.0, f["pen"].toObject()["width"].toDouble());
    EXPECT_EQ(rgba(QColor(200, 100, 50)), f["pen"].toObject()["brush"].toObject()["color"]
                                              .toObject()["rgba"].toArray());
    EXPECT_EQ(0, f["penBytesLeft"].toInt());
    EXPECT_EQ(rgba(QColor(200, 100, 50)), f["color"].toObject()["rgba"].toArray());
    QJsonObject symbol = f["symbol"].toObject();
    EXPECT_EQ(c.symbol, symbol["style"].toInt());
    EXPECT_EQ(QJsonArray({8, 5}), symbol["size"].toArray());
    EXPECT_EQ(rgba(QColor(1, 2, 3)), symbol["brush"].toObject()["color"].toObject()["rgba"]
                                         .toArray());
    EXPECT_EQ(rgba(QColor(200, 100, 50)), symbol["pen"].toObject()["brush"].toObject()["color"]
                                              .toObject()["rgba"].toArray());
    EXPECT_EQ(0, f["symbolBytesLeft"].toInt());
    QJsonArray points = f["points"].toArray();
    ASSERT_EQ(c.points, points.size());
    // Checking every 999th point keeps the long case quick: 10000 points give eleven checks, from
    // index 0 to 9990. The short curves are checked at index 0 only.
    for (int i = 0; i < c.points; i += 999) {
      // Exact comparison works although the values travelled as text, because Python's json prints
      // a float with enough digits to read back the same double.
      EXPECT_EQ(i * 0.5, points[i].toArray()[0].toDouble());
      EXPECT_EQ(1.0 / (i + 3), points[i].toArray()[1].toDouble());
    }
    // setSource was never called on these curves, so the tool part must hold an empty name and no
    // vertices.
    EXPECT_EQ("", f["sourceCube"].toString());
    EXPECT_EQ(0, f["vertices"].toArray().size());
    EXPECT_EQ(0, f["trailing"].toInt());
  }
}


// The opposite direction: a JSON description goes to the peer, the peer writes the bytes, and the
// constructor has to recover the described values from them.
TEST_F(CubePlotCurveTest, ReadsFormsTheIndependentWriterMade) {
  struct Case {
    const char *title;
    int penStyle;
    int symbolStyle;
    int points;
    int vertices;
    int trailing;
  };
  std::vector<Case> cases = {
    {"plain", 1, -1, 0, 0, 0},
    {"Ünïcode ☃", 0, 14, 3, 5, 7},
    {"dotted", 5, 9, 10000, 2, 0},
  };
  OrvaTest::TempDir dir;
  for (Case const &c : cases) {
    SCOPED_TRACE(c.title);
    QJsonObject description;
    description["title"] = QString::fromUtf8(c.title);
    // Units go to the peer as plain numbers; the checks below expect 1 to come back as Band and 2
    // as PixelValue.
    description["xUnits"] = 1;
    description["yUnits"] = 2;
    description["penStyle"] = c.penStyle;
    description["penWidth"] = 2;
    description["color"] = QJsonArray{0, 128, 255, 255};
    description["symbolBrush"] = QJsonArray{9, 8, 7, 255};
    description["symbolSize"] = QJsonArray{4, 11};
    description["symbolStyle"] = c.symbolStyle;
    QJsonArray points, vertices;
    // Multiples of 0.25 and 0.5 are exact in binary, so the checks can compare for equality. Point
    // 2 is (2, -0.5) and vertex 1 is (2.5, 3.5).
    for (int i = 0; i < c.points; i++) points << QJsonArray{i, -i * 0.25};
    for (int i = 0; i < c.vertices; i++) vertices << QJsonArray{i + 1.5, i + 2.5};
    description["points"] = points;
    description["vertices"] = vertices;
    description["sourceCube"] = "/data/cubes/img.lev1.cub";
    description["trailing"] = c.trailing;
    std::string file = dir.file("peer.form");
    std::string json = QJsonDocument(description).toJson(QJsonDocument::Compact).toStdString();
    // The raw triple-quoted literal passes the JSON's double quotes and backslashes to Python
    // unchanged. It works as long as the JSON holds no three single quotes in a row.
    PlotTest::runPeer("['encode', r'''" + json + "''', '" + file + "']");
    QByteArray bytes = QByteArray::fromStdString(OrvaTest::readFile(file));
    ASSERT_FALSE(bytes.isEmpty());

    CubePlotCurve curve(bytes);
    EXPECT_EQ(QString::fromUtf8(c.title), curve.title().text());
    EXPECT_EQ(PlotCurve::Band, curve.xUnits());
    EXPECT_EQ(PlotCurve::PixelValue, curve.yUnits());
    EXPECT_EQ(QColor(0, 128, 255), curve.color());
    // The form stores a curve colour and a pen; after reading, both have to show the same colour.
    EXPECT_EQ(QColor(0, 128, 255), curve.pen().color());
    EXPECT_EQ(c.penStyle, (int) curve.pen().style());
    EXPECT_EQ(2, curve.pen().width());
    EXPECT_EQ(c.symbolStyle, (int) curve.markerSymbol().style);
    EXPECT_EQ(QSize(4, 11), curve.markerSymbol().size);
    EXPECT_EQ(QColor(9, 8, 7), curve.markerSymbol().brush.color());
    // A fatal check, because sample(2) below is only valid when the points were really read.
    ASSERT_EQ((size_t) c.points, curve.dataSize());
    if (c.points > 2) {
      EXPECT_EQ(QPointF(2, -0.5), curve.sample(2));
    }
    // The curve must have rebuilt one marker for each point it read.
    EXPECT_EQ(c.points, curve.markerCount());
    EXPECT_EQ("/data/cubes/img.lev1.cub", curve.sourceCube());
    ASSERT_EQ(c.vertices, curve.sourceVertices().size());
    if (c.vertices > 1) {
      EXPECT_EQ(QPointF(2.5, 3.5), curve.sourceVertices()[1]);
    }
  }
}


TEST_F(CubePlotCurveTest, MimeDataAndClipboardCarryTheForm) {
  PlotTest::Viewport vp;
  std::unique_ptr<CubePlotCurve> curve(
      PlotTest::curve(PlotCurve::Band, PlotCurve::PixelValue, "Average", {{1, 2}, {3, 4}}));
  // Giving the curve a source first means that the new title, the file name and three vertices all
  // have to survive the trip.
  curve->setSource(vp.view.get(), {QPoint(0, 0), QPoint(10, 0), QPoint(10, 10)}, -1);

  QMimeData *data = curve->createMimeData();
  EXPECT_EQ(QStringList{"application/orva3-plot-curve"}, data->formats());
  EXPECT_EQ(curve->toByteArray(), data->data("application/orva3-plot-curve"));
  // The clipboard takes ownership of the data object, so the test neither deletes it nor uses it
  // after this call.
  QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);

  QMimeData const *back = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
  ASSERT_TRUE(back->hasFormat(CubePlotCurve::mimeType()));
  // The returned mime data belongs to the clipboard; the test takes the bytes out and works on
  // those.
  QByteArray bytes = back->data(CubePlotCurve::mimeType());
  QJsonObject decoded = decodeAll({bytes})[0].toObject();
  EXPECT_EQ("Average - img", decoded["title"].toString());
  EXPECT_EQ(QString::fromStdString(vp.cube.getFilename()), decoded["sourceCube"].toString());
  EXPECT_EQ(3, decoded["vertices"].toArray().size());

  CubePlotCurve copy(bytes);
  // The vertices are written as raw doubles, so the copy has to match exactly, without a
  // tolerance.
  EXPECT_EQ(curve->sourceVertices(), copy.sourceVertices());
  EXPECT_EQ(curve->sourceCube(), copy.sourceCube());
}


TEST_F(CubePlotCurveTest, ToolPartIsRefusedWhenShortOrWrong) {
  std::unique_ptr<CubePlotCurve> source(
      PlotTest::curve(PlotCurve::Band, PlotCurve::PixelValue, "c", {{1, 2}}));
  // The qualified call leaves out the tool part, which gives a valid plain form for the cases to
  // extend with damaged tool parts.
  QByteArray plain = source->PlotCurve::toByteArray();
  QByteArray full = source->toByteArray();
  // The tool part of a curve without a source is its 18-character header and two four-byte zeros,
  // one for the name length and one for the vertex count.
  ASSERT_EQ(plain.size() + 18 + 8, full.size());

  struct Case {
    std::string name;
    QByteArray bytes;
    std::string message;
  };
  // Each case breaks one step of the reading order: header, name length, name, vertex count,
  // vertices. 2147483647 is the largest qint32, so a 32-bit product with the 16 bytes of a vertex
  // would overflow, yet the error must still name the field. The cut vertex offers 15 of its 16
  // bytes. The last case swaps the first 13 bytes, the length of "PLOT_CURVE_V2", so reading fails
  // in the plain part before the tool part is reached.
  std::vector<Case> cases = {
    {"no tool part", plain,
     "The given byte array is not large enough to contain the required header"},
    {"only the tool header", plain + "PLOT_TOOL_CURVE_V1",
     "The given byte array is not large enough to contain the required header"},
    {"second version", plain + "PLOT_TOOL_CURVE_V2" + le32(0) + le32(0),
     "The given byte array does not contain the required header"},
    {"negative name length", plain + "PLOT_TOOL_CURVE_V1" + le32(-1) + le32(0),
     "The [name length] field of the given byte array is negative [-1]"},
    {"overlong name", plain + "PLOT_TOOL_CURVE_V1" + le32(2147483647) + le32(0),
     "runs past the end of the [source cube] field"},
    {"negative vertex count", plain + "PLOT_TOOL_CURVE_V1" + le32(0) + le32(-1),
     "The [vertex count] field of the given byte array is negative [-1]"},
    {"overlong vertex count", plain + "PLOT_TOOL_CURVE_V1" + le32(0) + le32(2147483647),
     "The [vertex count] field of the given byte array [2147483647] runs past the end of the [vertices] field"},
    {"vertex cut inside", plain + "PLOT_TOOL_CURVE_V1" + le32(0) + le32(1) + QByteArray(15, 0),
     "runs past the end of the [vertices] field"},
    {"plain part's own header", QByteArray("PLOT_CURVE_V2") + full.mid(13),
     "The given byte array does not contain the required header"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::string errors = OrvaTest::errorsOf([&] { CubePlotCurve curve(c.bytes); });
    // Both texts are searched for inside the whole report, so wording around them may change
    // without breaking the test.
    EXPECT_NE(std::string::npos, errors.find("PROGRAMMER ERROR")) << errors;
    EXPECT_NE(std::string::npos, errors.find(c.message)) << errors;
  }

  // Bytes after the last vertex are ignored.
  CubePlotCurve curve(full + "extra");
  EXPECT_EQ("c", curve.title().text().toStdString());
}


TEST_F(CubePlotCurveTest, SourceRenamesTheCurveOnce) {
  PlotTest::Viewport first("img.lev1.cub");
  PlotTest::Viewport second("other.cub");
  std::unique_ptr<CubePlotCurve> curve(
      PlotTest::curve(PlotCurve::Band, PlotCurve::PixelValue, "Average", {{1, 1}}));
  QSignalSpy repaints(curve.get(), SIGNAL(needsRepaint()));

  // "Average" is remembered as the base name here, and the suffix comes from the file name up to
  // its first dot.
  curve->setSource(first.view.get(), {QPoint(4, 6)}, -1);
  EXPECT_EQ("Average - img", curve->title().text());
  EXPECT_EQ(QString::fromStdString(first.cube.getFilename()), curve->sourceCube());
  double s, l;
  // Converting the same pixel through the same viewport gives the same doubles, so the vertex can
  // be compared exactly.
  first.view->viewportToCube(4, 6, s, l);
  EXPECT_EQ(QList<QPointF>{QPointF(s, l)}, curve->sourceVertices());

  // The old suffix has to go before the new one is added: the title returns to "Average" and then
  // gets " - other" and "+3". A band of -1 would add no number.
  curve->setSource(second.view.get(), {}, 3);
  EXPECT_EQ("Average - other+3", curve->title().text());

  // Without a viewport the points are ignored, because nothing can convert them, and the title
  // falls back to the base name.
  curve->setSource(nullptr, {QPoint(1, 1)}, -1);
  EXPECT_EQ("", curve->sourceCube());
  EXPECT_TRUE(curve->sourceVertices().isEmpty());
  curve->setSource(first.view.get(), {}, -1);
  EXPECT_EQ("Average - img", curve->title().text());
  curve->setSource(nullptr, {}, -1);
  EXPECT_EQ("Average", curve->title().text());
  // Five calls of setSource so far, each with one repaint, including the two that only cleared the
  // source.
  EXPECT_EQ(5, repaints.count());

  curve->setSource(first.view.get(), {}, 2);
  // With renaming off, the next call still replaces the source but neither removes the old suffix
  // nor adds a new one.
  curve->enableAutoRenaming(false);
  curve->setSource(second.view.get(), {}, -1);
  EXPECT_EQ("Average - img+2", curve->title().text());
}


TEST_F(CubePlotCurveTest, CopySourceTakesOnlyTheSource) {
  PlotTest::Viewport vp;
  std::unique_ptr<CubePlotCurve> a(PlotTest::curve(PlotCurve::Band, PlotCurve::PixelValue, "a", {}));
  std::unique_ptr<CubePlotCurve> b(PlotTest::curve(PlotCurve::Band, PlotCurve::PixelValue, "b", {}));
  a->setSource(vp.view.get(), {QPoint(1, 2), QPoint(3, 4)}, -1);
  // The spy starts after a got its source and watches b only, so the single repaint counted below
  // comes from copySource.
  QSignalSpy repaints(b.get(), SIGNAL(needsRepaint()));
  b->copySource(*a);
  EXPECT_EQ(a->sourceCube(), b->sourceCube());
  EXPECT_EQ(a->sourceVertices(), b->sourceVertices());
  // The title stays "b": a copied source brings no renaming with it, although automatic renaming
  // is on.
  EXPECT_EQ("b", b->title().text());
  EXPECT_EQ(1, repaints.count());
}


TEST_F(CubePlotCurveTest, OutlineIsDrawnOnlyOnViewportsOfTheSameFile) {
  PlotTest::Viewport same("img.cub");
  PlotTest::Viewport other("img2.cub");
  std::unique_ptr<CubePlotCurve> curve(
      PlotTest::curve(PlotCurve::Band, PlotCurve::PixelValue, "c", {{1, 1}}));
  curve->setColor(Qt::red);
  // setPen leaves the red in place, so the outline has a colour even though the curve itself draws
  // no line.
  curve->setPen(QPen(Qt::NoPen));
  // Four corners in order around a rectangle; the edge from the last back to the first is left for
  // paint to add.
  curve->setSource(same.view.get(), {QPoint(10, 10), QPoint(30, 10), QPoint(30, 20),
                                      QPoint(10, 20)}, -1);

  auto draw = [&curve](CubeViewport *viewport) {
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    curve->paint(viewport, &painter);
    return image;
  };
  QImage drawn = draw(same.view.get());
  int x1, y1, x2, y2;
  // The expected pixels come from the stored cube coordinates, as in paint, since a trip to the
  // cube and back need not end on the pixel it began with. Vertices 0 and 2 are opposite corners
  // and so give all four sides.
  same.view->cubeToViewport(curve->sourceVertices()[0].x(), curve->sourceVertices()[0].y(), x1, y1);
  same.view->cubeToViewport(curve->sourceVertices()[2].x(), curve->sourceVertices()[2].y(), x2, y2);
  // A curve without a line still outlines its source with a solid one.
  for (int x = x1; x <= x2; x++) {
    EXPECT_EQ(QColor(Qt::red), drawn.pixelColor(x, y1)) << x;
    EXPECT_EQ(QColor(Qt::red), drawn.pixelColor(x, y2)) << x;
  }
  for (int y = y1; y <= y2; y++) EXPECT_EQ(QColor(Qt::red), drawn.pixelColor(x1, y)) << y;
  // The centre stays black, so the region is outlined and not filled.
  EXPECT_EQ(QColor(Qt::black), drawn.pixelColor((x1 + x2) / 2, (y1 + y2) / 2));

  QImage elsewhere = draw(other.view.get());
  QImage blank(80, 60, QImage::Format_RGB32);
  blank.fill(Qt::black);
  // Comparing whole images shows that not a single pixel was drawn for a viewport with another
  // file.
  EXPECT_EQ(blank, elsewhere);
}


TEST_F(CubePlotCurveTest, LegendEntryIsWatchedAgainAfterDetachAndAttach) {
  QwtPlot plot;
  WatchedLegend *legend = new WatchedLegend;
  plot.insertLegend(legend, QwtPlot::RightLegend);
  // The curve is a plain pointer because a QwtPlot by default deletes the items still attached to
  // it when it is destroyed.
  CubePlotCurve *curve = PlotTest::curve(PlotCurve::Band, PlotCurve::PixelValue, "c", {{1, 1}});
  EXPECT_EQ(nullptr, curve->legendItem());

  curve->attach(&plot);
  plot.replot();
  // Running the event loop lets pending legend work finish before the entry is looked up.
  QCoreApplication::processEvents();
  QWidget *first = curve->legendItem();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(legend->widgetOf(curve), first);

  // Detaching makes the legend drop the entry, so the curve loses the widget it watched and must
  // find the new one after attaching again.
  curve->detach();
  QCoreApplication::processEvents();
  curve->attach(&plot);
  plot.replot();
  QCoreApplication::processEvents();
  QWidget *second = curve->legendItem();
  ASSERT_NE(nullptr, second);
  // The comparison is with the legend and not with the first widget, as a new widget may be given
  // the address of the deleted one.
  EXPECT_EQ(legend->widgetOf(curve), second);

  // The curve's filter takes presses, releases and double clicks of its entry.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  // The filter is called directly, so its return value can be checked: true keeps the event from
  // the widget, false lets it through.
  EXPECT_TRUE(curve->eventFilter(second, &release));
  QEvent other(QEvent::Enter);
  EXPECT_FALSE(curve->eventFilter(second, &other));
}


TEST_F(CubePlotCurveTest, LegendMenuCopiesCutsAndDeletes) {
  struct Case {
    QString choice;
    bool onClipboard;
    bool removed;
  };
  std::vector<Case> cases = {
    {"Copy", true, false},
    {"Cut", true, true},
    {"Delete", false, true},
    {"", false, false},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.choice.toStdString());
    // Data left by the previous case would make the clipboard check below pass or fail for the
    // wrong reason.
    QApplication::clipboard()->clear();
    QwtPlot plot;
    plot.insertLegend(new WatchedLegend, QwtPlot::RightLegend);
    // The QPointer turns null when the curve is deleted, which is how the test sees the deferred
    // deletion.
    QPointer<CubePlotCurve> curve(
        PlotTest::curve(PlotCurve::Band, PlotCurve::PixelValue, "menu", {{1, 1}, {2, 2}}));
    curve->setColor(Qt::yellow);
    curve->attach(&plot);
    plot.replot();
    QCoreApplication::processEvents();
    ASSERT_NE(nullptr, curve->legendItem());
    QSignalSpy removing(curve.data(), SIGNAL(removing()));

    PlotTest::MenuSeen seen;
    {
      // The answer must exist before the press, since menu.exec() blocks inside pressOn until an
      // entry is chosen or the menu closes.
      PlotTest::MenuAnswer answer(c.choice, &seen);
      pressOn(curve->legendItem(), Qt::RightButton);
    }
    EXPECT_EQ(QStringList({"Cut", "Copy", "-", "Delete", "-", "Configure..."}), seen.entries);

    QMimeData const *data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    EXPECT_EQ(c.onClipboard, data && data->hasFormat(CubePlotCurve::mimeType()));
    if (c.removed) {
      // Right after the press the curve must still exist, only transparent and with removing()
      // sent once, because its deletion is queued.
      ASSERT_FALSE(curve.isNull());
      EXPECT_EQ(0, curve->color().alpha());
      EXPECT_EQ(1, removing.count());
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      // Deletion takes two steps. processEvents delivers the queued call of deleteLater(), which
      // posts a DeferredDelete event; the sendPostedEvents call after it then carries that event
      // out.
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(curve.isNull());
    }
    else {
      ASSERT_FALSE(curve.isNull());
      EXPECT_EQ(QColor(Qt::yellow), curve->color());
    }
  }
}


TEST_F(CubePlotCurveTest, LegendMenuConfiguresTheCurveInAModalDialog) {
  QwtPlot plot;
  plot.insertLegend(new WatchedLegend, QwtPlot::RightLegend);
  CubePlotCurve *curve = PlotTest::curve(PlotCurve::Band, PlotCurve::PixelValue, "conf", {{1, 1}});
  curve->attach(&plot);
  plot.replot();
  QCoreApplication::processEvents();
  ASSERT_NE(nullptr, curve->legendItem());
  QSignalSpy repaints(curve, SIGNAL(needsRepaint()));

  QString title;
  bool modal = false;
  {
    // Two blocking calls run inside one press, first the menu and then the dialog, so both answers
    // are set up beforehand. The lambda writes through references, which is why title and modal
    // are declared outside this block.
    GuiTest::ModalAnswer dialog([&title, &modal](QWidget *w) {
      title = w->windowTitle();
      modal = w->isModal() && w->parentWidget() == nullptr;
      GuiTest::click(w, "Cancel");
    });
    PlotTest::MenuAnswer menu("Configure...", nullptr);
    pressOn(curve->legendItem(), Qt::RightButton);
  }
  EXPECT_EQ("Configure conf", title);
  EXPECT_TRUE(modal);
  // The repaint comes even after Cancel, because the curve emits it when the dialog closes without
  // looking at the result.
  EXPECT_EQ(1, repaints.count());

  // Other buttons do nothing.
  pressOn(curve->legendItem(), Qt::MiddleButton);
  // The filter still takes the middle press, but mousePressEvent has no branch for it, so the
  // count stays at 1.
  EXPECT_EQ(1, repaints.count());
}
