// The stretch editors' common part (histogram plot, pair table, saving the
// pairs) and the linear and manual editors.
#include <string>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>

#include "GuiTestSupport.h"
#include "HistogramItem.h"
#include "HistogramWidget.h"
#include "iException.h"
#include "LinearStretchType.h"
#include "ManualStretchType.h"
#include "ModalAnswer.h"
#include "OrvaTestSupport.h"
#include "StretchEditorTestSupport.h"

using namespace Orva;
using namespace StretchTest;
using GuiTest::ModalAnswer;

namespace {
  //! The pair text of a stretch of these pairs.
  std::string T(std::vector<std::pair<double, double>> const &list) { return pairs(list).Text(); }

  // Each test builds a real editor and drives it through its child widgets, which are looked up by
  // type and, where there are several, by index: edit and slider 0 are the start, 1 the end.
  class StretchEditors : public ::testing::Test {
    protected:
      void SetUp() override { GuiTest::application(); }

      static HistogramWidget *plot(QWidget *editor) { return child<HistogramWidget>(editor); }
      static QTableWidget *table(QWidget *editor) { return child<QTableWidget>(editor); }

      //! Saves the editor's pairs under name, answering the chooser (and an overwrite question).
      static GuiTest::Shown save(QWidget *editor, std::string const &name,
                                 bool removeFolder = false) {
        // Stays untouched unless an error box comes up, so callers can tell a save that went
        // through from a failed one by the title.
        GuiTest::Shown shown;
        GuiTest::Chooser chooser;
        // Built before the handler that calls it; it also notes the chooser's title and filters
        // for the checks at the end.
        std::function<void(QWidget *)> answer = ModalAnswer::file(QString::fromStdString(name),
                                                                  &chooser);
        // The click below does not return while a dialog is open, so all the answers have to be in
        // place before it.
        ModalAnswer file([&](QWidget *modal) {
          // The chosen folder may vanish once the chooser has accepted it (a
          // folder that still holds files stays).
          if (removeFolder) {
            // Yields null for a modal that is not a file dialog; that one gets the ordinary
            // answer.
            QFileDialog *dialog = qobject_cast<QFileDialog *>(modal);
            if (dialog) {
              // This branch never reaches the ordinary answer, so it has to note the title and
              // filters itself or the checks at the end would fail.
              chooser.title = dialog->windowTitle();
              chooser.filters = dialog->nameFilters();
              dialog->selectFile(QString::fromStdString(name));
              ::rmdir(QFileInfo(QString::fromStdString(name)).path().toLocal8Bit().constData());
              // QFileDialog::accept() is protected, so it is invoked by name through the
              // meta-object.
              QMetaObject::invokeMethod(dialog, "accept");
              return;
            }
          }
          answer(modal);
        });
        // The second modal is the overwrite question when the file exists, but the error box when
        // a new file cannot be written; the window title tells them apart.
        ModalAnswer replace([&](QWidget *modal) {
          if (modal->windowTitle() == "Error") {
            ModalAnswer::button("OK", &shown)(modal);
            return;
          }
          // The question goes into a record of its own, so that the returned one only ever
          // describes an error box.
          GuiTest::Shown question;
          ModalAnswer::button("Yes", &question)(modal);
        });
        // Needed when an overwrite question came first and the write then failed, which makes the
        // error box the third modal.
        ModalAnswer error(ModalAnswer::button("OK", &shown));
        button(editor, "Save Stretch Pairs...")->click();
        // Only the chooser must appear on every save; the other two answers may go unused, so they
        // are not checked.
        EXPECT_TRUE(file.answered());
        EXPECT_EQ("Choose filename to save under", chooser.title);
        EXPECT_EQ(QStringList{"Text Files (*.txt)"}, chooser.filters);
        return shown;
      }

      OrvaTest::TempDir dir;
  };
}


