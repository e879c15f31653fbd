/*
 * Keeps one area together with its serial numbers, and turns the pair into a two-line text record
 * and back. Reading passes the serial numbers through Add, which refuses duplicates, then checks
 * the polygon text in stages before anything is stored. The object owns p_overlapArea, which stays
 * null until a polygon is set or read; Area and Write go through heldPolygon, which throws on
 * null. Add and SetPolygon may be called in either order, but Write needs a polygon and writable
 * serial numbers.
 */
#include "ImageOverlap.h"

#include <algorithm>
#include <memory>
#include <sstream>

#include <geos/geom/MultiPolygon.h>
#include <geos/io/WKBReader.h>
#include <geos/io/WKBWriter.h>
#include <geos/util/GEOSException.h>

#include "iException.h"
#include "PolygonCoordinates.h"
#include "PolygonNesting.h"
#include "PolygonTools.h"

namespace Orva {

  namespace {
    //! The held polygon; an overlap made without one cannot measure or write it.
    const geos::geom::MultiPolygon &heldPolygon(const geos::geom::MultiPolygon *polygon,
                                                std::string const &operation) {
      if (!polygon) {
        throw iException::Message(iException::ProgrammerError,
                                  "The overlap has no polygon to " + operation + " yet",
                                  "ImageOverlap", __LINE__);
      }
      return *polygon;
    }

    //! A serial number as a message shows it: a line end as "\n", so the message stays one line.
    std::string shown(std::string const &serialNumber) {
      std::string text;
      for (char c : serialNumber) {
        if (c == '\n') text += "\\n";
        else text += c;
      }
      return text;
    }
  }

  ImageOverlap::ImageOverlap() {
    Init();
  }

  // Init has to come first, because SetPolygon deletes whatever p_overlapArea points to.
  ImageOverlap::ImageOverlap(std::string serialNumber, geos::geom::MultiPolygon &polygon) {
    Init();
    SetPolygon(polygon);
    Add(serialNumber);
  }

  ImageOverlap::ImageOverlap(std::istream &inputStream) {
    Init();
    try {
      std::string serials;
      std::getline(inputStream, serials);
      std::string::size_type from = 0;
      // An empty field ends the list. For "A,,B" the first round adds "A" and sets from to 2,
      // where the next comma stands, so the field is empty and "B" is never read. For "A,B," from
      // ends up equal to the size and the loop stops.
      while (from < serials.size()) {
        std::string::size_type comma = serials.find(',', from);
        std::string serial = serials.substr(from, comma == std::string::npos ?
                                                    std::string::npos : comma - from);
        if (serial.empty()) break;
        Add(serial);
        if (comma == std::string::npos) break;
        from = comma + 1;
      }

      // The last record has no line end after it, so this getline runs into the end of the stream
      // and sets eof, the condition on which ImageOverlapSet::ReadImageOverlaps leaves its loop.
      std::string hex;
      std::getline(inputStream, hex);
      // GEOS's reader descends once per nested geometry: a record nesting
      // deeper than an overlap can would run it out of stack.
      if (!PolygonNesting::hexWkbFits(hex)) {
        throw iException::Message(iException::ProgrammerError,
                                  "Unable to read the overlap's polygon [it nests deeper than "
                                  "a collection of multipolygons]",
                                  "ImageOverlap", __LINE__);
      }
      std::unique_ptr<geos::geom::Geometry> geom;
      try {
        std::istringstream hexStream(hex);
        geos::io::WKBReader reader(globalFactory);
        geom = reader.readHEX(hexStream);
      }
      catch (geos::util::GEOSException const &e) {
        std::string reason = e.what();
        throw iException::Message(iException::ProgrammerError,
                                  "Unable to read the overlap's polygon [" + reason + "]",
                                  "ImageOverlap", __LINE__);
      }

      // A single polygon and a collection are let through because MakeMultiPolygon converts them
      // below; a point or a line is refused by name.
      int type = geom->getGeometryTypeId();
      if (type != geos::geom::GEOS_MULTIPOLYGON && type != geos::geom::GEOS_POLYGON &&
          type != geos::geom::GEOS_GEOMETRYCOLLECTION) {
        throw iException::Message(iException::ProgrammerError,
                                  "The overlap's polygon is a [" +
                                  PolygonTools::GetGeometryName(geom.get()) +
                                  "], not a multipolygon", "ImageOverlap", __LINE__);
      }
      // WKB stores raw floating-point values, so text that parses without error can still carry a
      // NaN or an infinity.
      if (!PolygonCoordinates::allFinite(*geom)) {
        throw iException::Message(iException::ProgrammerError,
                                  "Unable to read the overlap's polygon [a vertex is not a "
                                  "finite number]", "ImageOverlap", __LINE__);
      }
      std::unique_ptr<geos::geom::MultiPolygon> multi(PolygonTools::MakeMultiPolygon(geom.get()));
      p_overlapArea = multi.release();
    }
    catch (...) {
      // The destructor does not run for an object whose constructor throws, so the polygon has to
      // be released here. Deleting null does nothing.
      delete p_overlapArea;
      p_overlapArea = nullptr;
      throw;
    }
  }

