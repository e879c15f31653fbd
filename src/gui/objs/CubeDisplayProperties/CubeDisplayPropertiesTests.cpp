/*
 * Tests the display settings of a cube through small cubes written to a temporary directory, with
 * Qt signal spies and answered dialogs standing in for the views. Construction is covered first,
 * with its footprint, statistics and ground map, then value changes and their signals, bulk
 * changes, the saved hex text, the context-menu actions and random colours. Most tests get a
 * display from the fixture's helper, whose file already holds a footprint. Those that check the
 * construction itself write their own file and capture stderr around it, because construction
 * reports problems there. Support has to be added before a change is signalled or an action
 * offered, so tests of either add it first.
 */
#include <atomic>
#include <memory>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <geos/geom/MultiPolygon.h>
#include <geos/io/WKTWriter.h>

#include <QAction>
#include <QColorDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMutex>
#include <QSignalSpy>
#include <QSpinBox>

#include "Cube.h"
#include "CubeDisplayProperties.h"
#include "ImagePolygon.h"
#include "iException.h"
#include "ModalAnswer.h"
#include "MosaicSceneTestSupport.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "UniversalGroundMap.h"

using namespace Orva;
using Prop = CubeDisplayProperties::Property;

namespace {

  // Gives each test its own directory and the helpers that make displays in it.
  class CubeDisplayPropertiesTest : public ::testing::Test {
    protected:
      // The displays raise menu actions and dialogs, which need a Qt application object, so it is
      // asked for before each test body runs.
      void SetUp() override { GuiTest::application(); }

      //! A map cube with a one-polygon footprint, opened as a display.
      std::unique_ptr<CubeDisplayProperties> display(std::string const &name = "a.cub") {
        std::string path = dir.file(name);
        // The file is written anew on each call, so a second call with the same name replaces the
        // cube. Tests that need several separate displays pass different names.
        OrvaTest::writeFootprintCube(path, "MULTIPOLYGON (((1 1, 1 5, 4 5, 4 1, 1 1)))");
        ::testing::internal::CaptureStderr();
        // The cube gets no statistics table, so the constructor reports that on stderr. The
        // capture keeps this expected report out of the test output. No camera mutex is needed, as
        // the footprint is already stored in the file and is not traced.
        auto made = std::make_unique<CubeDisplayProperties>(QString::fromStdString(path), nullptr);
        ::testing::internal::GetCapturedStderr();
        return made;
      }

      //! Supports every property the scene item supports.
      static void supportAll(CubeDisplayProperties &d) {
        // Runs over the ids as integers, which holds only while Property stays a gapless range
        // from Color (0) to ZOrdering (7). An id added after ZOrdering would be left out here.
        for (int p = CubeDisplayProperties::Color; p <= CubeDisplayProperties::ZOrdering; p++) {
          d.addSupport(static_cast<Prop>(p));
        }
      }

      // The button texts in list order, so one comparison checks which actions exist, their
      // wording and their order.
      static QStringList texts(QList<QAction *> const &actions) {
        QStringList list;
        for (QAction *a : actions) list << a->text();
        return list;
      }

      // A member, so the files last for the whole test. Displays are locals of the test bodies and
      // are destroyed before it, while their files are still in place.
      OrvaTest::TempDir dir;
  };
}

