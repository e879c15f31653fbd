/*
 * Wraps a tree of cubes sorted into groups and saves, restores and exports its arrangement. Adding
 * cubes, the view actions and the progress bar are passed straight to the tree, which holds all of
 * the list's state. toPvl and fromPvl mirror each other: both walk the same column range and use
 * the same keyword names, so a change to one needs the same change in the other. Restoring only
 * rearranges rows that are already in the tree, so the cubes have to be added before fromPvl is
 * called.
 */
#include "MosaicFileListWidget.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

#include "CubeDisplayProperties.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "MosaicProjectName.h"
#include "MosaicTreeWidget.h"
#include "MosaicTreeWidgetItem.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "FileDialog.h"

namespace Orva {

  namespace {
    //! The project keyword of a column's visibility: its name + "Visible", blanks as underscores.
    std::string visibilityKeyword(int column) {
      // A column titled "Two Words" gives "Two_WordsVisible". toPvl writes under this keyword and
      // fromPvl looks it up again, so renaming a column title also changes the keyword expected in
      // saved projects.
      iString name(MosaicTreeWidgetItem::treeColumnToString(
                       static_cast<MosaicTreeWidgetItem::TreeColumn>(column)).toStdString() +
                   "Visible");
      name.Convert(" ", '_');
      return name;
    }

    //! The cube rows of a group, in row order.
    QList<MosaicTreeWidgetItem *> cubeRows(QTreeWidgetItem *group) {
      QList<MosaicTreeWidgetItem *> rows;
      for (int r = 0; r < group->childCount(); r++) {
        // The item type is what makes the static_cast valid; children of any other type are left
        // out.
        if (group->child(r)->type() == QTreeWidgetItem::UserType) {
          rows << static_cast<MosaicTreeWidgetItem *>(group->child(r));
        }
      }
      return rows;
    }

    QLabel *wrappedLabel(QString const &text) {
      QLabel *label = new QLabel(text);
      // Without wrapping, a long paragraph would make the label as wide as its whole text.
      label->setWordWrap(true);
      return label;
    }
  }

  // The settings argument is unnamed and unused; nothing is read from it here.
  MosaicFileListWidget::MosaicFileListWidget(QSettings &, QWidget *parent) : QWidget(parent) {
    m_tree = new MosaicTreeWidget;

    QHBoxLayout *layout = new QHBoxLayout;
    layout->addWidget(m_tree);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tree was created without a parent. Installing the layout makes it a child of this
    // widget, which then deletes it.
    setLayout(layout);

    setWhatsThis("This is the mosaic file list. Opened cubes show up here. You can arrange your "
                 "cubes into groups (that you name) to help keep track of them. Also, you can "
                 "configure multiple files at once. Finally, you can sort your files by any of the "
                 "visible columns (use the view menu to show/hide columns of data).");
  }

  MosaicFileListWidget::~MosaicFileListWidget() {
  }

  void MosaicFileListWidget::addCubes(QList<CubeDisplayProperties *> displays) {
    m_tree->addCubes(displays);
  }

  QList<QAction *> MosaicFileListWidget::getViewActions() {
    return m_tree->getViewActions();
  }

  //! A new "Save Entire Cube List" action on every call, owned by this widget.
  QList<QAction *> MosaicFileListWidget::getExportActions() {
    QAction *save = new QAction(this);
    save->setText("Save Entire Cube List (ordered by &file list/groups)...");
    connect(save, SIGNAL(triggered()), this, SLOT(saveList()));
    return QList<QAction *>() << save;
  }

  ProgressBar *MosaicFileListWidget::getProgress() {
    return m_tree->getProgress();
  }

  //! Writes the file names of all cubes, group by group, one per line.
  void MosaicFileListWidget::saveList() {
    QString output = QFileDialog::getSaveFileName(
        parentWidget(), "Choose output file", QDir::currentPath() + "/files.lis",
        "List File (*.lis);;Text File (*.txt);;All Files (*.*)");
    // The dialog returns an empty name when the user cancels, and then nothing is written.
    if (output.isEmpty()) return;

    QStringList lines;
    for (int g = 0; g < m_tree->topLevelItemCount(); g++) {
      for (MosaicTreeWidgetItem *row : cubeRows(m_tree->topLevelItem(g))) {
        // Rows without a display have no file name to give and are skipped. The name goes out as
        // the display reports it, whereas toPvl passes it through MosaicProjectName first.
        if (row->cubeDisplay()) lines << row->cubeDisplay()->fileName();
      }
    }
    FileDialog::writeLines(output, lines);
  }

