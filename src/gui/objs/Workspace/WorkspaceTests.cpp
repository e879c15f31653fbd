// The workspace and its viewports: sub-window layout, list order, browse
// view, activation, band selections of cube names, ownership of cubes opened
// by name, errors, linking signals and icons, restretch requests, the
// tools' overlays and updates, and the question an edited viewport asks when
// its sub-window closes.
#include <dirent.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLayout>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>

#include "Cube.h"
#include "Filename.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "MdiCubeViewport.h"
#include "ModalAnswer.h"
#include "OrvaTestSupport.h"
#include "Tool.h"
#include "ViewerShellTestSupport.h"
#include "ViewportBuffer.h"
#include "Workspace.h"

using namespace Orva;
using namespace ShellTest;

namespace {

  //! Counts its overlays and updates.
  class CountingTool : public Tool {
    public:
      // The tool takes no parent, because the test makes it on the stack and a parent would delete
      // it a second time.
      CountingTool() : Tool(nullptr) {}
      void paintViewport(MdiCubeViewport *, QPainter *) override { painted++; }
      void updateTool() override { updated++; }
      int painted = 0;
      int updated = 0;
  };

  // Counts the directory's entries, which include "." and ".." and the descriptor that opendir
  // itself holds while reading. The number is therefore higher than the descriptors held
  // elsewhere, by the same amount on each call, and only the comparison of two calls means
  // anything. It is 0 where /proc/self/fd can't be opened.
  int openDescriptors() {
    int n = 0;
    if (DIR *d = ::opendir("/proc/self/fd")) {
      while (::readdir(d)) n++;
      ::closedir(d);
    }
    return n;
  }

  // Sub-windows with WA_DeleteOnClose are deleted through a posted DeferredDelete event, which a
  // plain processEvents() call leaves in the queue, so that kind is sent explicitly. The rounds
  // repeat because one deletion or event may post others.
  void settle() {
    for (int i = 0; i < 5; i++) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }

  class WorkspaceTest : public ::testing::Test {
    protected:
      // The application comes first, since no widget can be made without it. The cube file has
      // five bands, which the band selections below count on.
      void SetUp() override {
        GuiTest::application();
        GuiTest::setDataArea();
        // QSignalSpy stores signal arguments as QVariants, so the pointer type must be known to
        // the meta-type system before a spy on the workspace's signals can record it.
        qRegisterMetaType<MdiCubeViewport *>("MdiCubeViewport*");
        iException::Clear();
        workspace.reset(new Workspace);
        workspace->resize(600, 400);
        workspace->show();
        cubeFile = gradientCube(dir.file("five.cub"), 40, 30, 5);
      }

      // The workspace goes before the cubes, because its viewports use cubes that the fixture
      // owns. Settling afterwards runs the deletions still queued while those cubes exist.
      void TearDown() override {
        workspace.reset();
        settle();
        iException::Clear();
      }

      // Makes a separate Cube on the same file at each call. The fixture keeps ownership, and the
      // returned pointer stays valid when the vector grows, since only the unique_ptrs move.
      Cube *openCube() {
        cubes.emplace_back(new Cube);
        cubes.back()->open(cubeFile, "r");
        return cubes.back().get();
      }

      // Members are destroyed in reverse order: the workspace, then the cubes, then the directory
      // holding their file. Keep the cubes between the other two.
      OrvaTest::TempDir dir;
      std::string cubeFile;
      std::vector<std::unique_ptr<Cube> > cubes;
      std::unique_ptr<Workspace> workspace;
  };
}


TEST_F(WorkspaceTest, SubWindowLayout) {
  QSignalSpy added(workspace.get(), &Workspace::cubeViewportAdded);
  MdiCubeViewport *vp = workspace->addCubeViewport(openCube());
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added[0][0].value<MdiCubeViewport *>(), vp);

  QList<QMdiSubWindow *> windows = workspace->subWindowList();
  ASSERT_EQ(windows.size(), 1);
  QMdiSubWindow *w = windows[0];
  EXPECT_TRUE(w->testOption(QMdiSubWindow::RubberBandResize));
  EXPECT_TRUE(w->testOption(QMdiSubWindow::RubberBandMove));
  EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
  QLayout *layout = w->widget()->layout();
  ASSERT_EQ(layout->count(), 2);
  // Workspace::viewportOf() reads item 0 of this layout, so a widget placed above the viewport
  // would hide it from the list and from the activation signal.
  EXPECT_EQ(layout->itemAt(0)->widget(), vp);
  QProgressBar *bar = qobject_cast<QProgressBar *>(layout->itemAt(1)->widget());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 100);
  EXPECT_EQ(workspace->activationOrder(), QMdiArea::ActivationHistoryOrder);
  ASSERT_TRUE(loaded(vp));
  ViewportTest::waitUntil([bar] { return bar->value() == 100; });
  EXPECT_EQ(bar->value(), 100);
  // QIcon has no equality operator. Copies of one icon share a cache key, so this holds only while
  // unlinkedIcon() hands out the same icon each time.
  EXPECT_EQ(w->windowIcon().cacheKey(), MdiCubeViewport::unlinkedIcon().cacheKey());
  EXPECT_FALSE(MdiCubeViewport::unlinkedIcon().isNull());
}