TEST_F(CubeDisplayPropertiesTest, ANewDisplayHasTheDefaultsItsFootprintAndNoStatistics) {
  std::string path = dir.file("plain.cub");
  // The first polygon is 3 wide and 4 high, the box 2 wide and 1 high, and they do not touch. Any
  // merging or retracing would therefore show in the count, and a lost part in the total area of
  // 14.
  std::string wkt = OrvaTest::shapelyWkt(
      "MultiPolygon([Polygon([(1, 1), (1, 5), (4, 5), (4, 1)]), box(6, 2, 8, 3)])");
  OrvaTest::writeFootprintCube(path, wkt);

  ::testing::internal::CaptureStderr();
  CubeDisplayProperties d(QString::fromStdString(path), nullptr);
  std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(QString::fromStdString(path), d.fileName());
  EXPECT_EQ("plain.cub", d.displayName());
  EXPECT_TRUE(d.getValue(CubeDisplayProperties::ShowFill).toBool());
  EXPECT_TRUE(d.getValue(CubeDisplayProperties::ShowOutline).toBool());
  EXPECT_FALSE(d.getValue(CubeDisplayProperties::ShowDNs).toBool());
  EXPECT_FALSE(d.getValue(CubeDisplayProperties::ShowLabel).toBool());
  EXPECT_FALSE(d.getValue(CubeDisplayProperties::Selected).toBool());
  QColor c = d.getValue(CubeDisplayProperties::Color).value<QColor>();
  EXPECT_EQ(60, c.alpha());
  // The colour is random, so only its rule can be checked: alpha is fixed at 60 and the three
  // components add up to at least 300, which keeps dark colours out.
  EXPECT_GE(c.red() + c.green() + c.blue(), 300);
  // Support starts out empty. The ids above the highest one ever added must answer false too, not
  // fail.
  for (int p = 0; p <= CubeDisplayProperties::ZOrdering; p++) {
    EXPECT_FALSE(d.supports(static_cast<Prop>(p))) << p;
  }

  // The blob is read as it is: two polygons of areas 12 and 2.
  geos::geom::MultiPolygon *footprint = d.footprint(nullptr);
  ASSERT_NE(nullptr, footprint);
  EXPECT_EQ(2u, footprint->getNumGeometries());
  EXPECT_DOUBLE_EQ(14.0, footprint->getArea());
  // The same pointer comes back, so the display keeps the footprint and hands out its own object.
  // Callers must not delete it.
  EXPECT_EQ(footprint, d.footprint(nullptr));
  ASSERT_NE(nullptr, d.cube());
  EXPECT_TRUE(d.cube()->isOpen());

  // No statistics table: one report, all three Null.
  EXPECT_TRUE(IsNullPixel(d.resolution()));
  EXPECT_TRUE(IsNullPixel(d.emissionAngle()));
  EXPECT_TRUE(IsNullPixel(d.incidenceAngle()));
  std::string report = "**I/O ERROR** Please run geomreport with the attach option. Camera "
                       "statistics will be unavailable for [" + path + "]";
  EXPECT_NE(std::string::npos, err.find(report)) << err;
  // The first "**" in the text must also start the last I/O report. This rules out an earlier
  // report of any kind and a second I/O report.
  EXPECT_EQ(err.find("**"), err.rfind("**I/O")) << err;
  // The missing table is reported and then cleared. Were it left in the library's error list, it
  // would turn up in the next report of some unrelated error.
  EXPECT_EQ(0, iException::Count());

  // The cube closes and opens again on demand.
  d.closeCube();
  d.closeCube();
  Cube *again = d.cube();
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(10, again->getSampleCount());
}

TEST_F(CubeDisplayPropertiesTest, CameraStatisticsComeFromTheFieldThreePlacesOn) {
  std::string path = dir.file("stats.cub");
  OrvaTest::writeFootprintCube(path, "MULTIPOLYGON (((1 1, 1 5, 4 5, 4 1, 1 1)))");
  // The name is at place 0 of its row, so three places on is the third number: 30.25 for
  // EmissionAngle and 40 for IncidenceAngle. Resolution matches two rows, first with 15.5 and then
  // with 17.75 from ResolutionLater. The later match overwrites the earlier one, so 17.75 is
  // expected.
  OrvaTest::attachCameraStatistics(path, {
    {"Latitude", {1, 2, 3, 4}},
    {"Resolution", {10, 20, 15.5, 1}},
    {"EmissionAngle", {0, 60, 30.25, 2}},
    {"IncidenceAngle", {5, 80, 40, 3}},
    {"ResolutionLater", {0, 0, 17.75, 0}},  // its first ten characters match too
  });
  ::testing::internal::CaptureStderr();
  CubeDisplayProperties d(QString::fromStdString(path), nullptr);
  std::string err = ::testing::internal::GetCapturedStderr();
  // With the table attached there must be no report at all, neither for the statistics nor for the
  // footprint.
  EXPECT_EQ("", err);
  EXPECT_DOUBLE_EQ(17.75, d.resolution());
  EXPECT_DOUBLE_EQ(30.25, d.emissionAngle());
  EXPECT_DOUBLE_EQ(40.0, d.incidenceAngle());
}