TEST_F(StretchEditors, PlotShowsBarsInPercentOfTheFullestBinAndTheStretchCurve) {
  // Values 0..9 once each, 2 to 4 three times more, 7 never: uneven bins and an empty one.
  Histogram histogram(0, 9, 10);
  // The counts for bins 0 to 9 are 1, 1, 4, 4, 4, 1, 1, 0, 1, 1. The fullest bin holds 4, so the
  // bars are 100 or 25 percent high, and bin 7 has none.
  std::vector<double> values = {0, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 6, 8, 9};
  histogram.AddData(values.data(), values.size());
  LinearStretchType editor(histogram, pairs({{2, 0}, {6, 255}}), "Gray", Qt::gray);

  HistogramWidget *graph = plot(&editor);
  ASSERT_NE(nullptr, graph);
  EXPECT_EQ("Visible Gray Hist", graph->title().text());
  EXPECT_EQ("Frequency", graph->axisTitle(QwtPlot::yLeft).text());
  EXPECT_EQ("Input (Cube DN)", graph->axisTitle(QwtPlot::xBottom).text());
  EXPECT_EQ("Output", graph->axisTitle(QwtPlot::yRight).text());
  // The plot asks for a height equal to its width, which keeps it square.
  EXPECT_EQ(120, graph->heightForWidth(120));
  EXPECT_EQ(0.0, graph->axisScaleDiv(QwtPlot::yRight).lowerBound());
  EXPECT_EQ(255.0, graph->axisScaleDiv(QwtPlot::yRight).upperBound());
  // The bottom axis runs from Min to Max widened by a bin on each side.
  EXPECT_DOUBLE_EQ(-1.0, graph->axisScaleDiv(QwtPlot::xBottom).lowerBound());
  // Ten bins over 0 to 9 are 1 wide, so the axis runs from 0 - 1 to 9 + 1.
  EXPECT_DOUBLE_EQ(10.0, graph->axisScaleDiv(QwtPlot::xBottom).upperBound());

  QwtPlotItemList items = graph->itemList(QwtPlotItem::Rtti_PlotHistogram);
  ASSERT_EQ(1, items.size());
  HistogramItem *bars = static_cast<HistogramItem *>(items[0]);
  // The expected heights are counted by numpy and not by Histogram, so an error in the binning
  // cannot hide in both sides of the comparison.
  std::string peer = OrvaTest::python(
      "import numpy as np\n"
      "v = np.array([0,1,2,2,2,2,3,3,3,3,4,4,4,4,5,6,8,9])\n"
      "c = np.bincount(v, minlength=10)\n"
      "for i in np.nonzero(c)[0]: print(i, c[i] / c.max() * 100)\n");
  std::istringstream in(peer);
  int bin, n = 0;
  double height;
  while (in >> bin >> height) {
    // Stops before the index runs past the plotted bars if numpy reports more filled bins than the
    // plot has.
    ASSERT_LT(n, bars->data().size());
    // A bar starts at its bin's value and reaches one bin width to the right; it is not centred on
    // the value.
    EXPECT_DOUBLE_EQ(bin, bars->data().interval(n).minValue());
    EXPECT_DOUBLE_EQ(bin + 1.0, bars->data().interval(n).maxValue());
    EXPECT_DOUBLE_EQ(height, bars->data().value(n)) << "bin " << bin;
    n++;
  }
  // If Python printed nothing, the loop would check nothing; this count catches that.
  EXPECT_EQ(9, n);
  // Equal sizes prove that the empty bin 7 adds no bar, not even one of height 0.
  EXPECT_EQ(n, bars->data().size());
  EXPECT_EQ(QColor(Qt::gray).lighter(110), bars->color());

  QwtPlotItemList curves = graph->itemList(QwtPlotItem::Rtti_PlotCurve);
  ASSERT_EQ(1, curves.size());
  QwtPlotCurve *curve = static_cast<QwtPlotCurve *>(curves[0]);
  // The curve belongs to the right axis because its values are outputs from 0 to 255, while the
  // bars are percentages on the left one.
  EXPECT_EQ(QwtPlot::yRight, curve->yAxis());
  ASSERT_EQ(2u, curve->dataSize());
  EXPECT_EQ(QPointF(2, 0), curve->sample(0));
  EXPECT_EQ(QPointF(6, 255), curve->sample(1));
  EXPECT_EQ(Qt::DashLine, curve->pen().style());
  EXPECT_EQ(QColor(Qt::gray).darker(110), curve->pen().color());
  EXPECT_EQ(QwtSymbol::Ellipse, curve->symbol()->style());
  EXPECT_EQ("2:0 6:255", tableText(table(&editor)));
}


