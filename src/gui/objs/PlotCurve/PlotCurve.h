#ifndef PlotCurve_h
#define PlotCurve_h

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPen>

#include <qwt_plot_curve.h>

#include "QwtAdapter.h"

class QwtPlotMarker;

namespace Orva {
  class ByteFormReader;

  /**
   * The curve of every plot window: a Qwt curve that knows the units of its
   * axes, has a colour of its own that always overrides its pen's colour, and
   * marks every data point with a plot marker of its own, so that the symbols
   * can be shown and hidden apart from the line. A curve has a byte form,
   * headed "PLOT_CURVE_V1", in which it moves between windows.
   */
  class PlotCurve : public QwtPlotCurve {
    public:
      //! The unit of one axis of a curve or of a plot window.
      enum Units {
        Band = 1,
        PixelValue = 2,
        Elevation = 3,
        Percentage = 4,
        PixelNumber = 5,
        Wavelength = 6
      };

      PlotCurve(Units xUnits, Units yUnits);
      virtual ~PlotCurve();

      QColor color() const;
      Units xUnits() const;
      Units yUnits() const;
      PlotSymbolStyle markerSymbol() const;

      void setColor(QColor const &color);
      void setPen(QPen const &pen);
      void setMarkerSymbol(PlotSymbolStyle const &symbol);
      void setData(double const *xValues, double const *yValues, int size);
      void setData(QwtData const &data);

      void attachMarkers();
      void setMarkerVisible(bool visible);

      //! The number of point markers the curve holds now.
      int markerCount() const { return m_markers.size(); }
      //! The point markers, one per data point.
      QList<QwtPlotMarker *> const &markers() const { return m_markers; }

      QByteArray toByteArray() const;
      QByteArray fromByteArray(QByteArray const &bytes);

      //! The axis title of a plot showing values of these units; empty for others.
      static QString unitsTitle(int units);

    protected:
      //! Checks and consumes a header of the byte form, as its first field.
      static void readHeader(ByteFormReader &reader, char const *header, char const *source);

    private:
      class PointMarker;
      friend class PointMarker;
      void clearMarkers();
      void recreateMarkers();

      QColor m_color;
      PlotSymbolStyle m_markerSymbol;
      QList<QwtPlotMarker *> m_markers;
      qint32 m_xUnits;
      qint32 m_yUnits;
  };


  /**
   * Reads the fields of a byte form from an array, checking every field
   * against the bytes left before reading it. A failure raises a programmer
   * error naming the field; nothing is read past the end.
   */
  class ByteFormReader {
    public:
      ByteFormReader(QByteArray const &bytes, char const *source);

      qint32 readInt(char const *field);
      double readDouble(char const *field);
      //! A length field followed by that many bytes.
      QByteArray readSized(char const *lengthField, char const *field);
      //! A count field of items of itemSize bytes each; checked, not consumed further.
      qint32 readCount(char const *countField, char const *field, int itemSize);
      QByteArray readRaw(int size, char const *field);
      int left() const { return m_bytes.size() - m_pos; }
      QByteArray rest() const { return m_bytes.mid(m_pos); }
      //! Raises the programmer error of a field that could not be read.
      [[noreturn]] void fail(std::string const &message) const;

    private:
      QByteArray m_bytes;
      int m_pos;
      char const *m_source;
  };

  //! Writes the integers and doubles of a byte form in little-endian order.
  namespace ByteForm {
    void appendInt(QByteArray &bytes, qint32 value);
    void appendDouble(QByteArray &bytes, double value);
    void appendSized(QByteArray &bytes, QByteArray const &field);
  }
}

#endif