TEST_F(CubeDisplayPropertiesTest, AMissingBlobIsTracedWithIncrementsOfATenthUnderTheLock) {
  // A 5 x 9 camera cube: increments max(5 / 10, 1) = 1 and max(9 / 10, 1) = 1.
  std::string path = dir.file("camera5x9.cub");
  OrvaTest::writeSmallCameraCube(path, 5, 9);

  // The expected outline is traced here directly with the same parameters. The cube and polygon
  // live only in the inner block, so they are gone before the display opens the same file.
  std::string expected;
  {
    Cube cube;
    cube.open(path);
    ImagePolygon poly;
    poly.Create(cube, 1, 1, 1, 1, 0, 0, 1, false);
    expected = geos::io::WKTWriter().write(poly.Polygons());
  }

  // Declared before the display, so the mutex outlives the object that was given it.
  QMutex lock;
  ::testing::internal::CaptureStderr();
  CubeDisplayProperties d(QString::fromStdString(path), &lock);
  std::string err = ::testing::internal::GetCapturedStderr();

  // Comparing the WKT text demands the same vertices in the same order, which is stricter than
  // comparing areas.
  EXPECT_EQ(expected, geos::io::WKTWriter().write(d.footprint(&lock)));
  EXPECT_NE(std::string::npos,
            err.find("**USER ERROR** Warning: Polygon re-calculated for [camera5x9.cub] which "
                     "can be very slow")) << err;
  // Shows that the constructor released the mutex after tracing. tryLock() returns false on a
  // mutex still held, where lock() would hang the test. The unlock gives back what this check
  // itself took.
  EXPECT_TRUE(lock.tryLock());
  lock.unlock();
  EXPECT_EQ(0, iException::Count());

  // The traced polygon is not written back.
  Cube cube;
  cube.open(path);
  ImagePolygon stored;
  // Reading the polygon from the file must fail, so the error text must not be empty. Tracing
  // leaves the user's cube as it was, which means that the slow tracing is repeated each time such
  // a cube is loaded.
  EXPECT_NE("", OrvaTest::errorsOf([&] { cube.read(stored); }));

  // The camera gives the ground map.
  UniversalGroundMap *map = d.groundMap();
  ASSERT_NE(nullptr, map);
  EXPECT_NE(nullptr, map->GetCamera());
  // A ground map that was made is kept, so the second call returns the same object.
  EXPECT_EQ(map, d.groundMap());
}

TEST_F(CubeDisplayPropertiesTest, CubesThatCannotBeShownFailConstruction) {
  // Not a cube at all.
  std::string missing = dir.file("missing.cub");
  EXPECT_NE(std::string::npos,
            OrvaTest::errorsOf([&] { CubeDisplayProperties d(QString::fromStdString(missing),
                                                             nullptr); }).find("**I/O ERROR**"));

  // A cube with neither footprint, camera nor projection.
  std::string plain = dir.file("plain.cub");
  {
    Cube cube;
    cube.setDimensions(4, 4, 1);
    cube.create(plain);
    cube.close();
  }
  // This message names the cube without its directory, as displayName() does, while the report on
  // missing statistics gives the full path.
  OrvaTest::expectError([&] { CubeDisplayProperties d(QString::fromStdString(plain), nullptr); },
                        iException::IoError,
                        "Could not read the footprint from cube [plain.cub]. Please make sure "
                        "outlinegen has been run");
}

TEST_F(CubeDisplayPropertiesTest, GroundMapFailuresAreNotStored) {
  auto d = display();
  ASSERT_NE(nullptr, d->groundMap());
  EXPECT_NE(nullptr, d->groundMap()->GetProjection());

  // Remove the projection from the file: the stored map is kept.
  OrvaTest::writeFootprintCube(dir.file("b.cub"), "MULTIPOLYGON (((1 1, 1 5, 4 5, 4 1, 1 1)))");
  auto other = std::make_unique<CubeDisplayProperties>(QString::fromStdString(dir.file("b.cub")),
                                                       nullptr);
  // Lets go of the cube that construction opened, so the file can be opened for writing below and
  // the next groundMap() has to read the changed labels instead of those already loaded.
  other->closeCube();
  {
    Cube cube;
    cube.open(dir.file("b.cub"), "rw");
    cube.deleteGroup("Mapping");
    cube.close();
  }
  EXPECT_NE("", OrvaTest::errorsOf([&] { other->groundMap(); }));
  // The second call must fail with an error as the first did. If the failure were remembered as a
  // finished result, this call would quietly return a null map.
  EXPECT_NE("", OrvaTest::errorsOf([&] { other->groundMap(); }));
}

TEST_F(CubeDisplayPropertiesTest, ValuesSignalOnlyWhenChangedAndSupported) {
  auto d = display();
  QSignalSpy changed(d.get(), SIGNAL(propertyChanged(CubeDisplayProperties *)));
  QSignalSpy added(d.get(), SIGNAL(supportAdded(CubeDisplayProperties::Property)));

  d->setShowLabel(false);                    // same value
  // The value is kept although no view supports it yet, so a view that adds support later finds
  // the current state through getValue().
  d->setShowLabel(true);                     // unsupported: stored silently
  EXPECT_EQ(0, changed.count());
  EXPECT_TRUE(d->getValue(CubeDisplayProperties::ShowLabel).toBool());

  d->addSupport(CubeDisplayProperties::ShowLabel);
  EXPECT_EQ(1, added.count());
  // The value has been true since the silent change above, so this is no change. It also shows
  // that adding support does not signal earlier changes afterwards.
  d->setShowLabel(true);
  EXPECT_EQ(0, changed.count());
  d->setShowLabel(false);
  ASSERT_EQ(1, changed.count());
  EXPECT_EQ(d.get(), changed.at(0).at(0).value<CubeDisplayProperties *>());

  // ZOrdering grows the set to eight bits, once.
  d->addSupport(CubeDisplayProperties::ZOrdering);
  // Support that is already there is not announced again, so the count stays at 2: one for
  // ShowLabel and one for ZOrdering.
  d->addSupport(CubeDisplayProperties::ZOrdering);
  EXPECT_EQ(2, added.count());
  EXPECT_TRUE(d->supports(CubeDisplayProperties::ZOrdering));
  // Growing the set up to id 7 must leave the skipped id 6 unset.
  EXPECT_FALSE(d->supports(CubeDisplayProperties::Zooming));

  // No displays means no support, although "all of none" would be true in logic. This is what
  // keeps the menus empty when nothing is selected.
  EXPECT_FALSE(CubeDisplayProperties::allSupport(CubeDisplayProperties::ShowLabel, {}));
  auto e = display("e.cub");
  EXPECT_FALSE(CubeDisplayProperties::allSupport(CubeDisplayProperties::ShowLabel,
                                                 {d.get(), e.get()}));
  e->addSupport(CubeDisplayProperties::ShowLabel);
  EXPECT_TRUE(CubeDisplayProperties::allSupport(CubeDisplayProperties::ShowLabel,
                                                {d.get(), e.get()}));
}

