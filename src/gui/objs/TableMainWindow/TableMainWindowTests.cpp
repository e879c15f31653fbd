// The result table window: entries covering several columns, columns of no
// entry, check states kept or not, column widths, saving (skipped empty
// rows, quoted cells with commas read back by Python's csv module, ".txt"
// appended case-sensitively, a question before replacing a file), loading (heading subsets, "Positive ", CR LF,
// blank lines, quoted cells), deleting and clearing rows, the settings file
// under the constructor's title (read with configparser), and a screenshot.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>

#include "GuiTestSupport.h"
#include "iException.h"
#include "ModalAnswer.h"
#include "OrvaTestSupport.h"
#include "SettingsTestSupport.h"
#include "TableMainWindow.h"

using namespace Orva;
using GuiTest::ModalAnswer;
using SettingsTest::FreshHome;

namespace {

  // Each test gets its own home folder, file folder and owner window. Windows under test are
  // children of the owner but are destroyed by the test itself, before the owner, so neither is
  // deleted twice.
  class TableMainWindowTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        iException::Clear();
        owner.reset(new QMainWindow);
        // The owner's title is part of the settings path, which the tests look up as
        // home.config("Viewer", ...).
        owner->setWindowTitle("Viewer");
      }

      //! A window with the measure tool's kind of entries, checked.
      std::unique_ptr<TableMainWindow> measureWindow() {
        // Gives six columns and four entries: "Id" in column 0 has no entry, "Sample:Line" covers
        // 1 and 2, and latitude, longitude and note are 3, 4 and 5.
        std::unique_ptr<TableMainWindow> w(new TableMainWindow("Measurements", owner.get()));
        w->addToTable(true, "Id", "");
        w->addToTable(true, "Sample:Line", "Sample:Line");
        w->addToTable(true, "Planetocentric\nLatitude", "Planetocentric Lat");
        w->addToTable(true, "360 Positive East Longitude", "360 East Longitude");
        w->addToTable(true, "Note", "Note");
        return w;
      }

      //! Sets row r to the texts, adding rows as needed.
      static void setRow(TableMainWindow &w, int r, const std::vector<QString> &texts) {
        // Just the cells that have a text get an item; the rest of a new row has none, which
        // saving treats differently from an empty text.
        QTableWidget *t = w.table();
        while (t->rowCount() <= r) t->insertRow(t->rowCount());
        for (size_t c = 0; c < texts.size(); c++) {
          t->setItem(r, (int) c, new QTableWidgetItem(texts[c]));
        }
      }

      static QString cell(TableMainWindow &w, int r, int c) {
        QTableWidgetItem *item = w.table()->item(r, c);
        // The marker tells a cell without an item from one with an empty text.
        return item ? item->text() : QString("<none>");
      }

      static QListWidgetItem *entry(TableMainWindow &w, const QString &text) {
        QList<QListWidgetItem *> found = w.listWidget()->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
      }

      //! Saves through "Save As..." under the name (relative to the folder).
      void saveAs(TableMainWindow &w, const std::string &name) {
        GuiTest::Chooser seen;
        // The answer has to be in place before the call below, because the modal dialog blocks
        // until it is closed.
        ModalAnswer answer(ModalAnswer::file(QString::fromStdString(dir.file(name)), &seen));
        w.saveAsTable();
        EXPECT_TRUE(seen.opened);
        EXPECT_EQ(seen.title, "Choose filename to save under");
      }

      void load(TableMainWindow &w, const std::string &name) {
        GuiTest::Chooser seen;
        ModalAnswer answer(ModalAnswer::file(QString::fromStdString(dir.file(name)), &seen));
        w.loadTable();
        // Seeing the title proves that the load dialog was the one answered.
        EXPECT_EQ(seen.title, "Select file to load");
      }

      FreshHome home;
      OrvaTest::TempDir dir;
      std::unique_ptr<QMainWindow> owner;
  };
}


