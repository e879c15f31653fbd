// Plot curves: the colour that overrides every pen, the point markers and
// their visibility, and the byte form, checked field by field against an
// independent decoder and refused, whole, when any field runs short.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtEndian>

#include <qwt_plot.h>
#include <qwt_plot_marker.h>
#include <qwt_symbol.h>

#include "GuiTestSupport.h"
#include "OrvaTestSupport.h"
#include "PlotCurve.h"

using namespace Orva;

namespace {
  // SetUp calls GuiTest::application() before each test body, since the tests build QwtPlot, a
  // widget, and Qt needs an application object before the first widget is constructed.
  class PlotCurveTest : public ::testing::Test {
    protected:
      void SetUp() override { GuiTest::application(); }
  };

  // Expected length and count fields are encoded here with Qt's own endian functions, not with
  // ByteForm, so a mistake in the writer cannot cancel itself out in the test. For example, 6
  // gives the bytes 06 00 00 00 and -1 gives four bytes of FF.
  QByteArray le32(qint32 v) {
    char raw[4];
    qToLittleEndian<qint32>(v, raw);
    return QByteArray(raw, 4);
  }

  //! A curve of n points (i, 2i + 1) with a dashed pen and a diamond symbol.
  void fill(PlotCurve &curve, int n) {
    // The vectors end with this function, so the tests that read samples afterwards rely on the
    // curve keeping its own copy of the values.
    std::vector<double> xs, ys;
    for (int i = 0; i < n; i++) {
      xs.push_back(i);
      ys.push_back(2.0 * i + 1.0);
    }
    // With n = 0 both vectors are empty and data() may be null; the size alone says that there is
    // nothing to read. The tests use this to take all points away from a curve.
    curve.setData(xs.data(), ys.data(), n);
  }

  // Counts by each marker's own visibility flag, which Qwt keeps whether or not the marker is
  // attached, so curves without a plot can be checked too.
  int visibleMarkers(PlotCurve const &curve) {
    int n = 0;
    for (QwtPlotMarker *m : curve.markers()) n += m->isVisible() ? 1 : 0;
    return n;
  }
}


TEST_F(PlotCurveTest, NewCurveIsWhiteWithCrossMarkersAndItsUnits) {
  PlotCurve curve(PlotCurve::Band, PlotCurve::PixelValue);
  EXPECT_EQ(QColor(Qt::white), curve.color());
  EXPECT_EQ(PlotCurve::Band, curve.xUnits());
  EXPECT_EQ(PlotCurve::PixelValue, curve.yUnits());
  EXPECT_EQ(QwtSymbol::XCross, curve.markerSymbol().style);
  EXPECT_EQ(QSize(6, 6), curve.markerSymbol().size);
  // Brush and pen are those of a plain Qwt symbol until changed.
  QwtSymbol plain;
  EXPECT_EQ(plain.brush(), curve.markerSymbol().brush);
  EXPECT_EQ(plain.pen(), curve.markerSymbol().pen);
  EXPECT_EQ(0, curve.markerCount());
  // PlotWindow picks its curves out of the plot's items by this rtti before casting them; another
  // value would make the curve invisible to its lists, its table and its clearing.
  EXPECT_EQ(QwtPlotItem::Rtti_PlotCurve, curve.rtti());
}


TEST_F(PlotCurveTest, ColourOverridesEveryPenAndMarkerOutline) {
  PlotCurve curve(PlotCurve::Band, PlotCurve::PixelValue);
  curve.setColor(Qt::blue);
  fill(curve, 3);
  // The pen passed in is red, but only its width and style may be taken over; the blue set earlier
  // has to win.
  curve.setPen(QPen(QBrush(Qt::red), 3, Qt::DashLine));
  EXPECT_EQ(QColor(Qt::blue), curve.pen().color());
  EXPECT_EQ(3, curve.pen().width());
  EXPECT_EQ(Qt::DashLine, curve.pen().style());

  // A later colour change must reach three places: the pen, the symbol style that is kept, and the
  // symbols of the markers that already exist.
  curve.setColor(Qt::green);
  EXPECT_EQ(QColor(Qt::green), curve.pen().color());
  EXPECT_EQ(Qt::DashLine, curve.pen().style());
  EXPECT_EQ(QColor(Qt::green), curve.markerSymbol().pen.color());
  ASSERT_EQ(3, curve.markerCount());
  for (QwtPlotMarker *m : curve.markers()) {
    EXPECT_EQ(QColor(Qt::green), m->symbol()->pen().color());
  }
}


