/*
 * Checks a scene's round trip through its project object and its two exports, with results read
 * back by tools other than the code under test where that is possible. The fixture puts a project
 * object on a live scene, and dressScene() gives that scene tools with something to save. The
 * tests then go through toPvl(), a PVL file, preloadFromPvl() and fromPvl(), or trigger the export
 * actions while a helper answers the dialogs. Python scripts read the written PVL and pictures
 * independently, so an error shared by the library's writer and reader would still show. The
 * remaining cases cover bad view transforms, a scene without a projection, failed writes and the
 * forwarding calls of the scene widget.
 */
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QScrollBar>
#include <QTransform>

#include "ControlNetGraphicsItem.h"
#include "CubeDisplayProperties.h"
#include "FindSpotGraphicsItem.h"
#include "GridGraphicsItem.h"
#include "iException.h"
#include "MosaicAreaTool.h"
#include "MosaicControlNetFixtures.h"
#include "MosaicControlNetTool.h"
#include "MosaicFindTool.h"
#include "MosaicGridTool.h"
#include "MosaicSceneItem.h"
#include "MosaicSceneProject.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;

namespace {

  //! Python that reads a PVL file with the independent reader into `tree`.
  std::string peerReading(std::string const &file) {
    // In the tree each child is indexed as kind, name and content, so c[1] is the name and c[2]
    // holds either nested children or a keyword's values. find() takes the first match and raises
    // an IndexError when there is none, so a missing name stops the script instead of printing an
    // empty line.
    return "import sys, struct\n"
           "sys.path.insert(0, '" + OrvaTest::sourceDir() + "/test/support')\n"
           "import PvlPeer\n"
           "tree = PvlPeer.read(open('" + file + "').read())\n"
           "def find(children, name):\n"
           "    return [c for c in children if c[1] == name][0]\n";
  }

  class MosaicSceneProjectTest : public OrvaTest::MosaicNetworkScene {
    protected:
      void SetUp() override {
        OrvaTest::MosaicNetworkScene::SetUp();
        // The scene becomes the QObject parent and deletes the project object, so the fixture
        // keeps a plain pointer and must not delete it. The base SetUp() has to run first because
        // scene() is used here.
        project = new MosaicSceneProject(&scene());
      }

      //! Shows a grid, an area box, a find spot and the network.
      void dressScene() {
        OrvaTest::withBox([this] { tool<MosaicGridTool>()->getUserGrid(); });
        MosaicAreaTool *area = tool<MosaicAreaTool>();
        // The fields are latitude, longitude and area in that order, as the saved MosaicAreaTool
        // object shows; all three are filled before the tool is told of the change.
        area->fields()[0]->setText("10");
        area->fields()[1]->setText("20");
        area->fields()[2]->setText("200000");
        area->userChangedBox();
        MosaicFindTool *find = tool<MosaicFindTool>();
        find->latitudeField()->setText("-12");
        find->longitudeField()->setText("33");
        find->getUserGroundPoint();
        // The network goes in through the tool's own project object, the same way fromPvl()
        // restores it, so no file dialog has to be answered.
        PvlObject netObject("MosaicControlNetTool");
        netObject.AddKeyword(PvlKeyword("Filename", networkFile));
        netObject.AddKeyword(PvlKeyword("Visible", "1"));
        tool<MosaicControlNetTool>()->fromPvl(netObject);
        // A fatal assertion returns only from this helper, not from the test that called it; the
        // zoom below is then skipped but the test goes on.
        ASSERT_NE(nullptr, tool<MosaicGridTool>()->grid());
        ASSERT_NE(nullptr, area->box());
        ASSERT_NE(nullptr, find->findSpot());
        ASSERT_NE(nullptr, tool<MosaicControlNetTool>()->networkItem());
        // Zooming in moves the view away from its plain fit, so that the saved transform and
        // scroll position have something to tell. fromPvl() gives a scroll position meaning only
        // along an axis where the view shows less than the scene.
        view()->scale(3, 3);
        view()->centerOn(scenePointOf(10, 20));
      }

