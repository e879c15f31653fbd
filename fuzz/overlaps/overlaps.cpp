// Footprint texts and overlap-list files. Every input is read twice: as the
// WKT data of a cube's "Footprint" blob, and as an overlap-list file. A list
// that reads is written again and must read back record for record (its
// overlaps with a polygon, in order, with the same serial numbers); a short
// list is then searched for overlaps with errors collected, as is a small
// footprint that reads, together with its envelope. Only the library's own
// errors may come out.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <geos/geom/Geometry.h>
#include <geos/geom/MultiPolygon.h>

#include "FuzzSupport.h"
#include "ImageOverlap.h"
#include "ImageOverlapSet.h"
#include "ImagePolygon.h"
#include "iString.h"
#include "PolygonTools.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;

namespace {
  //! Reads the bytes as the data of a footprint blob that holds all of them.
  void readFootprint(std::string const &input) {
    Pvl label;
    PvlObject object("Polygon");
    object.AddKeyword(PvlKeyword("Name", "Footprint"));
    object.AddKeyword(PvlKeyword("StartByte", "1"));
    object.AddKeyword(PvlKeyword("Bytes", iString((int) input.size())));
    label.AddObject(object);
    std::istringstream stream(input);
    ImagePolygon footprint;
    try {
      footprint.Read(label, stream);
    }
    catch (iException &) {
      OrvaFuzz::forget();
      return;
    }
    FUZZ_CHECK(footprint.Polygons() != nullptr, "a footprint that read holds no polygon");
    if (footprint.Polygons()->getNumPoints() > 400) return;

    // The footprint and the box around it, which holds it whole.
    std::unique_ptr<geos::geom::Geometry> box = footprint.Polygons()->getEnvelope();
    std::unique_ptr<geos::geom::MultiPolygon> around(PolygonTools::MakeMultiPolygon(box.get()));
    ImageOverlapSet set(true);
    try {
      set.FindImageOverlaps({"footprint", "envelope"}, {footprint.Polygons(), around.get()});
    }
    catch (iException &) {
      OrvaFuzz::forget();
    }
  }

  struct Record {
    std::vector<std::string> serials;
    std::unique_ptr<geos::geom::MultiPolygon> polygon;
  };

  //! The records of a set, as a write pass would write them (those with a polygon).
  std::vector<Record> recordsOf(ImageOverlapSet &set) {
    std::vector<Record> records;
    for (int k = 0; k < set.OverlapCount(); k++) {
      const ImageOverlap *overlap = set.OverlapAt(k);
      if (overlap == nullptr || overlap->AreaPolygon()->isEmpty()) continue;
      Record r;
      for (int s = 0; s < overlap->SerialCount(); s++) r.serials.push_back(overlap->SerialAt(s));
      r.polygon.reset(PolygonTools::CopyMultiPolygon(overlap->AreaPolygon()));
      records.push_back(std::move(r));
    }
    return records;
  }

  void readList(std::string const &dir, uint8_t const *data, size_t size) {
    std::string file = dir + "/in.lis";
    OrvaFuzz::writeBytes(file, data, size);
    std::vector<Record> records;
    {
      ImageOverlapSet set(true);
      try {
        set.ReadImageOverlaps(file);
      }
      catch (iException &) {
        OrvaFuzz::forget();
        return;
      }
      records = recordsOf(set);
      if (records.empty()) return;
      std::string again = dir + "/again.lis";
      set.WriteImageOverlaps(again);

      ImageOverlapSet back(true);
      try {
        back.ReadImageOverlaps(again);
      }
      catch (iException &) {
        FUZZ_CHECK(false, "a written overlap list does not read back");
      }
      std::vector<Record> reread = recordsOf(back);
      FUZZ_CHECK(reread.size() == records.size(), "the list read back has other records");
      for (size_t k = 0; k < records.size(); k++) {
        FUZZ_CHECK(reread[k].serials == records[k].serials,
                   "a record read back has other serial numbers");
        // The polygon is written as WKB, which keeps every vertex exactly.
        FUZZ_CHECK(reread[k].polygon->equalsExact(records[k].polygon.get(), 0.0),
                   "a record read back has another polygon");
      }
    }

    // The search over the records' polygons, each under a serial number of its own.
    size_t points = 0;
    for (Record const &r : records) points += r.polygon->getNumPoints();
    if (records.size() > 8 || points > 400) return;
    std::vector<std::string> serials;
    std::vector<geos::geom::MultiPolygon *> polygons;
    for (Record const &r : records) {
      serials.push_back("s" + std::to_string(serials.size()));
      polygons.push_back(r.polygon.get());
    }
    ImageOverlapSet set(true);
    try {
      set.FindImageOverlaps(serials, polygons);
    }
    catch (iException &) {
      OrvaFuzz::forget();
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  std::string dir = OrvaFuzz::scratch();
  std::string input(reinterpret_cast<char const *>(data), size);
  readFootprint(input);
  readList(dir, data, size);
  return 0;
}
