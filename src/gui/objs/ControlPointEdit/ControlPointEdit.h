#ifndef ControlPointEdit_h
#define ControlPointEdit_h

#include <string>

#include <QList>
#include <QPalette>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QDial;
class QDoubleSpinBox;
class QLabel;
class QLCDNumber;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;
class QToolButton;

namespace Orva {
  class AutoReg;
  class Chip;
  class ChipViewport;
  class ControlMeasure;
  class ControlNet;
  class Cube;
  class CubeViewport;
  class Stretch;
  class UniversalGroundMap;

  /**
   * The two-chip measure editor: the left and the right measure of one
   * control point, each shown as a 301 x 301 chip with its sample, line,
   * latitude and longitude.
   *
   * The right chip can follow the left chip's geometry ("Geom"), be rotated
   * by a dial, be found at the left tack point's ground position ("Find")
   * and blink with the left one. "Register" registers the right measure to
   * the left one at sub-pixel accuracy (and undoes a shown result), "Save
   * Measure" stores what is on screen into the measures, and saveChips()
   * writes the chips of the last registration and opens them in the viewer.
   */
  class ControlPointEdit : public QWidget {
      Q_OBJECT

    public:
      ControlPointEdit(ControlNet *cnet, QWidget *parent = nullptr,
                       bool allowLeftMouse = false);
      ~ControlPointEdit() override;

      void allowLeftMouse(bool allowMouse) { m_allowLeftMouse = allowMouse; }
      bool setTemplateFile(QString fileName);

      //! The registration definition in use.
      std::string templateFileName() const { return m_templateFileName; }
      //! The registration object, null when no definition gave one.
      AutoReg *autoReg() const { return m_autoRegFact; }
      ChipViewport *leftView() const { return m_leftView; }
      ChipViewport *rightView() const { return m_rightView; }
      Chip *leftChip() const { return m_leftChip; }
      Chip *rightChip() const { return m_rightChip; }
      UniversalGroundMap *leftGroundMap() const { return m_leftGroundMap; }
      UniversalGroundMap *rightGroundMap() const { return m_rightGroundMap; }
      bool geomIsOn() const { return m_geomIsOn; }
      bool isBlinking() const { return m_blinking; }
      QTimer *blinkTimer() const { return m_timer; }
      bool registrationShown() const { return m_autoRegShown; }
      bool registrationAttempted() const { return m_autoRegAttempted; }

    signals:
      void updateLeftView(double sample, double line);
      void updateRightView(double sample, double line);
      void measureSaved();
      void newControlNetwork(ControlNet *);
      void stretchChipViewport(Stretch *, CubeViewport *);

    public slots:
      void setLeftMeasure(ControlMeasure *leftMeasure, Cube *leftCube, std::string pointId);
      void setRightMeasure(ControlMeasure *rightMeasure, Cube *rightCube, std::string pointId);
      void colorizeSaveButton();
      void refreshChips();
      void saveChips();

    private slots:
      void setNoGeom();
      void setGeom();
      void setRotate();
      void setCircle(bool);
      void findPoint();
      void registerPoint();
      void saveMeasure();
      void updateLeftPositionLabel(double zoomFactor);
      void updateRightGeom();
      void updateRightPositionLabel(double zoomFactor);
      void blinkStart();
      void blinkStop();
      void changeBlinkTime(double interval);
      void updateBlink();

    protected:
      void createPointEditor(QWidget *parent);

    private:
      ControlPointEdit(ControlPointEdit const &) = delete;
      ControlPointEdit &operator=(ControlPointEdit const &) = delete;

      QToolButton *toolButton(char const *name, char const *icon, char const *toolTip,
                              char const *whatsThis, int size);
      void hideRegistration();
      void loadRightGeom();
      void enableRightZoom();
      void showErrors(QWidget *over, QString const &firstText);
      void restoreSaveButton();
      void undoRegistration();
      void updatePositionLabels(ChipViewport *view, UniversalGroundMap *groundMap,
                                QLabel *sampleLine, QLabel *latLon, QLabel *zoom,
                                double zoomFactor);

      QWidget *m_parent;                 //!< the parent given to the constructor
      bool m_allowLeftMouse;             //!< the left measure may be moved and saved
      std::string m_templateFileName;    //!< the registration definition in use
      AutoReg *m_autoRegFact;            //!< the registration object (owned, may be null)

      QToolButton *m_leftZoomIn;
      QToolButton *m_leftZoomOut;
      QToolButton *m_leftZoom1;
      QToolButton *m_rightZoomIn;
      QToolButton *m_rightZoomOut;
      QToolButton *m_rightZoom1;
      QLabel *m_leftZoomFactor;
      QLabel *m_rightZoomFactor;
      ChipViewport *m_leftView;
      ChipViewport *m_rightView;
      QRadioButton *m_nogeom;
      QRadioButton *m_geom;
      QRadioButton *m_rotate;
      QDial *m_dial;
      QLCDNumber *m_dialNumber;
      QScrollBar *m_circleSlider;
      QLabel *m_leftSampLinePosition;
      QLabel *m_rightSampLinePosition;
      QLabel *m_leftLatLonPosition;
      QLabel *m_rightLatLonPosition;
      QWidget *m_autoRegExtension;       //!< the registration panel
      QLabel *m_oldPosition;
      QLabel *m_goodFit;
      QDoubleSpinBox *m_blinkTimeBox;
      QPushButton *m_autoReg;            //!< the Register button
      QPushButton *m_saveMeasure;        //!< the Save Measure button

      Chip *m_leftChip;                  //!< owned
      Chip *m_rightChip;                 //!< owned
      Cube *m_leftCube;
      Cube *m_rightCube;
      ControlMeasure *m_leftMeasure;
      ControlMeasure *m_rightMeasure;
      UniversalGroundMap *m_leftGroundMap;   //!< owned
      UniversalGroundMap *m_rightGroundMap;  //!< owned
      std::string m_pointId;

      bool m_geomIsOn;
      bool m_circle;
      bool m_blinking;
      QTimer *m_timer;
      QList<ChipViewport *> m_blinkList;
      int m_blinkIndex;
      bool m_autoRegShown;
      bool m_autoRegAttempted;
      QPalette m_saveDefaultPalette;
  };
}

#endif
