#ifndef MosaicSceneWidget_h
#define MosaicSceneWidget_h

#include <QHash>
#include <QList>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include "ProgressBar.h"
#include "PvlObject.h"

class QAction;
class QGraphicsRectItem;
class QGraphicsScene;
class QMenu;
class QMessageBox;
class QPoint;
class QRubberBand;
class QStatusBar;
class QToolBar;

namespace Orva {

  class CubeDisplayProperties;
  class MosaicGraphicsView;
  class MosaicSceneItem;
  class MosaicSceneProject;
  class MosaicTool;
  class Projection;
  class PvlGroup;
  class ToolPad;

  /**
   * The scene of the mosaic program: one MosaicSceneItem per cube, drawn in
   * one map projection at scene point (x, -y) for projection point (x, y).
   * It keeps the items' stacking order and the scene rectangle, fits its
   * view, turns the scene's mouse and wheel events into signals for its
   * tools and shows the items' tool tips. A widget is a world view until
   * addTo(QToolBar *) makes it the primary scene.
   */
  class MosaicSceneWidget : public QWidget {
      Q_OBJECT

    public:
      MosaicSceneWidget(QStatusBar *status, QWidget *parent = nullptr);
      virtual ~MosaicSceneWidget();

      //! The graphics scene.
      QGraphicsScene *getScene() const { return m_graphicsScene; }
      //! The view of the scene.
      MosaicGraphicsView *getView() const { return m_graphicsView; }
      //! The scene's projection; null before the first cube.
      Projection *getProjection() const { return m_projection; }
      //! Whether this is the primary scene, whose tools the user works with.
      bool userHasTools() const { return m_userToolControl; }
      //! Whether the items may be selected.
      bool cubesSelectable() const { return m_cubesSelectable; }
      //! The widget's progress bar, without parent until a window places it.
      ProgressBar *getProgress() const { return m_progress; }
      //! The scene's tools in tool order.
      QList<MosaicTool *> tools() const { return m_tools; }

      void addTo(ToolPad *toolPad);
      void addTo(QMenu *menu);
      void addTo(QToolBar *toolBar);
      void addToPermanent(QToolBar *toolBar);
      QList<QAction *> getViewActions();
      void enableRubberBand(bool enable);
      void createReferenceFootprint();

      MosaicSceneItem *addCube(CubeDisplayProperties *display);
      MosaicSceneItem *cubeToMosaic(CubeDisplayProperties *display);
      QList<CubeDisplayProperties *> cubeDisplays();
      QStringList cubeFilenames();
      QList<CubeDisplayProperties *> getSelectedCubes() const;
      QList<MosaicSceneItem *> items() const { return m_mosaicItems; }

      void blockSelectionChange(bool block);

      double maximumZ();
      double minimumZ();
      MosaicSceneItem *getNextItem(MosaicSceneItem *item, bool up);
      static bool zOrderGreaterThan(MosaicSceneItem *first, MosaicSceneItem *second);

      QRectF cubesBoundingRect() const;
      void recalcSceneRect();

      PvlGroup createInitialProjection(CubeDisplayProperties *display);
      void setProjection(PvlGroup const &mapping);
      static Projection *createProjection(PvlGroup const &mapping);
      void reprojectItems();

      bool eventFilter(QObject *obj, QEvent *event) override;

      // Help pages for the mosaic program's help dialog; each is a new page the caller owns,
      // with a picture of the given widget (when not null).
      static QWidget *getLongHelp(QWidget *mosaicSceneContainer = nullptr);
      static QWidget *getPreviewHelp(QWidget *worldViewContainer = nullptr);
      static QWidget *getMapHelp(QWidget *mapContainer = nullptr);
      static QWidget *getControlNetHelp(QWidget *cnetContainer = nullptr);
      static QWidget *getGridHelp(QWidget *gridContainer = nullptr);

      // The scene's project object and exports (held by its MosaicSceneProject child).
      PvlObject toPvl() const;
      void preloadFromPvl(PvlObject const &project);
      void fromPvl(PvlObject const &project);
      QList<QAction *> getExportActions();

    signals:
      void mouseEnter();
      void mouseMove(QPointF);
      void mouseLeave();
      void mouseDoubleClick(QPointF);
      void mouseButtonPress(QPointF, Qt::MouseButton);
      void mouseButtonRelease(QPointF, Qt::MouseButton);
      void mouseWheel(QPointF, int delta);
      void projectionChanged(Projection *);
      void rubberBandComplete(QRectF r, Qt::MouseButton s);
      void visibleRectChanged(QRectF);
      void cubesChanged();

    public slots:
      void addCubes(QList<CubeDisplayProperties *> displays);
      void refit();
      void setCubesSelectable(bool selectable);
      void setProjection(Projection *projection);
      void setOutlineRect(QRectF outline);

    private slots:
      void exportView();
      void saveList();
      void removeMosItem(QObject *item);
      void moveDownOne();
      void moveToBottom();
      void moveUpOne();
      void moveToTop();
      void fitInView();
      void onSelectionChanged();
      void askNewProjection();
      void sendVisibleRectChanged();

    private:
      MosaicSceneWidget(MosaicSceneWidget const &) = delete;
      MosaicSceneWidget &operator=(MosaicSceneWidget const &) = delete;

      MosaicSceneItem *findItem(CubeDisplayProperties *display) const;
      void addUnprojectedCubes();
      void showProjectionError(QString const &errors);
      MosaicSceneProject *projectObject() const;
      void noteZ(double z);
      MosaicSceneItem *senderItem();
      static QRectF widened(QRectF r);
      QRectF itemsBoundingRect() const;
      QRectF shownOutline() const;
      void showOutline();

      bool m_cubesSelectable;
      bool m_customRubberBandEnabled;
      QRubberBand *m_customRubberBand;
      QPoint *m_rubberBandOrigin;
      QGraphicsScene *m_graphicsScene;
      MosaicGraphicsView *m_graphicsView;
      Projection *m_projection;
      QList<MosaicSceneItem *> m_mosaicItems;
      //! Each display's item, for lookups that do not walk the items.
      QHash<CubeDisplayProperties *, MosaicSceneItem *> m_itemOfDisplay;
      //! The items' z range, kept as z values change; recomputed when marked stale.
      double m_maximumZ;
      double m_minimumZ;
      bool m_maximumZStale;
      bool m_minimumZStale;
      QGraphicsRectItem *m_outlineRect;
      //! The outline rectangle last asked for (setOutlineRect), kept while it is shown empty.
      QRectF m_outlineWanted;
      //! The scene rectangle recalcSceneRect() set; the view's fits may have grown the view's.
      QRectF m_sceneRect;
      //! Displays whose cube could not be added because no projection could be made from
      //! it; they are added once the scene has a projection.
      QList<QPointer<CubeDisplayProperties>> m_unprojected;
      QPointer<QMessageBox> m_projectionErrorBox;
      QAction *m_projectionAction;
      QList<MosaicTool *> m_tools;
      QPointer<ProgressBar> m_progress;
      mutable QPointer<MosaicSceneProject> m_project;  //!< made on first use, a child
      bool m_userToolControl;
      bool m_ownProjection;
  };
}

#endif
