#ifndef MosaicFileListWidget_h
#define MosaicFileListWidget_h

#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QSettings;
class QTreeWidgetItem;

namespace Orva {

  class CubeDisplayProperties;
  class MosaicTreeWidget;
  class ProgressBar;
  class PvlObject;

  /**
   * The mosaic program's file list: holds the grouped cube tree, writes the
   * cube list file group by group and stores the tree's arrangement as the
   * project object "MosaicFileList".
   */
  class MosaicFileListWidget : public QWidget {
      Q_OBJECT

    public:
      MosaicFileListWidget(QSettings &settings, QWidget *parent = nullptr);
      virtual ~MosaicFileListWidget();

      QList<QAction *> getViewActions();
      QList<QAction *> getExportActions();
      ProgressBar *getProgress();
      PvlObject toPvl() const;
      void fromPvl(PvlObject &object);

      static QWidget *getLongHelp(QWidget *fileListContainer = nullptr);

    public slots:
      void addCubes(QList<CubeDisplayProperties *> displays);

    private slots:
      void saveList();

    private:
      static QTreeWidgetItem *takeItem(QString fileName, QList<QTreeWidgetItem *> &rows);

      MosaicTreeWidget *m_tree;
  };
}

#endif