  //! The object "MosaicFileList": column visibility, sort column and the groups with their cubes.
  PvlObject MosaicFileListWidget::toPvl() const {
    PvlObject output("MosaicFileList");

    // The range stops before BlankColumn. fromPvl asks for a keyword for each column in this same
    // range.
    for (int column = MosaicTreeWidgetItem::FootprintColumn;
         column < MosaicTreeWidgetItem::BlankColumn; column++) {
      // The hidden flag is inverted: a hidden column is stored as 0 and a shown one as 1.
      output.AddKeyword(
          PvlKeyword(visibilityKeyword(column), iString(m_tree->isColumnHidden(column) ? 0 : 1)));
    }
    // Only the column is stored, not the direction of the sort; fromPvl sorts ascending.
    output.AddKeyword(PvlKeyword("SortColumn", iString(m_tree->sortColumn())));

    for (int g = 0; g < m_tree->topLevelItemCount(); g++) {
      QTreeWidgetItem *group = m_tree->topLevelItem(g);
      PvlObject groupObject(group->text(MosaicTreeWidgetItem::NameColumn).toStdString());
      // Expansion is a property of the view, so a group that belongs to no tree is recorded as
      // "No".
      groupObject.AddKeyword(PvlKeyword(
          "Expanded", (group->treeWidget() && group->isExpanded()) ? "Yes" : "No"));
      for (MosaicTreeWidgetItem *row : cubeRows(group)) {
        if (row->cubeDisplay()) {
          // Each cube adds another keyword of the same name "Cube", in row order, which is why
          // fromPvl walks the keywords by index instead of looking them up by name.
          groupObject.AddKeyword(
              PvlKeyword("Cube", Filename::ToStd(MosaicProjectName::of(row->cubeDisplay()->fileName()))));
        }
      }
      output.AddObject(groupObject);
    }
    return output;
  }

  /**
   * Restores the tree from an object "MosaicFileList". Rows never leave the
   * tree: when the object does not place every cube, the rest go into the
   * first group before the error is raised.
   */
  void MosaicFileListWidget::fromPvl(PvlObject &object) {
    if (object.Name() != "MosaicFileList") {
      throw iException::Message(iException::IoError,
                                "Unable to read mosaic file's list widget settings from Pvl",
                                "MosaicFileListWidget", __LINE__);
    }

    for (int column = MosaicTreeWidgetItem::FootprintColumn;
         column < MosaicTreeWidgetItem::BlankColumn; column++) {
      // Any value other than 0 shows the column. The columns and the sort column are read before
      // the groups are taken apart, so an error raised here leaves every row in its group.
      int visible = object.FindKeyword(visibilityKeyword(column))[0].ToInteger();
      m_tree->setColumnHidden(column, visible == 0);
    }
    // Called after the loop, when the visibility of all the columns is final.
    m_tree->updateViewActs();

    int sortColumn = object.FindKeyword("SortColumn")[0].ToInteger();
    m_tree->sortItems(sortColumn, Qt::AscendingOrder);

    QList<QTreeWidgetItem *> pool;
    while (m_tree->topLevelItemCount()) {
      QTreeWidgetItem *group = m_tree->takeTopLevelItem(0);
      // The children must be detached before the group is deleted, because a tree item deletes its
      // children with it. Two groups of 2 and 3 rows leave a pool of 5 that no tree owns until the
      // rows are added again.
      pool += group->takeChildren();
      delete group;
    }

    // Puts the rows no keyword placed into the first group, making one when there is none.
    auto placeRest = [this, &pool]() {
      if (pool.isEmpty()) return;
      if (m_tree->topLevelItemCount() == 0) {
        // The count is 0 here, so the new group is named "Group1".
        m_tree->addGroup("Group" + QString::number(m_tree->topLevelItemCount() + 1), -1);
      }
      // One at a time: a sorting tree would insert a whole list in reverse.
      for (QTreeWidgetItem *row : pool) m_tree->topLevelItem(0)->addChild(row);
      // The tree owns these rows now, so the pool must not keep pointers to them.
      pool.clear();
    };

    try {
      for (int i = 0; i < object.Objects(); i++) {
        PvlObject &groupObject = object.Object(i);
        QTreeWidgetItem *group = m_tree->addGroup(QString::fromStdString(groupObject.Name()), -1);
        // The keyword is optional; without it the group stays as addGroup left it.
        if (groupObject.HasKeyword("Expanded")) {
          // Only the exact text "No" collapses the group; any other value expands it.
          group->setExpanded(std::string(groupObject.FindKeyword("Expanded")[0]) != "No");
        }
        for (int k = 0; k < groupObject.Keywords(); k++) {
          PvlKeyword &keyword = groupObject[k];
          if (!PvlKeyword::StringEqual(keyword.Name(), "Cube")) continue;
          // takeItem removes the row from the pool, so each row is placed once. If a project lists
          // one file twice and the pool has a single row for it, the second lookup throws.
          group->addChild(takeItem(Filename::ToQt(keyword[0]), pool));
        }
      }
    }
    catch (iException &) {
      // Groups built so far are kept and the unplaced rows join the first of them. For example, if
      // the third of five cubes is not found, two are in place and the other three rows go to the
      // first group. The original error then continues to the caller.
      placeRest();
      throw;
    }

    // Reached when every listed cube was found but the tree held more cubes than the object lists.
    // The tree is complete again by the time the error is raised.
    if (!pool.isEmpty()) {
      placeRest();
      throw iException::Message(iException::ProgrammerError,
                                "Mosaic file list did not have a location for all of the cubes. "
                                "Putting them in the first group",
                                "MosaicFileListWidget", __LINE__);
    }
  }

