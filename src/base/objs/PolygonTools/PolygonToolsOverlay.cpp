// Overlays: intersection and difference with snapping, precision retries and
// the repair of invalid results.
#include "PolygonTools.h"

#include <memory>
#include <string>

#include <geos/geom/Geometry.h>
#include <geos/geom/HeuristicOverlay.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/operation/overlay/snap/GeometrySnapper.h>
#include <geos/util/GEOSException.h>

#include "iException.h"
#include "iString.h"
#include "PolygonToolsImplementation.h"
#include "PolygonToolsKnownValidity.h"

using geos::geom::Geometry;
using geos::geom::MultiPolygon;

namespace Orva {

  using namespace PolygonToolsInternal;


  namespace {
    //! An invalid overlay result repaired; refused when the repair changes the area by more than half.
    Geometry *repairInvalidResult(std::unique_ptr<Geometry> result, unsigned int opcode) {
      std::string failed = "Operation [" + iString(static_cast<int>(opcode)) + "] failed";
      std::unique_ptr<Geometry> fixed;
      try {
        fixed.reset(PolygonTools::FixGeometry(result.get()));
      }
      catch (iException &) {
        throw programmerError(failed, __LINE__);
      }
      if (areaChangedTooMuch(fixed->getArea(), result->getArea())) {
        throw programmerError(failed, __LINE__);
      }
      return fixed.release();
    }

    /**
     * The first input of an overlay as the overlay takes it: as a
     * multipolygon, snapped to the second input when the snapped geometry is
     * valid. firstValid says that geom1 is known to be valid.
     */
    void snapFirst(const Geometry *geom1, const Geometry *second, bool firstValid,
                   PolygonToolsDetail::SnappedFirst &out) {
      std::unique_ptr<MultiPolygon> made;
      const MultiPolygon *input = PolygonToolsDetail::AsMultiPolygon(geom1, made);
      bool valid = firstValid && PolygonToolsDetail::KeepsValidity(geom1, input);
      out.input = input;
      out.owned = std::move(made);

      geos::operation::overlay::snap::GeometrySnapper snapper(*out.input);
      std::unique_ptr<Geometry> snapped = snapper.snapTo(*second, 1.0e-10);
      // Nothing to choose when snapping moved no vertex. Snapping turns a
      // multipolygon of one polygon into that polygon: when it moved no
      // vertex of it, the polygon is valid as the multipolygon is.
      if (snapped->equalsExact(out.input, 0.0)) return;
      bool samePolygon = valid && snapped->getGeometryTypeId() == geos::geom::GEOS_POLYGON &&
                         out.input->getNumGeometries() == 1 &&
                         snapped->equalsExact(out.input->getGeometryN(0), 0.0);
      if (samePolygon || snapped->isValid()) {
        out.owned = std::move(snapped);
        out.input = out.owned.get();
      }
    }

    /**
     * The overlay with its recovery plan: snapping, then two retries with
     * the inputs rounded. GEOS's exception of the last attempt is passed on.
     * firstValid says that geom1 is known to be valid, resultValid whether
     * the result is. reuse, when given, keeps the snapped first input and
     * gives it to a later overlay of the same two inputs.
     */
    Geometry *operateOrGeosError(const Geometry *geom1, const Geometry *geom2,
                                 unsigned int opcode, bool firstValid, bool &resultValid,
                                 PolygonToolsDetail::SnappedFirst *reuse = nullptr) {
      // The second input as a multipolygon, not copied where it already is one.
      std::unique_ptr<MultiPolygon> madeB;
      const Geometry *b = PolygonToolsDetail::AsMultiPolygon(geom2, madeB);
      std::unique_ptr<Geometry> ownedB(std::move(madeB));

      PolygonToolsDetail::SnappedFirst own;
      PolygonToolsDetail::SnappedFirst &first = reuse != nullptr ? *reuse : own;
      if (first.input == nullptr || first.first != geom1 || first.second != geom2) {
        snapFirst(geom1, b, firstValid, first);
        first.first = geom1;
        first.second = geom2;
      }
      const Geometry *a = first.input;
      std::unique_ptr<Geometry> ownedA;

      std::unique_ptr<Geometry> result;
      for (unsigned int precision = 15;; ) {
        try {
          result = geos::geom::HeuristicOverlay(a, b, static_cast<int>(opcode));
          break;
        }
        catch (geos::util::GEOSException const &) {
          if (precision == 13) throw;
        }
        catch (...) {
          if (precision == 13) {
            throw programmerError("An unknown geos error occurred", __LINE__);
          }
        }
        precision--;
        std::unique_ptr<Geometry> reducedA(PolygonTools::ReducePrecision(a, precision));
        std::unique_ptr<Geometry> reducedB(PolygonTools::ReducePrecision(b, precision));
        ownedA = std::move(reducedA);
        ownedB = std::move(reducedB);
        a = ownedA.get();
        b = ownedB.get();
      }

      resultValid = result->isValid();
      if (resultValid) return result.release();
      return repairInvalidResult(std::move(result), opcode);
    }
  }

  Geometry *PolygonTools::Operate(const Geometry *geom1, const Geometry *geom2,
                                  unsigned int opcode) {
    try {
      bool resultValid;
      return operateOrGeosError(geom1, geom2, opcode, false, resultValid);
    }
    catch (geos::util::GEOSException const &e) {
      std::string reason = e.what();
      throw programmerError("Operation [" + iString(static_cast<int>(opcode)) +
                            "] failed. The reason given was [" + reason + "]", __LINE__);
    }
  }

  namespace PolygonToolsDetail {
    Geometry *RepairOverlayResult(Geometry *overlay, unsigned int opcode) {
      std::unique_ptr<Geometry> result(overlay);
      if (result->isValid()) return result.release();
      return repairInvalidResult(std::move(result), opcode);
    }

    SnappedFirst::SnappedFirst() = default;
    SnappedFirst::~SnappedFirst() = default;

    Geometry *Overlay(const Geometry *first, const Geometry *second, unsigned int opcode,
                      bool firstValid, bool &resultValid, SnappedFirst *reuse) {
      std::string name = opcode == 1 ? "Intersect" : "Difference";
      try {
        return operateOrGeosError(first, second, opcode, firstValid, resultValid, reuse);
      }
      catch (geos::util::GEOSException const &e) {
        std::string reason = e.what();
        throw programmerError(name + " operation failed. The reason given was [" + reason + "]",
                              __LINE__);
      }
      catch (iException &) {
        throw programmerError(name + " operation failed", __LINE__);
      }
      catch (...) {
        throw programmerError(name + " operation failed for an unknown reason", __LINE__);
      }
    }
  }

  Geometry *PolygonTools::Intersect(const Geometry *geom1, const Geometry *geom2) {
    bool resultValid;
    return PolygonToolsDetail::Overlay(geom1, geom2, 1, false, resultValid);
  }

  Geometry *PolygonTools::Difference(const Geometry *geom1, const Geometry *geom2) {
    bool resultValid;
    return PolygonToolsDetail::Overlay(geom1, geom2, 3, false, resultValid);
  }
}
