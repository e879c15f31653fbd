#include "MosaicTool.h"

#include <QAction>
#include <QActionGroup>
#include <QDoubleValidator>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QValidator>
#include <QWidget>

#include "Filename.h"
#include "iException.h"
#include "MosaicSceneWidget.h"
#include "ToolPad.h"

namespace Orva {

  /**
   * An inactive tool of the scene widget (its Qt parent). Every mouse signal
   * of the widget reaches the hook of the same name, and every change of the
   * active state reaches updateTool().
   */
  MosaicTool::MosaicTool(MosaicSceneWidget *scene)
      : QObject(scene), m_widget(scene), m_active(false), m_primaryAction(nullptr),
        m_toolBarAction(nullptr) {
    connect(this, SIGNAL(activated(bool)), this, SLOT(updateTool()));

    if (scene) {
      connect(scene, SIGNAL(mouseEnter()), this, SLOT(mouseEnter()));
      connect(scene, SIGNAL(mouseLeave()), this, SLOT(mouseLeave()));
      connect(scene, SIGNAL(mouseMove(QPointF)), this, SLOT(mouseMove(QPointF)));
      connect(scene, SIGNAL(mouseDoubleClick(QPointF)), this, SLOT(mouseDoubleClick(QPointF)));
      connect(scene, SIGNAL(mouseButtonPress(QPointF, Qt::MouseButton)),
              this, SLOT(mouseButtonPress(QPointF, Qt::MouseButton)));
      connect(scene, SIGNAL(mouseButtonRelease(QPointF, Qt::MouseButton)),
              this, SLOT(mouseButtonRelease(QPointF, Qt::MouseButton)));
      connect(scene, SIGNAL(mouseWheel(QPointF, int)), this, SLOT(mouseWheel(QPointF, int)));
      connect(scene, SIGNAL(rubberBandComplete(QRectF, Qt::MouseButton)),
              this, SLOT(rubberBandComplete(QRectF, Qt::MouseButton)));
    }
  }

  MosaicTool::~MosaicTool() {
    delete m_toolBarAction;
    m_toolBarAction = nullptr;
  }

  //! Tools add nothing to menus by default.
  void MosaicTool::addTo(QMenu *) {
  }

  /**
   * Joins the pad's exclusive group with the primary action, checked when
   * the tool is already active; a tool without primary action stays out.
   */
  void MosaicTool::addTo(ToolPad *toolPad) {
    if (!m_primaryAction) {
      m_primaryAction = getPrimaryAction();
      if (!m_primaryAction) return;
      m_primaryAction->setCheckable(true);
      m_primaryAction->setChecked(m_active);
    }
    connect(m_primaryAction, SIGNAL(toggled(bool)), this, SLOT(activate(bool)));
    m_primaryAction->setCheckable(true);
    toolPad->actionGroup()->addAction(m_primaryAction);
    toolPad->addAction(m_primaryAction);
  }

  //! Adds the tool-bar widget once, hidden until the tool is active.
  void MosaicTool::addTo(QToolBar *toolBar) {
    if (m_toolBarAction) return;
    QWidget *widget = getToolBarWidget();
    if (!widget) return;
    m_toolBarAction = toolBar->addWidget(widget);
    connect(m_toolBarAction, SIGNAL(destroyed(QObject *)), this, SLOT(toolBarDestroyed(QObject *)));
    disableToolBar();
  }

  QList<QAction *> MosaicTool::getViewActions() {
    return QList<QAction *>();
  }

  /**
   * Tools that name a project object must write it themselves; others give
   * an empty object "Invalid".
   */
  PvlObject MosaicTool::toPvl() const {
    if (!projectPvlObjectName().empty()) {
      throw iException::Message(iException::ProgrammerError, "Please re-implement toPvl in your tool",
                                "MosaicTool", __LINE__);
    }
    return PvlObject("Invalid");
  }