TEST_F(StretchEditors, SavesThePairsAsOneLine) {
  Histogram histogram = ramp(0, 100, 101);
  LinearStretchType editor(histogram, pairs({{12.345678901234, 0}, {80.5, 255}}), "Red", Qt::red);
  // The table shows 6 significant digits, the file 14.
  EXPECT_EQ("12.3457:0 80.5:255", tableText(table(&editor)));

  std::string file = dir.file("pairs.txt");
  // The old content is longer than the new line, so any rest of it left behind would show in the
  // comparison.
  OrvaTest::writeFile(file, "an older and much longer content\nsecond line\n");
  GuiTest::Shown shown = save(&editor, file);
  EXPECT_NE("Error", shown.title);
  EXPECT_EQ(editor.getStretch().Text() + "\n", OrvaTest::readFile(file));
  // Reads the file as another program would: pairs split at blanks, input and output at the colon.
  // The 14 digits of 12.345678901234 must survive, although the table shows only 12.3457.
  std::string parsed = OrvaTest::python(
      "line = open('" + file + "').read()\n"
      "assert line.endswith('\\n') and line.count('\\n') == 1\n"
      "for p in line.split(' '):\n"
      "  i, o = p.split(':')\n"
      "  print(repr(float(i)), repr(float(o)))\n");
  EXPECT_EQ("12.345678901234 0.0\n80.5 255.0\n", parsed);
}


TEST_F(StretchEditors, SaveFailuresShowTheErrorBoxAndCancelWritesNothing) {
  Histogram histogram = ramp(0, 100, 101);
  // Only the manual editor can stay without pairs; the linear one would fill in the best bounds.
  ManualStretchType editor(histogram, Stretch(), "Gray", Qt::gray);

  // An empty stretch saves one empty line.
  std::string empty = dir.file("empty.txt");
  save(&editor, empty);
  EXPECT_EQ("\n", OrvaTest::readFile(empty));

  struct Case {
    const char *name;
    std::string file;
    bool error;
  } cases[] = {
    {"cancelled", "", false},
    {"folder gone before the write", dir.file("gone/pairs.txt"), true},
  };
  // The folder must exist while the chooser is open; save() removes it just before the dialog is
  // accepted.
  ASSERT_EQ(0, ::mkdir(dir.file("gone").c_str(), 0755));
  for (Case const &c : cases) {
    // The error flag doubles as the request to remove the folder, since that is how this case
    // makes the write fail.
    GuiTest::Shown shown = save(&editor, c.file, c.error);
    if (c.error) {
      EXPECT_EQ("Error", shown.title) << c.name;
      EXPECT_EQ("Cannot open file, please check permissions", shown.text) << c.name;
    }
    else {
      EXPECT_EQ("", shown.title) << c.name;
    }
  }
  // Neither a cancelled nor a failed save adds rows to the table.
  EXPECT_EQ(0, table(&editor)->rowCount());
}


TEST_F(StretchEditors, AWriteRefusedAfterTheOpenIsNotASave) {
  Histogram histogram = ramp(0, 100, 101);
  LinearStretchType editor(histogram, pairs({{10, 0}, {90, 255}}), "Gray", Qt::gray);
  std::string file = dir.file("limited.txt");

  // While files may not grow, the file opens but no byte of it is written.
  struct rlimit saved;
  // The limit applies to the whole process, so the old one is kept and put back right after the
  // save.
  ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
  // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error the editor
  // can report.
  void (*previous)(int) = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit none = saved;
  // Only the soft limit drops. The hard limit is copied unchanged, because an unprivileged process
  // could not raise it again.
  none.rlim_cur = 0;
  ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &none));
  GuiTest::Shown shown = save(&editor, file);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);

  // The open succeeded here, so the box can only come from checking the outcome of the write
  // itself.
  EXPECT_EQ("Error", shown.title);
  EXPECT_EQ("Cannot open file, please check permissions", shown.text);
  EXPECT_EQ("", OrvaTest::readFile(file));
}


