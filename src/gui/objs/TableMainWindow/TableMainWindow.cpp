/*
 * Builds a result window whose table columns are grouped under check boxes, and saves and loads
 * the table as comma-separated text. addToTable() inserts columns and records each entry's column
 * range in three parallel lists; a changed check box runs syncColumns(), which shows or hides that
 * range. Signals of the table's model and header keep two per-column lists in step, the width and
 * whether the user set it, and these decide if a new text may widen a column. createTable() has to
 * run before readSettings(), which positions the dock made there, and saved widths are applied as
 * columns are added.
 */
#include "TableMainWindow.h"

#include <algorithm>
#include <iostream>

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QHeaderView>
#include <QHideEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTextStream>

#include "FileDialog.h"

namespace Orva {

  // The parent's window title should be set before this runs, because readSettings() builds the
  // path of the settings file from it.
  TableMainWindow::TableMainWindow(QString title, QWidget *parent)
    : MainWindow(title, parent, Qt::WindowFlags()), p_parent(parent), p_title(title),
      p_dock(nullptr), p_save(nullptr), p_table(nullptr), p_listWidget(nullptr),
      p_currentIndex(0), p_currentRow(0), p_trackListItems(false), p_settings(nullptr),
      p_settingWidth(false) {
    // String-based connections are resolved at run time, so the parent is asked first whether it
    // has the signal. indexOfSignal() gives -1 for a parent without it, such as a plain
    // QMainWindow, and no connection is tried.
    if (parent && parent->metaObject()->indexOfSignal("closeWindow()") >= 0) {
      connect(parent, SIGNAL(closeWindow()), this, SLOT(writeSettings()));
    }
    createTable();
    readSettings();
  }

  TableMainWindow::~TableMainWindow() {
    // The settings object has no QObject parent and is deleted by hand; the table, dock and
    // actions are children of the window and go with it.
    delete p_settings;
  }

  //! The file of the window's own keys: the parent's current title, then the constructor's title.
  QString TableMainWindow::tableSettingsFileName() const {
    return MainWindow::settingsFileName(p_parent->windowTitle(), p_title);
  }

