#ifndef FindTool_h
#define FindTool_h

#include <QPoint>
#include <QPointer>

#include "Distance.h"
#include "Tool.h"

class QAction;
class QCheckBox;
class QDialog;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QValidator;

namespace Orva {
  class GroundTab;
  class ImageTab;

  /**
   * The viewer tool that finds a point and centres it in the current
   * viewport and in the viewports linked with it. The point is a ground
   * point (latitude and longitude) when the current viewport's cube has a
   * camera or a map projection, otherwise an image point (sample and line);
   * it is recorded by a click on the current viewport or typed into the
   * dialog "Find Latitude/Longitude Coordinate". Every linked viewport that
   * can map a ground point is centred on its own pixel of it and, with
   * "Sync Scale" on, zoomed so that a screen pixel covers the same ground
   * distance as in the current viewport. A red dot marks the point.
   *
   * The tool emits the point's pixel in the current viewport as
   * recordPoint(QPoint), the form the advanced tracking tool's record slot
   * takes; the program connects the two.
   */
  class FindTool : public Tool {
      Q_OBJECT

    public:
      FindTool(QWidget *parent);
      virtual ~FindTool();

      void addTo(QMenu *menu) override;
      using Tool::addTo;
      void paintViewport(MdiCubeViewport *vp, QPainter *painter) override;

      Distance distancePerPixel(MdiCubeViewport *vp, double lat, double lon) const;

      //! The value of a coordinate of the recorded point that is not set.
      static double unset();
      static bool isSet(double value) { return value != unset(); }

      //! The recorded point; each coordinate is unset() when not recorded.
      double sample() const { return p_samp; }
      double line() const { return p_line; }
      double latitude() const { return p_lat; }
      double longitude() const { return p_lon; }
      bool dotShown() const { return p_showDot; }

      //! The tool's widgets, for the program and its tests.
      QDialog *dialog() const { return p_dialog; }
      QAction *findAction() const { return p_findPoint; }
      QToolButton *findButton() const { return p_findPnt; }
      QToolButton *linkButton() const { return p_linkViewportsButton; }
      QToolButton *redDotButton() const { return p_showDotButton; }
      QCheckBox *syncScaleBox() const { return p_syncScale; }
      QLineEdit *cubeTypeField() const { return p_statusEdit; }
      QTabWidget *tabWidget() const { return p_tabWidget; }
      GroundTab *groundTab() const { return p_groundTab; }
      ImageTab *imageTab() const { return p_imageTab; }

    signals:
      void recordPoint(QPoint p);

    public slots:
      void updateTool() override;

    protected slots:
      void mouseButtonRelease(QPoint p, Qt::MouseButton s) override;

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QString menuName() const override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;

    private slots:
      void handleOkClicked();
      void handleLinkClicked();
      void handleRecordClicked();
      void togglePointVisible();

    private:
      void createDialog(QWidget *parent);
      void centerLinkedViewports();
      void refresh();
      void unsetPoint();
      bool linkedWithCurrent(MdiCubeViewport *vp) const;
      bool groundPointSet() const;
      bool pixelOf(MdiCubeViewport *vp, double &sample, double &line) const;

      QDialog *p_dialog;
      QAction *p_findPoint;
      QToolButton *p_findPnt;
      QToolButton *p_linkViewportsButton;
      QToolButton *p_showDotButton;
      QCheckBox *p_syncScale;
      QLineEdit *p_statusEdit;
      QTabWidget *p_tabWidget;
      GroundTab *p_groundTab;
      ImageTab *p_imageTab;

      double p_line;
      double p_samp;
      double p_lat;
      double p_lon;
      bool p_showDot;

      // The ground page's validators have no Qt parent; the tool deletes them.
      QPointer<QValidator> p_latValidator;
      QPointer<QValidator> p_lonValidator;
  };
}

#endif