      MosaicSceneProject *project = nullptr;
  };
}

TEST_F(MosaicSceneProjectTest, SavedRestoredAndSavedAgain) {
  dressScene();
  // Changing z values does not reorder items(), and toPvl() writes ZOrdering in item order. The
  // first entry is therefore still items()[0], now with 5, which is checked further down as "5.0".
  scene().items()[0]->setZValue(5);
  scene().items()[2]->setZValue(-2);
  PvlObject saved = project->toPvl();

  std::vector<std::string> parts;
  for (int i = 0; i < saved.Groups(); i++) parts.push_back(saved.Group(i).Name());
  for (int i = 0; i < saved.Objects(); i++) parts.push_back(saved.Object(i).Name());
  // The tools follow the order in which the scene widget made them, not the order in which
  // dressScene() used them. Tools with an empty project object name leave no entry.
  EXPECT_EQ(std::vector<std::string>({"Mapping", "SceneVisiblePosition", "MosaicControlNetTool",
                                      "MosaicAreaTool", "MosaicFindTool", "MosaicGridTool",
                                      "ZOrdering"}), parts);

  Pvl file;
  file.AddObject(saved);
  std::string path = dir.file("scene.pvl");
  file.Write(path);

  // The library's reader and the independent one read the same.
  Pvl read(path);
  PvlObject const &again = read.FindObject("MosaicScene");
  EXPECT_EQ(saved.FindObject("ZOrdering").Keywords(), again.FindObject("ZOrdering").Keywords());
  QTransform t = view()->transform();
  std::ostringstream expected;
  expected.precision(17);
  for (double v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()}) {
    expected << v << " ";
  }
  // Each print gives one line, and the getline calls below read them in the same order, so a print
  // added or moved here needs the same change there. The format '>9d' unpacks nine big-endian
  // doubles: 9 x 8 bytes x 2 digits make the 144 hexadecimal digits.
  std::string out = OrvaTest::python(
      peerReading(path) +
      "scene = find(tree, 'MosaicScene')[2]\n"
      "print(' '.join(c[1] for c in scene if c[0] == 'object'))\n"
      "print(' '.join(c[1] for c in scene if c[0] == 'group'))\n"
      "pos = find(scene, 'SceneVisiblePosition')[2]\n"
      "print(' '.join(c[1] for c in pos))\n"
      "hexText = find(pos, 'ViewTransform')[2][0]\n"
      "print(len(hexText), ' '.join(repr(v) for v in struct.unpack('>9d', bytes.fromhex(hexText))))\n"
      "print(' '.join(find(pos, 'ScrollPosition')[2]))\n"
      "for name in ('MosaicControlNetTool', 'MosaicAreaTool', 'MosaicFindTool', 'MosaicGridTool'):\n"
      "    print(name, ' '.join(c[1] + '=' + ','.join(c[2]) for c in find(scene, name)[2]))\n"
      "print(' '.join(','.join(c[2]) for c in find(scene, 'ZOrdering')[2]))\n");
  std::istringstream lines(out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ("SceneVisiblePosition MosaicControlNetTool MosaicAreaTool MosaicFindTool "
            "MosaicGridTool ZOrdering", line);
  std::getline(lines, line);
  EXPECT_EQ("Mapping", line);
  std::getline(lines, line);
  EXPECT_EQ("ViewTransform ScrollPosition", line);
  std::getline(lines, line);
  std::istringstream values(line);
  int digits;
  values >> digits;
  EXPECT_EQ(144, digits);
  double m[9];
  // The values come row by row, m11, m12, m13, m21 and so on, so m22 is at index 4 and m31 to m33
  // are at 6 to 8. Python's repr() prints enough digits to read back the same double, which allows
  // exact comparison.
  for (double &v : m) values >> v;
  EXPECT_EQ(t.m11(), m[0]);
  EXPECT_EQ(t.m22(), m[4]);
  EXPECT_EQ(t.m31(), m[6]);
  EXPECT_EQ(t.m32(), m[7]);
  EXPECT_EQ(t.m33(), m[8]);
  std::getline(lines, line);
  EXPECT_EQ(std::to_string(view()->horizontalScrollBar()->value()) + " " +
            std::to_string(view()->verticalScrollBar()->value()), line);
  std::getline(lines, line);
  EXPECT_EQ("MosaicControlNetTool Filename=" + networkFile + " Visible=1", line);
  std::getline(lines, line);
  EXPECT_EQ("MosaicAreaTool Latitude=10 Longitude=20 Area=200000 Visible=1", line);
  std::getline(lines, line);
  EXPECT_EQ("MosaicFindTool Latitude=-12 Longitude=33 Visible=1", line);
  std::getline(lines, line);
  EXPECT_EQ("MosaicGridTool BaseLatitude=0 BaseLongitude=0 LatitudeIncrement=45 "
            "LongitudeIncrement=45 Density=10000 Visible=1", line);
  std::getline(lines, line);
  std::string zValues;
  for (int i = 0; i < 3; i++) {
    zValues += (i ? " " : "") + files[i] + "," + iString(scene().items()[i]->zValue(), 14);
  }
  EXPECT_EQ(zValues, line) << out;
  EXPECT_EQ("5.0", std::string(again.FindObject("ZOrdering")[0][1]));

  // A fresh scene with the same cubes restores the same object.
  OrvaTest::Displays fresh;
  OrvaTest::ScenePair other;
  // Declared after its parent scene, this stack object is destroyed first and takes itself off the
  // parent's child list. In the opposite order the scene would delete an object that is on the
  // stack.
  MosaicSceneProject restore(&other.primary);
  // The projection is set before the cubes arrive, otherwise addCube() would derive one from the
  // first cube. fromPvl() has to come after them, because it finds the items for the z values by
  // file name.
  restore.preloadFromPvl(again);
  QList<CubeDisplayProperties *> shown;
  for (std::string const &f : files) shown << fresh.open(f);
  other.add(shown);
  restore.fromPvl(again);
  PvlObject resaved = restore.toPvl();

  QTransform a = view()->transform(), b = other.primary.getView()->transform();
  EXPECT_NEAR(a.m11(), b.m11(), 1e-12 * std::fabs(a.m11()));
  EXPECT_NEAR(a.m22(), b.m22(), 1e-12 * std::fabs(a.m22()));
  // The translation elements may be zero, where a purely relative tolerance would allow no
  // difference, so a small absolute part is added.
  EXPECT_NEAR(a.m31(), b.m31(), 1e-12 * std::fabs(a.m31()) + 1e-12);
  EXPECT_NEAR(a.m32(), b.m32(), 1e-12 * std::fabs(a.m32()) + 1e-12);
  for (char const *name : {"MosaicControlNetTool", "MosaicAreaTool", "MosaicFindTool",
                           "MosaicGridTool", "ZOrdering"}) {
    std::ostringstream x, y;
    x << saved.FindObject(name);
    y << resaved.FindObject(name);
    EXPECT_EQ(x.str(), y.str()) << name;
  }
  std::ostringstream mx, my;
  mx << saved.FindGroup("Mapping");
  my << resaved.FindGroup("Mapping");
  EXPECT_EQ(mx.str(), my.str());
}

