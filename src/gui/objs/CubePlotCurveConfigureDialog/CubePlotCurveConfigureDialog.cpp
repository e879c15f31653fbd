/*
 * Builds and runs the dialog that edits one curve through its controls. The constructor lays out
 * the controls and ends with readSettingsFromCurve(), which copies the curve into them;
 * applySettingsToCurve() copies them back, replots and reads again. Until then a chosen colour
 * lives only in the palette of the colour button, so closing without applying leaves the curve as
 * it was. The curve is held by a QPointer and not owned, so both copying methods first check that
 * it still exists.
 */
#include "CubePlotCurveConfigureDialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <qwt_plot.h>
#include <qwt_symbol.h>

#include "CubePlotCurve.h"

namespace Orva {

  namespace {
    //! Makes every entry whose value equals the given one current; the last match stays.
    void selectValue(QComboBox *combo, int value) {
      // A value missing from the list falls back to the first entry: a pen width of 7 shows as
      // "1".
      combo->setCurrentIndex(0);
      for (int i = 0; i < combo->count(); i++) {
        // The loop must not stop at the first match. Separators have no item data, which toInt()
        // turns into 0, the value of QwtSymbol::Ellipse; Ellipse stands after both separators, so
        // it wins as the last match.
        if (combo->itemData(i).toInt() == value) combo->setCurrentIndex(i);
      }
    }

    // The palette is both the display and the store of the pending colour; applySettingsToCurve()
    // and askUserForColor() read it back from QPalette::Button.
    void setButtonColor(QPushButton *button, QColor const &color) {
      QPalette palette;
      palette.setBrush(QPalette::Button, QBrush(color, Qt::SolidPattern));
      button->setPalette(palette);
    }
  }


  // A null curve is accepted: the controls then keep their initial state and applying does
  // nothing.
  CubePlotCurveConfigureDialog::CubePlotCurveConfigureDialog(CubePlotCurve *curve,
                                                             QWidget *parent)
    : QDialog(parent), m_plotCurve(curve) {
    QWidget *optionsHolder = new QWidget;
    QGridLayout *optionsLayout = new QGridLayout;

    m_nameEdit = new QLineEdit(curve ? curve->title().text() : QString());
    optionsLayout->addWidget(new QLabel("Curve Name: "), 0, 0);
    optionsLayout->addWidget(m_nameEdit, 0, 1);

    m_colorButton = new QPushButton;
    m_colorButton->setFixedWidth(25);
    connect(m_colorButton, SIGNAL(clicked()), this, SLOT(askUserForColor()));
    optionsLayout->addWidget(new QLabel("Color: "), 1, 0);
    optionsLayout->addWidget(m_colorButton, 1, 1);

    m_styleCombo = new QComboBox;
    m_styleCombo->addItem("No Line", (int) Qt::NoPen);
    m_styleCombo->addItem("Solid Line", (int) Qt::SolidLine);
    m_styleCombo->addItem("Dash Line", (int) Qt::DashLine);
    m_styleCombo->addItem("Dot Line", (int) Qt::DotLine);
    m_styleCombo->addItem("Dash Dot Line", (int) Qt::DashDotLine);
    m_styleCombo->addItem("Dash Dot Dot Line", (int) Qt::DashDotDotLine);
    optionsLayout->addWidget(new QLabel("Style:"), 2, 0);
    optionsLayout->addWidget(m_styleCombo, 2, 1);

    m_sizeCombo = new QComboBox;
    // Apply can only write one of these four widths, so a curve with a pen of width 7 gets width 1
    // even if the user never touched the list.
    for (int width = 1; width <= 4; width++) m_sizeCombo->addItem(QString::number(width), width);
    optionsLayout->addWidget(new QLabel("Size:"), 3, 0);
    optionsLayout->addWidget(m_sizeCombo, 3, 1);

    m_symbolCombo = new QComboBox;
    m_symbolCombo->addItem("None", (int) QwtSymbol::NoSymbol);
    m_symbolCombo->addItem("Diamond", (int) QwtSymbol::Diamond);
    m_symbolCombo->addItem("Rectangle", (int) QwtSymbol::Rect);
    m_symbolCombo->addItem("Triangle", (int) QwtSymbol::Triangle);
    // A separator takes up an index of its own, so list positions don't match the symbol values;
    // reading and writing must go through itemData().
    m_symbolCombo->insertSeparator(m_symbolCombo->count());
    m_symbolCombo->addItem("Down Facing Triangle", (int) QwtSymbol::UTriangle);
    m_symbolCombo->addItem("Up Facing Triangle", (int) QwtSymbol::DTriangle);
    m_symbolCombo->addItem("Left Facing Triangle", (int) QwtSymbol::RTriangle);
    m_symbolCombo->addItem("Right Facing Triangle", (int) QwtSymbol::LTriangle);
    m_symbolCombo->insertSeparator(m_symbolCombo->count());
    m_symbolCombo->addItem("Diagonal Cross (X)", (int) QwtSymbol::XCross);
    m_symbolCombo->addItem("Eight-Pointed Star", (int) QwtSymbol::Star1);
    m_symbolCombo->addItem("Ellipse", (int) QwtSymbol::Ellipse);
    m_symbolCombo->addItem("Hexagon", (int) QwtSymbol::Hexagon);
    m_symbolCombo->addItem("Horizontal Line", (int) QwtSymbol::HLine);
    m_symbolCombo->addItem("Plus Sign (+)", (int) QwtSymbol::Cross);
    m_symbolCombo->addItem("Six-Pointed Star", (int) QwtSymbol::Star2);
    m_symbolCombo->addItem("Vertical Line", (int) QwtSymbol::VLine);
    optionsLayout->addWidget(new QLabel("Symbol:"), 4, 0);
    optionsLayout->addWidget(m_symbolCombo, 4, 1);

    // Setting the layout makes the holder the parent of the controls, which were created without
    // one and are deleted with it.
    optionsHolder->setLayout(optionsLayout);

    QWidget *buttonsHolder = new QWidget;
    QHBoxLayout *buttonsLayout = new QHBoxLayout;
    buttonsLayout->addStretch();

    QPushButton *okay = new QPushButton("&Ok");
    okay->setIcon(QIcon::fromTheme("dialog-ok", QIcon()));
    // Slots run in the order they were connected, so the settings are written before close().
    connect(okay, SIGNAL(clicked()), this, SLOT(applySettingsToCurve()));
    connect(okay, SIGNAL(clicked()), this, SLOT(close()));
    buttonsLayout->addWidget(okay);

    QPushButton *apply = new QPushButton("&Apply");
    apply->setIcon(QIcon::fromTheme("dialog-ok-apply", QIcon()));
    connect(apply, SIGNAL(clicked()), this, SLOT(applySettingsToCurve()));
    buttonsLayout->addWidget(apply);

    QPushButton *cancel = new QPushButton("&Cancel");
    cancel->setIcon(QIcon::fromTheme("dialog-cancel", QIcon()));
    connect(cancel, SIGNAL(clicked()), this, SLOT(close()));
    buttonsLayout->addWidget(cancel);

    buttonsHolder->setLayout(buttonsLayout);

    QVBoxLayout *mainLayout = new QVBoxLayout;
    mainLayout->addWidget(optionsHolder);
    mainLayout->addWidget(buttonsHolder);
    setLayout(mainLayout);

    // This has to come last, because it writes to controls created above.
    readSettingsFromCurve();
  }