  ImageOverlap::~ImageOverlap() {
    delete p_overlapArea;
  }

  // Overwrites the pointer without freeing it, so this is only for an object that holds no polygon
  // yet.
  void ImageOverlap::Init() {
    p_serialList.clear();
    p_overlapArea = nullptr;
  }

  void ImageOverlap::SetPolygon(const geos::geom::MultiPolygon &polygon) {
    // The copy is made before the old polygon is deleted, so a failing copy leaves the overlap as
    // it was, and the overlap's own polygon may be passed in.
    geos::geom::MultiPolygon *copy = PolygonTools::CopyMultiPolygon(polygon);
    delete p_overlapArea;
    p_overlapArea = copy;
  }

  // The pointer is dereferenced at once and must not be null.
  void ImageOverlap::SetPolygon(const geos::geom::MultiPolygon *polygon) {
    SetPolygon(*polygon);
  }

  // The planar area in squared coordinate units, not an area on the ground.
  double ImageOverlap::Area() {
    return heldPolygon(p_overlapArea, "measure").getArea();
  }

  void ImageOverlap::Add(std::string &serialNumber) {
    if (HasSerialNumber(serialNumber)) {
      // While a record is being read the serial numbers come before the polygon, so the brackets
      // in the message are empty then.
      std::string held = p_overlapArea ? p_overlapArea->toString() : "";
      throw iException::Message(iException::ProgrammerError,
                                "Duplicate SN added to [" + held + "]", "ImageOverlap",
                                __LINE__);
    }
    p_serialList.push_back(serialNumber);
  }

  bool ImageOverlap::HasSerialNumber(std::string &serialNumber) const {
    return std::find(p_serialList.begin(), p_serialList.end(), serialNumber) !=
           p_serialList.end();
  }

  bool ImageOverlap::HasAnySameSerialNumber(ImageOverlap &other) const {
    // The loop copies each serial number because HasSerialNumber takes a non-const reference,
    // which the elements seen from a const method cannot bind to. An empty list on either side
    // gives false.
    for (std::string serial : p_serialList) {
      if (other.HasSerialNumber(serial)) return true;
    }
    return false;
  }

  /**
   * Fails, naming it, for a serial number that a record cannot hold: the
   * serial numbers stand unquoted on one line, joined by ",", and an empty
   * field ends them, so an empty one, one with a "," or one with a line end
   * would read back as other serial numbers.
   */
  void ImageOverlap::CheckWritableSerialNumber(const std::string &serialNumber) {
    std::string reason;
    if (serialNumber.empty()) reason = "it is empty";
    else if (serialNumber.find(',') != std::string::npos) reason = "it holds a \",\"";
    else if (serialNumber.find('\n') != std::string::npos) reason = "it holds a line end";
    else return;
    throw iException::Message(iException::UserError,
                              "The serial number [" + shown(serialNumber) +
                              "] cannot be written to an overlap list: " + reason,
                              "ImageOverlap", __LINE__);
  }

  //! Writes the record; nothing reaches the stream when a serial number cannot stand in it.
  void ImageOverlap::Write(std::ostream &outputStream) {
    const geos::geom::MultiPolygon &polygon = heldPolygon(p_overlapArea, "write");
    // The whole line is gathered first, so a refused serial number late in the list throws before
    // any output.
    std::string serials;
    for (std::size_t i = 0; i < p_serialList.size(); i++) {
      CheckWritableSerialNumber(p_serialList[i]);
      if (i > 0) serials += ",";
      serials += p_serialList[i];
    }
    outputStream << serials << "\n";

    geos::io::WKBWriter writer;
    // Only x and y are written; a z value would be dropped.
    writer.setOutputDimension(2);
    writer.writeHEX(polygon, outputStream);
  }
}