TEST_F(StretchEditors, AFailedSaveLeavesTheFileItWasToReplaceWhole) {
  Histogram histogram = ramp(0, 100, 101);
  LinearStretchType editor(histogram, pairs({{10, 0}, {90, 255}}), "Gray", Qt::gray);
  std::string file = dir.file("pairs.txt");
  OrvaTest::writeFile(file, "1:2 3:4\n");
  // Declared outside the block so that the answers can be examined after the size limit is lifted.
  GuiTest::SaveAsked asked;
  {
    // The disk fills after four bytes of the new pairs.
    OrvaTest::FileSizeLimit limit(4);
    ASSERT_TRUE(limit.set());
    // The new line, 10:0 90:255 with its line end, needs 12 bytes, so a limit of 4 breaks it off
    // in the middle.
    asked = GuiTest::saveUnder([&editor] { button(&editor, "Save Stretch Pairs...")->click(); },
                               QString::fromStdString(file), "Yes");
  }
  // Two modals are expected in this order: the overwrite question, then the error box. The size is
  // asserted because both are indexed below.
  ASSERT_EQ(asked.shown.size(), 2);
  EXPECT_EQ("pairs.txt already exists.\nDo you want to replace it?", asked.shown[0].text);
  EXPECT_EQ("Error", asked.shown[1].title);
  // Agreeing to the replacement does not cost the old pairs: they stay until the new ones are
  // completely written.
  EXPECT_EQ("1:2 3:4\n", OrvaTest::readFile(file));
}


TEST_F(StretchEditors, LinearStartsFromTheGivenPairsOrTheBestBounds) {
  Histogram histogram = ramp(0, 100, 101);
  // 21 bins over 30 to 50 are 1 wide. With 40 as the only value both best bounds are 40, and one
  // bin to each side gives 39 and 41.
  Histogram single(30, 50, 21);
  double forty = 40;
  single.AddData(&forty, 1);
  struct Case {
    const char *name;
    Histogram const *histogram;
    Stretch given;
    std::string expected;
  } cases[] = {
    {"no pairs: best bounds", &histogram, Stretch(),
     pairs({{histogram.BestMinimum(99.5), 0}, {histogram.BestMaximum(99.5), 255}}).Text()},
    {"one pair: best bounds", &histogram, pairs({{5, 9}}),
     pairs({{histogram.BestMinimum(99.5), 0}, {histogram.BestMaximum(99.5), 255}}).Text()},
    {"equal best bounds widened by one bin", &single, Stretch(), pairs({{39, 0}, {41, 255}}).Text()},
    {"two pairs, outputs ignored", &histogram, pairs({{10, 77}, {60, 12}}), T({{10, 0}, {60, 255}})},
  };
  for (Case const &c : cases) {
    LinearStretchType editor(*c.histogram, c.given, "Gray", Qt::gray);
    EXPECT_EQ(c.expected, editor.getStretch().Text()) << c.name;
  }

  LinearStretchType editor(histogram, Stretch(), "Gray", Qt::gray);
  QSignalSpy changed(&editor, SIGNAL(stretchChanged()));
  // Only the inputs of the first two pairs count: 20 and 75 are taken, 99 is dropped, and the
  // outputs become 0 and 255.
  editor.setStretch(pairs({{20, 5}, {75, 6}, {99, 0}}));
  EXPECT_EQ(T({{20, 0}, {75, 255}}), editor.getStretch().Text());
  EXPECT_EQ(1, changed.count());
  // Handing the editor its own stretch emits nothing, so a listener that passes the stretch back
  // cannot start an endless round.
  editor.setStretch(editor.getStretch());
  EXPECT_EQ(1, changed.count()) << "the stretch it holds changes nothing";
  EXPECT_EQ("20", child<QLineEdit>(&editor, 0)->text());
  EXPECT_EQ("75", child<QLineEdit>(&editor, 1)->text());
  // The sliders hold whole steps, here ten to one unit of input: 20 stands at 200 and 75 at 750.
  EXPECT_EQ(200, child<QSlider>(&editor, 0)->value());
  EXPECT_EQ(750, child<QSlider>(&editor, 1)->value());

  // One value in one bin of no width: the best bounds cannot be widened, the
  // pairs would not ascend and the caller gets the error; the pairs stay.
  Histogram point(40, 40, 1);
  point.AddData(&forty, 1);
  // A new histogram leaves the pairs alone; the bounds are only sought when a stretch with fewer
  // than two pairs is set.
  editor.setHistogram(point);
  EXPECT_EQ(T({{20, 0}, {75, 255}}), editor.getStretch().Text());
  OrvaTest::expectError([&] { editor.setStretch(Stretch()); }, iException::ProgrammerError,
                        "Input pairs must be in ascending order");
  EXPECT_EQ(T({{20, 0}, {75, 255}}), editor.getStretch().Text());
}