  CubePlotCurveConfigureDialog::~CubePlotCurveConfigureDialog() {
  }


  void CubePlotCurveConfigureDialog::readSettingsFromCurve() {
    if (!m_plotCurve) return;

    setWindowTitle("Configure " + m_plotCurve->title().text());
    m_nameEdit->setText(m_plotCurve->title().text());
    setButtonColor(m_colorButton, m_plotCurve->pen().color());
    selectValue(m_sizeCombo, m_plotCurve->pen().width());
    selectValue(m_styleCombo, (int) m_plotCurve->pen().style());
    selectValue(m_symbolCombo, (int) m_plotCurve->markerSymbol().style);
  }


  void CubePlotCurveConfigureDialog::applySettingsToCurve() {
    // A deleted curve leaves nothing to change; one on no plot is changed
    // without a replot.
    if (!m_plotCurve) return;

    // Only a changed name turns automatic renaming off; pressing Ok on an untouched name leaves it
    // on.
    if (m_nameEdit->text() != m_plotCurve->title().text()) {
      m_plotCurve->enableAutoRenaming(false);
      m_plotCurve->setTitle(m_nameEdit->text());
    }

    QColor color = m_colorButton->palette().color(QPalette::Button);
    QPen pen(color);
    pen.setWidth(m_sizeCombo->itemData(m_sizeCombo->currentIndex()).toInt());
    pen.setStyle((Qt::PenStyle) m_styleCombo->itemData(m_styleCombo->currentIndex()).toInt());
    m_plotCurve->setPen(pen);
    // The colour is set on the curve as well as in the pen, because the curve keeps a colour of
    // its own that setPen() is not expected to replace.
    m_plotCurve->setColor(color);

    // Starting from the curve's present symbol keeps its other settings; only the style is
    // replaced.
    PlotSymbolStyle symbol = m_plotCurve->markerSymbol();
    symbol.style = (QwtSymbol::Style) m_symbolCombo->itemData(m_symbolCombo->currentIndex()).toInt();
    m_plotCurve->setMarkerSymbol(symbol);

    // Applying also shows a hidden curve, even when no setting was changed.
    m_plotCurve->setVisible(true);
    if (m_plotCurve->plot()) m_plotCurve->plot()->replot();

    // Reading back puts the new name in the window title and shows the values the curve now
    // reports.
    readSettingsFromCurve();
  }


  void CubePlotCurveConfigureDialog::askUserForColor() {
    QColor chosen = QColorDialog::getColor(m_colorButton->palette().color(QPalette::Button), this);
    // QColorDialog returns an invalid colour when it is cancelled, and the button then keeps the
    // old one.
    if (chosen.isValid()) setButtonColor(m_colorButton, chosen);
  }
}
