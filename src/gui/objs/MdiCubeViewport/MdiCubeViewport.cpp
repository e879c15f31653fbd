#include "MdiCubeViewport.h"

#include <QIcon>
#include <QPainter>

#include "Filename.h"
#include "Tool.h"
#include "ViewportBuffer.h"

namespace Orva {

  namespace {
    QIcon iconFile(const char *name) {
      return QIcon(Filename::ToQt(Filename(iString("$base/icons/") + name).Expanded()));
    }
  }

  //! The sub-window icon of a linked viewport, loaded once per process.
  QIcon MdiCubeViewport::linkedIcon() {
    static QIcon icon = iconFile("linked.png");
    return icon;
  }

  //! The sub-window icon of a viewport that is not linked, loaded once per process.
  QIcon MdiCubeViewport::unlinkedIcon() {
    static QIcon icon = iconFile("unlinked.png");
    return icon;
  }

  MdiCubeViewport::MdiCubeViewport(Cube *cube, CubeDataThread *cubeData, QWidget *parent)
    : CubeViewport(cube, cubeData, parent), p_linked(false) {
    if (parentWidget()) parentWidget()->setWindowIcon(unlinkedIcon());
  }

  MdiCubeViewport::~MdiCubeViewport() {}

  void MdiCubeViewport::registerTool(Tool *tool) {
    p_toolList.append(tool);
  }

  /**
   * Links or unlinks the viewport and shows it as the sub-window's icon; a
   * viewport outside a sub-window (no parent's parent) stays as it is.
   */
  void MdiCubeViewport::setLinked(bool linked) {
    if (!parentWidget() || !parentWidget()->parentWidget()) return;
    bool old = p_linked;
    p_linked = linked;
    parentWidget()->parentWidget()->setWindowIcon(linked ? linkedIcon() : unlinkedIcon());
    if (old != linked) emit linkChanging(linked);
  }

  void MdiCubeViewport::viewGray(int band) {
    CubeViewport::viewGray(band);
    for (Tool *tool : p_toolList) {
      if (tool) tool->updateTool();
    }
  }

  void MdiCubeViewport::viewRGB(int red, int green, int blue) {
    CubeViewport::viewRGB(red, green, blue);
    for (Tool *tool : p_toolList) {
      if (tool) tool->updateTool();
    }
  }

  //! Asks the tools for a new stretch of the colour slot the buffer fills.
  void MdiCubeViewport::restretch(ViewportBuffer *buffer) {
    if (!buffer) return;
    if (buffer == grayBuffer()) emit requestRestretch(this, 0);
    else if (buffer == redBuffer()) emit requestRestretch(this, 1);
    else if (buffer == greenBuffer()) emit requestRestretch(this, 2);
    else if (buffer == blueBuffer()) emit requestRestretch(this, 3);
  }

  //! Draws the picture, then every registered tool's overlay on top of it.
  void MdiCubeViewport::paintEvent(QPaintEvent *event) {
    CubeViewport::paintEvent(event);
    QPainter painter(viewport());
    painter.drawPixmap(0, 0, pixmap());
    emit viewportUpdated();
    for (Tool *tool : p_toolList) {
      if (tool) tool->paintViewport(this, &painter);
    }
    painter.end();
  }

  void newViewportOpened(CubeViewport *) {}
}
