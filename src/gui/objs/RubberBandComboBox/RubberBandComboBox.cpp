/*
 * Fills a combo box from one table of shapes and switches the shared rubber band to the shape the
 * user picks. The constructor adds the table rows whose bit is in the mask and stores that bit as
 * the entry's item data. selectionChanged later reads the bit back, finds its row and enables that
 * row's mode, or disables the rubber band when the entry carries no known bit. Building the box
 * does not touch the rubber band's mode, so the owner calls reset to put the current entry into
 * effect.
 */
#include "RubberBandComboBox.h"

#include <QAction>
#include <QIcon>

#include "RubberBandTool.h"

namespace Orva {

  namespace {
    // One table row ties a mask bit to its entry text, its rubber band mode, its icons and its
    // help. The bit must be unique, because selectionChanged stops at the first row that matches
    // it.
    struct Shape {
      unsigned int bit;
      const char *text;
      RubberBandTool::RubberBandMode mode;
      const char *normalIcon;
      const char *activeIcon;  //!< null when the shape has none
      const char *help;
    };

    // Starts with a space because it is appended straight after the rotated rectangle's help,
    // which ends in a full stop.
    const char *const rotatedRectangleGreen =
      " The data will be calculated starting from the initial (GREEN) side of the rotated "
      "rectangle and ending at the opposite                       side of the rotated rectangle.";

    // Row order is the order of the entries, of shapeNames and of the help paragraphs. A new shape
    // needs its own bit in RubberBandOptions as well as a row here.
    const Shape shapes[] = {
      {RubberBandComboBox::Circle, "Circle", RubberBandTool::CircleMode,
       "/pixscope_circle.png", "/pixscope_circle_active.png",
       "<br><br>When <b>Circle</b> is selected, you can draw a perfect circle. To draw a circle,"
       "                      click at a corner of the circle, drag the mouse until the circle is "
       "the correct shape, and release the mouse                      to complete the circle."},
      {RubberBandComboBox::Ellipse, "Ellipse", RubberBandTool::EllipseMode,
       "/pixscope_ellipse.png", "/pixscope_ellipse_active.png",
       "<br><br>When <b>Ellipse</b> is selected, you can draw an ellipse. To draw an ellipse,"
       "                      click at a corner of the ellipse, drag the mouse until the ellipse "
       "is the correct shape, and release the mouse                      to complete the ellipse."},
      {RubberBandComboBox::Rectangle, "Rectangle", RubberBandTool::RectangleMode,
       "/pixscope_rectangle.png", "/pixscope_rectangle_active.png",
       "<br><br>When <b>Rectangle</b> is selected, you can draw a rectangle. To draw a rectangle,"
       "                      click a corner of the rectangle, drag the mouse until the rectangle "
       "is the correct size and shape, and release the mouse                      to complete the "
       "rectangle."},
      {RubberBandComboBox::RotatedRectangle, "Rotated Rectangle",
       RubberBandTool::RotatedRectangleMode, "/pixscope_rotated_rectangle.png", nullptr,
       "<br><br>When <b>Rotated Rectangle</b> is selected, you can draw a rectangle rotated about "
       "its center. To draw a rotated rectangle,                      click, drag the mouse to "
       "form the first side of the rectangle and determine it's rotation, and release the mouse."
       "                      Now, the final side of the rotated rectangle should follow the mouse."
       "                      Click again when the rotated rectangle is the correct size to "
       "complete the rotated rectangle."},
      {RubberBandComboBox::Polygon, "Polygon", RubberBandTool::PolygonMode,
       "/pixscope_polygon.png", nullptr,
       "<br><br>When <b>Polygon</b> is selected, you can draw any closed polygon. To begin drawing "
       "a polygon,                      click where you want the start point. Now, click for any "
       "new vertices or click and drag the mouse to form irregular shapes.                      "
       "When completed, double click the final vertex and the figure will close."},
      {RubberBandComboBox::Line, "Line", RubberBandTool::LineMode,
       "/pixscope_line.png", "/pixscope_line_active.png",
       "<br><br>When <b>Line</b> is selected, you can draw a line. To draw a line, click the "
       "starting point of the line, drag the mouse until the line is the correct length in the "
       "correct direction, and release the mouse.  To draw vertical or horizontal lines, press "
       "and hold the control key while drawing your line"},
      {RubberBandComboBox::SegmentedLine, "Segmented Line", RubberBandTool::SegmentedLineMode,
       "/pixscope_segmentedline.png", nullptr,
       "<br><br>When <b>Segmented Line</b> is selected, you can draw any open polygon. To begin "
       "drawing a segmented line,                      click where you want the start point. Now, "
       "click for any new vertices or click and drag the mouse to form irregular shapes."
       "                      When completed, double click the final vertex."},
      {RubberBandComboBox::Angle, "Angle", RubberBandTool::AngleMode,
       "/pixscope_angle.png", nullptr,
       "<br><br>When <b>Angle</b> is selected, you can draw an angle from zero to 180 degrees. To "
       "draw an angle,                      click where the first corner should go, then click "
       "where the vertex should go. Finally, click where the final                      side of "
       "the angle should end to complete the angle."},
    };

