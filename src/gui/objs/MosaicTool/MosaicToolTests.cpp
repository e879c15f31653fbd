/*
 * Checks the tool base class through a probe that logs each hook call as a short string and counts
 * updateTool() calls. Signals are emitted straight from a scene widget, so no real mouse events
 * are needed. The tests cover activation, the pad's exclusive group, the life of the tool-bar
 * action, signal forwarding and the default project objects.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QSignalSpy>
#include <QToolBar>

#include "iException.h"
#include "MosaicSceneTestSupport.h"
#include "MosaicSceneWidget.h"
#include "MosaicTool.h"
#include "ToolPad.h"

// QVariant can hold the button type only once it is declared, and the macro has to stand at global
// scope.
Q_DECLARE_METATYPE(Qt::MouseButton)

using namespace Orva;

namespace {

  //! A tool that records what reaches it.
  class ProbeTool : public MosaicTool {
      Q_OBJECT

    public:
      ProbeTool(MosaicSceneWidget *scene, bool withAction = true, iString name = "")
          : MosaicTool(scene), m_withAction(withAction), m_name(name) {}

      QAction *getPrimaryAction() override {
        // Null makes addTo(ToolPad *) return before it touches the pad or its group.
        return m_withAction ? new QAction("probe", this) : nullptr;
      }
      iString projectPvlObjectName() const override { return m_name; }

      int updates = 0;
      QStringList hooks;

    protected slots:
      // The base constructor connects to updateTool() by name, and the virtual call lands here, so
      // one real state change adds one.
      void updateTool() override { updates++; }
      void mouseEnter() override { hooks << "enter"; }
      void mouseMove(QPointF p) override { hooks << QString("move %1").arg(p.x()); }
      void mouseLeave() override { hooks << "leave"; }
      void mouseDoubleClick(QPointF) override { hooks << "double"; }
      void mouseButtonPress(QPointF, Qt::MouseButton b) override { hooks << QString("press %1").arg(b); }
      void mouseButtonRelease(QPointF, Qt::MouseButton b) override {
        hooks << QString("release %1").arg(b);
      }
      void mouseWheel(QPointF, int delta) override { hooks << QString("wheel %1").arg(delta); }
      void rubberBandComplete(QRectF r, Qt::MouseButton) override {
        hooks << QString("band %1").arg(r.width());
      }

    private:
      bool m_withAction;
      iString m_name;
  };

  class MosaicToolTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        qRegisterMetaType<Qt::MouseButton>("Qt::MouseButton");
      }
  };
}

TEST_F(MosaicToolTest, ActivationChangesOnlyOnARealChange) {
  MosaicSceneWidget scene(nullptr);
  ProbeTool tool(&scene);
  QSignalSpy activated(&tool, SIGNAL(activated(bool)));
  EXPECT_FALSE(tool.isActive());
  EXPECT_EQ(&scene, tool.getWidget());
  tool.activate(false);
  EXPECT_EQ(0, activated.count());
  tool.activate(true);
  // The state is already true, so activate() returns early and the count stays at 1.
  tool.activate(true);
  ASSERT_EQ(1, activated.count());
  EXPECT_TRUE(activated.at(0).at(0).toBool());
  EXPECT_EQ(1, tool.updates);
  tool.activate(false);
  EXPECT_EQ(2, activated.count());
  EXPECT_EQ(2, tool.updates);
}

TEST_F(MosaicToolTest, ThePadActionFollowsTheStateAndTheExclusiveGroup) {
  MosaicSceneWidget scene(nullptr);
  ProbeTool first(&scene), second(&scene), none(&scene, false);
  // Activating before addTo() tests that the new action takes its check mark from the tool's
  // current state.
  first.activate(true);
  ToolPad pad("pad", nullptr);
  first.addTo(&pad);
  second.addTo(&pad);
  none.addTo(&pad);
  ASSERT_EQ(2, pad.actions().size());
  EXPECT_TRUE(pad.actions()[0]->isChecked());
  EXPECT_FALSE(pad.actions()[1]->isChecked());
  EXPECT_TRUE(pad.actions()[1]->isCheckable());
  EXPECT_EQ(2, pad.actionGroup()->actions().size());

  // Checking the second action makes the exclusive group uncheck the first. Both toggled() signals
  // reach activate(), so one trigger switches one tool on and the other off.
  pad.actions()[1]->trigger();
  EXPECT_FALSE(first.isActive());
  EXPECT_TRUE(second.isActive());

  // activate() leaves the action alone.
  second.activate(false);
  EXPECT_TRUE(pad.actions()[1]->isChecked());
}

TEST_F(MosaicToolTest, TheToolBarWidgetIsAddedOnceAndShownWhileActive) {
  MosaicSceneWidget scene(nullptr);
  ProbeTool tool(&scene);
  QToolBar *bar = new QToolBar;
  tool.addTo(bar);
  // The stored action makes this second call return early, so the bar keeps one entry.
  tool.addTo(bar);
  ASSERT_EQ(1, bar->actions().size());
  QAction *widgetAction = bar->actions()[0];
  EXPECT_FALSE(widgetAction->isVisible());
  tool.activate(true);
  EXPECT_TRUE(widgetAction->isVisible());
  tool.activate(false);
  EXPECT_FALSE(widgetAction->isVisible());

  // Deleting the bar destroys its widget action, and toolBarDestroyed() then clears the tool's
  // pointer. Without that, the next activate() would use a dangling pointer and the later addTo()
  // would add nothing.
  delete bar;
  QSignalSpy activated(&tool, SIGNAL(activated(bool)));
  tool.activate(true);
  EXPECT_EQ(1, activated.count());
  QToolBar again;
  tool.addTo(&again);
  ASSERT_EQ(1, again.actions().size());
  // addTo() ends by hiding the widget, even though the tool is active at this point.
  EXPECT_FALSE(again.actions()[0]->isVisible());
}

TEST_F(MosaicToolTest, EveryToolHearsEverySceneSignal) {
  MosaicSceneWidget scene(nullptr);
  ProbeTool tool(&scene);
  emit scene.mouseEnter();
  emit scene.mouseMove(QPointF(3, 4));
  emit scene.mouseDoubleClick(QPointF());
  emit scene.mouseButtonPress(QPointF(), Qt::LeftButton);
  emit scene.mouseButtonRelease(QPointF(), Qt::RightButton);
  emit scene.mouseWheel(QPointF(), -120);
  emit scene.rubberBandComplete(QRectF(0, 0, 7, 2), Qt::LeftButton);
  emit scene.mouseLeave();
  // The buttons appear as their Qt enum values, left 1 and right 2; the move logs only x, and the
  // band only its width of 7.
  EXPECT_EQ(QStringList({"enter", "move 3", "double", "press 1", "release 2", "wheel -120",
                         "band 7", "leave"}), tool.hooks);

  // A tool without scene has no parent and hears nothing.
  ProbeTool lone(nullptr);
  EXPECT_EQ(nullptr, lone.parent());
  EXPECT_EQ(nullptr, lone.getWidget());
}

TEST_F(MosaicToolTest, ProjectObjectsOfTheBase) {
  ProbeTool unnamed(nullptr);
  PvlObject object = unnamed.toPvl();
  EXPECT_EQ("Invalid", object.Name());
  EXPECT_EQ(0, object.Keywords());
  EXPECT_EQ("", OrvaTest::errorsOf([&] { unnamed.fromPvl(object); }));
  EXPECT_TRUE(unnamed.getViewActions().isEmpty());

  // A non-empty project name is what turns the base versions of toPvl() and fromPvl() into errors.
  ProbeTool named(nullptr, true, "MosaicProbeTool");
  OrvaTest::expectError([&] { named.toPvl(); }, iException::ProgrammerError,
                        "Please re-implement toPvl in your tool");
  OrvaTest::expectError([&] { named.fromPvl(object); }, iException::ProgrammerError,
                        "Please re-implement fromPvl in your tool");
}

#include "MosaicToolTests.moc"