TEST_F(WorkspaceTest, ListsViewportsInCreationOrder) {
  EXPECT_TRUE(workspace->cubeViewportList()->empty());
  std::vector<MdiCubeViewport *> made;
  for (int i = 0; i < 3; i++) made.push_back(workspace->addCubeViewport(openCube()));
  // Activating the oldest window makes the activation history differ from the creation order, so a
  // list built in the wrong order would fail the comparison.
  workspace->setActiveSubWindow(workspace->subWindowList(QMdiArea::CreationOrder)[0]);
  std::vector<MdiCubeViewport *> *list = workspace->cubeViewportList();
  EXPECT_EQ(*list, made);
  // The same vector is cleared and refilled at each call. A caller that needs the old contents
  // after another call must copy them.
  EXPECT_EQ(workspace->cubeViewportList(), list);

  Workspace copy(*workspace);
  // The copy constructor copies the stored pointers, but this call rebuilds the list from the
  // copy's own sub-windows, of which it has none.
  EXPECT_EQ(*copy.cubeViewportList(), std::vector<MdiCubeViewport *>());
}

TEST_F(WorkspaceTest, BrowseViewReplacesTheNewest) {
  // With no sub-window yet there is nothing to close, and browsing simply adds one.
  workspace->addBrowseView(QString::fromStdString(cubeFile));
  ASSERT_EQ(workspace->cubeViewportList()->size(), 1u);

  MdiCubeViewport *a = workspace->cubeViewportList()->at(0);
  QPointer<MdiCubeViewport> b = workspace->addCubeViewport(openCube());
  // Closes b's window, the newest, and leaves a alone: the list goes from [a, b] to [a, new view].
  workspace->addBrowseView(QString::fromStdString(cubeFile));
  settle();
  EXPECT_TRUE(b.isNull());
  std::vector<MdiCubeViewport *> list = *workspace->cubeViewportList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], a);
  EXPECT_NE(list[1], nullptr);
}

TEST_F(WorkspaceTest, ActivationFollowsSubWindows) {
  QSignalSpy activated(workspace.get(), &Workspace::cubeViewportActivated);
  MdiCubeViewport *vp = workspace->addCubeViewport(openCube());
  workspace->setActiveSubWindow(workspace->subWindowList()[0]);
  QCoreApplication::processEvents();
  ASSERT_GE(activated.count(), 1);
  EXPECT_EQ(activated.last()[0].value<MdiCubeViewport *>(), vp);

  activated.clear();
  workspace->subWindowList()[0]->close();
  settle();
  ASSERT_GE(activated.count(), 1);
  // Once the last window has closed there is no current sub-window, and activateViewport() then
  // passes on a null viewport. Receivers of the signal must accept null.
  EXPECT_EQ(activated.last()[0].value<MdiCubeViewport *>(), nullptr);
  EXPECT_TRUE(workspace->cubeViewportList()->empty());
}

