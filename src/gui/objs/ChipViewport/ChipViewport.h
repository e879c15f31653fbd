#ifndef ChipViewport_h
#define ChipViewport_h

#include <QImage>
#include <QWidget>

#include "Stretch.h"

class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QEvent;

namespace Orva {
  class Chip;
  class ControlNet;
  class Cube;
  class CubeViewport;

  /**
   * A fixed-size widget that shows one registration chip as an 8-bit gray
   * image, with a red crosshair through its centre, an optional red circle
   * and a small cross for every other measure the control network holds on
   * the chip's cube.
   *
   * Clicks, the arrow keys and the pan slots move the tack point and reload
   * the chip around it; the zoom slots reload it at another scale, rotateChip
   * at an angle and geomChip in the geometry of another chip. Every reload
   * recomputes a linear stretch from the chip's pixels unless the stretch is
   * locked; a stretch pushed from the viewer's stretch tool always applies.
   */
  class ChipViewport : public QWidget {
      Q_OBJECT

    public:
      ChipViewport(int width, int height, QWidget *parent = nullptr);
      ~ChipViewport() override;

      void setChip(Chip *chip, Cube *chipCube);

      double tackSample();
      double tackLine();
      bool cubeToViewport(double sample, double line, int &x, int &y);

      void loadView(ChipViewport &newView);
      void computeStretch(Stretch &stretch, bool force = false);
      void paintImage();
      void reloadChip(double tackSample = 0.0, double tackLine = 0.0);

      //! The chip shown, null before setChip.
      Chip *chip() const { return m_chip; }
      //! The cube the chip is read from.
      Cube *chipCube() const { return m_chipCube; }
      //! The image the chip is painted into (null before setChip).
      QImage const *chipImage() const { return m_image; }
      //! The stretch the image is painted with.
      Stretch const &stretch() const { return m_stretch; }
      //! The last stretch computed or adopted.
      Stretch const &savedStretch() const { return *m_savedStretch; }
      double zoomFactor() const { return m_zoomFactor; }
      int rotation() const { return m_rotation; }
      bool geomIsOn() const { return m_geomIsOn; }
      bool stretchLocked() const { return m_stretchLocked; }
      bool showPoints() const { return m_showPoints; }
      bool cross() const { return m_showCross; }
      bool circle() const { return m_circle; }
      int circleSize() const { return m_circleSize; }

    signals:
      void tackPointChanged(double);
      void userMovedTackPoint();

    public slots:
      void autoStretch();
      void stretchFromCubeViewport(Stretch *newStretch, CubeViewport *cubeViewport);
      void changeStretchLock(int);
      void setPoints(bool checked);
      void setCross(bool checked);
      void rotateChip(int rotation);
      void setCircle(bool checked);
      void setCircleSize(int size);
      void geomChip(Chip *matchChip, Cube *matchChipCube);
      void nogeomChip();
      void panUp();
      void panDown();
      void panLeft();
      void panRight();
      void zoomIn();
      void zoomOut();
      void zoom1();
      void refreshView(double tackSample, double tackLine);
      void setControlNet(ControlNet *newControlNet) { m_controlNet = newControlNet; }

    protected:
      void mousePressEvent(QMouseEvent *event) override;
      void keyPressEvent(QKeyEvent *event) override;
      void enterEvent(QEvent *event) override;
      void paintEvent(QPaintEvent *event) override;

    private:
      ChipViewport(ChipViewport const &) = delete;
      ChipViewport &operator=(ChipViewport const &) = delete;

      bool loadChip(char const *failureText);
      void moveTackTo(double chipSample, double chipLine, bool byUser);
      void showError(QString const &firstLine);

      Chip *m_chip;                 //!< the chip shown (not owned)
      Cube *m_chipCube;             //!< its cube (not owned)
      int m_width;                  //!< fixed widget width
      int m_height;                 //!< fixed widget height
      bool m_geomIsOn;              //!< loads follow the match chip's geometry
      Chip *m_matchChip;            //!< the chip whose geometry is followed (not owned)
      Cube *m_matchChipCube;        //!< its cube (not owned)
      double m_zoomFactor;          //!< cube pixels per chip pixel
      int m_rotation;               //!< degrees passed to the load
      QImage *m_image;              //!< the chip as gray pixels
      bool m_showPoints;            //!< draw the network's measures
      bool m_showCross;             //!< draw the crosshair
      bool m_circle;                //!< draw the circle
      int m_circleSize;             //!< the circle's diameter in pixels
      ChipViewport *m_tempView;     //!< shown instead by the next paint (not owned)
      ControlNet *m_controlNet;     //!< the network whose measures are drawn (not owned)
      bool m_stretchLocked;         //!< reloads reuse the saved stretch
      Stretch m_stretch;            //!< the display stretch
      Stretch *m_savedStretch;      //!< the last stretch computed or adopted
  };
}

#endif