TEST_F(StretchEditors, LinearSlidersAndEditsFollowEachOther) {
  Histogram histogram = ramp(0, 100, 101);
  LinearStretchType editor(histogram, pairs({{20, 0}, {60, 255}}), "Gray", Qt::gray);
  editor.show();
  QSlider *start = child<QSlider>(&editor, 0);
  QSlider *end = child<QSlider>(&editor, 1);
  QLineEdit *startEdit = child<QLineEdit>(&editor, 0);
  QLineEdit *endEdit = child<QLineEdit>(&editor, 1);
  QSignalSpy changed(&editor, SIGNAL(stretchChanged()));

  // A typed end moves its slider and the stretch.
  endEdit->selectAll();
  // The keys arrive one by one: after the 8 the end lies below the start of 20 and is ignored, and
  // only 80 takes effect.
  QTest::keyClicks(endEdit, "80");
  EXPECT_EQ(800, end->value());
  EXPECT_EQ(T({{20, 0}, {80, 255}}), editor.getStretch().Text());
  EXPECT_EQ("20:0 80:255", tableText(child<QTableWidget>(&editor)));
  int emitted = changed.count();
  // Only a lower bound, since a typed number may be reported more than once on its way through
  // edit, slider and table.
  EXPECT_GE(emitted, 1);

  // A start typed at or above the end is ignored until the edits are in order again.
  startEdit->setText("90");
  // 90 is not below the end of 80, so slider and stretch keep 20 although the edit shows the typed
  // text.
  EXPECT_EQ(200, start->value());
  EXPECT_EQ(T({{20, 0}, {80, 255}}), editor.getStretch().Text());
  startEdit->selectAll();
  QTest::keyClicks(startEdit, "x");
  EXPECT_EQ(T({{0, 0}, {80, 255}}), editor.getStretch().Text()) << "text that is not a number reads as 0";

  // Dragging the start slider past the end leaves it one step below; the end
  // dragged below the start leaves it one step above.
  start->setFocus();
  start->setValue(400);
  EXPECT_EQ("40", startEdit->text());
  // The End key asks for the slider's maximum, but the end stands at 800, so the start is held at
  // 799, which is 79.9 in the edit.
  QTest::keyClick(start, Qt::Key_End);
  EXPECT_EQ(799, start->value());
  EXPECT_EQ("79.9", startEdit->text());
  end->setValue(100);
  // The start stands at 799, so the end asked to go to 100 is held at 800.
  EXPECT_EQ(800, end->value());
  EXPECT_EQ(T({{79.9, 0}, {80, 255}}), editor.getStretch().Text());

  editor.resize(420, 720);
  // Lets the new size reach the layout before the picture is taken.
  QApplication::processEvents();
  GuiTest::screenshot(&editor, "stretch-editor-linear");
}