TEST_F(CubeDisplayPropertiesTest, WorkPutOffRunsOnceTheOutermostBulkChangeEnds) {
  std::unique_ptr<CubeDisplayProperties> d = display();
  d->addSupport(Prop::Selected);
  QSignalSpy changed(d.get(), SIGNAL(propertyChanged(CubeDisplayProperties *)));
  // Both contexts live until the end of the test, goes as well in spite of its name. Work put off
  // for either must therefore run.
  QObject keeps, goes;
  QStringList ran;
  // The closure holds ran by reference and its text by value, so ran has to outlive all work that
  // is put off.
  auto note = [&ran](QString const &what) { return [&ran, what] { ran << what; }; };

  // Outside a bulk change the work runs at once, unless its context is missing.
  EXPECT_FALSE(CubeDisplayProperties::inBulkChange());
  CubeDisplayProperties::afterBulkChange(&keeps, note("now"));
  // A null context counts as one that no longer exists, so its work is dropped without an error.
  CubeDisplayProperties::afterBulkChange(nullptr, note("never"));
  EXPECT_EQ(ran, QStringList({"now"}));

  ran.clear();
  {
    CubeDisplayProperties::BulkChange outer;
    {
      CubeDisplayProperties::BulkChange inner;
      EXPECT_TRUE(CubeDisplayProperties::inBulkChange());
      // Changes are still signalled at once.
      d->setSelected(true);
      EXPECT_EQ(changed.count(), 1);
      CubeDisplayProperties::afterBulkChange(&keeps, note("first"));
    }
    // The end of the inner change only lowers the nesting. "first" was put off inside it but must
    // keep waiting for the outer one.
    EXPECT_TRUE(CubeDisplayProperties::inBulkChange());
    EXPECT_TRUE(ran.isEmpty());
    // The context is deleted between putting the work off and the end of the bulk change. The work
    // must be skipped, since it could use the deleted object, and so "gone" is missing from the
    // expected list.
    auto *gone = new QObject;
    CubeDisplayProperties::afterBulkChange(gone, note("gone"));
    delete gone;
    // Work put off by work runs in the same end, after all that was put off before it.
    CubeDisplayProperties::afterBulkChange(&keeps, [&] {
      ran << "second";
      CubeDisplayProperties::BulkChange again;
      CubeDisplayProperties::afterBulkChange(&keeps, note("from second"));
    });
    CubeDisplayProperties::afterBulkChange(&goes, note("third"));
  }
  // At the outer end "first" and "second" run. "second" opens a nested change and puts off more
  // work, but the end of that change must not start a run of its own. "from second" therefore goes
  // behind "third", which was already waiting.
  EXPECT_EQ(ran, QStringList({"first", "second", "third", "from second"}));
  EXPECT_FALSE(CubeDisplayProperties::inBulkChange());

  // An error of the work leaves the bulk change's scope.
  EXPECT_THROW(
      {
        CubeDisplayProperties::BulkChange bulk;
        CubeDisplayProperties::afterBulkChange(&keeps, [] {
          // Thrown while the destructor of bulk runs the work. Destructors are noexcept by default
          // and the program would end here, which is why ~BulkChange() is declared
          // noexcept(false).
          throw iException::Message(iException::ProgrammerError, "work failed", "test", __LINE__);
        });
      },
      iException);
  // Takes the thrown error off the library's list, so later checks that iException::Count() is 0
  // are not upset by it.
  iException::Clear();
  // The nesting must be back at zero even after an error. Otherwise work put off later would wait
  // for an end that never comes.
  EXPECT_FALSE(CubeDisplayProperties::inBulkChange());
}

