#ifndef MosaicSceneProject_h
#define MosaicSceneProject_h

#include <QList>
#include <QObject>

#include "PvlObject.h"

class QAction;

namespace Orva {

  class MosaicSceneWidget;

  /**
   * The primary mosaic scene's part of a mosaic project file, the object
   * "MosaicScene" (projection, view position, the tools' objects in tool
   * order and the cubes' z values), and the scene's exports: a picture of
   * its view and its cube list, topmost first. A child of its scene widget.
   */
  class MosaicSceneProject : public QObject {
      Q_OBJECT

    public:
      MosaicSceneProject(MosaicSceneWidget *scene);

      PvlObject toPvl() const;
      void preloadFromPvl(PvlObject const &project);
      void fromPvl(PvlObject const &project);
      QList<QAction *> getExportActions();

      static QString transformToHex(QTransform const &transform);
      static QTransform hexToTransform(QString const &hex);

    public slots:
      void exportView();
      void saveList();

    private:
      MosaicSceneWidget *m_scene;
  };
}

#endif
