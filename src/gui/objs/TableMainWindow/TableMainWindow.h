#ifndef TableMainWindow_h
#define TableMainWindow_h

#include <QFile>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QVector>

#include "MainWindow.h"

class QAction;
class QDockWidget;
class QListWidget;
class QListWidgetItem;
class QSettings;
class QTableWidget;

namespace Orva {

  /**
   * The window in which a viewer tool collects its results: a table with
   * one row per record, a dockable "Columns" list whose check boxes show or
   * hide groups of adjacent columns, saving the visible columns as
   * comma-separated text and loading such text back by heading, deleting
   * selected rows and clearing the table. The dock's state, the column
   * widths and (when asked) the check states are kept in the window's
   * settings file, "$HOME/.Orva/<parent title>/<title>.config", where the
   * title is always the one given to the constructor.
   *
   * Columns open wide enough for their heading and widen to the texts put
   * into their cells, until the user sets a column's width by hand.
   *
   * In the text files a cell that holds a comma, a double quote or a line
   * feed is written in double quotes with inner quotes doubled and reads
   * back as one cell; all other cells are written as they are.
   */
  class TableMainWindow : public MainWindow {
      Q_OBJECT

    public:
      TableMainWindow(QString title, QWidget *parent);
      virtual ~TableMainWindow();

      void addToTable(bool setOn, QString const &heading, QString const &menuText = "",
                      int insertAt = -1, Qt::Orientation orientation = Qt::Horizontal,
                      QString toolTip = "");
      void setStatusMessage(QString message);
      void readSettings() override;
      // The window's own writeSettings() slot stands beside MainWindow's const one.
      using MainWindow::writeSettings;
      void deleteColumn(int index);
      void createTable();
      void readItemSettings(QString menuText, QListWidgetItem *item);

      QTableWidget *table() const { return p_table; }
      QListWidget *listWidget() const { return p_listWidget; }
      int currentRow() const { return p_currentRow; }
      int currentIndex() const { return p_currentIndex; }

      //! The settings file of the window's own keys.
      QString tableSettingsFileName() const;

      bool eventFilter(QObject *watched, QEvent *event) override;

      static QStringList splitFields(const QString &line);
      static QString fieldText(const QString &cell);

    signals:
      void fileLoaded();

    public slots:
      void showTable();
      void syncColumns();
      void syncRows();
      void saveAsTable();
      void saveTable();
      void clearTable();
      void deleteRows();
      void clearRow(int row);
      void setCurrentRow(int row) { p_currentRow = row; }
      void setCurrentIndex(int currentIndex) { p_currentIndex = currentIndex; }
      void setTrackListItems(bool track = false) { p_trackListItems = track; }
      bool trackListItems() { return p_trackListItems; }
      void loadTable();
      void writeSettings();

    protected:
      void closeEvent(QCloseEvent *event) override;
      void hideEvent(QHideEvent *event) override;

    private slots:
      void forgetRemovedItems(const QModelIndex &parent, int first, int last);
      void forgetAllItems();
      void fitCells(const QModelIndex &topLeft, const QModelIndex &bottomRight);
      void fitHeadings(Qt::Orientation orientation, int first, int last);
      void columnsAdded(const QModelIndex &parent, int first, int last);
      void columnsRemoved(const QModelIndex &parent, int first, int last);
      void columnResized(int column, int oldWidth, int newWidth);

    private:
      void cannotOpen();
      void writeGeometry();
      void setWidth(int column, int width);
      void widenColumn(int column, int needed);

      QWidget *p_parent;
      QString p_title;
      QDockWidget *p_dock;
      QAction *p_save;
      QFile p_currentFile;
      QTableWidget *p_table;
      QList<QListWidgetItem *> p_itemList;
      QListWidget *p_listWidget;
      int p_currentIndex;
      int p_currentRow;
      QList<int> p_startColumn;
      QList<int> p_endColumn;
      bool p_trackListItems;
      QSettings *p_settings;
      //! Per column, the width it was last given, also while it is hidden.
      QVector<int> p_columnWidths;
      //! Per column, whether the user gave it its width (it no longer widens to its contents).
      QVector<bool> p_sizedByUser;
      bool p_settingWidth;  //!< True while the window itself sets a column width.
  };
}

#endif