TEST_F(CubeDisplayPropertiesTest, ValuesAreWrittenAsTheQt46StreamInHex) {
  auto d = display();
  // A fixed colour is needed, as the default one is random and the text could not be predicted.
  d->setColor(QColor(200, 100, 50, 60));
  PvlObject pvl = d->toPvl();
  EXPECT_EQ("CubeProperties", pvl.Name());
  ASSERT_EQ(2, pvl.Keywords());
  EXPECT_EQ("Filename", pvl[0].Name());
  EXPECT_EQ(dir.file("a.cub"), std::string(pvl[0][0]));
  EXPECT_EQ("Values", pvl[1].Name());
  // Six entries follow the count, from id 5 down to 0. In the colour each 8-bit component is
  // widened to 16 bits by repeating it, with alpha first: 60 is 3c3c, 200 is c8c8, 100 is 6464 and
  // 50 is 3232. Saved projects depend on this text, so a change in it breaks reading them.
  EXPECT_EQ("000000060000000500000001000100000004000000010000000000030000000100010000000200000001"
            "000000000001000000010000000000000000004300013c3cc8c8646432320000",
            std::string(pvl[1][0]));
}

TEST_F(CubeDisplayPropertiesTest, AnIndependentDecoderReadsEveryState) {
  struct State {
    std::string name;
    std::function<void(CubeDisplayProperties &)> change;
    std::string expected;  // id:value per entry, highest id first
  };
  std::vector<State> states = {
    {"defaults", [](CubeDisplayProperties &d) { d.setColor(QColor(1, 2, 3, 4)); },
     "5:b1 4:b0 3:b1 2:b0 1:b0 0:c1,2,3,4"},
    {"all on", [](CubeDisplayProperties &d) {
       d.setColor(QColor(255, 255, 255, 255));
       d.setShowDNs(true); d.setShowLabel(true); d.setSelected(true); d.setShowFill(false);
     }, "5:b1 4:b1 3:b0 2:b1 1:b1 0:c255,255,255,255"},
    {"read ids recorded", [](CubeDisplayProperties &d) {
       d.setColor(QColor(10, 200, 90, 0));
       // Reading an id that was never set stores an invalid value for it, so the two reads raise
       // the saved entries from six to eight. The reader has to accept such entries.
       d.getValue(CubeDisplayProperties::ZOrdering);
       d.getValue(CubeDisplayProperties::Zooming);
     }, "7:invalid 6:invalid 5:b1 4:b0 3:b1 2:b0 1:b0 0:c10,200,90,0"},
  };

  std::ostringstream script;
  // One script collects a print for each state and runs once after the loop. Its output line n
  // belongs to states[n], so both loops must go through the states in the same order.
  script << "import sys\n"
            "sys.path.insert(0, '" << OrvaTest::sourceDir() << "/test/support')\n"
            "from DisplayValuesPeer import decode\n";
  std::vector<std::string> hexes;
  for (State const &s : states) {
    auto d = display(s.name + ".cub");
    s.change(*d);
    std::string hex = d->toPvl()["Values"][0];
    hexes.push_back(hex);
    script << "print(decode('" << hex << "'))\n";

    // And the library reads its own text back on another display of the file.
    auto other = display(s.name + ".cub");
    // Without this support no change could signal, and the count of 0 below would prove nothing.
    // With it, the count shows that fromPvl() replaces the values silently.
    other->addSupport(CubeDisplayProperties::Color);
    QSignalSpy changed(other.get(), SIGNAL(propertyChanged(CubeDisplayProperties *)));
    other->fromPvl(d->toPvl());
    EXPECT_EQ(0, changed.count());
    EXPECT_EQ(hex, std::string(other->toPvl()["Values"][0])) << s.name;
    EXPECT_EQ(d->getValue(CubeDisplayProperties::Color).value<QColor>().rgba(),
              other->getValue(CubeDisplayProperties::Color).value<QColor>().rgba());
    // Support belongs to the views and is not part of the saved values, so reading them must leave
    // it in place.
    EXPECT_TRUE(other->supports(CubeDisplayProperties::Color));
  }
  std::istringstream lines(OrvaTest::python(script.str()));
  for (State const &s : states) {
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(s.expected, line) << s.name;
  }
}

