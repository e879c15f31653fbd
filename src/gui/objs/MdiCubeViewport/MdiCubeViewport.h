#ifndef MdiCubeViewport_h
#define MdiCubeViewport_h

#include <QList>
#include <QPointer>

#include "CubeViewport.h"

namespace Orva {
  class Tool;

  /**
   * The cube viewport of a workspace sub-window. It keeps the tools
   * registered with it and lets each draw its overlay after the picture,
   * tells them when the displayed bands change, forwards its buffers'
   * requests for a new stretch as requestRestretch, and carries a linked
   * flag shown as the sub-window's icon.
   */
  class MdiCubeViewport : public CubeViewport {
      Q_OBJECT

    public:
      MdiCubeViewport(Cube *cube, CubeDataThread *cubeData = nullptr, QWidget *parent = nullptr);
      virtual ~MdiCubeViewport();

      void registerTool(Tool *tool);

      //! Whether the viewport moves together with the other linked viewports.
      bool isLinked() const { return p_linked; }

      //! The tools registered with the viewport, in registration order.
      const QList<QPointer<Tool> > &registeredTools() const { return p_toolList; }

      void restretch(ViewportBuffer *buffer) override;

      static QIcon linkedIcon();
      static QIcon unlinkedIcon();

    signals:
      void requestRestretch(MdiCubeViewport *viewport, int band);
      void linkChanging(bool linked);

    public slots:
      void setLinked(bool linked);
      void viewGray(int band) override;
      void viewRGB(int red, int green, int blue) override;

    protected:
      void paintEvent(QPaintEvent *event) override;

    private:
      bool p_linked;
      QList<QPointer<Tool> > p_toolList;  //!< A deleted tool reads as null and is skipped.
  };

  //! Does nothing; kept for programs that call it when a viewport opens.
  void newViewportOpened(CubeViewport *viewport);
}

#endif