TEST_F(WorkspaceTest, ClosingASubWindowAsksItsEditedViewport) {
  MdiCubeViewport *edited = workspace->addCubeViewport(openCube());
  workspace->addCubeViewport(openCube());
  // Only the flag is set. No pixel is written, and the cube is open read-only.
  edited->cubeChanged(true);
  QMdiSubWindow *window = workspace->subWindowList(QMdiArea::CreationOrder)[0];
  // The edited window must be inactive here, or the holder would have nothing to activate before
  // the question appears.
  workspace->setActiveSubWindow(workspace->subWindowList(QMdiArea::CreationOrder)[1]);
  QSignalSpy activated(workspace.get(), &Workspace::cubeViewportActivated);
  QSignalSpy discarded(edited, &CubeViewport::discardChanges);

  // Cancel keeps the sub-window and its viewport; the viewport asked as the active one.
  MdiCubeViewport *activeWhenAsked = nullptr;
  {
    // The answer is set up before close(), which doesn't return until the question has been
    // answered. The active viewport is noted while the box is still open.
    GuiTest::ModalAnswer answer([&](QWidget *box) {
      activeWhenAsked = Workspace::viewportOf(workspace->activeSubWindow());
      GuiTest::click(box, "Cancel");
    });
    // The viewport's refusal makes the holder ignore its close event, and the sub-window then
    // reports false.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(answer.answered());
  }
  EXPECT_EQ(activeWhenAsked, edited);
  ASSERT_GE(activated.count(), 1);
  EXPECT_EQ(activated.last()[0].value<MdiCubeViewport *>(), edited);
  settle();
  EXPECT_EQ(workspace->cubeViewportList()->size(), 2u);
  EXPECT_TRUE(edited->isVisible());

  // Closing all: the edited viewport asks again, Discard closes it; the other closes unasked.
  GuiTest::BoxAnswers answers({"Discard", "Discard"});
  workspace->closeAllSubWindows();
  settle();
  // Two answers were ready, so a count of one shows that the unedited viewport didn't ask.
  EXPECT_EQ(answers.shown().size(), 1);
  // This spy has been recording since before the Cancel, so the count also shows that cancelling
  // discarded nothing.
  EXPECT_EQ(discarded.count(), 1);
  EXPECT_TRUE(workspace->cubeViewportList()->empty());
}

TEST_F(WorkspaceTest, BandSelectionsOfNames) {
  struct Selection {
    const char *suffix;
    bool colour;
    std::vector<int> fileBands;  // the file band of each viewport band
  };
  // Only a selection of exactly three bands gives colour: two bands, or the four of the range
  // "+1-4", stay gray.
  std::vector<Selection> selections = {
    {"", false, {1, 2, 3, 4, 5}},
    {"+4", false, {4}},
    {"+2,5", false, {2, 5}},
    {"+5,3,1", true, {5, 3, 1}},
    {"+1-4", false, {1, 2, 3, 4}},
  };
  for (const Selection &s : selections) {
    SCOPED_TRACE(s.suffix);
    workspace->addCubeViewport(QString::fromStdString(cubeFile + s.suffix));
    // Views pile up over the loop, and the newest is last in creation order. Sharing the file is
    // allowed because none of them is edited.
    MdiCubeViewport *vp = workspace->cubeViewportList()->back();
    EXPECT_EQ(vp->isColor(), s.colour);
    ASSERT_EQ(vp->cubeBands(), (int) s.fileBands.size());
    for (size_t i = 0; i < s.fileBands.size(); i++) {
      // Viewport bands count from 1 and follow the order of the selection: for "+5,3,1", band 1 is
      // file band 5, band 2 is 3 and band 3 is 1.
      EXPECT_EQ(vp->cube()->getPhysicalBand((int) i + 1), s.fileBands[i]);
    }
    if (s.colour) {
      EXPECT_EQ(vp->redBand(), 1);
      EXPECT_EQ(vp->greenBand(), 2);
      EXPECT_EQ(vp->blueBand(), 3);
      ASSERT_TRUE(loaded(vp));
      // The red slot shows file band 5: the gradient's band term is 10 per band.
      EXPECT_DOUBLE_EQ(vp->redPixel(1, 1), ViewportTest::gradient(1, 1, 5));
      EXPECT_DOUBLE_EQ(vp->bluePixel(1, 1), ViewportTest::gradient(1, 1, 1));
    }
    else {
      // Gray band 1 is the first selected band, so "+4" shows file band 4.
      EXPECT_EQ(vp->grayBand(), 1);
    }
  }
}

TEST_F(WorkspaceTest, CubesOpenedByNameGoWithTheirSubWindow) {
  int before = openDescriptors();
  workspace->addCubeViewport(QString::fromStdString(cubeFile));
  workspace->addCubeViewport(QString::fromStdString(cubeFile + "+2"));
  ASSERT_TRUE(loaded(workspace->cubeViewportList()->at(0)));
  EXPECT_GT(openDescriptors(), before);
  for (QMdiSubWindow *w : workspace->subWindowList()) w->close();
  settle();
  // Deleting a viewport deletes its OpenedCube child, which closes the cube. A count above the
  // first one would mean that a cube outlived its window.
  EXPECT_EQ(openDescriptors(), before);

  // A cube given by pointer stays open and the caller's.
  Cube *mine = openCube();
  workspace->addCubeViewport(mine);
  workspace->subWindowList()[0]->close();
  settle();
  EXPECT_TRUE(mine->isOpen());
}

