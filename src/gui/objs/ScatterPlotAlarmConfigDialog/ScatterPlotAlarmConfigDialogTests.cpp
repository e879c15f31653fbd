// The alarm dialog of a scatter plot window: the settings it shows, the
// odd-size and DN-text rules of OK and Apply, the unit switch, applying
// (with a DN text that is not a number), the title, and the dialog going
// with its window.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "NavigationToolTestSupport.h"
#include "OrvaTestSupport.h"
#include "ScatterPlotAlarmConfigDialog.h"
#include "ScatterPlotTestSupport.h"
#include "ScatterPlotWindow.h"

using namespace Orva;

namespace {
  // Each test starts with a shown viewer window, one two-band cube in a viewport, a plot window of
  // band 1 against band 2, and a dialog on that plot window. The tests drive the dialog's widgets
  // and then read the plot window's getters to see what was stored.
  class AlarmDialogTest : public NavTest::ViewerFixture {
    protected:
      void SetUp() override {
        NavTest::ViewerFixture::SetUp();
        show();
        std::string path = dir.file("pair.cub");
        OrvaTest::makeBsqCube(path, 20, 16, 2, ScatterTest::value);
        vp = open(path, 100, 100);
        plotWindow = new ScatterPlotWindow("", vp->cube(), 1, 10, vp->cube(), 2, 6,
                                           QwtDoubleRange(1, 20), QwtDoubleRange(1, 16),
                                           window.get());
        // The dialog gets no parent, so nothing but the fixture or the plot window's destruction
        // ends its life.
        dialog = new ScatterPlotAlarmConfigDialog(plotWindow, nullptr);
        dialog->show();
      }

      void TearDown() override {
        // Both are QPointers, so after a test that has already destroyed them these deletes act on
        // null and do nothing. The posted deletions are delivered before the base fixture takes
        // the viewer down, so no dialog waiting for its deletion outlives it.
        delete dialog;
        delete plotWindow;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NavTest::ViewerFixture::TearDown();
      }

      // Returns the state of OK and also records a failure if Apply differs, so each call checks
      // that the two buttons move together.
      bool okAndApply() const {
        EXPECT_EQ(dialog->okButton()->isEnabled(), dialog->applyButton()->isEnabled());
        return dialog->okButton()->isEnabled();
      }

      void chooseUnits(QString const &text) {
        int index = dialog->unitsChooser()->findText(text);
        // findText gives -1 for an unknown text, and index -1 would clear the chooser. The
        // assertion leaves only this helper, so the calling test goes on after the failure.
        ASSERT_GE(index, 0);
        dialog->unitsChooser()->setCurrentIndex(index);
      }

      MdiCubeViewport *vp = nullptr;
      QPointer<ScatterPlotWindow> plotWindow;
      QPointer<ScatterPlotAlarmConfigDialog> dialog;
  };
}