TEST_F(CubeDisplayPropertiesTest, OnlyTheKnownLayoutIsDecoded) {
  // Spelled out field by field: the count, the id, the type, the null flag and the value. The
  // cases below each spoil one thing, such as a count of 2 with only one entry, or id 8, one past
  // ZOrdering.
  std::string good = "00000001" "00000001" "00000001" "00" "01";  // Selected = true
  ASSERT_EQ(1, CubeDisplayProperties::decodeValues(QByteArray::fromStdString(good)).size());
  struct Case { std::string name, hex; };
  std::vector<Case> cases = {
    {"odd length", good + "0"},
    {"not hex", "0000000100000001000000010g01"},
    {"truncated", good.substr(0, good.size() - 2)},
    {"count too large", "00000002" + good.substr(8)},
    {"huge count", "ffffffff" + good.substr(8)},
    {"id past the table", "00000001" "00000008" "00000001" "00" "01"},
    {"negative id", "00000001" "ffffffff" "00000001" "00" "01"},
    {"a string value", "00000001" "00000001" "0000000a" "00" "00000002" "0041"},
    {"a pixmap value", "00000001" "00000001" "00000041" "00" "00000000"},
    {"a user type", "00000001" "00000001" "0000007f" "00" "0000000551436f6c6f72"},
    {"hsv colour", "00000001" "00000000" "00000043" "00" "02" "ffff" "0000" "0000" "0000" "0000"},
    {"invalid without its string", "00000001" "00000006" "00000000" "01" "00000000"},
    {"empty", ""},
  };
  for (Case const &c : cases) {
    // Decoding is all or nothing. Unreadable text gives an empty map and no exception, so a caller
    // cannot tell it from text that holds no entries.
    EXPECT_TRUE(CubeDisplayProperties::decodeValues(QByteArray::fromStdString(c.hex)).isEmpty())
        << c.name;
  }

  // A project whose values cannot be read leaves the map empty.
  auto d = display();
  PvlObject crafted("CubeProperties");
  crafted.AddKeyword(PvlKeyword("Values", "00000001000000010000004100000000"));
  d->fromPvl(crafted);
  // Only the count of zero is left: the defaults set by the constructor are gone too, not kept as
  // a fallback. A missing Values keyword is treated differently and throws, as checked below.
  EXPECT_EQ("00000000", std::string(d->toPvl()["Values"][0]));

  PvlObject none("CubeProperties");
  OrvaTest::expectError([&] { d->fromPvl(none); }, iException::PvlError,
                        "Keyword [Values] does not exist in [Object = CubeProperties]");
}

TEST_F(CubeDisplayPropertiesTest, ActionsFollowSupportAndTheFirstDisplay) {
  auto a = display("a.cub"), b = display("b.cub"), c = display("c.cub");
  QList<CubeDisplayProperties *> all = {a.get(), b.get(), c.get()};
  EXPECT_TRUE(CubeDisplayProperties::getSupportedDisplayActions({}).isEmpty());
  EXPECT_TRUE(CubeDisplayProperties::getSupportedZOrderActions({}).isEmpty());
  EXPECT_TRUE(CubeDisplayProperties::getSupportedZoomActions({}).isEmpty());

  // Nothing supported: no actions.
  EXPECT_TRUE(CubeDisplayProperties::getSupportedDisplayActions(all).isEmpty());

  for (auto *d : all) supportAll(*d);
  // b gets its data shown and a loses its fill, so the wording differs by which display comes
  // first. With a first the menu offers "Show Filled" and "Show Cube Data", with b first "Show
  // Unfilled" and "Hide Cube Data". "Zoom Fit" appears only for c on its own.
  b->setShowDNs(true);
  a->setShowFill(false);
  struct Case { QList<CubeDisplayProperties *> displays; QStringList display, zoom, order; };
  QStringList order = {"Bring to Front", "Bring Forward", "Send to Back", "Send Backward"};
  std::vector<Case> cases = {
    {all, {"Change Transparency", "Change Color", "Randomize Color", "Show Label",
           "Show Filled", "Show Cube Data", "Hide Outline"}, {}, order},
    {{b.get(), a.get()}, {"Change Transparency", "Change Color", "Randomize Color",
                          "Show Label", "Show Unfilled", "Hide Cube Data", "Hide Outline"},
     {}, order},
    {{c.get()}, {"Change Transparency", "Change Color", "Randomize Color", "Show Label",
                 "Show Unfilled", "Show Cube Data", "Hide Outline"}, {"Zoom Fit"}, order},
  };
  for (Case const &k : cases) {
    QList<QAction *> shown = CubeDisplayProperties::getSupportedDisplayActions(k.displays);
    EXPECT_EQ(k.display, texts(shown));
    // The first display is the parent and so owns the actions. Deleting that display deletes them
    // as well, even if they also act on others.
    for (QAction *action : shown) EXPECT_EQ(k.displays.first(), action->parent());
    EXPECT_EQ(k.zoom, texts(CubeDisplayProperties::getSupportedZoomActions(k.displays)));
    EXPECT_EQ(k.order, texts(CubeDisplayProperties::getSupportedZOrderActions(k.displays)));
  }

  // Colour actions need every display to support Color.
  auto d = display("d.cub");
  d->addSupport(CubeDisplayProperties::ShowOutline);
  // Outline is the one property both displays support, so it alone gives an action.
  EXPECT_EQ(QStringList({"Hide Outline"}),
            texts(CubeDisplayProperties::getSupportedDisplayActions({a.get(), d.get()})));
  EXPECT_TRUE(CubeDisplayProperties::getSupportedZOrderActions({a.get(), d.get()}).isEmpty());
}

