/*
 * Draws a curve with one marker on each data point and converts the curve to bytes and back.
 * Changes to the pen, colour, symbol or data made through the setters here end in
 * recreateMarkers(), which discards the old markers and builds new ones from the present state.
 * toByteArray() and fromByteArray() must agree on the fields and their order: header, title,
 * units, pen, colour, symbol, points. Numbers are little-endian and parts of variable length carry
 * their length in front. ByteFormReader checks each read against the bytes left and throws when
 * they do not suffice.
 */
#include "PlotCurve.h"

#include <cstring>
#include <functional>

#include <QBuffer>
#include <QDataStream>
#include <QtEndian>

#include <qwt_plot.h>
#include <qwt_plot_marker.h>

#include "iException.h"
#include "iString.h"

namespace Orva {

  namespace {
    char const *const curveHeader = "PLOT_CURVE_V1";

    //! The stream version of the embedded pen, colour and symbol parts.
    const int embeddedStreamVersion = QDataStream::Qt_5_15;
  }


  /**
   * A point marker that leaves its curve's list when something else (its
   * plot, tearing down) deletes it, so the curve never holds a dangling one.
   */
  class PlotCurve::PointMarker : public QwtPlotMarker {
    public:
      explicit PointMarker(PlotCurve *owner) : m_owner(owner) {}
      ~PointMarker() {
        // A null owner means that the curve has let go of this marker already and its list must
        // not be touched.
        if (m_owner) m_owner->m_markers.removeAll(this);
      }
      PlotCurve *m_owner;
  };


  PlotCurve::PlotCurve(Units xUnits, Units yUnits)
    : QwtPlotCurve(), m_color(Qt::white), m_xUnits(xUnits), m_yUnits(yUnits) {
    // Brush and pen start as a plain Qwt symbol's: solid gray, and black
    // of width 0 (a symbol itself cannot be made before the application).
    m_markerSymbol.brush = QBrush(Qt::gray);
    m_markerSymbol.pen = QPen(Qt::black, 0);
    m_markerSymbol.style = QwtSymbol::XCross;
    m_markerSymbol.size = QSize(6, 6);
  }


  PlotCurve::~PlotCurve() {
    // An attached curve takes its markers with it. A detached one (also one
    // its plot is tearing down) leaves markers that sit on a plot to that
    // plot and deletes only those on none.
    if (plot()) {
      clearMarkers();
      return;
    }
    // The list is emptied and each owner cleared before anything is deleted, so that no marker,
    // now or when its plot deletes it later, reaches back into a curve that is gone.
    QList<QwtPlotMarker *> markers = m_markers;
    m_markers.clear();
    for (QwtPlotMarker *marker : markers) {
      static_cast<PointMarker *>(marker)->m_owner = nullptr;
      if (!marker->plot()) delete marker;
    }
  }


  QColor PlotCurve::color() const {
    return m_color;
  }


  PlotCurve::Units PlotCurve::xUnits() const {
    return (Units) m_xUnits;
  }


  PlotCurve::Units PlotCurve::yUnits() const {
    return (Units) m_yUnits;
  }


  PlotSymbolStyle PlotCurve::markerSymbol() const {
    return m_markerSymbol;
  }


  void PlotCurve::setColor(QColor const &color) {
    m_color = color;
    // Passing the present pen through setPen() puts the new colour into it and rebuilds the
    // markers.
    setPen(pen());
  }


  // The colour of the given pen is ignored in favour of the curve's own: a red pen of width 3 on a
  // white curve gives a white line of width 3. Use setColor() to change the colour.
  void PlotCurve::setPen(QPen const &pen) {
    QPen newPen(pen);
    newPen.setColor(m_color);
    QwtPlotCurve::setPen(newPen);
    recreateMarkers();
  }


  void PlotCurve::setMarkerSymbol(PlotSymbolStyle const &symbol) {
    m_markerSymbol = symbol;
    recreateMarkers();
  }


  void PlotCurve::setData(double const *xValues, double const *yValues, int size) {
    QwtPlotCurve::setSamples(xValues, yValues, size);
    recreateMarkers();
  }


  // The samples are copied one by one, so the curve keeps no hold on the given data.
  void PlotCurve::setData(QwtData const &data) {
    QVector<QPointF> points;
    points.reserve((int) data.size());
    for (size_t i = 0; i < data.size(); i++) points << data.sample(i);
    QwtPlotCurve::setSamples(points);
    recreateMarkers();
  }


  // Markers built while the curve is on no plot are attached to none. Calling this after the curve
  // is attached rebuilds them on its plot.
  void PlotCurve::attachMarkers() {
    recreateMarkers();
  }


  // Visibility is kept in the markers alone, and recreateMarkers() carries it over from the first
  // one. With no points there is nothing to keep it, and markers made later start visible.
  void PlotCurve::setMarkerVisible(bool visible) {
    for (QwtPlotMarker *marker : m_markers) marker->setVisible(visible);
  }


