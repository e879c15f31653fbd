#ifndef BandTool_h
#define BandTool_h

#include <QPointer>
#include <QStringList>

#include "Pvl.h"
#include "Tool.h"

class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace Orva {

  /**
   * The viewer tool that switches the current viewport between gray and
   * colour display, chooses its band numbers, shows beside each the value a
   * keyword of the label's BandBin group gives the band, and copies the
   * choice to the linked viewports or to all viewports.
   */
  class BandTool : public Tool {
      Q_OBJECT

    public:
      BandTool(QWidget *parent);
      virtual ~BandTool();

      void updateTool() override;

      //! The tool-bar widgets, for the program and its tests (null before the widget exists).
      QRadioButton *rgbButton() const { return p_rgbButton; }
      QRadioButton *grayButton() const { return p_blackwhiteButton; }
      QSpinBox *graySpin() const { return p_graySpin; }
      QSpinBox *redSpin() const { return p_redSpin; }
      QSpinBox *greenSpin() const { return p_grnSpin; }
      QSpinBox *blueSpin() const { return p_bluSpin; }
      QLabel *grayLabel() const { return p_grayDisplay; }
      QLabel *redLabel() const { return p_redDisplay; }
      QLabel *greenLabel() const { return p_greenDisplay; }
      QLabel *blueLabel() const { return p_blueDisplay; }
      QComboBox *keywordChooser() const { return p_comboBox; }
      QStackedWidget *spinStack() const { return p_stack; }
      QStackedWidget *labelStack() const { return p_stack2; }

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QString menuName() const override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;

    private slots:
      void changeView();
      void setList();
      void setBandBin(Pvl &pvl);
      void setDisplay();
      void copyLinkedViewports();
      void copyAllViewports();

    private:
      void copyTo(MdiCubeViewport *vp);

      QRadioButton *p_rgbButton;
      QRadioButton *p_blackwhiteButton;
      QSpinBox *p_graySpin;
      QSpinBox *p_redSpin;
      QSpinBox *p_grnSpin;
      QSpinBox *p_bluSpin;
      QLabel *p_grayDisplay;
      QLabel *p_redDisplay;
      QLabel *p_greenDisplay;
      QLabel *p_blueDisplay;
      QComboBox *p_comboBox;
      QStackedWidget *p_stack;
      QStackedWidget *p_stack2;
      QPointer<MdiCubeViewport> p_cvp;  //!< A closed viewport reads as null.
      int p_bands;
      Pvl p_pvl;
      QStringList p_lineEditValueList;
  };
}

#endif