  void MosaicTool::fromPvl(PvlObject const &) {
    if (!projectPvlObjectName().empty()) {
      throw iException::Message(iException::ProgrammerError,
                                "Please re-implement fromPvl in your tool", "MosaicTool", __LINE__);
    }
  }

  //! Empty: the tool takes no part in project files.
  iString MosaicTool::projectPvlObjectName() const {
    return "";
  }

  //! Changes the active state; the primary action is left as it is.
  void MosaicTool::activate(bool on) {
    if (m_active == on) return;
    if (on) enableToolBar();
    else disableToolBar();
    m_active = on;
    emit activated(on);
  }

  void MosaicTool::updateTool() {
  }

  void MosaicTool::mouseEnter() {
  }

  void MosaicTool::mouseMove(QPointF) {
  }

  void MosaicTool::mouseLeave() {
  }

  void MosaicTool::mouseDoubleClick(QPointF) {
  }

  void MosaicTool::mouseButtonPress(QPointF, Qt::MouseButton) {
  }

  void MosaicTool::mouseButtonRelease(QPointF, Qt::MouseButton) {
  }

  void MosaicTool::mouseWheel(QPointF, int) {
  }

  void MosaicTool::rubberBandComplete(QRectF, Qt::MouseButton) {
  }

  void MosaicTool::toolBarDestroyed(QObject *) {
    m_toolBarAction = nullptr;
  }

  //! An empty widget; tools with fields supply their own.
  QWidget *MosaicTool::getToolBarWidget() {
    return new QWidget();
  }

  void MosaicTool::enableToolBar() {
    if (m_toolBarAction) m_toolBarAction->setVisible(true);
  }

  void MosaicTool::disableToolBar() {
    if (m_toolBarAction) m_toolBarAction->setVisible(false);
  }

  //! The icon "$base/icons/<name>"; empty when the file cannot be read.
  QPixmap MosaicTool::getIcon(iString iconName) const {
    return QPixmap(Filename::ToQt(Filename("$base/icons").Expanded() + "/" + iconName));
  }

  //! Whether a tool-bar field's validator accepts its whole text.
  bool MosaicTool::acceptable(QLineEdit *field) {
    QString text = field->text();
    int pos = 0;
    return field->validator()->validate(text, pos) == QValidator::Acceptable;
  }

  /**
   * Makes the latitude field (-90 to 90) and the longitude field and starts
   * a margin-less tool-bar row with them, each after its label; the caller
   * adds its own widgets and hands the row to toolBarWidgetFrom().
   */
  QHBoxLayout *MosaicTool::latLonToolBarLayout(QPointer<QLineEdit> &latitude,
                                               QPointer<QLineEdit> &longitude) {
    latitude = new QLineEdit;
    latitude->setValidator(new QDoubleValidator(-90.0, 90.0, 99, this));
    longitude = new QLineEdit;
    longitude->setValidator(new QDoubleValidator(this));

    QHBoxLayout *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel("Latitude"));
    layout->addWidget(latitude);
    layout->addWidget(new QLabel("Longitude"));
    layout->addWidget(longitude);
    return layout;
  }

  /**
   * Keeps the tool-bar field at least as wide as its own size hint would be
   * for the widest text (a tool bar short of room squeezes its fields, and
   * they keep room for their widest usual values). The hint is the field's
   * frame, margins and style around room for seventeen 'x' characters; that
   * room gives way to the widest text and the cursor's pixel after it.
   */
  void MosaicTool::holdRoomFor(QLineEdit *field, QString const &widest) {
    QFontMetrics metrics(field->font());
    int hintText = 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    field->setMinimumWidth(field->sizeHint().width() - hintText +
                           metrics.horizontalAdvance(widest) + 1);
  }

  //! Ends the row with a stretch and puts it on a new tool-bar widget.
  QWidget *MosaicTool::toolBarWidgetFrom(QHBoxLayout *layout) {
    layout->addStretch(1);
    QWidget *widget = new QWidget;
    widget->setLayout(layout);
    return widget;
  }
}
