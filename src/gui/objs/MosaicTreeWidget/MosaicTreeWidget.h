#ifndef MosaicTreeWidget_h
#define MosaicTreeWidget_h

#include <QHash>
#include <QItemSelection>
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTreeWidget>

#include "ProgressBar.h"

class QAction;

namespace Orva {

  class CubeDisplayProperties;
  class MosaicTreeWidgetItem;

  /**
   * The mosaic file list tree: named groups at the top level, one row per
   * cube inside a group. Rows and display properties follow each other both
   * ways: check boxes and selections change the properties, property changes
   * made elsewhere change the rows. Groups are arranged through the context
   * menu and by drag and drop; columns are shown and hidden by view actions.
   */
  class MosaicTreeWidget : public QTreeWidget {
      Q_OBJECT

    public:
      MosaicTreeWidget(QWidget *parent = nullptr);
      virtual ~MosaicTreeWidget();

      void addCubes(QList<CubeDisplayProperties *> displays);
      QTreeWidgetItem *addGroup(QString name, int index = -1);
      QList<QAction *> getViewActions();
      void updateViewActs();
      ProgressBar *getProgress();
      QList<CubeDisplayProperties *> selectedDisplays();
      void disableSort();
      void refit();

    protected:
      void mousePressEvent(QMouseEvent *event) override;
      void contextMenuEvent(QContextMenuEvent *event) override;
      void dropEvent(QDropEvent *event) override;
      void selectionChanged(QItemSelection const &selected,
                            QItemSelection const &deselected) override;

    private slots:
      void addGroup();
      void cubeChanged(CubeDisplayProperties *display);
      void cubeDeleted(QObject *display);
      void deleteSelectedGroups();
      void onItemChanged(QTreeWidgetItem *item, int column);
      void onSelectionChanged();
      void renameSelectedGroup();
      void requestCloseSelected();
      void toggleColumnVisible();
      void updateDragAndDropability();

    private:
      void attachRows(QList<QTreeWidgetItem *> const &rows);
      void noteRows(QModelIndex const &parent, int first, int last, bool inserted);
      void noteRow(QTreeWidgetItem *item, bool inserted);
      void indexAllRows();
      void showPendingSelections();
      MosaicTreeWidgetItem *prepCube(CubeDisplayProperties *display);
      //! The first row in tree order of the display at this address, or null.
      MosaicTreeWidgetItem *treeItem(QObject const *key);
      static bool groupInList(QList<QTreeWidgetItem *> items);
      static bool mosaicItemInList(QList<QTreeWidgetItem *> items);

      QList<QAction *> m_viewActs;
      QPointer<ProgressBar> m_progress;
      //! True while a row reads its display, so its item changes are not written back.
      bool m_readingCube;
      //! The cube rows in the tree by the address of their display, and the address of each row.
      QMultiHash<QObject const *, MosaicTreeWidgetItem *> m_rowsByDisplay;
      QHash<MosaicTreeWidgetItem *, QObject const *> m_displayOfRow;
      //! Rows whose cube's selection changed during a bulk change, in order, shown at its end.
      QList<MosaicTreeWidgetItem *> m_pendingRows;
      QSet<MosaicTreeWidgetItem *> m_pendingSet;
      //! The selected group rows and cube rows of the tree.
      QSet<QTreeWidgetItem *> m_selectedGroups;
      QSet<QTreeWidgetItem *> m_selectedCubeRows;
      /**
       * The rows whose cubes the next selection change writes: rows whose
       * selection (or whose group's) changed since, and rows that entered
       * the tree since. All other rows show their cubes already.
       */
      QSet<QTreeWidgetItem *> m_unwritten;
  };
}

#endif
