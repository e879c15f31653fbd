#ifndef RubberBandComboBox_h
#define RubberBandComboBox_h

#include <QComboBox>
#include <QStringList>

namespace Orva {

  /**
   * The combo box with which a tool lets the user pick the rubber band's
   * figure kind among those the tool allows; choosing an entry (again)
   * enables the rubber band in that kind at once.
   */
  class RubberBandComboBox : public QComboBox {
      Q_OBJECT

    public:
      //! The shape bits of the masks and of the entries' item data.
      enum RubberBandOptions {
        Circle = 1,
        Ellipse = 2,
        Rectangle = 4,
        RotatedRectangle = 8,
        Polygon = 16,
        Line = 32,
        SegmentedLine = 64,
        Angle = 128
      };

      RubberBandComboBox(unsigned int bits, unsigned int defaultBit, bool markFirstSide = false);
      ~RubberBandComboBox();

      void reset();

      static unsigned int getDefault(unsigned int defaultBit, unsigned int bits);

      //! Every shape's entry text, in table order, allowed or not.
      const QStringList &shapeNames() const { return p_bandingOptionStrings; }

    protected slots:
      void selectionChanged(int index);

    private:
      QStringList p_bandingOptionStrings;
      bool p_showIndicatorColors;
  };
}

#endif
