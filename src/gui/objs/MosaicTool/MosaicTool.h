#ifndef MosaicTool_h
#define MosaicTool_h

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QPointF>
#include <QRectF>

#include "iString.h"
#include "PvlObject.h"

class QAction;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QToolBar;
class QWidget;

namespace Orva {

  class MosaicSceneWidget;
  class ToolPad;

  /**
   * The base of the mosaic scene's tools. A tool receives every mouse signal
   * of its scene widget (active or not), offers one checkable action for the
   * tool pad whose toggling activates it, a tool-bar widget shown only while
   * it is active, and an optional named object in project files.
   */
  class MosaicTool : public QObject {
      Q_OBJECT

    public:
      MosaicTool(MosaicSceneWidget *scene);
      virtual ~MosaicTool();

      virtual void addTo(QMenu *menu);
      virtual void addTo(ToolPad *toolPad);
      virtual void addTo(QToolBar *toolBar);

      virtual QList<QAction *> getViewActions();

      virtual PvlObject toPvl() const;
      virtual void fromPvl(PvlObject const &obj);
      virtual iString projectPvlObjectName() const;

      //! Whether the tool is active.
      bool isActive() const { return m_active; }
      //! The scene widget the tool works on.
      MosaicSceneWidget *getWidget() const { return m_widget; }

    signals:
      void activated(bool);

    public slots:
      void activate(bool);

    protected slots:
      virtual void updateTool();
      virtual void mouseEnter();
      virtual void mouseMove(QPointF);
      virtual void mouseLeave();
      virtual void mouseDoubleClick(QPointF);
      virtual void mouseButtonPress(QPointF, Qt::MouseButton);
      virtual void mouseButtonRelease(QPointF, Qt::MouseButton);
      virtual void mouseWheel(QPointF, int);
      virtual void rubberBandComplete(QRectF, Qt::MouseButton);
      void toolBarDestroyed(QObject *);

    public:
      //! The tool's action for the tool pad, or null when it has none.
      virtual QAction *getPrimaryAction() = 0;
      virtual QWidget *getToolBarWidget();

    protected:
      void enableToolBar();
      void disableToolBar();
      QPixmap getIcon(iString iconName) const;
      static bool acceptable(QLineEdit *field);
      QHBoxLayout *latLonToolBarLayout(QPointer<QLineEdit> &latitude,
                                       QPointer<QLineEdit> &longitude);
      static QWidget *toolBarWidgetFrom(QHBoxLayout *layout);
      static void holdRoomFor(QLineEdit *field, QString const &widest);

    private:
      MosaicSceneWidget *m_widget;
      bool m_active;
      QAction *m_primaryAction;
      QAction *m_toolBarAction;
  };
}

#endif