  //! Takes the first cube row of exactly that file name out of the list.
  QTreeWidgetItem *MosaicFileListWidget::takeItem(QString fileName,
                                                  QList<QTreeWidgetItem *> &rows) {
    for (int i = 0; i < rows.size(); i++) {
      if (rows[i]->type() != QTreeWidgetItem::UserType) continue;
      MosaicTreeWidgetItem *row = static_cast<MosaicTreeWidgetItem *>(rows[i]);
      // Returning at once matters, since takeAt shifts the later indexes. With two rows of the
      // same file name, the earlier one is taken and the other stays for a later call. If nothing
      // matches, the list is unchanged when the error is thrown.
      if (row->cubeDisplay() && row->cubeDisplay()->fileName() == fileName) return rows.takeAt(i);
    }
    throw iException::Message(iException::ProgrammerError,
                              "Cannot find a cube in tree with filename matching [" +
                                  Filename::ToStd(fileName) + "]",
                              "MosaicFileListWidget", __LINE__);
  }

  /**
   * The help page of the file list, with a picture of the given widget, or of
   * a fresh file list when there is none.
   */
  QWidget *MosaicFileListWidget::getLongHelp(QWidget *fileListContainer) {
    // The page has no parent, so the caller takes ownership of it.
    QScrollArea *page = new QScrollArea;
    QWidget *content = new QWidget;
    QVBoxLayout *layout = new QVBoxLayout;
    // Keeps the content at the size its layout asks for, so the scroll area scrolls it instead of
    // squeezing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    content->setLayout(layout);

    QLabel *heading = new QLabel("<h2>Mosaic File List</h2>");
    layout->addWidget(heading);

    QPixmap picture;
    if (fileListContainer) {
      // The picture fits inside 500 by 200 with its proportions kept: a widget of 1000 by 800
      // becomes 250 by 200.
      picture = fileListContainer->grab().scaled(500, 200, Qt::KeepAspectRatio,
                                                 Qt::SmoothTransformation);
    }
    else {
      QSettings settings;
      // The sample lives only in this block and is never shown; grab renders it into the pixmap,
      // which outlives it.
      MosaicFileListWidget sample(settings);
      sample.resize(500, 200);
      picture = sample.grab();
    }
    QLabel *pictureLabel = new QLabel;
    pictureLabel->setPixmap(picture);
    layout->addWidget(pictureLabel);

    layout->addWidget(wrappedLabel(
        "<p>The mosaic file list is designed to help you organize your files and change many "
        "of them at once. Select several images or groups and right-click them to see what "
        "you can do with all of them together.</p>"
        "<h3>Groups</h3>"
        "<p>Every cube is inside a group. Double-click a group's name to edit it. Move cubes, "
        "one or several at a time, between groups by dragging and dropping them. Right-click a "
        "group's name to change all of the cubes in that group. Add a group by right-clicking "
        "the white space below the last cube, or an existing group.</p>"
        "<h3>Columns</h3>"
        "<p>Show and hide columns through the View menu. The columns show data and statistics "
        "of each cube; some of them stay empty unless geomreport was run on the cube before it "
        "was opened.</p>"
        "<h3>Sorting</h3>"
        "<p>Click a column title to sort the cubes within each group by that column; click it "
        "again to reverse the order. Drop a cube between two others to move it there.</p>"));
    layout->addStretch();

    // The scroll area takes ownership of the content. The layout has to be set on the content
    // before this call, or the content would not become visible.
    page->setWidget(content);
    return page;
  }
}