  // The parameter is a plain int because fromByteArray() accepts any number as a unit; one that
  // matches no case gives a null string.
  QString PlotCurve::unitsTitle(int units) {
    switch (units) {
      case Band: return "Band";
      case PixelValue: return "Pixel Value";
      case Elevation: return "Elevation";
      case Percentage: return "Percentage";
      case PixelNumber: return "Pixel Number";
      case Wavelength: return "Wavelength";
    }
    return QString();
  }


  void PlotCurve::clearMarkers() {
    // Working on a copy, with the owners cleared, keeps the marker destructor from changing the
    // list during the loop.
    QList<QwtPlotMarker *> markers = m_markers;
    m_markers.clear();
    for (QwtPlotMarker *marker : markers) {
      static_cast<PointMarker *>(marker)->m_owner = nullptr;
      marker->detach();
      delete marker;
    }
  }


  void PlotCurve::recreateMarkers() {
    // This has to be read before clearMarkers() removes the markers that hold it.
    bool visible = m_markers.isEmpty() ? true : m_markers.first()->isVisible();
    clearMarkers();

    // The symbol's outline follows the curve's colour, while its brush keeps its own.
    m_markerSymbol.pen.setColor(m_color);

    for (size_t i = 0; i < dataSize(); i++) {
      QPointF point = sample((int) i);
      QwtPlotMarker *marker = new PointMarker(this);
      marker->setValue(point);
      marker->setAxes(xAxis(), yAxis());
      // A marker takes ownership of its symbol, so each one needs a symbol of its own.
      marker->setSymbol(m_markerSymbol.makeSymbol());
      marker->setVisible(visible);
      if (plot()) marker->attach(plot());
      m_markers << marker;
    }
  }


  QByteArray PlotCurve::toByteArray() const {
    QByteArray bytes(curveHeader);

    // The length counts UTF-8 bytes and not characters, so a title of one accented letter may have
    // length 2.
    ByteForm::appendSized(bytes, title().text().toUtf8());
    ByteForm::appendInt(bytes, m_xUnits);
    ByteForm::appendInt(bytes, m_yUnits);

    QByteArray penBytes;
    {
      QDataStream stream(&penBytes, QIODevice::WriteOnly);
      // The layout of pens, colours and brushes in a QDataStream depends on its version, so the
      // writer and the reader must set the same one.
      stream.setVersion(embeddedStreamVersion);
      stream << pen();
    }
    ByteForm::appendSized(bytes, penBytes);

    QByteArray colorBytes;
    {
      QDataStream stream(&colorBytes, QIODevice::WriteOnly);
      stream.setVersion(embeddedStreamVersion);
      stream << m_color;
    }
    ByteForm::appendSized(bytes, colorBytes);

    QByteArray symbolBytes;
    {
      QDataStream stream(&symbolBytes, QIODevice::WriteOnly);
      stream.setVersion(embeddedStreamVersion);
      stream << m_markerSymbol.brush << m_markerSymbol.pen << m_markerSymbol.size
             << (qint32) m_markerSymbol.style;
    }
    ByteForm::appendSized(bytes, symbolBytes);

    // The count is followed by 16 bytes for each point, x before y; two points take 4 + 32 bytes.
    ByteForm::appendInt(bytes, (qint32) dataSize());
    for (size_t i = 0; i < dataSize(); i++) {
      QPointF point = sample((int) i);
      ByteForm::appendDouble(bytes, point.x());
      ByteForm::appendDouble(bytes, point.y());
    }
    return bytes;
  }


  void PlotCurve::readHeader(ByteFormReader &reader, char const *header, char const *source) {
    int size = (int) std::strlen(header);
    // A form that ends right after its header is refused here as well, since fields must follow.
    if (reader.left() <= size) {
      throw iException::Message(iException::ProgrammerError,
          "The given byte array is not large enough to contain the required header",
          source, __LINE__);
    }
    QByteArray found = reader.readRaw(size, "header");
    if (QString::fromUtf8(found) != QString::fromUtf8(header)) {
      throw iException::Message(iException::ProgrammerError,
          "The given byte array does not contain the required header", source, __LINE__);
    }
  }