TEST_F(PlotCurveTest, OneMarkerPerPointAtThePointOnTheCurvesPlot) {
  QwtPlot plot;
  PlotCurve *curve = new PlotCurve(PlotCurve::Band, PlotCurve::PixelValue);
  fill(*curve, 4);
  ASSERT_EQ(4, curve->markerCount());
  // Setting data makes the markers at once, even without a plot, but leaves them unattached.
  for (QwtPlotMarker *m : curve->markers()) EXPECT_EQ(nullptr, m->plot());

  curve->attach(&plot);
  // Attaching the curve does not bring along markers made before; attachMarkers() does that, and
  // needs the curve on its plot first.
  EXPECT_EQ(nullptr, curve->markers().first()->plot());
  curve->attachMarkers();
  ASSERT_EQ(4, curve->markerCount());
  for (int i = 0; i < 4; i++) {
    QwtPlotMarker *m = curve->markers()[i];
    EXPECT_EQ(&plot, m->plot());
    // The positions follow the formula of fill(): the marker of i = 3 has to stand at (3, 7).
    EXPECT_EQ(QPointF(i, 2.0 * i + 1.0), m->value());
  }
  EXPECT_EQ(4, plot.itemList(QwtPlotItem::Rtti_PlotMarker).size());

  // Deleting an attached curve takes its markers off the plot.
  delete curve;
  EXPECT_TRUE(plot.itemList().isEmpty());
}


// The plot deletes the items attached to it and a curve deletes its markers, so each marker can be
// reached by two owners during teardown. The different z values vary which of them is reached
// first.
TEST_F(PlotCurveTest, PlotTearingDownItsItemsFreesCurveAndMarkersOnce) {
  QwtPlot *plot = new QwtPlot;
  for (int k = 0; k < 3; k++) {
    PlotCurve *curve = new PlotCurve(PlotCurve::Band, PlotCurve::PixelValue);
    curve->setZ(40 - 10 * k);  // markers before and after their curve in the item list
    curve->attach(plot);
    // The curve is already attached here, so the new markers must go onto the plot without a call
    // of attachMarkers().
    fill(*curve, 5);
  }
  // Three curves with five markers each: 3 + 3 * 5 = 18 items.
  EXPECT_EQ(18, plot->itemList().size());
  delete plot;  // a double free would abort under the sanitizers
}


TEST_F(PlotCurveTest, HiddenMarkersStayHiddenThroughLaterChanges) {
  PlotCurve curve(PlotCurve::Band, PlotCurve::PixelValue);
  curve.setMarkerVisible(false);  // no points: nothing to hide, nothing remembered
  fill(curve, 3);
  EXPECT_EQ(3, visibleMarkers(curve));

  curve.setMarkerVisible(false);
  // New data replaces the three hidden markers by five new ones, which have to take over the
  // hidden state. The colour, pen and symbol changes below must not bring them back either.
  fill(curve, 5);
  curve.setColor(Qt::red);
  curve.setPen(QPen(Qt::DotLine));
  PlotSymbolStyle symbol = curve.markerSymbol();
  symbol.style = QwtSymbol::Diamond;
  curve.setMarkerSymbol(symbol);
  EXPECT_EQ(5, curve.markerCount());
  EXPECT_EQ(0, visibleMarkers(curve));

  // Losing every point forgets the hiding.
  fill(curve, 0);
  fill(curve, 2);
  EXPECT_EQ(2, visibleMarkers(curve));
}