TEST_F(MosaicSceneProjectTest, FailedExportsLeaveTheFilesTheyWereToReplaceWhole) {
  // Export View, then the cube list, over files that exist; the disk fills
  // after a few bytes of each new file.
  for (int action = 0; action < 2; action++) {
    SCOPED_TRACE(action);
    std::string file = dir.file(action == 0 ? "view.png" : "files.lis");
    OrvaTest::writeFile(file, "old");
    GuiTest::SaveAsked asked;
    std::string errors;
    {
      // The limit lasts only for this block. "old" is written before it starts, and the file is
      // read back after it ends.
      OrvaTest::FileSizeLimit limit(8);
      ASSERT_TRUE(limit.set());
      asked = GuiTest::saveUnder([&] {
        errors = OrvaTest::errorsOf([&] { project->getExportActions()[action]->trigger(); });
      }, QString::fromStdString(file), "Yes");
    }
    ASSERT_FALSE(asked.shown.isEmpty());
    EXPECT_TRUE(asked.shown[0].text.contains("already exists"));
    if (action == 0) {
      // The picture export shows two boxes, the question about overwriting and then the failure.
      // The list export reports its failure as an error text, which errorsOf() collects.
      ASSERT_EQ(asked.shown.size(), 2);
      EXPECT_EQ(asked.shown[1].text, "Unable to save [" + QString::fromStdString(file) + "]");
    }
    else {
      EXPECT_NE(errors.find("Error writing text file: [" + file + "]"), std::string::npos)
          << errors;
    }
    EXPECT_EQ(OrvaTest::readFile(file), "old");
  }
}

