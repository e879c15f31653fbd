/*
 * Drives the control network tool through its buttons, its file dialog and its project object, and
 * checks what the user would see. The fixture fetches the tool from a mosaic scene, and the tests
 * reach a network by two routes: activating the tool with a prepared dialog answer, or handing a
 * PvlObject to fromPvl(). After a change of network the tests compare the tool bar with an
 * expected state, and where it matters the scene's point items, the saved object or the cube
 * colours as well. Activation asks for a file only while no filename is held, so the order of
 * steps within a test matters.
 */
#include <sstream>

#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ControlNet.h"
#include "ControlNetGraphicsItem.h"
#include "ControlPointGraphicsItem.h"
#include "CubeDisplayProperties.h"
#include "iException.h"
#include "MosaicControlNetFixtures.h"
#include "MosaicControlNetTool.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;

namespace {

  // Holds the tool under test and the helpers that activate it and inspect its bar and points.
  // GoogleTest builds a new fixture for each test, so no open network carries over from one test
  // to the next.
  class MosaicControlNetToolTest : public OrvaTest::MosaicNetworkScene {
    protected:
      void SetUp() override {
        OrvaTest::MosaicNetworkScene::SetUp();
        net = tool<MosaicControlNetTool>();
        // A fatal failure in SetUp() keeps the test body from running, which is why the tests use
        // the pointer without checking it.
        ASSERT_NE(nullptr, net);
      }

      //! Activates the tool, answering its file dialog with the file (cancel when empty).
      GuiTest::Chooser activateWith(std::string const &file) {
        // Declared before the answer that is given its address, so it is destroyed after it. If no
        // dialog opens, its opened flag stays false, which the tests use to prove that nothing was
        // asked.
        GuiTest::Chooser seen;
        GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(QString::fromStdString(file), &seen));
        net->activate(true);
        return seen;
      }

      // Filled by position: {true, true, true, true, true, false} is an open, displayed network
      // with Close Network shown and Open Network hidden.
      struct State { bool displayEnabled, displayChecked, islands, movement, closeShown, openShown; };

      // The text is appended to a failing check, to tell apart the several calls made within one
      // test.
      void expectState(State s, char const *when) {
        // The bar is enabled only while the tool is active; the buttons' own states count.
        EXPECT_EQ(s.displayEnabled, net->displayButton()->isEnabledTo(bar())) << when;
        EXPECT_EQ(s.displayChecked, net->displayButton()->isChecked()) << when;
        EXPECT_EQ(s.islands, net->colorIslandsButton()->isEnabledTo(bar())) << when;
        EXPECT_EQ(s.movement, net->showMovementButton()->isEnabledTo(bar())) << when;
        // Asks whether the button would show if the bar did, so the result does not depend on the
        // bar being on screen. Close Network has to be shown and enabled together, hence one field
        // for both checks.
        EXPECT_EQ(s.closeShown, net->closeNetworkButton()->isVisibleTo(bar())) << when;
        EXPECT_EQ(s.closeShown, net->closeNetworkButton()->isEnabledTo(bar())) << when;
        EXPECT_EQ(s.openShown, net->openNetworkButton()->isVisibleTo(bar())) << when;
        // Has no field in State because recolouring needs no network: the button stays enabled in
        // every state checked.
        EXPECT_TRUE(net->colorImagesButton()->isEnabledTo(bar())) << when;
      }

      QWidget *bar() { return net->displayButton()->parentWidget(); }

      // Picks the point items out of everything in the scene; the cast gives null for other kinds
      // of item, which are skipped.
      QList<ControlPointGraphicsItem *> points() {
        QList<ControlPointGraphicsItem *> out;
        for (QGraphicsItem *item : scene().getScene()->items()) {
          if (auto *p = dynamic_cast<ControlPointGraphicsItem *>(item)) out << p;
        }
        return out;
      }

      MosaicControlNetTool *net = nullptr;
  };
}

