#ifndef PanTool_h
#define PanTool_h

#include "Tool.h"

class QAction;
class QComboBox;
class QLineEdit;

namespace Orva {

  /**
   * The viewer tool that moves the visible part of the current viewport and
   * of the viewports linked to it: a left drag moves the cube with the
   * pointer, a right click centres the clicked pixel, and the four direction
   * steps move by the pan rate, a percentage of the display kept in
   * "$HOME/.Orva/pixscope/Pan Tool.config".
   */
  class PanTool : public Tool {
      Q_OBJECT

    public:
      PanTool(QWidget *parent);
      virtual ~PanTool();

      void addTo(QMenu *menu) override;
      using Tool::addTo;

      //! The rate chooser and the rate field of the tool-bar widget, or null before it exists.
      QComboBox *rateChooser() const { return p_panRateBox; }
      QLineEdit *rateField() const { return p_lineEdit; }

    protected slots:
      void mouseButtonPress(QPoint p, Qt::MouseButton s) override;
      void mouseMove(QPoint p) override;
      void mouseButtonRelease(QPoint p, Qt::MouseButton s) override;

    protected:
      using Tool::mouseMove;
      QAction *toolPadAction(ToolPad *pad) override;
      QString menuName() const override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;

    private slots:
      void panRight();
      void panLeft();
      void panUp();
      void panDown();
      void setCustom();
      void updateLineEdit();
      void writeSettings();
      void readSettings();

    private:
      void pan(int x, int y);
      int panRate(bool horizontal);

      QAction *p_panRight;
      QAction *p_panLeft;
      QAction *p_panUp;
      QAction *p_panDown;
      QComboBox *p_panRateBox;
      QLineEdit *p_lineEdit;
      bool p_dragPan;
      int p_lastX;
      int p_lastY;
  };
}

#endif