// Writes a curve, reads it into another one and compares field by field, then byte by byte. The
// cases include an empty title, a title outside ASCII, no points at all, a pen that draws nothing
// and 10000 points.
TEST_F(PlotCurveTest, FormReadsBackEqual) {
  struct Case {
    QString title;
    int points;
    Qt::PenStyle penStyle;
    int penWidth;
    QwtSymbol::Style symbol;
  };
  std::vector<Case> cases = {
    {"Average", 3, Qt::SolidLine, 1, QwtSymbol::NoSymbol},
    {QString::fromUtf8("Réflectance – λ 0.5µm"), 0, Qt::NoPen, 0, QwtSymbol::Ellipse},
    {"", 10000, Qt::DashDotDotLine, 4, QwtSymbol::Hexagon},
    {"dots", 1, Qt::DotLine, 2, QwtSymbol::Star2},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    PlotCurve curve(PlotCurve::Wavelength, PlotCurve::Elevation);
    curve.setTitle(c.title);
    // The alpha of 200 checks that transparency is carried along with the three colour parts.
    curve.setColor(QColor(10, 20, 30, 200));
    fill(curve, c.points);
    curve.setPen(QPen(QBrush(Qt::red), c.penWidth, c.penStyle));
    PlotSymbolStyle symbol = curve.markerSymbol();
    symbol.style = c.symbol;
    symbol.brush = QBrush(Qt::yellow);
    symbol.size = QSize(7, 9);
    curve.setMarkerSymbol(symbol);

    QByteArray form = curve.toByteArray();
    // The receiving curve starts with other units, so the unit checks below pass only if the units
    // were really read.
    PlotCurve back(PlotCurve::Band, PlotCurve::Band);
    // The bytes after the form must come back untouched, which lets a caller read further fields
    // behind a curve.
    QByteArray rest = back.fromByteArray(form + QByteArray("tail"));
    EXPECT_EQ("tail", rest.toStdString());
    EXPECT_EQ(c.title, back.title().text());
    EXPECT_EQ(PlotCurve::Wavelength, back.xUnits());
    EXPECT_EQ(PlotCurve::Elevation, back.yUnits());
    EXPECT_EQ(QColor(10, 20, 30, 200), back.color());
    EXPECT_EQ(back.color(), back.pen().color());
    EXPECT_EQ(c.penWidth, back.pen().width());
    EXPECT_EQ(c.penStyle, back.pen().style());
    EXPECT_EQ(c.symbol, back.markerSymbol().style);
    EXPECT_EQ(QColor(Qt::yellow), back.markerSymbol().brush.color());
    EXPECT_EQ(QSize(7, 9), back.markerSymbol().size);
    ASSERT_EQ((size_t) c.points, back.dataSize());
    EXPECT_EQ(c.points, back.markerCount());
    // A stride of 997 checks 11 of the 10000 points, from index 0 to 9970, and the first point of
    // the small cases.
    for (int i = 0; i < c.points; i += 997) {
      EXPECT_EQ(curve.sample(i), back.sample(i));
    }
    // Writing the curve again must give the same bytes, which also covers fields not compared one
    // by one above.
    EXPECT_EQ(form, back.toByteArray());
  }
}


TEST_F(PlotCurveTest, TitleLengthCountsUtf8Bytes) {
  PlotCurve curve(PlotCurve::Band, PlotCurve::PixelValue);
  QString title = QString::fromUtf8("µ°λ");  // 3 characters, 6 bytes
  curve.setTitle(title);
  QByteArray form = curve.toByteArray();
  // The header takes bytes 0 to 12, the title length bytes 13 to 16, and the text starts at 17. A
  // length counted in characters would be 3 here and would cut the title in half.
  EXPECT_EQ(le32(6), form.mid(13, 4));
  EXPECT_EQ(title.toUtf8(), form.mid(17, 6));
}


TEST_F(PlotCurveTest, HeaderErrors) {
  QByteArray good;
  {
    PlotCurve curve(PlotCurve::Band, PlotCurve::PixelValue);
    good = curve.toByteArray();
  }
  QByteArray wrong = good;
  // Index 12 is the last character of the 13-byte header, so only the version digit differs.
  wrong[12] = '2';
  struct Case {
    QByteArray bytes;
    std::string message;
  };
  // A header with nothing behind it counts as too short, not as a valid start; the size is
  // therefore judged before the content.
  std::vector<Case> cases = {
    {QByteArray(), "The given byte array is not large enough to contain the required header"},
    {QByteArray("PLOT_CURVE_V1"),
     "The given byte array is not large enough to contain the required header"},
    {wrong, "The given byte array does not contain the required header"},
  };
  for (Case const &c : cases) {
    PlotCurve curve(PlotCurve::Band, PlotCurve::PixelValue);
    OrvaTest::expectError([&] { curve.fromByteArray(c.bytes); },
                          iException::ProgrammerError, c.message);
  }
}