TEST_F(MosaicControlNetToolTest, ActionAndToolBar) {
  QAction *action = net->getPrimaryAction();
  EXPECT_EQ("Control Net (c)", action->toolTip());
  EXPECT_EQ(QKeySequence(Qt::Key_C), action->shortcut());
  EXPECT_TRUE(action->whatsThis().startsWith("<b>Function:</b>  Display and analyze a control "
                                             "network<br><br>"));
  EXPECT_TRUE(action->whatsThis().endsWith("<p><b>Shortcut:</b>  c</p> "));
  EXPECT_EQ("MosaicControlNetTool", net->projectPvlObjectName());

  QHBoxLayout *layout = qobject_cast<QHBoxLayout *>(bar()->layout());
  ASSERT_NE(nullptr, layout);
  QList<QWidget *> order = {net->displayButton(), net->colorIslandsButton(),
                            net->colorImagesButton(), net->showMovementButton(),
                            net->closeNetworkButton(), net->openNetworkButton(), net->fileLabel()};
  // Fatal, because itemAt() returns null past the end and the loop below dereferences its result.
  ASSERT_EQ(7, layout->count());
  for (int i = 0; i < 7; i++) EXPECT_EQ(order[i], layout->itemAt(i)->widget()) << i;
  QStringList texts;
  // Stops at six: the seventh widget is the label, for which the cast to a button would give null.
  for (int i = 0; i < 6; i++) texts << qobject_cast<QPushButton *>(order[i])->text();
  EXPECT_EQ(QStringList({"Display", "Color Islands", "Color Images", "Show Movement",
                         "Close Network", "Open Network"}), texts);
  EXPECT_TRUE(net->displayButton()->isCheckable());
  EXPECT_TRUE(net->showMovementButton()->isCheckable());
  EXPECT_EQ("Color all cubes differently", net->colorImagesButton()->toolTip());
  EXPECT_EQ("The filename of the currently open control network", net->fileLabel()->toolTip());
  expectState({false, false, false, false, false, true}, "initially");

  // The help page builds a tool without scene.
  MosaicControlNetTool help(nullptr);
  EXPECT_EQ(nullptr, help.network());
}

TEST_F(MosaicControlNetToolTest, ActivationAsksForANetwork) {
  GuiTest::Chooser cancelled = activateWith("");
  EXPECT_TRUE(cancelled.opened);
  EXPECT_EQ("Select Control Net. File", cancelled.title);
  EXPECT_EQ(QStringList({"Control Networks (*.net)", "All Files (*.*)"}), cancelled.filters);
  EXPECT_EQ(nullptr, net->network());
  expectState({false, false, false, false, false, true}, "cancelled");

  // Switched off first, so that the next activation is again a change from inactive to active.
  net->activate(false);
  activateWith(networkFile);
  ASSERT_NE(nullptr, net->network());
  ASSERT_NE(nullptr, net->networkItem());
  EXPECT_EQ(QString::fromStdString(networkFile), net->networkFilename());
  EXPECT_EQ("placements.net", net->fileLabel()->text());
  expectState({true, true, true, true, true, false}, "opened");
  EXPECT_TRUE(net->networkItem()->isVisible());
  // Also guards the arrow loops below, which would pass without checking anything if there were no
  // points.
  EXPECT_EQ(7, points().size());

  // With a network open, choosing the tool again asks nothing.
  net->activate(false);
  GuiTest::Chooser again = activateWith("");
  EXPECT_FALSE(again.opened);

  // Opening left the button checked, so the first click hides the network and the second shows it
  // again.
  net->displayButton()->click();
  EXPECT_FALSE(net->networkItem()->isVisible());
  net->displayButton()->click();
  EXPECT_TRUE(net->networkItem()->isVisible());
  net->showMovementButton()->click();
  for (ControlPointGraphicsItem *p : points()) EXPECT_TRUE(p->arrowVisible());
  net->showMovementButton()->click();
  for (ControlPointGraphicsItem *p : points()) EXPECT_FALSE(p->arrowVisible());

  // Turns the arrows on again before closing. They were just switched off, so without this click
  // the later check that the button is unchecked would pass even if closing did not reset it.
  net->showMovementButton()->click();
  net->closeNetworkButton()->click();
  EXPECT_EQ(nullptr, net->network());
  EXPECT_EQ(nullptr, net->networkItem());
  EXPECT_EQ(0, points().size());
  EXPECT_FALSE(net->showMovementButton()->isChecked());
  EXPECT_EQ("", net->fileLabel()->text());
  expectState({false, false, false, false, false, true}, "closed");
}

TEST_F(MosaicControlNetToolTest, AnUnreadableNetworkIsReportedAndItsNameKept) {
  std::string bad = dir.file("broken.net");
  OrvaTest::writeFile(bad, "not a network");
  PvlObject obj("MosaicControlNetTool");
  obj.AddKeyword(PvlKeyword("Filename", bad));
  obj.AddKeyword(PvlKeyword("Visible", "1"));
  GuiTest::Shown shown = OrvaTest::withBox([&] { net->fromPvl(obj); });
  EXPECT_EQ("Error", shown.title);
  EXPECT_TRUE(shown.text.startsWith("Invalid control network.  \n")) << shown.text.toStdString();
  // The text must be longer than the fixed heading, which shows that a cause follows it.
  EXPECT_GT(shown.text.size(), QString("Invalid control network.  \n").size());
  EXPECT_EQ(nullptr, net->network());
  EXPECT_EQ(QString::fromStdString(bad), net->networkFilename());
  EXPECT_EQ("broken.net", net->fileLabel()->text());
  // Visible was 1 in the object, yet Display stays disabled and unchecked, since there is no
  // network to show.
  expectState({false, false, false, false, false, true}, "failed");
  EXPECT_EQ(bad, std::string(net->toPvl()["Filename"][0]));

  // Its name is kept, so choosing the tool asks nothing.
  EXPECT_FALSE(activateWith("").opened);
}

