#ifndef MosaicToolTestSupport_h
#define MosaicToolTestSupport_h

// A primary mosaic scene over a Mars-sized projection for the tests of the
// find, grid, area and control network tools, with helpers to reach a
// tool's tool-bar fields and to answer its message boxes; a tool made active
// in the mosaic main window, and the fields of a tool bar that do not show
// their whole text; a file chosen in the dialog of a window's menu entry, and
// the wait for a mosaic's cubes.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QToolBar>
#include <QWidget>

#include "GuiTestSupport.h"
#include "ModalAnswer.h"
#include "MosaicController.h"
#include "MosaicMainWindow.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneTestSupport.h"
#include "MosaicSceneWidget.h"
#include "MosaicTool.h"
#include "PvlGroup.h"
#include "ProgressBar.h"
#include "PvlKeyword.h"

namespace OrvaTest {

  /**
   * The primary scene of a scene pair whose projection has the ground range
   * given, centred on longitude 0 in the 180 domain and on 180 in the 360
   * domain, the scene rectangle set from it.
   */
  class MosaicToolScene : public ::testing::Test {
    protected:
      void useProjection(double minLat, double maxLat, double minLon, double maxLon,
                         std::string const &name = "Equirectangular",
                         std::string const &domain = "180") {
        Orva::PvlGroup mapping = marsMapping(name, domain == "360" ? 180 : 0, domain);
        mapping["MinimumLatitude"].SetValue(Orva::iString(minLat));
        mapping["MaximumLatitude"].SetValue(Orva::iString(maxLat));
        mapping["MinimumLongitude"].SetValue(Orva::iString(minLon));
        mapping["MaximumLongitude"].SetValue(Orva::iString(maxLon));
        pair.primary.setProjection(mapping);
        pair.primary.recalcSceneRect();
      }

      Orva::MosaicSceneWidget &scene() { return pair.primary; }
      Orva::MosaicGraphicsView *view() { return pair.primary.getView(); }

      //! The tool of that class among the scene's tools.
      template <typename T>
      T *tool() {
        for (Orva::MosaicTool *t : pair.primary.tools()) {
          if (T *found = qobject_cast<T *>(t)) return found;
        }
        return nullptr;
      }

      //! The button of that text in the tool bar widget holding the field.
      static QPushButton *button(QWidget *anyChild, QString const &text) {
        for (QPushButton *b : anyChild->parentWidget()->findChildren<QPushButton *>()) {
          if (b->text() == text) return b;
        }
        return nullptr;
      }

      //! The scene point at the viewport's centre.
      QPointF centre() {
        return view()->mapToScene(view()->viewport()->rect().center());
      }

      //! The view's pixel size of a scene rectangle.
      QSize pixels(QRectF r) {
        QRect mapped = view()->mapFromScene(r).boundingRect();
        return mapped.size();
      }

      struct Application {
        Application() { GuiTest::application(); }
      } application;
      Displays displays;
      ScenePair pair;
  };

  /**
   * Runs the action while answering the message box it may open with OK;
   * returns what the box showed (an empty title when none opened).
   */
  template <typename F>
  GuiTest::Shown withBox(F const &action) {
    GuiTest::Shown shown;
    GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::button("OK", &shown));
    action();
    return shown;
  }

  /**
   * The tool of that class of the main window's primary scene (the one whose tool
   * bar is built: its fields exist), made active through the tool pad's action of
   * that tool tip; null when there is none.
   */
  template <typename T>
  T *activeSceneTool(Orva::MosaicMainWindow &window, QString const &padTip) {
    T *tool = nullptr;
    for (T *t : window.findChildren<T *>()) {
      if (t->fields()[0]) tool = t;
    }
    QAction *pad = nullptr;
    for (QAction *a : window.findChild<QToolBar *>("Tool Pad")->actions()) {
      if (a->toolTip() == padTip) pad = a;
    }
    if (!tool || !pad) return nullptr;
    pad->trigger();
    QApplication::processEvents();
    return tool;
  }

  /**
   * Triggers the window's action of that text, answering the file dialog it opens with
   * the file (cancelling it for an empty name), as a user chooses a file.
   */
  inline GuiTest::Chooser chooseIn(QWidget &window, QString const &entry, QString const &file) {
    GuiTest::Chooser seen;
    GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(file, &seen));
    for (QAction *action : window.findChildren<QAction *>()) {
      if (action->text() == entry) {
        action->trigger();
        break;
      }
    }
    EXPECT_TRUE(seen.opened) << entry.toStdString();
    return seen;
  }

  //! Waits (a minute at most) until the mosaic has no opening under way.
  inline void waitIdle(Orva::MosaicController *mosaic) {
    QElapsedTimer guard;
    guard.start();
    QCoreApplication::processEvents();
    while (!mosaic->getProgress()->isHidden() && guard.elapsed() < 60000) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    ASSERT_TRUE(mosaic->getProgress()->isHidden());
  }

  /**
   * The fields that do not show their whole text: as drawn, the position under each
   * field's left inner edge must be before the text's first character, and the one
   * under its right inner edge after its last. One line each.
   */
  inline std::vector<std::string> cutTexts(QList<QLineEdit *> const &fields) {
    std::vector<std::string> cut;
    for (QLineEdit *field : fields) {
      field->grab();  // the field scrolls its text as it paints
      QRect inner = field->contentsRect();
      int first = field->cursorPositionAt(QPoint(inner.left() + 1, inner.center().y()));
      int last = field->cursorPositionAt(QPoint(inner.right() - 1, inner.center().y()));
      if (first != 0 || last != field->text().size()) {
        cut.push_back(field->text().toStdString() + ": characters " + std::to_string(first) +
                      " to " + std::to_string(last) + " in a field " +
                      std::to_string(field->width()) + " wide");
      }
    }
    return cut;
  }
}

#endif