TEST_F(WorkspaceTest, Errors) {
  QSignalSpy added(workspace.get(), &Workspace::cubeViewportAdded);
  // A null cube has no files to share, so it passes the check for unsaved edits and fails when the
  // viewport is made. The message then ends without a file name.
  OrvaTest::expectError([&] { workspace->addCubeViewport((Cube *) nullptr); },
                        iException::ProgrammerError,
                        "Exception caught when attempting to show cube ");
  Cube unopened;
  std::string errors = OrvaTest::errorsOf([&] { workspace->addCubeViewport(&unopened); });
  // Both texts must appear: the viewport's own error says why, and the workspace adds its message
  // to it.
  EXPECT_NE(errors.find("Can not view unopened cube"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Exception caught when attempting to show cube"), std::string::npos);

  int before = openDescriptors();
  errors = OrvaTest::errorsOf([&] {
    workspace->addCubeViewport(QString::fromStdString(dir.file("missing.cub")));
  });
  EXPECT_FALSE(errors.empty());
  errors = OrvaTest::errorsOf([&] {
    // The file has only five bands. The cube is still held by a unique_ptr when the error is
    // thrown, so it is deleted on the way out.
    workspace->addCubeViewport(QString::fromStdString(cubeFile + "+9"));
  });
  EXPECT_FALSE(errors.empty());
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_EQ(added.count(), 0);
  EXPECT_TRUE(workspace->subWindowList().isEmpty());
}

TEST_F(WorkspaceTest, Linking) {
  MdiCubeViewport *vp = workspace->addCubeViewport(openCube());
  QMdiSubWindow *w = workspace->subWindowList()[0];
  QSignalSpy changing(vp, &MdiCubeViewport::linkChanging);
  vp->setLinked(true);
  // Repeating the current state must emit nothing, hence the count of 1 after two calls.
  vp->setLinked(true);
  ASSERT_EQ(changing.count(), 1);
  EXPECT_TRUE(changing[0][0].toBool());
  EXPECT_TRUE(vp->isLinked());
  EXPECT_EQ(w->windowIcon().cacheKey(), MdiCubeViewport::linkedIcon().cacheKey());
  vp->setLinked(false);
  ASSERT_EQ(changing.count(), 2);
  EXPECT_FALSE(changing[1][0].toBool());
  EXPECT_EQ(w->windowIcon().cacheKey(), MdiCubeViewport::unlinkedIcon().cacheKey());
  EXPECT_FALSE(MdiCubeViewport::linkedIcon().isNull());

  // Outside a sub-window nothing changes.
  MdiCubeViewport loose(openCube());
  QSignalSpy looseChanging(&loose, &MdiCubeViewport::linkChanging);
  loose.setLinked(true);
  EXPECT_FALSE(loose.isLinked());
  EXPECT_EQ(looseChanging.count(), 0);
}

TEST_F(WorkspaceTest, RestretchRequestsNameTheColourSlot) {
  MdiCubeViewport *vp = workspace->addCubeViewport(openCube());
  ASSERT_TRUE(loaded(vp));
  QSignalSpy requests(vp, &MdiCubeViewport::requestRestretch);
  vp->restretch(vp->grayBuffer());
  vp->viewRGB(1, 2, 3);
  ASSERT_TRUE(loaded(vp));
  // Drops the request made for the gray buffer above, along with anything emitted while the colour
  // bands loaded.
  requests.clear();
  vp->restretch(vp->redBuffer());
  vp->restretch(vp->greenBuffer());
  vp->restretch(vp->blueBuffer());
  vp->restretch(nullptr);
  // A buffer of another viewport is no slot of this one.
  MdiCubeViewport *other = workspace->addCubeViewport(openCube());
  vp->restretch(other->grayBuffer());
  // Five calls were made since the clear. The null buffer and the other viewport's buffer add no
  // request.
  ASSERT_EQ(requests.count(), 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(requests[i][0].value<MdiCubeViewport *>(), vp);
    // Slots are 1 for red, 2 for green and 3 for blue; 0 stands for gray, as the last check shows.
    EXPECT_EQ(requests[i][1].toInt(), i + 1);
  }
  QSignalSpy grayRequests(other, &MdiCubeViewport::requestRestretch);
  other->restretch(other->grayBuffer());
  ASSERT_EQ(grayRequests.count(), 1);
  EXPECT_EQ(grayRequests[0][1].toInt(), 0);
}

TEST_F(WorkspaceTest, RegisteredToolsPaintAndUpdate) {
  MdiCubeViewport *vp = workspace->addCubeViewport(openCube());
  ASSERT_TRUE(loaded(vp));
  CountingTool once, twice;
  vp->registerTool(&once);
  vp->registerTool(&twice);
  // Registering a tool twice isn't merged: it is then painted and updated twice per event.
  vp->registerTool(&twice);
  QSignalSpy updated(vp, &CubeViewport::viewportUpdated);
  // grab() renders the widget at once, which gives one paint without waiting for the event loop.
  vp->viewport()->grab();
  EXPECT_EQ(once.painted, 1);
  EXPECT_EQ(twice.painted, 2);
  EXPECT_GE(updated.count(), 1);
  vp->viewGray(2);
  EXPECT_EQ(once.updated, 1);
  EXPECT_EQ(twice.updated, 2);
  vp->viewRGB(3, 2, 1);
  EXPECT_EQ(once.updated, 2);
  // The counts add up over both changes of view: two registrations times two changes make 4.
  EXPECT_EQ(twice.updated, 4);
}

/**
 * A file that a view holds unsaved edits of is shown in no second view,
 * whatever name, link or band selection reaches it and whether by name or
 * by an open cube; other files, and the same file once nothing is unsaved,
 * open as before. The error names the edited view by its caption.
 */
TEST_F(WorkspaceTest, AFileWithUnsavedEditsOpensInNoSecondView) {
  QString name = QString::fromStdString(cubeFile);
  std::string link = dir.file("link.cub");
  ASSERT_EQ(::symlink(cubeFile.c_str(), link.c_str()), 0);
  std::string other = gradientCube(dir.file("other.cub"), 20, 10, 1);

  // Nothing edited: the same file in as many views as asked.
  workspace->addCubeViewport(name);
  workspace->addCubeViewport(name + "+2");
  workspace->addCubeViewport(QString::fromStdString(link));
  ASSERT_EQ(workspace->cubeViewportList()->size(), 3u);
  MdiCubeViewport *edited = workspace->cubeViewportList()->at(1);
  // The edited view is left out by the second argument. The other two match, one through the plain
  // path and one through the link.
  EXPECT_EQ(workspace->viewportsSharingFiles(edited->cube(), edited).size(), 2u);
  EXPECT_EQ(Workspace::filesOf(edited->cube()),
            QStringList({Workspace::canonicalFile(QString::fromStdString(link))}));

  edited->cubeChanged(true);
  // The caption is refreshed after the flag is set and read only then, because the expected error
  // quotes it with its "*".
  edited->setCaption();
  QString caption = Workspace::captionOf(edited);
  ASSERT_TRUE(caption.endsWith("*"));
  QSignalSpy added(workspace.get(), &Workspace::cubeViewportAdded);
  for (std::string const &again : {cubeFile, cubeFile + "+3", link, dir.path() + "/./five.cub"}) {
    SCOPED_TRACE(again);
    // The message names the file as it was asked for, without the band selection: a link is
    // reported by its own path, though the comparison uses the canonical one. Without a "+",
    // find() gives npos and substr() keeps the whole name.
    OrvaTest::expectError([&] { workspace->addCubeViewport(QString::fromStdString(again)); },
                          iException::UserError,
                          "Cannot show [" + Filename(again.substr(0, again.find('+'))).Expanded() +
                          "] in another view while the view [" + caption.toStdString() +
                          "] holds unsaved edits of it; save or discard them first");
  }
  // Opening the cube succeeds; only showing it is refused.
  Cube *mine = openCube();
  OrvaTest::expectError([&] { workspace->addCubeViewport(mine); }, iException::UserError,
                        "Cannot show [" + std::string(mine->getFilename()) +
                        "] in another view while the view [" + caption.toStdString() +
                        "] holds unsaved edits of it; save or discard them first");
  EXPECT_EQ(added.count(), 0);
  EXPECT_EQ(workspace->cubeViewportList()->size(), 3u);

  // Another file opens; once the edits are saved or discarded, the file opens again.
  workspace->addCubeViewport(QString::fromStdString(other));
  edited->cubeChanged(false);
  // The cube refused above is accepted now, since the check looks at the views' flags afresh at
  // each call.
  workspace->addCubeViewport(mine);
  EXPECT_EQ(added.count(), 2);
  for (MdiCubeViewport *vp : *workspace->cubeViewportList()) ASSERT_TRUE(loaded(vp));
}