TEST_F(MosaicSceneProjectTest, ZOrderingAndTheCubeList) {
  QList<MosaicSceneItem *> items = scene().items();
  items[0]->setZValue(1);
  items[1]->setZValue(3);
  items[2]->setZValue(2);
  std::string list = dir.file("files.lis");
  {
    GuiTest::Chooser seen;
    GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(QString::fromStdString(list), &seen));
    project->getExportActions()[1]->trigger();
    EXPECT_EQ("Choose output file", seen.title);
    EXPECT_EQ(QStringList({"List File (*.lis)", "Text File (*.txt)", "All Files (*.*)"}),
              seen.filters);
  }
  // With z values 1, 3 and 2 the topmost first order is files[1], files[2], files[0].
  EXPECT_EQ(files[1] + "\n" + files[2] + "\n" + files[0] + "\n", OrvaTest::readFile(list));
  // saveList() sorts its own copy of the item list, so the stacking stays as it was.
  EXPECT_EQ(1, items[0]->zValue());

  // Duplicate names go to the first such item; unknown names change nothing.
  PvlObject obj("MosaicScene");
  PvlObject z("ZOrdering");
  auto zValue = [&z](std::string const &name, std::string const &value) {
    PvlKeyword k("ZValue");
    k.AddValue(name);
    k.AddValue(value);
    // The entries all share the keyword name ZValue, so they are appended and fromPvl() reaches
    // them by index.
    z.AddKeyword(k, PvlContainer::Append);
  };
  zValue(files[2], "7");
  zValue(files[2], "8");
  zValue(dir.file("gone.cub"), "9");
  obj.AddObject(z);
  // The object holds only ZOrdering; fromPvl() skips absent tool objects and an absent view
  // position. The entries apply in order, so 7 is set on items[2] and then replaced by 8.
  project->fromPvl(obj);
  EXPECT_EQ(1, items[0]->zValue());
  EXPECT_EQ(3, items[1]->zValue());
  EXPECT_EQ(8, items[2]->zValue());
}