TEST_F(StretchEditors, ManualReadsTheTableAsTyped) {
  Histogram histogram = ramp(0, 100, 101);
  ManualStretchType editor(histogram, pairs({{10, 0}, {50.1234567, 100}, {90, 255}}), "Blue",
                           Qt::blue);
  editor.show();
  QTableWidget *pairsTable = table(&editor);
  // The stretch is re-read while the table fills, so it holds what the table shows.
  EXPECT_EQ("10:0 50.1235:100 90:255", tableText(pairsTable));
  // Unlike the linear editor, which keeps all digits, this one loses those beyond the table's six:
  // 50.1234567 becomes 50.1235.
  EXPECT_EQ(T({{10, 0}, {50.1235, 100}, {90, 255}}), editor.getStretch().Text());

  QSignalSpy changed(&editor, SIGNAL(stretchChanged()));
  editor.setStretch(editor.getStretch());
  EXPECT_EQ(0, changed.count());

  // A new row with one cell is skipped; with both it counts.
  button(&editor, "Add Row")->click();
  EXPECT_EQ(4, pairsTable->rowCount());
  pairsTable->setItem(3, 0, new QTableWidgetItem("95"));
  EXPECT_EQ(T({{10, 0}, {50.1235, 100}, {90, 255}}), editor.getStretch().Text());
  // The half-filled row leaves the stretch as it was, yet the table was read again and the signal
  // sent.
  EXPECT_EQ(1, changed.count()) << "every reading reports, changed or not";
  pairsTable->setItem(3, 1, new QTableWidgetItem("200"));
  EXPECT_EQ(T({{10, 0}, {50.1235, 100}, {90, 255}, {95, 200}}), editor.getStretch().Text());

  // A cell typed out of order: the red message, the pairs above it kept.
  pairsTable->item(1, 0)->setText("5");
  EXPECT_EQ("5", pairsTable->item(1, 0)->text().toStdString());
  // Reading stops at the first pair out of order: 5 follows 10, so the later rows 90 and 95 are
  // left out too, although they would fit.
  EXPECT_EQ(T({{10, 0}}), editor.getStretch().Text());
  QLabel *message = nullptr;
  // The message label is recognised by its font tag, so it can only be found while it shows an
  // error.
  for (QLabel *l : editor.findChildren<QLabel *>()) {
    if (l->text().startsWith("<font")) message = l;
  }
  ASSERT_NE(nullptr, message);
  EXPECT_TRUE(message->text().startsWith("<font color='red'>"));
  EXPECT_TRUE(message->text().endsWith("</font>"));
  EXPECT_NE(-1, message->text().indexOf("Input pairs must be in ascending order"));
  // The error was turned into the label's text and must not stay behind in the global list, where
  // it would surface with a later one.
  EXPECT_EQ("", iException::Errors());
  // Read directly, the table gives the same pairs and the same message.
  message->clear();
  // The label was emptied first, so the text found next must come from this call.
  EXPECT_EQ(T({{10, 0}}), editor.convertTableToStretch().Text());
  EXPECT_NE(-1, message->text().indexOf("Input pairs must be in ascending order"));
  EXPECT_EQ("", iException::Errors());
  editor.resize(420, 720);
  QApplication::processEvents();
  GuiTest::screenshot(&editor, "stretch-editor-manual");

  // Mended, the message goes.
  pairsTable->item(1, 0)->setText("50");
  EXPECT_EQ(T({{10, 0}, {50, 100}, {90, 255}, {95, 200}}), editor.getStretch().Text());
  EXPECT_EQ("", message->text());

  // Deleting the selected row changes nothing until the next cell edit.
  pairsTable->selectRow(3);
  // The selected row is 95:200. Removing a row is not a cell change, so the stretch still holds
  // that pair.
  button(&editor, "Delete Row")->click();
  EXPECT_EQ(3, pairsTable->rowCount());
  EXPECT_EQ(T({{10, 0}, {50, 100}, {90, 255}, {95, 200}}), editor.getStretch().Text());
  // An edit of any cell reads the whole table again, and only now does 95:200 leave the stretch.
  pairsTable->item(0, 1)->setText("1");
  EXPECT_EQ(T({{10, 1}, {50, 100}, {90, 255}}), editor.getStretch().Text());
}


TEST_F(StretchEditors, ManualDeleteWithoutSelectionShowsTheError) {
  Histogram histogram = ramp(0, 100, 101);
  ManualStretchType editor(histogram, pairs({{10, 0}, {90, 255}}), "Gray", Qt::gray);
  editor.show();
  // Makes sure that no row is selected, which is the condition for the error.
  table(&editor)->clearSelection();
  GuiTest::Shown shown;
  {
    ModalAnswer box(ModalAnswer::button("OK", &shown));
    button(&editor, "Delete Row")->click();
    EXPECT_TRUE(box.answered());
  }
  EXPECT_EQ("Error", shown.title);
  // Only part of the text is compared, as the box may show more than the message.
  EXPECT_NE(-1, shown.text.indexOf("You must select a row to delete"));
  EXPECT_EQ("", iException::Errors());
  EXPECT_EQ(2, table(&editor)->rowCount());
  EXPECT_EQ(T({{10, 0}, {90, 255}}), editor.getStretch().Text());

  // An empty table gives a stretch without pairs.
  editor.setStretch(Stretch());
  // Setting a stretch without pairs also removes the two rows shown before.
  EXPECT_EQ(0, table(&editor)->rowCount());
}