  void TableMainWindow::createTable() {
    setWindowFlags(Qt::Dialog);
    statusBar()->setSizeGripEnabled(true);

    p_table = new QTableWidget(this);
    p_table->setAlternatingRowColors(true);
    setCentralWidget(p_table);
    // Both lists hold one element per table column and start empty like the new table. From here
    // on columnsAdded() and columnsRemoved() keep their length equal to the column count.
    p_columnWidths.clear();
    p_sizedByUser.clear();
    QAbstractItemModel *model = p_table->model();
    // insertColumn() emits this signal before it returns, so the new column already has its place
    // in p_columnWidths when addToTable() calls setWidth(). Without the connection setWidth()
    // would take the column for out of range and do nothing.
    connect(model, &QAbstractItemModel::columnsInserted, this, &TableMainWindow::columnsAdded);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &TableMainWindow::columnsRemoved);
    connect(model, &QAbstractItemModel::dataChanged, this, &TableMainWindow::fitCells);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &TableMainWindow::fitHeadings);
    // The header also emits this when a column is hidden (new width 0) or shown again (old width
    // 0); columnResized() tells these apart from a real change of width.
    connect(p_table->horizontalHeader(), &QHeaderView::sectionResized,
            this, &TableMainWindow::columnResized);

    p_dock = new QDockWidget("Columns", this);
    p_dock->setObjectName("dock");
    p_dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    p_dock->setMinimumWidth(190);
    p_listWidget = new QListWidget(p_dock);
    p_dock->setWidget(p_listWidget);
    addDockWidget(Qt::LeftDockWidgetArea, p_dock, Qt::Vertical);
    connect(p_listWidget, SIGNAL(itemChanged(QListWidgetItem *)), this, SLOT(syncColumns()));
    // The signal sent before the removal is needed: forgetRemovedItems() looks the items up by
    // their row, which works only while they are still in the list.
    connect(p_listWidget->model(), SIGNAL(rowsAboutToBeRemoved(const QModelIndex &, int, int)),
            this, SLOT(forgetRemovedItems(const QModelIndex &, int, int)));
    // QListWidget::clear() resets the model instead of removing rows, so it needs a connection of
    // its own.
    connect(p_listWidget->model(), SIGNAL(modelAboutToBeReset()), this, SLOT(forgetAllItems()));

    menuBar()->clear();
    QMenu *fileMenu = menuBar()->addMenu("&File");
    p_save = new QAction(this);
    p_save->setText("Save...");
    p_save->setShortcut(Qt::CTRL + Qt::Key_S);
    connect(p_save, SIGNAL(triggered()), this, SLOT(saveTable()));
    // There is no file name yet. saveAsTable() and loadTable() enable the action, and cannotOpen()
    // disables it again.
    p_save->setDisabled(true);

    QAction *saveAs = new QAction(this);
    saveAs->setText("Save As...");
    connect(saveAs, SIGNAL(triggered()), this, SLOT(saveAsTable()));

    QAction *load = new QAction(this);
    load->setText("Load...");
    connect(load, SIGNAL(triggered()), this, SLOT(loadTable()));

    QAction *del = new QAction(this);
    del->setText("Delete Selected Row(s)");
    del->setShortcut(Qt::Key_Delete);
    connect(del, SIGNAL(triggered()), this, SLOT(deleteRows()));

    QAction *clear = new QAction(this);
    clear->setText("Clear table");
    connect(clear, SIGNAL(triggered()), this, SLOT(clearTable()));

    QAction *close = new QAction(this);
    close->setText("Close");
    // This hides the window without a Close event, so the settings are written through
    // hideEvent().
    connect(close, SIGNAL(triggered()), this, SLOT(hide()));

    fileMenu->addAction(p_save);
    fileMenu->addAction(saveAs);
    fileMenu->addAction(load);
    fileMenu->addAction(del);
    fileMenu->addAction(clear);
    fileMenu->addAction(close);

    QMenu *viewMenu = menuBar()->addMenu("&View");
    QAction *columns = new QAction(this);
    columns->setText("Columns");
    connect(columns, SIGNAL(triggered()), p_dock, SLOT(show()));
    viewMenu->addAction(columns);

    // The window filters its own events, so eventFilter() sees a Close event before closeEvent()
    // does.
    installEventFilter(this);
  }

  // Adds one column per section of the heading, separated by ":", and one check box for all of
  // them. With one column present, "Sample:Line" and insertAt -1 give startCol 1, two new columns
  // 1 and 2, and endCol 2. An empty section ends the heading, so "A::B" adds just "A".
  void TableMainWindow::addToTable(bool setOn, QString const &heading, QString const &menuText,
                                   int insertAt, Qt::Orientation orientation, QString toolTip) {
    int startCol = p_table->columnCount();
    QStringList sections = heading.split(":");
    int added = 0;
    for (int i = 0; i < sections.size(); i++) {
      if (sections[i].isEmpty()) break;
      // startCol was taken before the loop, so adding i counts the columns this call has already
      // inserted, in both cases.
      int column = insertAt < 0 ? startCol + i : insertAt + i;
      p_table->insertColumn(column);
      // Widths are saved by column number, not by heading: the third column reads "Col2" whatever
      // it is called.
      int width = p_settings ? p_settings->value("Col" + QString::number(column), 100).toInt()
                             : 100;
      // The saved width comes before the heading on purpose. Setting the heading runs
      // fitHeadings(), which may widen the column further; in the other order a small saved width
      // would cut the heading off.
      setWidth(column, width);
      QTableWidgetItem *item = new QTableWidgetItem(sections[i]);
      if (orientation == Qt::Horizontal) p_table->setHorizontalHeaderItem(column, item);
      else p_table->setVerticalHeaderItem(column, item);
      added++;
    }

    // An entry inserted in the middle covers its own new columns; the
    // entries at or after that place move along by as many columns.
    if (insertAt >= 0) {
      // With insertAt 1 and two new columns, an entry that covered 1 to 2 now covers 3 to 4, and
      // the new entry gets 1 to 2.
      startCol = insertAt;
      for (int k = 0; k < p_startColumn.size(); k++) {
        if (p_startColumn[k] >= insertAt) {
          p_startColumn[k] += added;
          p_endColumn[k] += added;
        }
      }
    }
    int endCol = startCol + added - 1;
    // Columns without a menu text belong to no entry, so syncColumns() never touches them and they
    // stay visible.
    if (menuText.isEmpty()) return;

    QListWidgetItem *item = new QListWidgetItem();
    item->setText(menuText);
    item->setToolTip(toolTip.isEmpty() ? heading : toolTip);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    // The list treats a row past its end as its end, so an appended entry comes last: for columns
    // 1 and 2 it asks for row 2 of an empty list and lands in row 0.
    p_listWidget->insertItem(insertAt < 0 ? endCol : insertAt, item);
    // Recorded before its check state is set, so that the re-sync that the
    // change causes already knows the entry's columns.
    p_itemList.append(item);
    // p_itemList, p_startColumn and p_endColumn share one index and must change together. Their
    // order is that in which the entries were added, which can differ from the order of the list's
    // rows.
    p_startColumn.append(startCol);
    p_endColumn.append(endCol);
    // A tracked entry without a saved state starts as asked, so a first window shows its
    // default columns.
    item->setCheckState(setOn ? Qt::Checked : Qt::Unchecked);
    // This has to follow setCheckState(), because the state just set is the default when the file
    // holds none for this entry.
    if (p_trackListItems) readItemSettings(menuText, item);
  }

  //! The entry's saved check state; without one the item keeps the state it has.
  void TableMainWindow::readItemSettings(QString, QListWidgetItem *item) {
    QSettings settings(tableSettingsFileName(), QSettings::NativeFormat);
    int state = settings.value("item-" + item->text(), int(item->checkState())).toInt();
    // Just the full check state, stored as 2, counts as checked; any other number found in the
    // file reads as unchecked.
    item->setCheckState(state == Qt::Checked ? Qt::Checked : Qt::Unchecked);
  }

  void TableMainWindow::setStatusMessage(QString message) {
    statusBar()->showMessage(message);
  }

  void TableMainWindow::showTable() {
    syncColumns();
    if (!p_table) createTable();
    setVisible(true);
  }

  void TableMainWindow::syncColumns() {
    // Check states changed while the window is hidden have no effect on the columns until a later
    // call finds it shown.
    if (isHidden()) return;
    for (int row = 0; row < p_listWidget->count(); row++) {
      QListWidgetItem *item = p_listWidget->item(row);
      // The list row is no index into the range lists, since entries can be inserted in the
      // middle, so the item pointer is looked up.
      int k = p_itemList.indexOf(item);
      if (k < 0) continue;
      bool shown = item->checkState() == Qt::Checked;
      for (int c = p_startColumn[k]; c <= p_endColumn[k]; c++) {
        // Hiding sets the header section to width 0. columnResized() ignores that, so
        // p_columnWidths still knows the column's real width.
        p_table->setColumnHidden(c, !shown);
      }
    }
  }

  // Works like syncColumns() but takes each entry's range as row numbers.
  void TableMainWindow::syncRows() {
    if (isHidden()) return;
    for (int row = 0; row < p_listWidget->count(); row++) {
      QListWidgetItem *item = p_listWidget->item(row);
      int k = p_itemList.indexOf(item);
      if (k < 0) continue;
      bool shown = item->checkState() == Qt::Checked;
      for (int r = p_startColumn[k]; r <= p_endColumn[k]; r++) p_table->setRowHidden(r, !shown);
    }
  }

  // Empties the texts but keeps the items, so the row stays in place. fitCells() skips empty
  // texts, so the columns keep their widths.
  void TableMainWindow::clearRow(int row) {
    if (!isVisible()) return;
    for (int c = 0; c < p_table->columnCount(); c++) {
      if (QTableWidgetItem *item = p_table->item(row, c)) item->setData(Qt::DisplayRole, "");
    }
  }

  void TableMainWindow::clearTable() {
    if (p_table->rowCount() == 0) return;
    for (int r = 0; r < p_table->rowCount(); r++) {
      for (int c = 0; c < p_table->columnCount(); c++) {
        if (QTableWidgetItem *item = p_table->item(r, c)) item->setData(Qt::DisplayRole, "");
      }
    }
    // A cell that was never set has no item, and then there is nothing to scroll to.
    if (p_table->item(0, 0)) {
      p_table->scrollToItem(p_table->item(0, 0), QAbstractItemView::PositionAtTop);
    }
    p_currentRow = 0;
    p_currentIndex = 0;
  }

  void TableMainWindow::deleteRows() {
    QSet<int> rowSet;
    // The selection lists cells, not rows; the set makes two selected cells of one row count once,
    // so the row is not removed twice.
    for (QTableWidgetItem *item : p_table->selectedItems()) rowSet.insert(item->row());
    QList<int> rows = rowSet.values();
    std::sort(rows.begin(), rows.end());
    // Removing from the highest row down keeps the remaining numbers valid. With rows 2 and 5
    // selected, taking 2 out first would move row 5 to 4, and the wrong row would go next.
    for (int i = rows.size() - 1; i >= 0; i--) p_table->removeRow(rows[i]);

    int filled = 0;
    for (int r = 0; r < p_table->rowCount(); r++) {
      bool empty = true;
      for (int c = 0; c < p_table->columnCount() && empty; c++) {
        QTableWidgetItem *item = p_table->item(r, c);
        if (!item || !item->text().isEmpty()) empty = false;
      }
      if (!empty) filled++;
    }
    p_currentRow = filled;
  }

  void TableMainWindow::cannotOpen() {
    QMessageBox::critical(p_parent, "Error", "Cannot open file, please check permissions",
                          QMessageBox::Ok);
    // With the name gone, saveTable() returns at once until the user picks a file again. Failed
    // saves and failed loads both come through here.
    p_currentFile.setFileName("");
    p_save->setDisabled(true);
  }

  void TableMainWindow::saveAsTable() {
    // The same rule is used twice: the dialog gets it so that its question about replacing names
    // the file really written, and it is applied to the answer below. Applying it again changes
    // nothing, as a name ending in ".txt" is returned as it is.
    auto written = [](QString const &name) {
      return name.endsWith(".txt") ? name : name + ".txt";
    };
    QString fn = FileDialog::getSaveFileName(p_parent, "Choose filename to save under", ".",
                                             "Text Files (*.txt)", written);
    if (fn.isEmpty()) return;
    fn = written(fn);
    p_currentFile.setFileName(fn);
    // Enabled before the save is tried; when the save fails, cannotOpen() disables it again.
    p_save->setEnabled(true);
    saveTable();
  }

  //! A cell as written to the text file: quoted only when it holds a comma, a quote or a line feed.
  QString TableMainWindow::fieldText(const QString &cell) {
    if (!cell.contains(',') && !cell.contains('"') && !cell.contains('\n')) return cell;
    QString quoted = cell;
    // Inner quotes are doubled before the outer ones are put on, or the outer ones would be
    // doubled too: say "hi" becomes "say ""hi""".
    quoted.replace("\"", "\"\"");
    return "\"" + quoted + "\"";
  }

  /**
   * Splits a data line at its commas, keeping empty fields; a field that
   * starts with a double quote runs to its closing quote, with doubled
   * quotes read as one.
   */
  QStringList TableMainWindow::splitFields(const QString &line) {
    QStringList fields;
    int i = 0;
    int n = line.size();
    while (true) {
      QString field;
      if (i < n && line[i] == '"') {
        i++;
        while (i < n) {
          if (line[i] == '"') {
            // Two quotes in a row stand for one and the field goes on; a single one closes it.
            if (i + 1 < n && line[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            i++;
            break;
          }
          field += line[i++];
        }
        // Anything after the closing quote up to the comma belongs to the field.
        while (i < n && line[i] != ',') field += line[i++];
      }
      else {
        while (i < n && line[i] != ',') field += line[i++];
      }
      fields << field;
      // Tested after the field is stored, so a comma at the end of the line still leads to one
      // more, empty field: "a," gives two.
      if (i >= n) break;
      i++;  // the comma
    }
    return fields;
  }

  namespace {
    //! Whether a line read so far ends inside a quoted field.
    bool insideQuotes(const QString &line) {
      // A quote opens a field only at its start, the same rule as in splitFields(); the two must
      // agree or records would be joined wrongly. A line of 1,"two is still inside, while 5" x,2
      // is not. The scan starts afresh each time, so the line must begin at the start of its
      // record.
      bool inside = false;
      bool fieldStart = true;
      for (int i = 0; i < line.size(); i++) {
        QChar c = line[i];
        if (inside) {
          if (c == '"') {
            if (i + 1 < line.size() && line[i + 1] == '"') i++;
            else inside = false;
          }
        }
        else if (c == '"' && fieldStart) {
          inside = true;
        }
        fieldStart = (c == ',' && !inside);
      }
      return inside;
    }
  }

  void TableMainWindow::saveTable() {
    // Without a chosen file there is nothing to write to, and no dialog is opened here.
    if (p_currentFile.fileName().isEmpty()) return;
    // The table replaces the file only once all of it is written.
    bool written = FileDialog::writeWhole(p_currentFile.fileName(), [this](QIODevice &file) {
      QTextStream stream(&file);

      QStringList headings;
      for (int c = 0; c < p_table->columnCount(); c++) {
        // Headings and cells skip the same hidden columns; if just one loop did, the values would
        // stand under the wrong headings.
        if (p_table->isColumnHidden(c)) continue;
        QTableWidgetItem *header = p_table->horizontalHeaderItem(c);
        QString text = header ? header->text() : QString();
        // loadTable() reads the headings with a single readLine(), so a heading must not break the
        // line. "Planetocentric\nLatitude" is written with a blank and still matches, as blanks
        // and line feeds are dropped when comparing.
        text.replace("\n", " ");
        headings << "\"" + text + "\"";
      }
      stream << headings.join(",") << "\n";

      for (int r = 0; r < p_table->rowCount(); r++) {
        QStringList cells;
        bool anyText = false;
        for (int c = 0; c < p_table->columnCount(); c++) {
          if (p_table->isColumnHidden(c)) continue;
          QTableWidgetItem *item = p_table->item(r, c);
          if (!item) break;
          if (!item->text().isEmpty()) anyText = true;
          cells << fieldText(item->text());
        }
        // A row whose cells are all empty is left out, so row numbers in the file can differ from
        // those in the table.
        if (anyText) stream << cells.join(",") << "\n";
      }
      // QTextStream buffers its output; the flush makes a write error show up in the status tested
      // next.
      stream.flush();
      return stream.status() == QTextStream::Ok;
    });
    if (!written) {
      cannotOpen();
      return;
    }
    // Just the visible title changes. The settings file is named after p_title, so it stays the
    // same.
    setWindowTitle(p_title + " : " + p_currentFile.fileName());
  }

  namespace {
    //! The entry texts that a file heading checks besides an entry of the same text.
    struct EntryRule {
      const char *entry;
      QStringList names;
    };

    // One entry may have several rules, as "Pixel Range" does, and one name may fit several
    // entries: "Line" fits both "Pixel Range" and "Sample:Line". The caller decides which entry it
    // takes.
    const QList<EntryRule> &entryRules() {
      static const QList<EntryRule> rules = {
        {"Ground Range", {"Start Latitude", "Start Longitude", "End Latitude", "End Longitude"}},
        {"Pixel Range", {"Start Sample", "Start Line", "End Sample", "End Line"}},
        {"Pixel Range", {"Sample", "Line"}},
        {"Sample:Line", {"Sample", "Line"}},
        {"Planetocentric Lat", {"Planetocentric Latitude"}},
        {"Planetographic Lat", {"Planetographic Latitude"}},
        {"Projected X:Projected Y", {"Projected X", "Projected Y"}},
        {"Radius", {"Local Radius"}},
        {"XYZ", {"Point X", "Point Y", "Point Z"}},
        {"Ra:Dec", {"Right Ascension", "Declination"}},
        {"Spacecraft Position", {"Spacecraft X", "Spacecraft Y", "Spacecraft Z"}},
        {"Ephemeris iTime", {"Ephemeris Time"}},
        {"Local Solar iTime", {"Local Solar Time"}},
        {"Segments Sum", {"Segments Sum km"}},
      };
      return rules;
    }

    bool entryMatches(const QString &entry, const QString &name) {
      for (const EntryRule &rule : entryRules()) {
        if (entry == rule.entry && rule.names.contains(name)) return true;
      }
      return entry == name;
    }
  }

  // The heading line is turned into one target column per field, and each record is then spread
  // over the table by these targets. Columns the file does not name stay empty, and fields without
  // a matching column are dropped.
  void TableMainWindow::loadTable() {
    QString fn = QFileDialog::getOpenFileName(p_parent, "Select file to load", ".",
                                              "Text Files (*.txt)");
    if (fn.isEmpty()) return;
    p_currentFile.setFileName(fn);
    p_save->setEnabled(true);
    // Opened without QIODevice::Text, so a carriage return before the line feed stays on the last
    // heading and the last field of each line.
    if (!p_currentFile.open(QIODevice::ReadOnly)) {
      cannotOpen();
      return;
    }

    // This empties the cells but keeps the rows, so the records fill the old rows first and rows
    // left over stay blank.
    clearTable();
    // All entries are unchecked first, so that afterwards just those matched by a heading are
    // checked.
    for (int i = 0; i < p_listWidget->count(); i++) {
      p_listWidget->item(i)->setCheckState(Qt::Unchecked);
    }

    QString heading = QString::fromLocal8Bit(p_currentFile.readLine());
    // Makes "360 Positive East Longitude" equal to the entry text "360 East Longitude".
    heading.remove("Positive ");
    heading.remove("\"");
    heading.remove("\n");
    // Empty headings keep their place, because names, targets and the fields of a record are
    // matched by position.
    QStringList names = heading.split(",", Qt::KeepEmptyParts);

    QList<int> targets;
    for (const QString &name : names) {
      // The entry added first wins, and a heading checks at most one.
      for (QListWidgetItem *item : p_itemList) {
        if (entryMatches(item->text(), name)) {
          item->setCheckState(Qt::Checked);
          break;
        }
      }
      // Both sides lose "Positive", blanks and line feeds before they are compared, so
      // "Planetocentric Latitude" in the file finds the column whose heading has a line break.
      QString bare = name;
      bare.remove(" ");
      int target = -1;
      for (int c = 0; c < p_table->columnCount(); c++) {
        QTableWidgetItem *header = p_table->horizontalHeaderItem(c);
        if (!header) continue;
        QString text = header->text();
        text.remove("Positive");
        text.remove("\n");
        text.remove(" ");
        if (text == bare) {
          target = c;
          break;
        }
      }
      targets << target;
    }

    while (true) {
      QByteArray raw = p_currentFile.readLine();
      // An empty result means the end of the file. A blank line still holds its line feed, so it
      // counts as a record and takes a row.
      if (raw.isEmpty()) break;
      QString line = QString::fromLocal8Bit(raw);
      // A quoted cell may hold line feeds: its record goes on in the next lines.
      while (insideQuotes(line) && !p_currentFile.atEnd()) {
        line += QString::fromLocal8Bit(p_currentFile.readLine());
      }
      if (p_table->rowCount() < p_currentRow + 1) {
        p_table->insertRow(p_currentRow);
        // Each cell of a new row gets an item, because saveTable() stops a row at the first cell
        // without one.
        for (int c = 0; c < p_table->columnCount(); c++) {
          p_table->setItem(p_currentRow, c, new QTableWidgetItem(""));
        }
        if (p_table->item(p_currentRow, 0)) {
          p_table->scrollToItem(p_table->item(p_currentRow, 0),
                                QAbstractItemView::EnsureVisible);
        }
      }
      // Only the last line feed goes; those inside a quoted cell belong to its text.
      if (line.endsWith("\n")) line.chop(1);
      QStringList fields = splitFields(line);
      // The shorter list sets the limit: surplus fields are ignored, and a short record leaves its
      // remaining columns as they are.
      for (int m = 0; m < fields.size() && m < targets.size(); m++) {
        if (targets[m] < 0) continue;
        // The table takes ownership of the new item and deletes the one it replaces. The change
        // also runs fitCells(), which may widen the column.
        p_table->setItem(p_currentRow, targets[m], new QTableWidgetItem(fields[m]));
      }
      p_currentRow++;
      p_currentIndex++;
    }

    p_currentFile.close();
    setWindowTitle(p_title + " : " + fn);
    emit fileLoaded();
  }

  void TableMainWindow::readSettings() {
    MainWindow::readSettings();
    delete p_settings;
    // Kept open as a member because addToTable() reads the saved width of each later column from
    // it.
    p_settings = new QSettings(tableSettingsFileName(), QSettings::NativeFormat);
    bool floating = p_settings->value("docFloat", false).toBool();
    // Floating is set before size and position, since a docked widget gets both from the main
    // window's layout.
    p_dock->setFloating(floating);
    if (floating) {
      QPoint pos = p_settings->value("docPos", QPoint(300, 100)).toPoint();
      QSize size = p_settings->value("docSize", QSize(300, 200)).toSize();
      p_dock->resize(size);
      p_dock->move(pos);
      p_dock->setFocus(Qt::OtherFocusReason);
      p_dock->show();
    }
  }

  //! "pos" and "size" under the constructor's title, only while the window is visible.
  void TableMainWindow::writeGeometry() {
    if (!isVisible()) return;
    QSettings settings(tableSettingsFileName(), QSettings::NativeFormat);
    settings.setValue("pos", pos());
    settings.setValue("size", size());
    settings.sync();
  }

  void TableMainWindow::writeSettings() {
    writeGeometry();
    QSettings settings(tableSettingsFileName(), QSettings::NativeFormat);
    settings.setValue("docFloat", p_dock->isFloating());
    settings.setValue("docPos", p_dock->pos());
    settings.setValue("docSize", p_dock->size());
    for (int c = 0; c < p_table->columnCount(); c++) {
      int width = p_table->columnWidth(c);
      // A hidden column reports width 0; 100 is written in its place, so that it does not come
      // back with no width.
      settings.setValue("Col" + QString::number(c), width == 0 ? 100 : width);
    }
    // Without tracking, the check states already in the file are left untouched.
    if (p_trackListItems) {
      for (QListWidgetItem *item : p_itemList) {
        settings.setValue("item-" + item->text(), (int) item->checkState());
      }
    }
    settings.sync();
  }

  bool TableMainWindow::eventFilter(QObject *, QEvent *event) {
    if (event->type() == QEvent::Close) writeSettings();
    // False lets the event go on to its normal handler.
    return false;
  }

  void TableMainWindow::closeEvent(QCloseEvent *event) {
    writeSettings();
    QMainWindow::closeEvent(event);
  }

  void TableMainWindow::hideEvent(QHideEvent *event) {
    writeSettings();
    QMainWindow::hideEvent(event);
  }

  void TableMainWindow::forgetRemovedItems(const QModelIndex &, int first, int last) {
    for (int row = first; row <= last; row++) {
      // Entries are found by item and not by row, and an item unknown to the lists is passed over.
      // Just the pointer is dropped here; the item itself is not deleted.
      int k = p_itemList.indexOf(p_listWidget->item(row));
      if (k < 0) continue;
      p_itemList.removeAt(k);
      p_startColumn.removeAt(k);
      p_endColumn.removeAt(k);
    }
  }

  //! Gives the column a width of the window's own choosing (kept while the column is hidden).
  void TableMainWindow::setWidth(int column, int width) {
    if (column < 0 || column >= p_columnWidths.size()) return;
    // columnResized() runs inside setColumnWidth(); the flag keeps it from taking this width for
    // one the user chose.
    p_settingWidth = true;
    p_table->setColumnWidth(column, width);
    p_settingWidth = false;
    // Stored here as well, because a hidden column gives columnResized() no positive width to
    // keep.
    p_columnWidths[column] = width;
  }

  //! Widens the column to the width its contents need, unless the user sized it.
  void TableMainWindow::widenColumn(int column, int needed) {
    if (column < 0 || column >= p_columnWidths.size() || p_sizedByUser[column]) return;
    // Compared with the remembered width and not with columnWidth(), which is 0 for a hidden
    // column. Widths grow here but never shrink.
    if (needed > p_columnWidths[column]) setWidth(column, needed);
  }

  //! The new texts of the cells widen their columns as far as the texts need.
  void TableMainWindow::fitCells(const QModelIndex &topLeft, const QModelIndex &bottomRight) {
    if (!topLeft.isValid() || !bottomRight.isValid()) return;
    // The delegate measures with the table's own font and widget, so its hint fits what the table
    // will draw.
    QStyleOptionViewItem option;
    option.initFrom(p_table->viewport());
    option.font = p_table->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.widget = p_table;
    // The grid line takes one pixel of the column's width.
    int grid = p_table->showGrid() ? 1 : 0;
    QAbstractItemDelegate *delegate = p_table->itemDelegate();
    for (int c = topLeft.column(); c <= bottomRight.column(); c++) {
      int needed = 0;
      for (int r = topLeft.row(); r <= bottomRight.row(); r++) {
        QModelIndex index = p_table->model()->index(r, c);
        // Emptied cells need no room, so clearing a table leaves its widths alone.
        if (index.data(Qt::DisplayRole).toString().isEmpty()) continue;
        needed = std::max(needed, delegate->sizeHint(option, index).width() + grid);
      }
      if (needed > 0) widenColumn(c, needed);
    }
  }

  //! A column is at least as wide as its heading.
  void TableMainWindow::fitHeadings(Qt::Orientation orientation, int first, int last) {
    if (orientation != Qt::Horizontal) return;
    for (int c = first; c <= last; c++) {
      // Columns without a heading item of their own are not measured.
      if (p_table->horizontalHeaderItem(c)) {
        widenColumn(c, p_table->horizontalHeader()->sectionSizeHint(c));
      }
    }
  }

  void TableMainWindow::columnsAdded(const QModelIndex &, int first, int last) {
    int count = last - first + 1;
    // Inserting at first moves the values of the later columns along with them, so each column
    // keeps its width and its user mark.
    p_columnWidths.insert(first, count, p_table->horizontalHeader()->defaultSectionSize());
    p_sizedByUser.insert(first, count, false);
  }

  void TableMainWindow::columnsRemoved(const QModelIndex &, int first, int last) {
    p_columnWidths.remove(first, last - first + 1);
    p_sizedByUser.remove(first, last - first + 1);
  }

  /**
   * Keeps the width of every shown column; a width given while the column
   * was shown, and not by the window itself, is the user's.
   */
  void TableMainWindow::columnResized(int column, int oldWidth, int newWidth) {
    if (column < 0 || column >= p_columnWidths.size() || newWidth <= 0) return;
    p_columnWidths[column] = newWidth;
    // Dragging from 100 to 60 marks the column as the user's. Showing a hidden column again
    // reports an old width of 0 and does not. A width set on the table from outside this class
    // counts as the user's too.
    if (!p_settingWidth && oldWidth > 0) p_sizedByUser[column] = true;
  }

  void TableMainWindow::forgetAllItems() {
    // The reset deletes the list's items, so pointers kept beyond it would dangle.
    p_itemList.clear();
    p_startColumn.clear();
    p_endColumn.clear();
  }

  /**
   * Removes one table column; the entries after it move back by one and an
   * entry left without columns is removed with its check box.
   */
  void TableMainWindow::deleteColumn(int index) {
    if (!p_table) {
      std::cout << "deleteColumn err" << std::endl;
      return;
    }
    if (index < 0 || index >= p_table->columnCount()) return;
    p_table->removeColumn(index);
    // Runs backwards because takeItem() below makes forgetRemovedItems() drop element k from the
    // lists; the lower indexes still to come stay valid.
    for (int k = p_itemList.size() - 1; k >= 0; k--) {
      // Worked out before the range is changed. An entry over 1 to 2 that loses column 1 keeps 1
      // to 1; losing column 1 again leaves 1 to 0, which is empty, and the entry goes. An entry at
      // 3 just moves to 2.
      bool covered = p_startColumn[k] <= index && index <= p_endColumn[k];
      if (p_startColumn[k] > index) p_startColumn[k]--;
      if (p_endColumn[k] >= index) p_endColumn[k]--;
      if (covered && p_endColumn[k] < p_startColumn[k]) {
        QListWidgetItem *item = p_itemList[k];
        // takeItem() hands the item over to the caller, so it is deleted here.
        delete p_listWidget->takeItem(p_listWidget->row(item));
      }
    }
  }
}