TEST_F(CubeDisplayPropertiesTest, ToggleActionsMakeAMixedSelectionUniform) {
  auto a = display("a.cub"), b = display("b.cub"), c = display("c.cub");
  QList<CubeDisplayProperties *> all = {a.get(), b.get(), c.get()};
  for (auto *d : all) supportAll(*d);
  // Only the first display shows its label. The action reads "Hide Label" and must set all three
  // to off. Flipping each display by itself would switch the labels of b and c on.
  a->setShowLabel(true);

  QList<QAction *> actions = CubeDisplayProperties::getSupportedDisplayActions(all);
  // Actions are picked by their place in the full menu, which has all seven entries because
  // everything is supported. The text check next to it catches a changed order.
  QAction *label = actions[3];
  ASSERT_EQ("Hide Label", label->text());
  EXPECT_EQ(all, CubeDisplayProperties::senderToData(label));
  EXPECT_TRUE(CubeDisplayProperties::senderToData(nullptr).isEmpty());
  label->trigger();
  for (auto *d : all) EXPECT_FALSE(d->getValue(CubeDisplayProperties::ShowLabel).toBool());

  QAction *outline = actions[6];
  ASSERT_EQ("Hide Outline", outline->text());
  outline->trigger();
  for (auto *d : all) EXPECT_FALSE(d->getValue(CubeDisplayProperties::ShowOutline).toBool());

  // Called directly, with no action, the slots change nothing.
  QMetaObject::invokeMethod(a.get(), "toggleShowOutline");
  QMetaObject::invokeMethod(a.get(), "showRandomColor");
  EXPECT_FALSE(a->getValue(CubeDisplayProperties::ShowOutline).toBool());

  actions[2]->trigger();  // Randomize Color
  for (auto *d : all) {
    QColor now = d->getValue(CubeDisplayProperties::Color).value<QColor>();
    EXPECT_EQ(60, now.alpha());
    EXPECT_GE(now.red() + now.green() + now.blue(), 300);
  }
}

TEST_F(CubeDisplayPropertiesTest, ZoomAndStackingActionsRaiseTheRequests) {
  auto a = display("a.cub"), b = display("b.cub");
  supportAll(*a);
  supportAll(*b);
  EXPECT_TRUE(CubeDisplayProperties::getSupportedZoomActions({a.get(), b.get()}).isEmpty());

  QSignalSpy zoom(a.get(), SIGNAL(zoomFit()));
  CubeDisplayProperties::getSupportedZoomActions({a.get()}).first()->trigger();
  EXPECT_EQ(1, zoom.count());

  QList<QAction *> order = CubeDisplayProperties::getSupportedZOrderActions({a.get(), b.get()});
  // In the order of the actions: "Bring to Front", "Bring Forward", "Send to Back", "Send
  // Backward".
  std::vector<char const *> signalNames = {SIGNAL(moveToTop()), SIGNAL(moveUpOne()),
                                           SIGNAL(moveToBottom()), SIGNAL(moveDownOne())};
  for (int i = 0; i < 4; i++) {
    // New spies for each action, so a count of 1 shows that this action alone raised the signal,
    // once for each display.
    QSignalSpy fromA(a.get(), signalNames[i]);
    QSignalSpy fromB(b.get(), signalNames[i]);
    order[i]->trigger();
    EXPECT_EQ(1, fromA.count()) << i;
    EXPECT_EQ(1, fromB.count()) << i;
  }
}