TEST_F(PlotCurveTest, ShortOrBadFieldsAreRefusedAndLeaveTheCurveUnchanged) {
  PlotCurve source(PlotCurve::Band, PlotCurve::PixelValue);
  source.setTitle("source");
  source.setColor(Qt::cyan);
  fill(source, 2);
  QByteArray form = source.toByteArray();

  // Offsets of the length and count fields of this form.
  int title = 13;
  // Behind the title length (4 bytes) and "source" (6 bytes) stand the two units of 4 bytes each,
  // so the pen's length field is at 13 + 4 + 6 + 8 = 31. The later offsets are found by reading
  // the sizes from the form itself.
  int pen = title + 4 + 6 + 8;
  int penSize = qFromLittleEndian<qint32>(form.constData() + pen);
  int colour = pen + 4 + penSize;
  int colourSize = qFromLittleEndian<qint32>(form.constData() + colour);
  int symbol = colour + 4 + colourSize;
  int symbolSize = qFromLittleEndian<qint32>(form.constData() + symbol);
  int count = symbol + 4 + symbolSize;
  // Two points of two 8-byte doubles make the 32 bytes behind the count; if the layout changes,
  // this stops the test before the offsets mislead it.
  ASSERT_EQ(form.size(), count + 4 + 32);

  // Gives a copy of the form with one 4-byte field overwritten; the length of the whole and all
  // other bytes stay the same.
  auto with = [&form](int at, qint32 value) {
    QByteArray b = form;
    b.replace(at, 4, le32(value));
    return b;
  };

  struct Case {
    std::string name;
    QByteArray bytes;
    std::string message;
  };
  std::vector<Case> cases = {
    {"negative title length", with(title, -1),
     "The [title length] field of the given byte array is negative [-1]"},
    {"overlong title", with(title, 2147483647),
     "The [title length] field of the given byte array [2147483647] runs past the end of the [title] field"},
    {"negative point count", with(count, -1),
     "The [point count] field of the given byte array is negative [-1]"},
    {"overlong point count", with(count, 2147483647),
     "The [point count] field of the given byte array [2147483647] runs past the end of the [points] field"},
    {"overlong pen", with(pen, penSize + 1000),
     "runs past the end of the [pen] field"},
    {"pen part cut short", [&] {
       // The length says 3 and the surplus pen bytes are removed to match, so the length check
       // passes and the failure has to come from decoding the pen itself.
       QByteArray b = with(pen, 3);
       return b.left(pen + 4 + 3) + b.mid(pen + 4 + penSize);
     }(), "The [pen] field of the given byte array could not be read"},
    {"symbol part cut short", [&] {
       QByteArray b = with(symbol, 10);
       return b.left(symbol + 4 + 10) + b.mid(symbol + 4 + symbolSize);
     }(), "The [symbol] field of the given byte array could not be read"},
  };
  // Truncation at every byte of the form, field boundaries and field insides alike.
  for (int n = 14; n < form.size(); n++) {
    cases.push_back({"cut at " + std::to_string(n), form.left(n), ""});
  }

  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    // This curve differs from the source in title, colour, units and number of points, so any
    // field taken over before the failure shows up in the checks at the end.
    PlotCurve curve(PlotCurve::Elevation, PlotCurve::Percentage);
    curve.setTitle("kept");
    curve.setColor(Qt::magenta);
    fill(curve, 3);
    std::string errors = OrvaTest::errorsOf([&] { curve.fromByteArray(c.bytes); });
    EXPECT_NE(std::string::npos, errors.find("PROGRAMMER ERROR")) << errors;
    if (!c.message.empty()) {
      EXPECT_NE(std::string::npos, errors.find(c.message)) << errors;
    }
    EXPECT_EQ("kept", curve.title().text().toStdString());
    EXPECT_EQ(QColor(Qt::magenta), curve.color());
    EXPECT_EQ(PlotCurve::Elevation, curve.xUnits());
    EXPECT_EQ(3u, curve.dataSize());
  }
}