TEST_F(MosaicSceneProjectTest, ErrorsLeaveTheViewAsItWas) {
  // A scene that never received a cube or a map has no projection, which toPvl() refuses before it
  // builds anything.
  MosaicSceneWidget bare(nullptr);
  MosaicSceneProject none(&bare);
  std::string errors = OrvaTest::errorsOf([&] { none.toPvl(); });
  EXPECT_NE(std::string::npos,
            errors.find("Cannot save a scene without a projection to a project file")) << errors;

  view()->scale(2, 2);
  QTransform before = view()->transform();
  PvlObject good = project->toPvl();
  std::string valid = good.FindObject("SceneVisiblePosition")["ViewTransform"][0];
  std::string nan = MosaicSceneProject::transformToHex(QTransform(NAN, 0, 0, 1, 0, 0)).toStdString();
  std::string singular = MosaicSceneProject::transformToHex(QTransform(0, 0, 0, 0, 0, 0)).toStdString();
  // One text for each check in hexToTransform(): 142 digits are too few, "zz" keeps the length of
  // 144 but is not hexadecimal, NaN is not finite, and the all-zero scale has no inverse.
  for (std::string const &text : {valid.substr(2), valid.substr(0, 142) + "zz", nan, singular}) {
    PvlObject obj = good;
    obj.FindObject("SceneVisiblePosition")["ViewTransform"].SetValue(text);
    std::string e = OrvaTest::errorsOf([&] { project->fromPvl(obj); });
    EXPECT_NE(std::string::npos, e.find("PVL ERROR")) << e;
    EXPECT_NE(std::string::npos, e.find("ViewTransform")) << e;
    // The text is decoded before setTransform() is called, so a refused value never reaches the
    // view.
    EXPECT_EQ(before, view()->transform());
  }
}

TEST_F(MosaicSceneProjectTest, ExportedPicturesAgainstPillow) {
  QList<QAction *> actions = project->getExportActions();
  ASSERT_EQ(2, actions.size());
  EXPECT_EQ("&Export View...", actions[0]->text());
  EXPECT_EQ("Save Entire Cube List (ordered by &view)...", actions[1]->text());
  EXPECT_EQ(&scene(), actions[0]->parent());

  struct Case { std::string name, written, format; };
  // A name without a suffix gets ".png"; the others keep theirs, and the suffix selects the
  // format.
  for (Case const &c : {Case{"plain", "plain.png", "PNG"}, Case{"view.jpg", "view.jpg", "JPEG"},
                        Case{"view.tif", "view.tif", "TIFF"}}) {
    {
      GuiTest::Chooser seen;
      GuiTest::ModalAnswer answer(
          GuiTest::ModalAnswer::file(QString::fromStdString(dir.file(c.name)), &seen));
      actions[0]->trigger();
    }
    std::string out = OrvaTest::python(
        "from PIL import Image\nim = Image.open('" + dir.file(c.written) + "')\n"
        "print(im.format, im.size[0], im.size[1])\n");
    // Pillow recognises the format from the file's content, so a wrong encoding under the right
    // suffix would show. The size is that of the whole view widget, scroll bars included, not of
    // its viewport.
    EXPECT_EQ(c.format + " " + std::to_string(view()->width()) + " " +
              std::to_string(view()->height()) + "\n", out) << c.name;
  }
}

TEST_F(MosaicSceneProjectTest, TheSceneWidgetAnswersForItsProjectObject) {
  dressScene();
  Pvl own, viaScene;
  // The scene makes a second project object of its own. Both hold nothing but the scene pointer,
  // so their output has to agree.
  own.AddObject(project->toPvl());
  viaScene.AddObject(scene().toPvl());
  std::ostringstream ownText, sceneText;
  ownText << own;
  sceneText << viaScene;
  EXPECT_EQ(ownText.str(), sceneText.str());

  QList<QAction *> actions = scene().getExportActions();
  ASSERT_EQ(2, actions.size());
  EXPECT_EQ("&Export View...", actions[0]->text());
  EXPECT_EQ("Save Entire Cube List (ordered by &view)...", actions[1]->text());

  // Restoring through the scene brings back the saved view.
  PvlObject saved = scene().toPvl();
  QTransform before = view()->transform();
  // Halving the scale makes the current transform differ from the saved one, so the comparison
  // below can pass only if fromPvl() really sets it back.
  view()->scale(0.5, 0.5);
  scene().fromPvl(saved);
  EXPECT_NEAR(before.m11(), view()->transform().m11(), 1e-12);
}