TEST_F(CubeDisplayPropertiesTest, DialogsChangeEveryDisplayOfTheAction) {
  auto a = display("a.cub"), b = display("b.cub");
  supportAll(*a);
  supportAll(*b);
  a->setColor(QColor(200, 10, 10, 60));
  b->setColor(QColor(10, 200, 10, 90));
  QList<QAction *> actions = CubeDisplayProperties::getSupportedDisplayActions({a.get(), b.get()});

  QString title, label;
  // Lies outside the 0 to 255 range, so it remains visible if the dialog never gave its start
  // value.
  int start = -1;
  {
    // Has to be in place before the trigger, which does not return until the modal dialog is
    // finished. A dialog of another kind is closed, so that the test fails instead of hanging.
    GuiTest::ModalAnswer answer([&](QWidget *modal) {
      QInputDialog *input = qobject_cast<QInputDialog *>(modal);
      if (!input) { modal->close(); return; }
      title = input->windowTitle();
      label = input->labelText();
      start = input->intValue();
      input->setIntValue(128);
      input->accept();
    });
    actions[0]->trigger();
  }
  EXPECT_EQ("Transparency Value", title);
  EXPECT_EQ("Set the cube's transparency\nValues are 0 (invisible) to 255 (solid)", label);
  // The dialog starts from the alpha of the first display, 60, not from the 90 of b. The answer of
  // 128 then replaces only the alpha, and each display keeps its own red, green and blue.
  EXPECT_EQ(60, start);
  EXPECT_EQ(QColor(200, 10, 10, 128), a->getValue(CubeDisplayProperties::Color).value<QColor>());
  EXPECT_EQ(QColor(10, 200, 10, 128), b->getValue(CubeDisplayProperties::Color).value<QColor>());

  bool alphaShown = false;
  {
    GuiTest::ModalAnswer answer([&](QWidget *modal) {
      QColorDialog *dialog = qobject_cast<QColorDialog *>(modal);
      if (!dialog) { modal->close(); return; }
      title = dialog->windowTitle();
      alphaShown = dialog->testOption(QColorDialog::ShowAlphaChannel);
      dialog->setCurrentColor(QColor(1, 2, 3, 4));
      dialog->accept();
    });
    actions[1]->trigger();
  }
  EXPECT_EQ("Cube Display Color", title);
  EXPECT_TRUE(alphaShown);
  // Unlike the transparency dialog, this one replaces the whole colour including alpha, so both
  // displays end up the same.
  EXPECT_EQ(QColor(1, 2, 3, 4), a->getValue(CubeDisplayProperties::Color).value<QColor>());
  EXPECT_EQ(QColor(1, 2, 3, 4), b->getValue(CubeDisplayProperties::Color).value<QColor>());

  // A cancelled dialog changes nothing.
  {
    GuiTest::ModalAnswer answer([](QWidget *modal) { modal->close(); });
    actions[1]->trigger();
  }
  EXPECT_EQ(QColor(1, 2, 3, 4), b->getValue(CubeDisplayProperties::Color).value<QColor>());
}

TEST_F(CubeDisplayPropertiesTest, RandomColorsFollowTheRuleOnEveryThread) {
  std::vector<std::thread> threads;
  // Shared by the four threads, hence atomic. They only count broken colours, and the check itself
  // is made once on the main thread.
  std::atomic<int> bad(0);
  for (int t = 0; t < 4; t++) {
    threads.emplace_back([&bad] {
      for (int i = 0; i < 2000; i++) {
        QColor c = CubeDisplayProperties::randomColor();
        if (c.alpha() != 60 || c.red() + c.green() + c.blue() < 300) bad++;
      }
    });
  }
  // All threads must be joined before bad is read, and before the vector goes, as destroying a
  // thread that is still joinable ends the program.
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(0, bad.load());
}

TEST_F(CubeDisplayPropertiesTest, ColoursOfEverySpecReadBackWithTheOtherValues) {
  // A colour a program sets in another spec than RGB is saved as the same
  // colour in RGB, which the reader takes; the other values stay with it.
  struct Case { char const *name; QColor color; };
  Case const cases[] = {
    {"rgb", QColor(200, 100, 50, 60)},
    {"hsv", QColor::fromHsv(120, 200, 150, 90)},
    {"hsl", QColor::fromHsl(300, 100, 60, 255)},
    {"cmyk", QColor::fromCmyk(10, 20, 30, 40, 128)},
    {"hsv of an rgb", QColor(12, 34, 56, 78).toHsv()},
    {"16-bit rgb", QColor::fromRgba64(1, 2, 65535, 30000)},
  };
  for (Case const &c : cases) {
    // Adds the name of the case to any failure message, as all cases share the same checks.
    SCOPED_TRACE(c.name);
    auto d = display();
    d->setColor(c.color);
    // These three are set to the opposite of their defaults, so the values found later must come
    // from the saved text. ShowOutline stays at its default of true.
    d->setShowDNs(true);
    d->setShowFill(false);
    d->setSelected(true);
    PvlObject saved = d->toPvl();
    // A display of another file takes the values, so they are not tied to the file name saved with
    // them.
    auto other = display("b.cub");
    other->fromPvl(saved);
    // Compares all 16 bits of each component. In the 16-bit case red is 1 and green is 2, which an
    // 8-bit comparison would both see as 0.
    EXPECT_EQ(c.color.toRgb().rgba64(),
              other->getValue(CubeDisplayProperties::Color).value<QColor>().rgba64());
    EXPECT_TRUE(other->getValue(CubeDisplayProperties::ShowDNs).toBool());
    EXPECT_FALSE(other->getValue(CubeDisplayProperties::ShowFill).toBool());
    EXPECT_TRUE(other->getValue(CubeDisplayProperties::Selected).toBool());
    EXPECT_TRUE(other->getValue(CubeDisplayProperties::ShowOutline).toBool());
    // Saved again, the values are the same text.
    EXPECT_EQ(std::string(saved["Values"][0]), std::string(other->toPvl()["Values"][0]));
  }
}
