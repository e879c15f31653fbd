#ifndef CubePlotCurveConfigureDialog_h
#define CubePlotCurveConfigureDialog_h

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace Orva {
  class CubePlotCurve;

  /**
   * Edits one cube plot curve's name, colour, line style, line width and
   * marker symbol. "&Apply" and "&Ok" change the curve at once; "&Cancel"
   * only closes.
   */
  class CubePlotCurveConfigureDialog : public QDialog {
      Q_OBJECT

    public:
      CubePlotCurveConfigureDialog(CubePlotCurve *curve, QWidget *parent = nullptr);
      virtual ~CubePlotCurveConfigureDialog();

    public slots:
      void applySettingsToCurve();
      void readSettingsFromCurve();

    private slots:
      void askUserForColor();

    private:
      QPointer<QLineEdit> m_nameEdit;
      QPointer<QPushButton> m_colorButton;
      QPointer<QComboBox> m_sizeCombo;
      QPointer<QComboBox> m_styleCombo;
      QPointer<QComboBox> m_symbolCombo;
      QPointer<CubePlotCurve> m_plotCurve;
  };
}

#endif
