#include "MosaicTreeWidget.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QItemSelection>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>

#include "CubeDisplayProperties.h"
#include "iException.h"
#include "MosaicTreeWidgetItem.h"
#include "ProgressBar.h"

namespace Orva {

  namespace {
    //! Rows are attached to their group whenever more than this many are pending.
    constexpr int RowBatch = 500;

    //! The cube row of an item, or null for a group row.
    MosaicTreeWidgetItem *cubeRow(QTreeWidgetItem *item) {
      if (!item || item->type() != QTreeWidgetItem::UserType) return nullptr;
      return static_cast<MosaicTreeWidgetItem *>(item);
    }

    //! The first cube row, in tree order, whose display is the object at this address.
    MosaicTreeWidgetItem *rowOf(QTreeWidget *tree, QObject const *display) {
      for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        MosaicTreeWidgetItem *row = cubeRow(*it);
        if (row && static_cast<QObject const *>(row->cubeDisplay()) == display) return row;
      }
      return nullptr;
    }
  }

  MosaicTreeWidget::MosaicTreeWidget(QWidget *parent)
      : QTreeWidget(parent), m_progress(nullptr), m_readingCube(false) {
    addGroup("Group1", -1);

    QStringList header;
    for (int column = MosaicTreeWidgetItem::NameColumn;
         column < MosaicTreeWidgetItem::BlankColumn; column++) {
      header << MosaicTreeWidgetItem::treeColumnToString(
          static_cast<MosaicTreeWidgetItem::TreeColumn>(column));
    }
    setHeaderLabels(header);
    // The blank column exists so that sorting by it keeps the built order.
    setColumnCount(MosaicTreeWidgetItem::BlankColumn + 1);
    for (int column = MosaicTreeWidgetItem::ImageColumn;
         column <= MosaicTreeWidgetItem::BlankColumn; column++) {
      setColumnHidden(column, true);
    }

    setContextMenuPolicy(Qt::DefaultContextMenu);
    setSortingEnabled(true);
    sortItems(MosaicTreeWidgetItem::NameColumn, Qt::AscendingOrder);

    connect(this, SIGNAL(itemSelectionChanged()), this, SLOT(updateDragAndDropability()));
    connect(this, SIGNAL(itemChanged(QTreeWidgetItem *, int)),
            this, SLOT(onItemChanged(QTreeWidgetItem *, int)));
    connect(this, SIGNAL(itemSelectionChanged()), this, SLOT(onSelectionChanged()));

    // The rows are indexed by display as they enter and leave the tree, by whatever way.
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](QModelIndex const &parent, int first, int last) {
              noteRows(parent, first, last, true);
            });
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](QModelIndex const &parent, int first, int last) {
              noteRows(parent, first, last, false);
            });
    connect(model(), &QAbstractItemModel::modelReset, this, [this] { indexAllRows(); });

    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropOverwriteMode(false);

    m_progress = new ProgressBar;
    m_progress->hide();
  }

  MosaicTreeWidget::~MosaicTreeWidget() {
    // The model outlives this part of the tree and reports the rows it deletes.
    disconnect(model(), nullptr, this, nullptr);
    for (QAction *action : actions()) removeAction(action);
    // The bar leaves the status bar the window put it in, unless that went first.
    delete m_progress.data();
  }

  //! The progress bar of addCubes(), without parent and hidden while idle.
  ProgressBar *MosaicTreeWidget::getProgress() {
    return m_progress.data();
  }

  /**
   * Adds one row per display to the first group, attaching the rows in
   * batches; a tree without groups first gets the group "Add Group" makes.
   */
  void MosaicTreeWidget::addCubes(QList<CubeDisplayProperties *> displays) {
    if (topLevelItemCount() == 0) addGroup();

    m_progress->setText("Loading file list");
    m_progress->setRange(0, displays.size() - 1);
    m_progress->setValue(0);
    m_progress->show();

    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < displays.size(); i++) {
      if (MosaicTreeWidgetItem *row = prepCube(displays[i])) pending << row;
      if (pending.size() > RowBatch) {
        attachRows(pending);
        pending.clear();
      }
      m_progress->setValue(m_progress->value() + 1);
      if (i == 0) refit();
    }

    attachRows(pending);
    m_progress->hide();
    refit();
  }

  /**
   * Appends the rows to the first group in one insertion. A sorting tree
   * would insert them one at a time, so sorting is suspended meanwhile and
   * the tree sorted once afterwards by the same column.
   */
  void MosaicTreeWidget::attachRows(QList<QTreeWidgetItem *> const &rows) {
    if (rows.isEmpty()) return;
    bool sorting = isSortingEnabled();
    setSortingEnabled(false);
    topLevelItem(0)->addChildren(rows);
    setSortingEnabled(sorting);
  }

  //! Inserts a group row at a top-level index (negative: at the end).
  QTreeWidgetItem *MosaicTreeWidget::addGroup(QString name, int index) {
    if (index < 0) {
      index = topLevelItemCount();
    }
    else {
      disableSort();
    }

    QTreeWidgetItem *group = new QTreeWidgetItem(QTreeWidgetItem::Type);
    group->setText(MosaicTreeWidgetItem::NameColumn, name);
    insertTopLevelItem(index, group);
    group->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                    Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    group->setExpanded(true);
    verticalScrollBar()->setMaximum(verticalScrollBar()->maximum() + 25);
    return group;
  }

  //! The view actions of the columns 1 to 7, made on the first call.
  QList<QAction *> MosaicTreeWidget::getViewActions() {
    if (m_viewActs.isEmpty()) {
      for (int column = MosaicTreeWidgetItem::FootprintColumn;
           column < MosaicTreeWidgetItem::BlankColumn; column++) {
        QAction *action = new QAction("", this);
        action->setData(column);
        connect(action, SIGNAL(triggered()), this, SLOT(toggleColumnVisible()));
        m_viewActs << action;
      }
      updateViewActs();
    }
    return m_viewActs;
  }

  //! "Show <column> Column" for a hidden column, "Hide <column> Column" for a shown one.
  void MosaicTreeWidget::updateViewActs() {
    for (int i = 0; i < m_viewActs.size(); i++) {
      int column = i + 1;
      QString name = MosaicTreeWidgetItem::treeColumnToString(
          static_cast<MosaicTreeWidgetItem::TreeColumn>(column));
      m_viewActs[i]->setText((isColumnHidden(column) ? "Show " : "Hide ") + name + " Column");
    }
  }

  //! Displays of selected cube rows and of the cube rows of selected groups, in tree order.
  QList<CubeDisplayProperties *> MosaicTreeWidget::selectedDisplays() {
    QList<CubeDisplayProperties *> displays;
    QSet<CubeDisplayProperties *> seen;
    for (int g = 0; g < topLevelItemCount(); g++) {
      QTreeWidgetItem *group = topLevelItem(g);
      for (int r = 0; r < group->childCount(); r++) {
        MosaicTreeWidgetItem *row = cubeRow(group->child(r));
        if (!row || !row->cubeDisplay()) continue;
        if ((row->isSelected() || group->isSelected()) && !seen.contains(row->cubeDisplay())) {
          seen.insert(row->cubeDisplay());
          displays << row->cubeDisplay();
        }
      }
    }
    return displays;
  }

  //! Sorts by the blank column, which keeps the order rows were placed in.
  void MosaicTreeWidget::disableSort() {
    sortItems(MosaicTreeWidgetItem::BlankColumn, Qt::AscendingOrder);
  }

  void MosaicTreeWidget::refit() {
    for (int column = MosaicTreeWidgetItem::NameColumn;
         column < MosaicTreeWidgetItem::BlankColumn; column++) {
      resizeColumnToContents(column);
    }
  }

  //! A right press over no row makes no row current before the usual handling.
  void MosaicTreeWidget::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::RightButton && !itemAt(event->pos())) setCurrentItem(nullptr);
    QTreeWidget::mousePressEvent(event);
  }

  void MosaicTreeWidget::contextMenuEvent(QContextMenuEvent *event) {
    QList<QTreeWidgetItem *> selected = selectedItems();
    bool groups = groupInList(selected);
    bool cubes = mosaicItemInList(selected);

    QMenu menu;
    if (!selected.isEmpty()) {
      QList<CubeDisplayProperties *> displays = selectedDisplays();
      QList<QAction *> displayActs = CubeDisplayProperties::getSupportedDisplayActions(displays);
      QList<QAction *> zoomActs = CubeDisplayProperties::getSupportedZoomActions(displays);
      QList<QAction *> zOrderActs = CubeDisplayProperties::getSupportedZOrderActions(displays);
      menu.addActions(displayActs);
      if (!displayActs.isEmpty() && (!zoomActs.isEmpty() || !zOrderActs.isEmpty())) {
        menu.addSeparator();
      }
      menu.addActions(zoomActs);
      menu.addActions(zOrderActs);
      menu.addSeparator();
    }

    if (cubes && !groups) {
      connect(menu.addAction(selected.size() == 1 ? "Close Cube" : "Close Cubes"),
              SIGNAL(triggered()), this, SLOT(requestCloseSelected()));
    }
    else if (groups && !cubes) {
      if (selected.size() == 1) {
        if (selected.first()->childCount() > 0) {
          connect(menu.addAction("Close Cubes in Group"), SIGNAL(triggered()),
                  this, SLOT(requestCloseSelected()));
        }
        connect(menu.addAction("Rename Group"), SIGNAL(triggered()),
                this, SLOT(renameSelectedGroup()));
        connect(menu.addAction("Insert Group"), SIGNAL(triggered()), this, SLOT(addGroup()));
        connect(menu.addAction("Delete Group"), SIGNAL(triggered()),
                this, SLOT(deleteSelectedGroups()));
      }
      else {
        connect(menu.addAction("Delete Groups"), SIGNAL(triggered()),
                this, SLOT(deleteSelectedGroups()));
      }
    }
    else if (selected.isEmpty()) {
      connect(menu.addAction("Add Group"), SIGNAL(triggered()), this, SLOT(addGroup()));
    }

    if (!cubes) {
      menu.addSeparator();
      menu.addActions(getViewActions());
    }

    menu.exec(event->globalPos());
  }

  /**
   * Moves the current selection to the row under the drop: cube rows go to
   * the top of a group row, or together right after a cube row in selection
   * order; group rows go next to the target group. A selection of both
   * kinds moves nothing. The dragged data is not read.
   */
  void MosaicTreeWidget::dropEvent(QDropEvent *event) {
    QTreeWidgetItem *droppedOn = itemAt(event->pos());
    if (!droppedOn) return;

    disableSort();
    QTreeWidgetItem *target = droppedOn->parent() ? droppedOn->parent() : droppedOn;
    QList<QTreeWidgetItem *> selected = selectedItems();
    bool groups = groupInList(selected);
    bool cubes = mosaicItemInList(selected);

    if (cubes && !groups) {
      int placed = 0;
      for (QTreeWidgetItem *row : selected) {
        if (row == droppedOn) continue;
        QTreeWidgetItem *from = row->parent();
        if (!from) continue;
        from->takeChild(from->indexOfChild(row));
        int at = (droppedOn == target) ? placed : target->indexOfChild(droppedOn) + 1 + placed;
        target->insertChild(at, row);
        row->setSelected(true);
        placed++;
      }
    }
    else if (groups && !cubes) {
      for (QTreeWidgetItem *group : selected) {
        if (group == target) continue;
        int at = indexOfTopLevelItem(target);
        bool expanded = group->isExpanded();
        takeTopLevelItem(indexOfTopLevelItem(group));
        insertTopLevelItem(at, group);
        group->setExpanded(expanded);
        group->setSelected(true);
      }
    }

    // Reported as a copy so that a drag started here does not remove the moved rows.
    event->setDropAction(Qt::CopyAction);
    event->accept();
  }

  //! "Add Group" and "Insert Group": "Group" + (groups + 1), above a single selected group.
  void MosaicTreeWidget::addGroup() {
    QString name = "Group" + QString::number(topLevelItemCount() + 1);
    QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.size() == 1 && selected.first()->type() == QTreeWidgetItem::Type) {
      addGroup(name, indexOfTopLevelItem(selected.first()));
    }
    else {
      addGroup(name, -1);
    }
  }

  /**
   * Shows a change made elsewhere; a row that became selected is scrolled
   * into view. During a bulk change the colour and check boxes are shown at
   * once and the selection at its end, for all rows in one go.
   */
  void MosaicTreeWidget::cubeChanged(CubeDisplayProperties *display) {
    MosaicTreeWidgetItem *row = treeItem(display);
    if (!row) return;

    bool wasSelected = row->isSelected();
    // The row's own item changes would write half-read check boxes back.
    bool reading = m_readingCube;
    m_readingCube = true;
    bool bulk = CubeDisplayProperties::inBulkChange();
    if (bulk) {
      row->updateLook();
    }
    else {
      row->update(false);
    }
    m_readingCube = reading;

    if (bulk) {
      if (m_pendingSet.contains(row)) return;
      if (m_pendingRows.isEmpty()) {
        CubeDisplayProperties::afterBulkChange(this, [this] { showPendingSelections(); });
      }
      m_pendingRows << row;
      m_pendingSet.insert(row);
      return;
    }
    if (!wasSelected && row->isSelected()) scrollToItem(row, QAbstractItemView::EnsureVisible);
  }

  /**
   * Shows the selections of the rows whose cubes changed during a bulk
   * change, row by row in the order of the changes as update(false) would,
   * but changes the tree's selection once, and scrolls to each row that
   * became selected in that order.
   */
  void MosaicTreeWidget::showPendingSelections() {
    QList<MosaicTreeWidgetItem *> rows = m_pendingRows;
    m_pendingRows.clear();
    m_pendingSet.clear();

    // The items whose selected state is to flip.
    QSet<QTreeWidgetItem *> flip;
    auto shown = [&flip](QTreeWidgetItem *item) { return item->isSelected() != flip.contains(item); };
    auto show = [&](QTreeWidgetItem *item, bool selected) {
      if (shown(item) == selected) return;
      if (!flip.remove(item)) flip.insert(item);
    };
    QList<MosaicTreeWidgetItem *> unselected;
    for (MosaicTreeWidgetItem *row : rows) {
      QTreeWidgetItem *group = row->parent();
      if (!row->cubeDisplay() || !group) continue;
      if (!row->isSelected()) unselected << row;
      bool selected = row->cubeDisplay()->getValue(CubeDisplayProperties::Selected).toBool();
      switch (MosaicTreeWidgetItem::selectionChange(selected, shown(row) || shown(group))) {
        case MosaicTreeWidgetItem::SelectRow:
          show(row, true);
          break;
        case MosaicTreeWidgetItem::DeselectRowAndGroup:
          show(row, false);
          show(group, false);
          break;
        case MosaicTreeWidgetItem::KeepSelection:
          break;
      }
    }
    if (flip.isEmpty()) return;

    // Neighbouring rows of one parent flip as one range.
    QMap<QTreeWidgetItem *, QList<int>> rowsOfParent;
    for (QTreeWidgetItem *item : flip) {
      QTreeWidgetItem *parent = item->parent() ? item->parent() : invisibleRootItem();
      rowsOfParent[parent] << indexFromItem(item).row();
    }
    QItemSelection ranges;
    int lastColumn = columnCount() - 1;
    for (auto it = rowsOfParent.begin(); it != rowsOfParent.end(); ++it) {
      QModelIndex parent = it.key() == invisibleRootItem() ? QModelIndex() : indexFromItem(it.key());
      QList<int> &indexes = it.value();
      std::sort(indexes.begin(), indexes.end());
      for (int i = 0; i < indexes.size();) {
        int last = i;
        while (last + 1 < indexes.size() && indexes[last + 1] == indexes[last] + 1) last++;
        ranges.select(model()->index(indexes[i], 0, parent),
                      model()->index(indexes[last], lastColumn, parent));
        i = last + 1;
      }
    }
    selectionModel()->select(ranges, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);

    for (MosaicTreeWidgetItem *row : unselected) {
      if (row->isSelected()) scrollToItem(row, QAbstractItemView::EnsureVisible);
    }
  }

  //! Removes the row of a destroyed display.
  void MosaicTreeWidget::cubeDeleted(QObject *display) {
    // The display is past its own destructor: only its address is compared,
    // with no cast to the display's class.
    MosaicTreeWidgetItem *row = treeItem(display);
    if (!row || !row->parent()) return;
    row->forgetDisplay();
    row->parent()->takeChild(row->parent()->indexOfChild(row));
    delete row;
  }

  //! Closes the selected cubes, then deletes the selected groups with their rows.
  void MosaicTreeWidget::deleteSelectedGroups() {
    requestCloseSelected();
    for (QTreeWidgetItem *item : selectedItems()) {
      if (item->type() == QTreeWidgetItem::Type) delete item;
    }
  }

  void MosaicTreeWidget::onItemChanged(QTreeWidgetItem *item, int) {
    if (m_readingCube) return;
    if (MosaicTreeWidgetItem *row = cubeRow(item)) row->update(true);
  }

  /**
   * Writes the rows into their cubes, in tree order: the rows whose
   * selection or whose group's selection has changed, and the rows that
   * entered the tree, since the last time; every other row shows its cube
   * already, so writing it would change nothing.
   */
  void MosaicTreeWidget::onSelectionChanged() {
    QSet<QTreeWidgetItem *> unwritten;
    unwritten.swap(m_unwritten);
    QList<MosaicTreeWidgetItem *> rows;
    QSet<QTreeWidgetItem *> seen;
    auto add = [&](QTreeWidgetItem *item) {
      MosaicTreeWidgetItem *row = cubeRow(item);
      if (row && !seen.contains(row)) {
        seen.insert(row);
        rows << row;
      }
    };
    for (QTreeWidgetItem *item : unwritten) {
      add(item);
      if (item->type() == QTreeWidgetItem::Type) {
        for (int i = 0; i < item->childCount(); i++) add(item->child(i));
      }
    }

    // Tree order: by group, then by row.
    QHash<QTreeWidgetItem *, int> groupIndex;
    auto place = [&](MosaicTreeWidgetItem *row) {
      QTreeWidgetItem *group = row->parent();
      int g = -1;
      if (group) {
        auto found = groupIndex.find(group);
        if (found == groupIndex.end()) found = groupIndex.insert(group, indexOfTopLevelItem(group));
        g = found.value();
      }
      return std::make_pair(g, indexFromItem(row).row());
    };
    std::vector<std::pair<std::pair<int, int>, MosaicTreeWidgetItem *>> ordered;
    ordered.reserve(rows.size());
    for (MosaicTreeWidgetItem *row : rows) ordered.push_back({place(row), row});
    std::sort(ordered.begin(), ordered.end(),
              [](auto const &a, auto const &b) { return a.first < b.first; });
    for (auto const &entry : ordered) entry.second->update(true);
  }

  /**
   * Notes the rows whose selection changed, for onSelectionChanged() and
   * updateDragAndDropability(), which the tree's itemSelectionChanged()
   * reaches right after.
   */
  void MosaicTreeWidget::selectionChanged(QItemSelection const &selected,
                                          QItemSelection const &deselected) {
    QTreeWidget::selectionChanged(selected, deselected);
    for (QItemSelectionRange const &range : selected) {
      for (int r = range.top(); r <= range.bottom(); r++) {
        QTreeWidgetItem *item = itemFromIndex(range.model()->index(r, 0, range.parent()));
        if (!item) continue;
        m_unwritten.insert(item);
        (item->type() == QTreeWidgetItem::Type ? m_selectedGroups : m_selectedCubeRows).insert(item);
      }
    }
    for (QItemSelectionRange const &range : deselected) {
      for (int r = range.top(); r <= range.bottom(); r++) {
        QTreeWidgetItem *item = itemFromIndex(range.model()->index(r, 0, range.parent()));
        if (!item) continue;
        m_unwritten.insert(item);
        m_selectedGroups.remove(item);
        m_selectedCubeRows.remove(item);
      }
    }
  }

  void MosaicTreeWidget::renameSelectedGroup() {
    QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.size() == 1 && selected.first()->type() == QTreeWidgetItem::Type) {
      editItem(selected.first(), MosaicTreeWidgetItem::NameColumn);
    }
  }

  //! Schedules the displays of selected cubes, and of the cubes of selected groups, for deletion.
  void MosaicTreeWidget::requestCloseSelected() {
    for (CubeDisplayProperties *display : selectedDisplays()) display->deleteLater();
  }

  void MosaicTreeWidget::toggleColumnVisible() {
    QAction *action = qobject_cast<QAction *>(sender());
    if (!action) return;
    int column = action->data().toInt();
    setColumnHidden(column, !isColumnHidden(column));
    if (!m_viewActs.isEmpty()) updateViewActs();
    refit();
  }

  //! Groups and cubes selected together cannot be dragged.
  void MosaicTreeWidget::updateDragAndDropability() {
    setDragDropMode(!m_selectedGroups.isEmpty() && !m_selectedCubeRows.isEmpty() ?
                    QAbstractItemView::NoDragDrop : QAbstractItemView::DragDrop);
  }

  /**
   * Makes and wires the row of one display; a library error is reported on
   * standard error and the cube gets no row.
   */
  MosaicTreeWidgetItem *MosaicTreeWidget::prepCube(CubeDisplayProperties *display) {
    try {
      MosaicTreeWidgetItem *row = new MosaicTreeWidgetItem(display);
      connect(display, SIGNAL(destroyed(QObject *)), this, SLOT(cubeDeleted(QObject *)));
      connect(display, SIGNAL(propertyChanged(CubeDisplayProperties *)),
              this, SLOT(cubeChanged(CubeDisplayProperties *)));
      return row;
    }
    catch (iException &) {
      iException::Report(true);
      return nullptr;
    }
  }

  /**
   * The first cube row of that display, in tree order, or null. The
   * display is only compared by its address: it may be past its destructor.
   */
  MosaicTreeWidgetItem *MosaicTreeWidget::treeItem(QObject const *key) {
    MosaicTreeWidgetItem *found = nullptr;
    int rows = 0;
    for (auto it = m_rowsByDisplay.constFind(key); it != m_rowsByDisplay.cend() && it.key() == key; ++it) {
      if (static_cast<QObject const *>(it.value()->cubeDisplay()) != key) continue;
      found = it.value();
      rows++;
    }
    // Only a display shown in more than one row needs the order of the tree.
    return rows > 1 ? rowOf(this, key) : found;
  }

  //! Indexes or forgets the rows from first to last under the parent, with their own rows.
  void MosaicTreeWidget::noteRows(QModelIndex const &parent, int first, int last, bool inserted) {
    QTreeWidgetItem *parentItem = parent.isValid() ? itemFromIndex(parent) : invisibleRootItem();
    if (!parentItem) return;
    for (int i = first; i <= last; i++) {
      if (QTreeWidgetItem *item = parentItem->child(i)) noteRow(item, inserted);
    }
  }

  void MosaicTreeWidget::noteRow(QTreeWidgetItem *item, bool inserted) {
    for (int i = 0; i < item->childCount(); i++) noteRow(item->child(i), inserted);
    if (inserted) {
      m_unwritten.insert(item);
    }
    else {
      m_unwritten.remove(item);
      m_selectedGroups.remove(item);
      m_selectedCubeRows.remove(item);
    }
    MosaicTreeWidgetItem *row = cubeRow(item);
    if (!row) return;
    if (inserted) {
      if (m_displayOfRow.contains(row)) return;
      QObject const *key = row->cubeDisplay();
      m_displayOfRow.insert(row, key);
      m_rowsByDisplay.insert(key, row);
      return;
    }
    auto it = m_displayOfRow.find(row);
    if (it == m_displayOfRow.end()) return;
    m_rowsByDisplay.remove(it.value(), row);
    m_displayOfRow.erase(it);
    if (m_pendingSet.remove(row)) m_pendingRows.removeOne(row);
  }

  //! Indexes the rows anew after the model has been reset.
  void MosaicTreeWidget::indexAllRows() {
    m_rowsByDisplay.clear();
    m_displayOfRow.clear();
    m_pendingRows.clear();
    m_pendingSet.clear();
    m_selectedGroups.clear();
    m_selectedCubeRows.clear();
    m_unwritten.clear();
    for (int i = 0; i < topLevelItemCount(); i++) noteRow(topLevelItem(i), true);
  }

  bool MosaicTreeWidget::groupInList(QList<QTreeWidgetItem *> items) {
    for (QTreeWidgetItem *item : items) {
      if (item->type() == QTreeWidgetItem::Type) return true;
    }
    return false;
  }

  bool MosaicTreeWidget::mosaicItemInList(QList<QTreeWidgetItem *> items) {
    for (QTreeWidgetItem *item : items) {
      if (item->type() == QTreeWidgetItem::UserType) return true;
    }
    return false;
  }
}
