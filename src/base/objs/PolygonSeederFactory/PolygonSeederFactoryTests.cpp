/*
 * Runs the factory from a definition to a working seeder, with the installed table and with one
 * written into a temporary directory. The Source parameter of the created seeder tells which table
 * was used. The error tests check how the message begins, which shows which step of Create failed.
 */
#include "PolygonSeederFactory.h"

#include "PolygonSeeder.h"

#include <memory>

#include <gtest/gtest.h>

#include <geos/geom/Envelope.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Point.h>
#include <geos/io/WKTReader.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "PolygonTestSupport.h"
#include "PolygonTools.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using Orva::Pvl;
using Orva::PvlGroup;
using Orva::PvlKeyword;

TEST(PolygonSeederFactory, CreatesFromTheInstalledTable) {
  Pvl pvl = OrvaTest::seederDefinition({PvlKeyword("Name", "Grid"), PvlKeyword("Spacing", "2"),
                        PvlKeyword("Extra", "x")});
  // The unique_ptr takes ownership of the seeder that Create returns.
  std::unique_ptr<Orva::PolygonSeeder> seeder(Orva::PolygonSeederFactory::Create(pvl));
  PvlGroup params = seeder->PluginParameters("Seeder");
  EXPECT_EQ("installed", std::string(params["Source"][0]));
  EXPECT_EQ("2.0", std::string(params["Spacing"][0]));

  // The plug-in's own keyword is read, so only the unknown one is left over.
  Pvl leftover = seeder->InvalidInput();
  PvlGroup &left = leftover.FindGroup("PolygonSeederAlgorithm", Pvl::Traverse);
  ASSERT_EQ(1, left.Keywords());
  EXPECT_EQ("Extra", left[0].Name());

  std::unique_ptr<geos::geom::MultiPolygon> square = OrvaTest::multiPolygon("POLYGON ((0 0, 4 0, 4 4, 0 4, 0 0))");
  std::vector<geos::geom::Point *> points = seeder->Seed(square.get(), nullptr);
  EXPECT_EQ(4u, points.size());
  // The points come back as plain pointers owned by the caller, so the test deletes them.
  for (geos::geom::Point *p : points) delete p;
}

TEST(PolygonSeederFactory, TheWorkingDirectoryTableWins) {
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("PolygonSeeder.plugin"),
                      "Group = Grid\n  Library = libtestseeder.so\n"
                      "  Routine = LocalGridSeederPlugin\nEndGroup\nEnd\n");
  // Create looks for the table by a relative name, so the change of directory is what makes it
  // visible. Being declared after dir, here is also destroyed before it.
  OrvaTest::WorkingDirectory here(dir.path());
  Pvl pvl = OrvaTest::seederDefinition({PvlKeyword("Name", "Grid")});
  std::unique_ptr<Orva::PolygonSeeder> seeder(Orva::PolygonSeederFactory::Create(pvl));
  EXPECT_EQ("local", std::string(seeder->PluginParameters("S")["Source"][0]));

  Pvl unknown = OrvaTest::seederDefinition({PvlKeyword("Name", "Nowhere")});
  std::string errors = OrvaTest::errorsOf([&] { Orva::PolygonSeederFactory::Create(unknown); });
  EXPECT_EQ(0u, errors.find("**PVL ERROR**")) << errors;

  // Create reads the table anew on each call, so the rewritten file takes effect at once. The name
  // Grid is now found, and the failure moves on to the routine lookup.
  OrvaTest::writeFile(dir.file("PolygonSeeder.plugin"),
                      "Group = Grid\n  Library = libtestseeder.so\n"
                      "  Routine = NoSuchRoutine\nEndGroup\nEnd\n");
  errors = OrvaTest::errorsOf([&] { Orva::PolygonSeederFactory::Create(pvl); });
  EXPECT_EQ(0u, errors.find("**SYSTEM ERROR** Unable to find plugin [NoSuchRoutine] in shared library ["))
      << errors;
}

TEST(PolygonSeederFactory, MissingGroupOrNameIsAPvlError) {
  Pvl empty;
  std::string errors = OrvaTest::errorsOf([&] { Orva::PolygonSeederFactory::Create(empty); });
  // Create reads the group and the Name itself before any seeder exists, so the error does not
  // begin with the seeder's "Improper format" message.
  EXPECT_EQ(0u, errors.find("**PVL ERROR**")) << errors;
  Pvl noName = OrvaTest::seederDefinition({});
  errors = OrvaTest::errorsOf([&] { Orva::PolygonSeederFactory::Create(noName); });
  EXPECT_EQ(0u, errors.find("**PVL ERROR**")) << errors;
}
