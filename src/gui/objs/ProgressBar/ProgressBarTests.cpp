// The labelled progress bar: label, blank and percentage; the bare
// percentage without a label; a new label shown from the next repaint on.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "ProgressBar.h"

using namespace Orva;

TEST(ProgressBar, LabelBeforeThePercentage) {
  GuiTest::application();
  struct Case {
    QString label;
    int minimum, maximum, value;
    QString text;
  };
  const Case cases[] = {
    {"Loading primary scene", 0, 120, 30, "Loading primary scene 25%"},
    {"", 0, 120, 30, "25%"},
    {"Opening cubes", 0, 100, 45, "Opening cubes 45%"},
    {"Reprojecting secondary scene", 10, 20, 20, "Reprojecting secondary scene 100%"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    ProgressBar fromText(c.label, nullptr);
    ProgressBar set(nullptr);
    set.setText(c.label);
    for (ProgressBar *bar : {&fromText, &set}) {
      bar->setRange(c.minimum, c.maximum);
      bar->setValue(c.value);
      EXPECT_EQ(bar->text(), c.text);
    }
  }
}

TEST(ProgressBar, OwnFormatFollowsTheLabel) {
  GuiTest::application();
  ProgressBar bar("Copying", nullptr);
  bar.setRange(0, 8);
  bar.setValue(2);
  bar.setFormat("%v of %m");
  EXPECT_EQ(bar.text(), "Copying 2 of 8");
  bar.setText("");
  EXPECT_EQ(bar.text(), "2 of 8");
}