TEST_F(AlarmDialogTest, ShowsTheWindowsDefaults) {
  EXPECT_EQ("Configure Alarming - Scatter Plot", dialog->windowTitle());
  EXPECT_TRUE(dialog->plotAlarmBox()->isChecked());
  EXPECT_EQ(25, dialog->samplesBox()->value());
  EXPECT_EQ(25, dialog->linesBox()->value());
  EXPECT_TRUE(dialog->viewportAlarmBox()->isChecked());
  ASSERT_EQ(2, dialog->unitsChooser()->count());
  EXPECT_EQ("Distance from mouse", dialog->unitsChooser()->itemText(0));
  // The units value travels as item data and differs from the entry's position: entry 0 carries 1
  // and entry 1 carries 0. Code that took the index for the units would swap them.
  EXPECT_EQ(1, dialog->unitsChooser()->itemData(0).toInt());
  EXPECT_EQ("DN range around mouse", dialog->unitsChooser()->itemText(1));
  EXPECT_EQ(0, dialog->unitsChooser()->itemData(1).toInt());
  EXPECT_EQ(0, dialog->unitsChooser()->currentIndex());
  EXPECT_TRUE(dialog->widthBox()->isEnabled());
  EXPECT_EQ(5, dialog->widthBox()->value());
  EXPECT_EQ(5, dialog->heightBox()->value());
  // The DN sizes are disabled because the window starts with screen units, yet they already show
  // its stored values.
  EXPECT_FALSE(dialog->xDnBoxSizeEdit()->isEnabled());
  EXPECT_FALSE(dialog->yDnBoxSizeEdit()->isEnabled());
  EXPECT_EQ("1.0", dialog->xDnBoxSizeEdit()->text());
  EXPECT_EQ("1.0", dialog->yDnBoxSizeEdit()->text());
  EXPECT_TRUE(okAndApply());
  for (QSpinBox *box : {dialog->samplesBox(), dialog->widthBox()}) {
    // A step of 2 from the minimum of 1 gives 1, 3, 5 and so on, so the arrows keep an odd size
    // odd.
    EXPECT_EQ(2, box->singleStep());
    EXPECT_EQ(1, box->minimum());
    EXPECT_EQ(2147483647, box->maximum());
  }
  // heightForWidth is -1 when the layout has no such dependency; the present height plus 20 is
  // used then.
  dialog->resize(dialog->width(), dialog->heightForWidth(dialog->width()) > 0
                                      ? dialog->heightForWidth(dialog->width())
                                      : dialog->height() + 20);
  QCoreApplication::processEvents();
  GuiTest::screenshot(dialog, "ScatterPlotAlarmConfigDialog");
}


TEST_F(AlarmDialogTest, EvenSizesDisableOkAndApply) {
  struct Case {
    QSpinBox *box;
    QCheckBox *governing;
  };
  for (Case c : {Case{dialog->samplesBox(), dialog->plotAlarmBox()},
                 Case{dialog->linesBox(), dialog->plotAlarmBox()},
                 Case{dialog->widthBox(), dialog->viewportAlarmBox()},
                 Case{dialog->heightBox(), dialog->viewportAlarmBox()}}) {
    // setValue does not follow the step, so it can put an even size in the box as typing can.
    c.box->setValue(4);
    EXPECT_FALSE(okAndApply());
    // The 4 stays in the box, but a size whose check box is off is not judged. Ticking the box
    // again brings the objection back.
    c.governing->setChecked(false);
    EXPECT_FALSE(c.box->isEnabled());
    EXPECT_TRUE(okAndApply());
    c.governing->setChecked(true);
    EXPECT_FALSE(okAndApply());
    // Stepping keeps the parity: 4 goes to 6, still even, while 1 goes to 3. The case ends on a
    // valid 3, so the next one starts with just its own box wrong.
    c.box->stepUp();
    EXPECT_EQ(6, c.box->value());
    c.box->setValue(1);
    c.box->stepUp();
    EXPECT_EQ(3, c.box->value());
    EXPECT_TRUE(okAndApply());
  }
}