    // The icon names begin with a slash, so iconDir is joined to them without adding a separator.
    QIcon shapeIcon(const Shape &shape, const QString &iconDir) {
      if (shape.bit == RubberBandComboBox::Angle) {
        QIcon icon;
        icon.addFile(iconDir + shape.normalIcon, QSize(24, 24), QIcon::Normal, QIcon::Off);
        return icon;
      }
      QIcon icon(iconDir + shape.normalIcon);
      // Without an active file the icon has just its normal image, and Qt derives the look of the
      // other states from that.
      if (shape.activeIcon) {
        icon.addFile(iconDir + shape.activeIcon, QSize(24, 24), QIcon::Active, QIcon::Off);
      }
      return icon;
    }
  }

  RubberBandComboBox::RubberBandComboBox(unsigned int bits, unsigned int defaultBit,
                                         bool markFirstSide)
    : QComboBox(), p_showIndicatorColors(markFirstSide) {
    setDuplicatesEnabled(false);
    setEditable(false);
    setIconSize(QSize(24, 24));

    // The default is reduced to a single bit so that it can be compared with a row's bit: 48
    // (Polygon and Line) becomes 16, which selects Polygon.
    unsigned int defaultShape = getDefault(defaultBit, bits);

    // A Qt action's shortcut works throughout the window of the widget it is added to, so Escape
    // drops a half-drawn figure even when the box itself lacks the focus.
    QAction *escape = new QAction(this);
    escape->setShortcut(Qt::Key_Escape);
    addAction(escape);
    connect(escape, &QAction::triggered, RubberBandTool::getInstance(),
            &RubberBandTool::escapeKeyPress);

    setToolTip("Select Measurement Type");
    QString whatsThis =
      "<b>Function:</b> This drop down will enable you to switch between drawing various shapes.";

    QString iconDir = RubberBandTool::getInstance()->iconDirectory();
    for (const Shape &shape : shapes) {
      // Must come before the mask test, since shapeNames lists the shapes that are not allowed
      // too.
      p_bandingOptionStrings.append(shape.text);
      if (!(bits & shape.bit)) continue;
      addItem(shapeIcon(shape, iconDir), shape.text, shape.bit);
      whatsThis += shape.help;
      if (shape.bit == RotatedRectangle && markFirstSide) whatsThis += rotatedRectangleGreen;
      // If the default is not among the allowed bits, no row matches and the entry QComboBox made
      // current on the first insertion stays. With bits 20 and default 128 that is Rectangle.
      if (defaultShape == shape.bit) setCurrentIndex(findText(shape.text));
    }

    // Connected after the entries are in, because the insertions and setCurrentIndex above change
    // the current index and would otherwise enable the rubber band during construction.
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged),
            this, &RubberBandComboBox::selectionChanged);
    // Choosing the current entry again emits activated but not currentIndexChanged, and this
    // connection is what restarts the figure then. Choosing a different entry emits both, so the
    // slot runs twice; the second run finds the mode already set and just resets again.
    connect(this, qOverload<int>(&QComboBox::activated),
            this, &RubberBandComboBox::selectionChanged);

    setWhatsThis(whatsThis);
  }

  RubberBandComboBox::~RubberBandComboBox() {}

  //! The lowest set bit of defaultBit, or of bits when defaultBit is 0.
  unsigned int RubberBandComboBox::getDefault(unsigned int defaultBit, unsigned int bits) {
    unsigned int mask = defaultBit ? defaultBit : bits;
    // In unsigned arithmetic ~mask + 1 is the two's complement negative, which shares just the
    // lowest set bit with mask. For 40 (binary 101000) the result is 8, for 96 it is 32, and for 0
    // it is 0.
    return mask & (~mask + 1);
  }

  void RubberBandComboBox::selectionChanged(int index) {
    bool ok = false;
    // An entry without data, or index -1 when nothing is selected, gives an invalid QVariant; ok
    // then stays false and the rubber band is turned off below.
    unsigned int bit = itemData(index).toUInt(&ok);
    if (ok) {
      for (const Shape &shape : shapes) {
        if (shape.bit == bit) {
          RubberBandTool::enable(shape.mode, p_showIndicatorColors);
          return;
        }
      }
    }
    RubberBandTool::disable();
  }

  // Enables the current entry's mode anew, which also discards any figure already drawn. On an
  // empty box the index is -1, so this disables the rubber band.
  void RubberBandComboBox::reset() {
    selectionChanged(currentIndex());
  }
}