  QByteArray PlotCurve::fromByteArray(QByteArray const &bytes) {
    // Everything is read and checked first and applied only at the end, so
    // a form that fails leaves the curve as it was.
    ByteFormReader reader(bytes, "PlotCurve");
    readHeader(reader, curveHeader, "PlotCurve");

    QString newTitle = QString::fromUtf8(reader.readSized("title length", "title"));
    qint32 newXUnits = reader.readInt("x units");
    qint32 newYUnits = reader.readInt("y units");

    // Each part is cut out by its length and read through a stream of its own, so a damaged part
    // cannot run into the next field. A part that is too short shows up in the stream's status,
    // and bytes left over in it are ignored.
    auto readStream = [&reader](char const *lengthField, char const *field,
                                std::function<void(QDataStream &)> read) {
      QByteArray part = reader.readSized(lengthField, field);
      QDataStream stream(part);
      stream.setVersion(embeddedStreamVersion);
      read(stream);
      if (stream.status() != QDataStream::Ok) {
        reader.fail(std::string("The [") + field + "] field of the given byte array "
                    "could not be read");
      }
    };

    QPen newPen;
    readStream("pen length", "pen", [&newPen](QDataStream &s) { s >> newPen; });
    QColor newColor;
    readStream("colour length", "colour", [&newColor](QDataStream &s) { s >> newColor; });

    PlotSymbolStyle newSymbol = m_markerSymbol;
    readStream("symbol length", "symbol", [&newSymbol](QDataStream &s) {
      QSize size(-1, -1);
      qint32 style = 0;
      s >> newSymbol.brush >> newSymbol.pen >> size >> style;
      newSymbol.size = size;
      newSymbol.style = (QwtSymbol::Style) style;
    });

    // Asking for 16 bytes a point makes a damaged count fail here, before the vectors are
    // allocated.
    qint32 count = reader.readCount("point count", "points", 16);
    QVector<double> xs(count), ys(count);
    for (int i = 0; i < count; i++) {
      xs[i] = reader.readDouble("points");
      ys[i] = reader.readDouble("points");
    }

    setTitle(newTitle);
    m_xUnits = newXUnits;
    m_yUnits = newYUnits;
    // setPen() still applies the old colour, and setColor() then replaces it with the new one, so
    // the order of the two matters.
    setPen(newPen);
    setColor(newColor);
    // The symbol is assigned directly because setData() rebuilds the markers anyway. It must be in
    // place by then for them to show it.
    m_markerSymbol = newSymbol;
    setData(xs.constData(), ys.constData(), count);

    // The bytes after this form go back to the caller, who can read whatever follows from them.
    return reader.rest();
  }


  ByteFormReader::ByteFormReader(QByteArray const &bytes, char const *source)
    : m_bytes(bytes), m_pos(0), m_source(source) {
  }


  // This never returns, so callers need no error path after it. The line number reported is the
  // one below for every failure, so the message has to name the field.
  void ByteFormReader::fail(std::string const &message) const {
    throw iException::Message(iException::ProgrammerError, message, m_source, __LINE__);
  }


  QByteArray ByteFormReader::readRaw(int size, char const *field) {
    // The check comes before the position moves, so a failed read consumes nothing.
    if (size < 0 || size > left()) {
      fail(std::string("The given byte array is too short for the [") + field + "] field");
    }
    QByteArray result = m_bytes.mid(m_pos, size);
    m_pos += size;
    return result;
  }


  qint32 ByteFormReader::readInt(char const *field) {
    QByteArray raw = readRaw(4, field);
    return qFromLittleEndian<qint32>(raw.constData());
  }


  double ByteFormReader::readDouble(char const *field) {
    QByteArray raw = readRaw(8, field);
    quint64 bits = qFromLittleEndian<quint64>(raw.constData());
    double value;
    // Copying the bits keeps the value exact, including infinities and NaN.
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }


  QByteArray ByteFormReader::readSized(char const *lengthField, char const *field) {
    // With an item size of 1 the length is compared directly with the bytes left.
    qint32 length = readCount(lengthField, field, 1);
    return readRaw(length, field);
  }


  qint32 ByteFormReader::readCount(char const *countField, char const *field, int itemSize) {
    qint32 count = readInt(countField);
    if (count < 0) {
      fail(std::string("The [") + countField + "] field of the given byte array is negative [" +
           iString(count) + "]");
    }
    // The product is formed in 64 bits: 200000000 items of 16 bytes make 3200000000, which would
    // overflow a 32-bit integer and could slip past the test.
    if ((qint64) count * itemSize > (qint64) left()) {
      fail(std::string("The [") + countField + "] field of the given byte array [" +
           iString(count) + "] runs past the end of the [" + field + "] field");
    }
    return count;
  }


  namespace ByteForm {
    void appendInt(QByteArray &bytes, qint32 value) {
      char raw[4];
      // The lowest byte goes first on every platform: 258 is written as 2, 1, 0, 0.
      qToLittleEndian<qint32>(value, raw);
      bytes.append(raw, 4);
    }


    void appendDouble(QByteArray &bytes, double value) {
      quint64 bits;
      std::memcpy(&bits, &value, sizeof bits);
      char raw[8];
      qToLittleEndian<quint64>(bits, raw);
      bytes.append(raw, 8);
    }


    void appendSized(QByteArray &bytes, QByteArray const &field) {
      // An empty field still writes its length of 0, which readSized() needs to stay in step.
      appendInt(bytes, field.size());
      bytes.append(field);
    }
  }
}