TEST_F(AlarmDialogTest, DnUnitsNeedAcceptableDnTexts) {
  chooseUnits("DN range around mouse");
  EXPECT_TRUE(dialog->xDnBoxSizeEdit()->isEnabled());
  EXPECT_TRUE(dialog->yDnBoxSizeEdit()->isEnabled());
  EXPECT_FALSE(dialog->widthBox()->isEnabled());
  EXPECT_FALSE(dialog->heightBox()->isEnabled());
  EXPECT_TRUE(okAndApply());

  // Even screen sizes no longer matter; DN texts do.
  dialog->widthBox()->setValue(4);
  EXPECT_TRUE(okAndApply());
  for (QLineEdit *edit : {dialog->xDnBoxSizeEdit(), dialog->yDnBoxSizeEdit()}) {
    // An empty text is no number, and the other two are below 0; -0.5 shows that fractions are
    // judged as well as whole numbers.
    for (QString bad : {"", "-1", "-0.5"}) {
      edit->setText(bad);
      EXPECT_FALSE(okAndApply()) << bad.toStdString();
    }
    // 0 is the smallest size accepted. Ending on 2.75 leaves the x text valid while the y text is
    // tried.
    edit->setText("0");
    EXPECT_TRUE(okAndApply());
    edit->setText("2.75");
    EXPECT_TRUE(okAndApply());
  }

  // With viewport alarming off only the plot settings decide.
  dialog->xDnBoxSizeEdit()->setText("");
  // The empty x text stays in place from here on, so the buttons can come back only because
  // viewport alarming is switched off.
  EXPECT_FALSE(okAndApply());
  dialog->viewportAlarmBox()->setChecked(false);
  for (QWidget *w : std::initializer_list<QWidget *>{
           dialog->unitsChooser(), dialog->xDnBoxSizeEdit(), dialog->yDnBoxSizeEdit(),
           dialog->widthBox(), dialog->heightBox()}) {
    EXPECT_FALSE(w->isEnabled());
  }
  EXPECT_TRUE(okAndApply());
  // The plot box is still judged: 8 is even, so the buttons go off again.
  dialog->linesBox()->setValue(8);
  EXPECT_FALSE(okAndApply());
}


TEST_F(AlarmDialogTest, ApplyStoresEverythingAndStaysOpen) {
  dialog->plotAlarmBox()->setChecked(false);
  dialog->samplesBox()->setValue(7);
  dialog->linesBox()->setValue(9);
  chooseUnits("DN range around mouse");
  dialog->xDnBoxSizeEdit()->setText("2.5");
  // The exponent form is accepted and stored as 0.001.
  dialog->yDnBoxSizeEdit()->setText("1e-3");
  dialog->widthBox()->setValue(11);
  dialog->heightBox()->setValue(13);
  dialog->applyButton()->click();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(plotWindow->alarmingPlot());
  EXPECT_EQ(qMakePair(7, 9), plotWindow->alarmPlotBoxSize());
  EXPECT_TRUE(plotWindow->alarmingViewport());
  EXPECT_EQ(ScatterPlotWindow::CubeUnits, plotWindow->alarmViewportUnits());
  // The screen sizes are stored too, although DN units are in force and their boxes are disabled.
  EXPECT_EQ(qMakePair(11, 13), plotWindow->alarmViewportScreenBoxSize());
  EXPECT_EQ(qMakePair(2.5, 0.001), plotWindow->alarmViewportDnBoxSize());
  // What the dialog shows is read back from the window.
  EXPECT_EQ("0.001", dialog->yDnBoxSizeEdit()->text());

  // The title follows the window's at the next reading.
  plotWindow->setWindowTitle("Renamed");
  // A new window title does not reach the dialog by itself; only reading the settings again picks
  // it up.
  EXPECT_EQ("Configure Alarming - Scatter Plot", dialog->windowTitle());
  dialog->readSettingsFromScatterPlot();
  EXPECT_EQ("Configure Alarming - Renamed", dialog->windowTitle());

  // Cancel closes without applying; OK applies and closes.
  dialog->samplesBox()->setValue(3);
  QPushButton *cancel = nullptr;
  // Cancel has no accessor, so it is found by its text, which includes the mnemonic's ampersand.
  for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
    if (b->text() == "&Cancel") cancel = b;
  }
  ASSERT_TRUE(cancel);
  cancel->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(qMakePair(7, 9), plotWindow->alarmPlotBoxSize());
  // The fixture's dialog is only hidden by Cancel, so it can be shown and used again.
  dialog->show();
  dialog->samplesBox()->setValue(3);
  dialog->okButton()->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(3, plotWindow->alarmPlotBoxSize().first);
}