TEST_F(MosaicControlNetToolTest, ProjectObject) {
  PvlObject none = net->toPvl();
  // Fatal, because the next lines index both keywords.
  ASSERT_EQ(2, none.Keywords());
  EXPECT_EQ("Filename", none[0].Name());
  EXPECT_EQ("Visible", none[1].Name());
  std::ostringstream text;
  text << none;
  EXPECT_NE(std::string::npos, text.str().find("Filename = Null")) << text.str();
  // Two spaces before the equals sign: names are padded to the longest, and Visible is one letter
  // shorter than Filename.
  EXPECT_NE(std::string::npos, text.str().find("Visible  = 0")) << text.str();

  PvlObject nullName("MosaicControlNetTool");
  // The word Null stands for no file, matching what toPvl() writes without a network. Visible is
  // absent here and not missed; it is required once a real filename is given, as the end of this
  // test shows.
  nullName.AddKeyword(PvlKeyword("Filename", "Null"));
  net->fromPvl(nullName);
  EXPECT_EQ(nullptr, net->network());
  EXPECT_EQ("", net->networkFilename());

  struct Case { char const *visible; bool shown; };
  // The second round loads while the first round's network is still open, so it also covers
  // replacing one network with another.
  for (Case c : {Case{"0", false}, Case{"1", true}}) {
    PvlObject obj("MosaicControlNetTool");
    obj.AddKeyword(PvlKeyword("Filename", networkFile));
    obj.AddKeyword(PvlKeyword("Visible", c.visible));
    net->fromPvl(obj);
    ASSERT_NE(nullptr, net->networkItem()) << c.visible;
    EXPECT_EQ(c.shown, net->displayButton()->isChecked()) << c.visible;
    EXPECT_EQ(c.shown, net->networkItem()->isVisible()) << c.visible;
    EXPECT_FALSE(net->showMovementButton()->isChecked());
    PvlObject saved = net->toPvl();
    EXPECT_EQ(networkFile, std::string(saved["Filename"][0]));
    EXPECT_EQ(c.visible, std::string(saved["Visible"][0]));
  }

  PvlObject noVisible("MosaicControlNetTool");
  noVisible.AddKeyword(PvlKeyword("Filename", networkFile));
  EXPECT_THROW(net->fromPvl(noVisible), iException);
  // Empties the error list that the caught exception left behind, so its messages do not turn up
  // in a later report.
  iException::Clear();
  EXPECT_THROW(net->fromPvl(PvlObject("MosaicControlNetTool")), iException);
  iException::Clear();
}

TEST_F(MosaicControlNetToolTest, ColoursByIslandAndAtRandom) {
  QList<CubeDisplayProperties *> cubes = scene().cubeDisplays();
  ASSERT_EQ(3, cubes.size());
  auto colour = [](CubeDisplayProperties *d) {
    return d->getValue(CubeDisplayProperties::Color).value<QColor>();
  };

  // Without network Color Images works.
  activateWith("");
  // Alpha 60 is given to all three cubes, so the loop below can tell that random colouring changes
  // the colour but keeps the transparency.
  QColor shared(10, 200, 30, 60);
  cubes[0]->setColor(shared);
  cubes[1]->setColor(QColor(1, 2, 3, 60));
  cubes[2]->setColor(shared);
  net->colorImagesButton()->click();
  for (CubeDisplayProperties *d : cubes) {
    EXPECT_NE(shared, colour(d));
    // QColor's comparison includes alpha, so a change of transparency alone would satisfy the
    // check above; this one rules that out.
    EXPECT_EQ(60, colour(d).alpha());
  }

  PvlObject obj("MosaicControlNetTool");
  obj.AddKeyword(PvlKeyword("Filename", networkFile));
  obj.AddKeyword(PvlKeyword("Visible", "1"));
  net->fromPvl(obj);
  ASSERT_NE(nullptr, net->network());
  // Cubes 0 and 2 start alike and cube 1 differs, the reverse of the islands, which join 0 with 1
  // and leave 2 apart. Colours left untouched would therefore fail both comparisons after the
  // click.
  cubes[0]->setColor(shared);
  cubes[1]->setColor(QColor(1, 2, 3, 60));
  cubes[2]->setColor(shared);
  net->colorIslandsButton()->click();
  EXPECT_EQ(colour(cubes[0]), colour(cubes[1]));
  EXPECT_NE(colour(cubes[0]), colour(cubes[2]));
  // One island keeps a colour its cubes already had: either cube 1 takes the shared colour and
  // cube 2 gets another, or cube 2 keeps it and cubes 0 and 1 change together.
  EXPECT_TRUE(colour(cubes[0]) == shared || colour(cubes[2]) == shared);
}