TEST_F(TableMainWindowTest, EntriesCoverTheirColumns) {
  auto w = measureWindow();
  QTableWidget *t = w->table();
  ASSERT_EQ(t->columnCount(), 6);
  const char *headings[] = {"Id", "Sample", "Line", "Planetocentric\nLatitude",
                            "360 Positive East Longitude", "Note"};
  for (int c = 0; c < 6; c++) {
    EXPECT_EQ(t->horizontalHeaderItem(c)->text(), headings[c]);
    // 100 pixels, or as wide as the heading asks for.
    EXPECT_EQ(t->columnWidth(c), std::max(100, t->horizontalHeader()->sectionSizeHint(c)));
  }
  ASSERT_EQ(w->listWidget()->count(), 4);
  QListWidgetItem *sl = entry(*w, "Sample:Line");
  EXPECT_EQ(sl->toolTip(), "Sample:Line");
  EXPECT_EQ(sl->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
  EXPECT_EQ(sl->checkState(), Qt::Checked);

  // Shown first, because syncColumns() does nothing while the window is hidden and the hidden
  // columns could not be checked.
  w->showTable();
  sl->setCheckState(Qt::Unchecked);
  EXPECT_TRUE(t->isColumnHidden(1));
  EXPECT_TRUE(t->isColumnHidden(2));
  EXPECT_FALSE(t->isColumnHidden(0));  // a column of no entry stays
  EXPECT_FALSE(t->isColumnHidden(3));

  // "A::B" stops at the empty section.
  w->addToTable(false, "A::B", "AB", -1, Qt::Horizontal, "tip");
  EXPECT_EQ(t->columnCount(), 7);
  EXPECT_EQ(entry(*w, "AB")->toolTip(), "tip");
  EXPECT_EQ(entry(*w, "AB")->checkState(), Qt::Unchecked);
  // With the window shown, the state set inside addToTable() hides the new column at once.
  EXPECT_TRUE(t->isColumnHidden(6));
}

TEST_F(TableMainWindowTest, TrackedCheckStatesAndWidthsInTheSettingsFile) {
  {
    TableMainWindow w("Advanced Tracking", owner.get());
    w.setTrackListItems(true);
    EXPECT_TRUE(w.trackListItems());
    w.addToTable(true, "Sample:Line", "Sample:Line");
    w.addToTable(true, "Radius", "Radius");
    w.addToTable(false, "Note", "Note");
    // No saved state: the state setOn asks for, so a first window shows its default columns.
    EXPECT_EQ(entry(w, "Radius")->checkState(), Qt::Checked);
    EXPECT_EQ(entry(w, "Note")->checkState(), Qt::Unchecked);
    w.showTable();
    w.syncColumns();
    for (int c = 0; c < 3; c++) EXPECT_FALSE(w.table()->isColumnHidden(c));
    EXPECT_TRUE(w.table()->isColumnHidden(3));
    // From here on columns 0, 1 and 3 are hidden, and just "Radius" in column 2 is shown.
    entry(w, "Sample:Line")->setCheckState(Qt::Unchecked);
    for (int c = 0; c < 2; c++) EXPECT_TRUE(w.table()->isColumnHidden(c));
    w.table()->setColumnWidth(2, 157);
    // Closing writes the settings while the window still exists; the block then ends, so the next
    // window can know the states only from the file.
    w.close();
  }
  auto keys = SettingsTest::keys(home.config("Viewer", "Advanced Tracking"));
  // Qt::Checked is stored as the number 2.
  EXPECT_EQ(keys["item-Radius"], "2");
  // configparser splits keys at ":"; Qt reads this one.
  QSettings settings(QString::fromStdString(home.config("Viewer", "Advanced Tracking")),
                     QSettings::NativeFormat);
  EXPECT_EQ(settings.value("item-Sample:Line", -1).toInt(), 0);
  EXPECT_EQ(keys["Col0"], "100");  // hidden: written as 100
  EXPECT_EQ(keys["Col2"], "157");
  EXPECT_EQ(keys["docFloat"], "false");
  EXPECT_TRUE(keys.count("pos") && keys.count("size"));

  TableMainWindow again("Advanced Tracking", owner.get());
  again.setTrackListItems(true);
  // The entries ask to start unchecked, so a checked "Radius" below can come only from the file.
  again.addToTable(false, "Sample:Line", "Sample:Line");
  again.addToTable(false, "Radius", "Radius");
  EXPECT_EQ(entry(again, "Radius")->checkState(), Qt::Checked);
  EXPECT_EQ(again.table()->columnWidth(2), 157);

  // Without tracking the states are neither read nor written.
  TableMainWindow plot("Advanced Tracking", owner.get());
  plot.addToTable(false, "Sample:Line", "Sample:Line");
  plot.addToTable(false, "Radius", "Radius");
  EXPECT_EQ(entry(plot, "Radius")->checkState(), Qt::Unchecked);
}

TEST_F(TableMainWindowTest, ColumnsWideEnoughForTheirHeadingsAndValues) {
  // Declared outside the block, to compare the second window with the widths the first one ended
  // with.
  std::vector<int> widths;
  {
    TableMainWindow w("Advanced Tracking", owner.get());
    w.addToTable(true, "Id", "Id");
    w.addToTable(true, "Planetocentric Latitude", "Planetocentric Lat");
    w.addToTable(true, "Start\nLatitude:Start\nLongitude", "Ground Range");
    w.addToTable(false, "Ephemeris Time", "Ephemeris iTime");
    w.showTable();
    QTableWidget *t = w.table();
    QHeaderView *header = t->horizontalHeader();
    // A short heading keeps the default width; long ones open as wide as they ask for.
    EXPECT_EQ(t->columnWidth(0), 100);
    // Makes sure that this heading really needs more than the default; otherwise the next check
    // would pass without any widening.
    EXPECT_GT(header->sectionSizeHint(1), 100);
    EXPECT_EQ(t->columnWidth(1), header->sectionSizeHint(1));
    EXPECT_EQ(GuiTest::cutColumns(t), std::vector<std::string>());

    // Values of 15 to 17 digits widen their columns, also a hidden one; shorter ones
    // and emptied cells leave the width as it is.
    setRow(w, 0, {"7", "-45.123456789012345", "12.345678901234567", "0.5",
                  "-123456789.123456789012345"});
    // Column 1 gets a short text and columns 2 to 4 empty ones, none of which may shrink what row
    // 0 has just widened.
    setRow(w, 1, {"8", "3", "", "", ""});
    EXPECT_EQ(t->columnWidth(0), 100);
    // Wider than both the default and the heading, so the value itself must have set this width.
    EXPECT_GT(t->columnWidth(2), std::max(100, header->sectionSizeHint(2)));
    EXPECT_EQ(GuiTest::cutColumns(t), std::vector<std::string>());
    // Column 4 got its long value while hidden; shown again, it must already have room for it.
    entry(w, "Ephemeris iTime")->setCheckState(Qt::Checked);
    EXPECT_FALSE(t->isColumnHidden(4));
    EXPECT_EQ(GuiTest::cutColumns(t), std::vector<std::string>());
    w.resize(1000, 300);
    // Lets the resize and the layout finish before the picture is taken.
    QCoreApplication::processEvents();
    GuiTest::screenshot(&w, "TableMainWindow-fitted-columns");
    int latitude = t->columnWidth(2);
    // First a shorter text and then an emptied row: neither may make the column narrower.
    t->item(0, 2)->setText("1");
    w.clearRow(0);
    EXPECT_EQ(t->columnWidth(2), latitude);

    // A width the user gives stays, whatever the cell holds next.
    header->resizeSection(1, 60);
    t->item(1, 1)->setText("-89.999999999999999999");
    EXPECT_EQ(t->columnWidth(1), 60);
    for (int c = 0; c < t->columnCount(); c++) widths.push_back(t->columnWidth(c));
    w.close();
  }

  // Saved widths come back, as wide as the headings at least.
  TableMainWindow again("Advanced Tracking", owner.get());
  again.addToTable(true, "Id", "Id");
  again.addToTable(true, "Planetocentric Latitude", "Planetocentric Lat");
  QHeaderView *header = again.table()->horizontalHeader();
  EXPECT_EQ(again.table()->columnWidth(0), widths[0]);
  // Column 1 was saved with 60. The file holds no mark that the user chose it, so the heading
  // widens the column again when it is added.
  EXPECT_EQ(again.table()->columnWidth(1), header->sectionSizeHint(1));
}

TEST_F(TableMainWindowTest, FloatingDockIsRestored) {
  {
    TableMainWindow w("Measurements", owner.get());
    w.show();
    QDockWidget *dock = w.findChild<QDockWidget *>("dock");
    ASSERT_NE(dock, nullptr);
    // Floated before it is resized and moved, because a docked widget gets its place from the
    // layout.
    dock->setFloating(true);
    dock->resize(310, 220);
    dock->move(40, 30);
    // Called directly, without closing the window, so the test covers just what this slot writes.
    w.writeSettings();
  }
  auto keys = SettingsTest::keys(home.config("Viewer", "Measurements"));
  EXPECT_EQ(keys["docFloat"], "true");
  TableMainWindow w("Measurements", owner.get());
  QDockWidget *dock = w.findChild<QDockWidget *>("dock");
  EXPECT_TRUE(dock->isFloating());
  EXPECT_EQ(dock->size(), QSize(310, 220));
}

TEST_F(TableMainWindowTest, SaveWritesVisibleColumnsAndNonEmptyRows) {
  auto w = measureWindow();
  w->showTable();
  setRow(*w, 0, {"1", "10", "20", "-4.5", "300", "plain"});
  // All six cells have items with empty texts, so the row is skipped for having no text, not for
  // lacking cells.
  setRow(*w, 1, {"", "", "", "", "", ""});
  setRow(*w, 2, {"3", "12", "22", "5", "301", "a, b"});
  setRow(*w, 3, {"4", "13", "23", "6", "302", "say \"hi\""});
  // Hides column 3, so neither its heading nor its values -4.5, 5 and 6 may turn up in the file.
  entry(*w, "Planetocentric Lat")->setCheckState(Qt::Unchecked);

  saveAs(*w, "results");
  std::string path = dir.file("results.txt");
  EXPECT_EQ(OrvaTest::readFile(path),
            "\"Id\",\"Sample\",\"Line\",\"360 Positive East Longitude\",\"Note\"\n"
            "1,10,20,300,plain\n"
            "3,12,22,301,\"a, b\"\n"
            "4,13,23,302,\"say \"\"hi\"\"\"\n");
  EXPECT_EQ(w->windowTitle().toStdString(), "Measurements : " + path);

  // Python's csv module reads every cell back whole.
  std::string rows = OrvaTest::python(
    "import csv\n"
    "for row in csv.reader(open('" + path + "', newline='')):\n"
    "    print('|'.join(row))\n");
  EXPECT_EQ(rows, "Id|Sample|Line|360 Positive East Longitude|Note\n"
                  "1|10|20|300|plain\n3|12|22|301|a, b\n4|13|23|302|say \"hi\"\n");

  // "Save..." writes the current file again.
  setRow(*w, 1, {"2", "11", "21", "", "", ""});
  QAction *save = nullptr;
  for (QAction *a : w->menuBar()->actions()[0]->menu()->actions()) {
    if (a->text() == "Save...") save = a;
  }
  ASSERT_NE(save, nullptr);
  EXPECT_TRUE(save->isEnabled());
  save->trigger();
  // Five visible columns give 2, 11, 21 and two empty fields. The hidden latitude would have added
  // a third comma at the end.
  EXPECT_NE(OrvaTest::readFile(path).find("\n2,11,21,,\n"), std::string::npos);
}

TEST_F(TableMainWindowTest, TxtIsAppendedCaseSensitively) {
  struct Case {
    const char *typed, *written;
  };
  // "c.TXT" does not end in ".txt" as the save compares it, so it gets a second ending.
  const Case cases[] = {{"a", "a.txt"}, {"b.txt", "b.txt"}, {"c.TXT", "c.TXT.txt"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    // A new window for each name, so no file chosen earlier is still in use.
    auto w = measureWindow();
    setRow(*w, 0, {"1"});
    saveAs(*w, c.typed);
    EXPECT_TRUE(SettingsTest::exists(dir.file(c.written)));
  }
}

TEST_F(TableMainWindowTest, SaveAsAsksBeforeReplacingTheTextFileItWrites) {
  auto w = measureWindow();
  setRow(*w, 0, {"1"});
  QAction *saveAs = nullptr;
  for (QAction *a : w->menuBar()->actions().value(0)->menu()->actions()) {
    if (a->text() == "Save As...") saveAs = a;
  }
  ASSERT_NE(saveAs, nullptr);
  // Typed without the ".txt" the save adds.
  OrvaTest::writeFile(dir.file("a.txt"), "old");
  // "No" has to come first: it must leave "old" in the file, which "Yes" then replaces.
  for (char const *answer : {"No", "Yes"}) {
    SCOPED_TRACE(answer);
    GuiTest::SaveAsked asked = GuiTest::saveUnder([saveAs] { saveAs->trigger(); },
                                                  QString::fromStdString(dir.file("a")), answer);
    ASSERT_EQ(asked.shown.size(), 1);
    EXPECT_EQ(asked.shown[0].title, "Choose filename to save under");
    // The question names "a.txt" although "a" was typed, because saveAsTable() gives the dialog
    // the rule by which it forms the written name.
    EXPECT_EQ(asked.shown[0].text, "a.txt already exists.\nDo you want to replace it?");
    bool replaced = std::string(answer) == "Yes";
    EXPECT_EQ(asked.stayedOpen, !replaced);
    EXPECT_EQ(OrvaTest::readFile(dir.file("a.txt")) == "old", !replaced);
  }
}

TEST_F(TableMainWindowTest, SettingsStayUnderTheConstructorsTitle) {
  auto w = measureWindow();
  w->showTable();
  setRow(*w, 0, {"1", "2", "3"});
  // Saving puts the file name into the window title. The settings written afterwards must still go
  // to the file named "Measurements".
  saveAs(*w, "kept");
  w->move(60, 70);
  w->writeSettings();
  // QSettings writes a QPoint in this form.
  EXPECT_EQ(SettingsTest::keys(home.config("Viewer", "Measurements"))["pos"], "@Point(60 70)");
  // Nothing is made from the file name in the title.
  EXPECT_FALSE(SettingsTest::exists(home.path() + "/.Orva/Viewer/Measurements : " +
                                    dir.file("kept.txt") + ".config"));
}

TEST_F(TableMainWindowTest, UnwritableFileShowsTheError) {
  auto w = measureWindow();
  setRow(*w, 0, {"1"});
  GuiTest::Shown shown;
  GuiTest::Chooser seen;
  // A file in a folder that does not exist cannot be opened, not even by root.
  auto pick = ModalAnswer::file(QString::fromStdString(dir.file("no/such/x.txt")), &seen);
  // Two modal windows come up within one saveAsTable() call, first the chooser and then the error
  // box, so both answers are arranged here.
  ModalAnswer chooser([&](QWidget *m) {
    pick(m);
    GuiTest::answerBox("OK", &shown);
  });
  w->saveAsTable();
  EXPECT_EQ(shown.title, "Error");
  EXPECT_EQ(shown.text, "Cannot open file, please check permissions");
  EXPECT_EQ(cell(*w, 0, 0), "1");
  QAction *save = w->menuBar()->actions()[0]->menu()->actions()[0];
  // cannotOpen() forgets the file name, so there is nothing for "Save..." to write to.
  EXPECT_FALSE(save->isEnabled());
  // The title changes only after a successful save.
  EXPECT_EQ(w->windowTitle(), "Measurements");
}

TEST_F(TableMainWindowTest, AFailedSaveLeavesTheSavedFileWhole) {
  auto w = measureWindow();
  setRow(*w, 0, {"1", "10", "20"});
  saveAs(*w, "kept");
  std::string path = dir.file("kept.txt");
  // Taken after the first good save, as the contents that the failed one must leave in place.
  std::string saved = OrvaTest::readFile(path);
  ASSERT_FALSE(saved.empty());

  // "Save..." again once more rows are in and the disk is full after a few bytes.
  setRow(*w, 1, {"2", "11", "21"});
  QAction *save = w->menuBar()->actions()[0]->menu()->actions()[0];
  ASSERT_EQ(save->text(), "Save...");
  GuiTest::Shown shown;
  {
    // Eight bytes do not even hold the heading line, so writing must fail partway. The block ends
    // the limit before the file is read again.
    OrvaTest::FileSizeLimit limit(8);
    ASSERT_TRUE(limit.set());
    ModalAnswer box(ModalAnswer::button("OK", &shown));
    save->trigger();
  }
  EXPECT_EQ(shown.text, "Cannot open file, please check permissions");
  // The old contents are complete, without the second row and without a cut line, because the
  // table is written whole before it replaces the file.
  EXPECT_EQ(OrvaTest::readFile(path), saved);
}

TEST_F(TableMainWindowTest, LoadMatchesHeadingsToColumnsAndEntries) {
  auto w = measureWindow();
  w->showTable();
  // Loading must set this back: clearTable() makes it 0 and the four records raise it to 4, where
  // 13 would mean that it went on from 9.
  w->setCurrentIndex(9);
  // One old row is there already. Its texts must vanish, also in columns the file does not name,
  // and the row is used again for the first record.
  setRow(*w, 0, {"old", "old", "old", "old", "old", "old"});
  // Covers a heading without a column, a quoted cell with a comma and quotes, a blank line, a
  // record shorter than the headings and one longer.
  OrvaTest::writeFile(dir.file("in.txt"),
                      "\"Line\",\"Unknown\",\"360 Positive East Longitude\",\"Note\"\n"
                      "7,x,200,\"a, \"\"b\"\"\"\n"
                      "\n"
                      "8,y,201\n"
                      "9,z,202,n,extra\n");
  QSignalSpy loaded(w.get(), SIGNAL(fileLoaded()));
  load(*w, "in.txt");
  EXPECT_EQ(loaded.count(), 1);
  // Four and not three, because the blank line takes a row of its own.
  EXPECT_EQ(w->currentRow(), 4);
  EXPECT_EQ(w->currentIndex(), 4);
  ASSERT_EQ(w->table()->rowCount(), 4);
  // Columns: Id Sample Line Lat Lon Note.
  const std::vector<std::vector<QString>> expected = {
    {"", "", "7", "", "200", "a, \"b\""},
    {"", "", "", "", "", ""},
    {"", "", "8", "", "201", ""},
    {"", "", "9", "", "202", "n"},
  };
  for (int r = 0; r < 4; r++) {
    for (int c = 0; c < 6; c++) {
      // The number shows the failing cell: 23 means row 2, column 3.
      SCOPED_TRACE(r * 10 + c);
      EXPECT_EQ(cell(*w, r, c), expected[r][c]);
    }
  }
  // Exactly the matched entries are checked; "Line" checks "Sample:Line".
  EXPECT_EQ(entry(*w, "Sample:Line")->checkState(), Qt::Checked);
  EXPECT_EQ(entry(*w, "360 East Longitude")->checkState(), Qt::Checked);
  EXPECT_EQ(entry(*w, "Note")->checkState(), Qt::Checked);
  EXPECT_EQ(entry(*w, "Planetocentric Lat")->checkState(), Qt::Unchecked);
  EXPECT_TRUE(w->table()->isColumnHidden(3));
  EXPECT_FALSE(w->table()->isColumnHidden(2));
  EXPECT_EQ(w->windowTitle().toStdString(), "Measurements : " + dir.file("in.txt"));
}

TEST_F(TableMainWindowTest, SavedTableLoadsBackUnchanged) {
  auto w = measureWindow();
  w->showTable();
  setRow(*w, 0, {"1", "10", "20", "-4.5", "300", "a, b"});
  // The line feed spreads this record over two lines of the file, and loading has to join them
  // again.
  setRow(*w, 1, {"2", "11", "21", "-4", "301", "two\nlines"});
  saveAs(*w, "round");
  // A second window, so that its contents can come only from the file.
  auto back = measureWindow();
  back->showTable();
  load(*back, "round.txt");
  for (int r = 0; r < 2; r++) {
    for (int c = 0; c < 6; c++) {
      SCOPED_TRACE(r * 10 + c);
      EXPECT_EQ(cell(*back, r, c), cell(*w, r, c));
    }
  }
  // The multi-line latitude heading is saved with a blank and found again.
  EXPECT_EQ(entry(*back, "Planetocentric Lat")->checkState(), Qt::Checked);
}

TEST_F(TableMainWindowTest, CarriageReturnsStayOnTheLastHeadingAndField) {
  auto w = measureWindow();
  w->showTable();
  // Each line ends in a carriage return and a line feed. "Id" is not the last heading and is
  // found; "Note" keeps the carriage return and is not.
  OrvaTest::writeFile(dir.file("crlf.txt"), "\"Id\",\"Note\"\r\n1,n1\r\n2,n2\r\n");
  load(*w, "crlf.txt");
  EXPECT_EQ(cell(*w, 0, 0), "1");
  EXPECT_EQ(cell(*w, 0, 5), "");  // "Note\r" matches no column
  EXPECT_EQ(entry(*w, "Note")->checkState(), Qt::Unchecked);
  EXPECT_EQ(w->currentRow(), 2);
}

TEST_F(TableMainWindowTest, DeleteRowsFromTheHighestAndClear) {
  auto w = measureWindow();
  w->showTable();
  for (int r = 0; r < 6; r++) {
    setRow(*w, r, {QString::number(r), "", "", "", "", ""});
  }
  setRow(*w, 3, {"", "", "", "", "", ""});  // an empty row
  // The signal is sent once per removeRow() call, and its second argument is the first row
  // removed, so the spy records the order of the removals.
  QSignalSpy removed(w->table()->model(), SIGNAL(rowsAboutToBeRemoved(QModelIndex, int, int)));
  w->table()->item(2, 0)->setSelected(true);
  w->table()->item(5, 0)->setSelected(true);
  // A second selected cell in row 5 must not cause a third removal.
  w->table()->item(5, 1)->setSelected(true);
  w->deleteRows();
  // Row 5 goes before row 2; in the other order the old row 5 would already have moved to 4.
  ASSERT_EQ(removed.count(), 2);
  EXPECT_EQ(removed[0][1].toInt(), 5);
  EXPECT_EQ(removed[1][1].toInt(), 2);
  ASSERT_EQ(w->table()->rowCount(), 4);
  EXPECT_EQ(cell(*w, 2, 0), "");
  EXPECT_EQ(cell(*w, 3, 0), "4");
  EXPECT_EQ(w->currentRow(), 3);  // rows 0, 1 and 4 hold text

  // clearRow acts only while the window shows.
  w->hide();
  w->clearRow(0);
  EXPECT_EQ(cell(*w, 0, 0), "0");
  w->show();
  w->clearRow(0);
  EXPECT_EQ(cell(*w, 0, 0), "");

  w->setCurrentIndex(5);
  w->clearTable();
  EXPECT_EQ(w->currentRow(), 0);
  EXPECT_EQ(w->currentIndex(), 0);
  // Clearing empties the cells but keeps the rows.
  EXPECT_EQ(w->table()->rowCount(), 4);
  EXPECT_EQ(cell(*w, 3, 0), "");
}

TEST_F(TableMainWindowTest, EntriesEmptiedFromTheListAreForgotten) {
  auto w = measureWindow();
  w->showTable();
  // Clearing the list resets its model, which goes through forgetAllItems() and not through the
  // slot for removed rows.
  w->listWidget()->clear();
  // The new entries then start at column 0 again: "Sample:Line" covers 0 and 1, and "Note" is
  // column 2.
  w->table()->setColumnCount(0);
  w->addToTable(true, "Sample:Line", "Sample:Line");
  w->addToTable(true, "Note", "Note");
  entry(*w, "Note")->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(w->table()->isColumnHidden(0));
  EXPECT_TRUE(w->table()->isColumnHidden(2));
}

TEST_F(TableMainWindowTest, DeletedColumnMovesTheLaterEntries) {
  auto w = measureWindow();
  w->showTable();
  w->deleteColumn(1);  // "Sample"
  ASSERT_EQ(w->table()->columnCount(), 5);
  EXPECT_EQ(w->table()->horizontalHeaderItem(1)->text(), "Line");
  // "Note" was column 5 and must now hide column 4. A range that had not moved would point past
  // the last column.
  entry(*w, "Note")->setCheckState(Qt::Unchecked);
  EXPECT_TRUE(w->table()->isColumnHidden(4));
  EXPECT_FALSE(w->table()->isColumnHidden(3));
  w->deleteColumn(1);  // "Line": the entry has no column left and goes
  EXPECT_EQ(entry(*w, "Sample:Line"), nullptr);
  EXPECT_EQ(w->listWidget()->count(), 3);
  // Two columns before it are gone, so the latitude has moved from 3 to 1.
  entry(*w, "Planetocentric Lat")->setCheckState(Qt::Unchecked);
  EXPECT_TRUE(w->table()->isColumnHidden(1));
  EXPECT_FALSE(w->table()->isColumnHidden(0));
}

TEST_F(TableMainWindowTest, MenusAndScreenshot) {
  auto w = measureWindow();
  QStringList file;
  for (QAction *a : w->menuBar()->actions()[0]->menu()->actions()) file << a->text();
  EXPECT_EQ(file, QStringList({"Save...", "Save As...", "Load...", "Delete Selected Row(s)",
                               "Clear table", "Close"}));
  w->setStatusMessage("Click on the image to record a measurement");
  w->showTable();
  w->resize(820, 300);
  for (int r = 0; r < 5; r++) {
    setRow(*w, r, {QString::number(r + 1), QString::number(10 + r * 3), QString::number(20 + r),
                   QString::number(-4.5 + r, 'f', 2), QString::number(300.25 + r), "ok"});
  }
  // Hides the latitude column, so the picture shows an unchecked entry and a table without that
  // column.
  entry(*w, "Planetocentric Lat")->setCheckState(Qt::Unchecked);
  QApplication::processEvents();
  GuiTest::screenshot(w.get(), "TableMainWindow_filled");
}