TEST_F(AlarmDialogTest, DnTextThatIsNoNumberAppliesNothing) {
  // Cleared while DN units are in force, then screen units enable OK again.
  chooseUnits("DN range around mouse");
  dialog->xDnBoxSizeEdit()->setText("");
  EXPECT_FALSE(okAndApply());
  chooseUnits("Distance from mouse");
  // In screen units the DN texts are not judged, so the buttons are enabled with an empty x text.
  // Applying still converts that text, which is how the error below can arise.
  EXPECT_TRUE(okAndApply());
  dialog->samplesBox()->setValue(3);
  dialog->plotAlarmBox()->setChecked(false);

  ViewportTest::expectErrorText([this] { dialog->applyButton()->click(); },
                                "Cannot convert [] to a double");
  // The check box and the samples size were changed before the failed Apply, yet the window keeps
  // its old values: one bad text means that no setting is stored.
  EXPECT_TRUE(plotWindow->alarmingPlot());
  EXPECT_EQ(qMakePair(25, 25), plotWindow->alarmPlotBoxSize());
  EXPECT_EQ(qMakePair(1.0, 1.0), plotWindow->alarmViewportDnBoxSize());

  ViewportTest::expectErrorText([this] { dialog->okButton()->click(); },
                                "Cannot convert [] to a double");
  // OK closes the dialog only after a successful apply, so the user can still correct the text.
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(plotWindow->alarmingPlot());
  iException::Clear();

  // Now x is good and y is bad, which shows that both texts are converted.
  dialog->yDnBoxSizeEdit()->setText("abc");
  dialog->xDnBoxSizeEdit()->setText("4");
  ViewportTest::expectErrorText([this] { dialog->applyButton()->click(); },
                                "Cannot convert [abc] to a double");
  iException::Clear();
  dialog->yDnBoxSizeEdit()->setText("4");
  dialog->okButton()->click();
  EXPECT_FALSE(dialog->isVisible());
  // The plot alarm was unticked before the failed attempts; that pending change is stored now,
  // with the corrected sizes.
  EXPECT_FALSE(plotWindow->alarmingPlot());
  EXPECT_EQ(qMakePair(4.0, 4.0), plotWindow->alarmViewportDnBoxSize());
}


TEST_F(AlarmDialogTest, DialogsGoWithTheirWindow) {
  // "Change Alarming" opens one more dialog each time; OK or Cancel deletes it.
  QAction *change = nullptr;
  for (QAction *a : plotWindow->findChildren<QAction *>()) {
    if (a->text() == "Change Alarming") change = a;
  }
  ASSERT_TRUE(change);
  change->trigger();
  // The action and the direct call open one dialog each, which makes the two counted below.
  plotWindow->configureAlarming();
  QList<ScatterPlotAlarmConfigDialog *> opened;
  for (QWidget *w : QApplication::topLevelWidgets()) {
    auto *d = qobject_cast<ScatterPlotAlarmConfigDialog *>(w);
    // The fixture's own dialog is also a top-level widget of this type and must not be counted.
    if (d && d != dialog && d->isVisible()) opened << d;
  }
  ASSERT_EQ(2, opened.size());
  QPointer<ScatterPlotAlarmConfigDialog> cancelled = opened[0];
  QPointer<ScatterPlotAlarmConfigDialog> kept = opened[1];
  cancelled->reject();
  // Deletion is deferred, so the posted event has to be delivered before the pointer turns null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(cancelled.isNull());
  ASSERT_FALSE(kept.isNull());
  EXPECT_TRUE(kept->isVisible());

  // Destroying the window closes and deletes every dialog of it.
  delete plotWindow;
  // Closing happens at once, while the objects live on until their deferred deletion is delivered.
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(kept->isVisible());
  // In that gap the dialogs exist without a window, and both slots must return without touching
  // it.
  dialog->readSettingsFromScatterPlot();
  dialog->applySettingsToScatterPlot();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
  EXPECT_TRUE(kept.isNull());
}
