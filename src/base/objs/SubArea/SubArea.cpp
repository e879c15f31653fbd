#include "SubArea.h"

#include <cmath>

#include "AlphaCube.h"
#include "Cube.h"
#include "iException.h"
#include "iString.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Orva {

  namespace {
    /**
     * The projection X and Y of a world position (sample, line) of the cube
     * that the projection belongs to.
     */
    void projectionCoordinates(Projection *proj, double sample, double line,
                               double &x, double &y) {
      proj->SetWorld(sample, line);
      x = proj->XCoordinate();
      y = proj->YCoordinate();
    }
  }


  //! An unset record; SetSubArea sets every field.
  SubArea::SubArea() :
    p_sl(0), p_ss(0), p_el(0), p_es(0), p_nl(0), p_ns(0), p_linc(0.0), p_sinc(0.0) {
  }


  /**
   * Records the area: the input cube's line and sample counts, the inclusive
   * start and end line and sample, and the line and sample increments. The
   * values are stored, then checked.
   */
  void SubArea::SetSubArea(int orignl, int origns, int sl, int ss, int el, int es,
                           double linc, double sinc) {
    p_nl = orignl;
    p_ns = origns;
    p_sl = sl;
    p_ss = ss;
    p_el = el;
    p_es = es;
    p_linc = linc;
    p_sinc = sinc;

    if (p_el < p_sl) {
      std::string msg = "Invalid start/end line range [" + iString(p_sl) + "," +
                        iString(p_el) + "] specified for subarea";
      throw iException::Message(iException::ProgrammerError, msg, "SubArea", __LINE__);
    }
    if (p_es < p_ss) {
      std::string msg = "Invalid start/end sample range [" + iString(p_ss) + "," +
                        iString(p_es) + "] specified for subarea";
      throw iException::Message(iException::ProgrammerError, msg, "SubArea", __LINE__);
    }
    if (p_linc <= 0.0) {
      std::string msg = "Invalid line increment [" + iString(p_linc) +
                        "] specified for subarea";
      throw iException::Message(iException::ProgrammerError, msg, "SubArea", __LINE__);
    }
    if (p_sinc <= 0.0) {
      std::string msg = "Invalid sample increment [" + iString(p_sinc) +
                        "] specified for subarea";
      throw iException::Message(iException::ProgrammerError, msg, "SubArea", __LINE__);
    }
  }


  /**
   * Updates the output cube's label from the input cube's: removes Mapping
   * (and then Instrument) when the increments differ, moves the Mapping
   * corners, resolution and scale to the new grid and drops its ground range
   * for a partial area, puts the resulting Instrument and Mapping groups into
   * the output, and writes or composes AlphaCube for an unprojected output.
   * Keywords naming the removed groups are appended to results.
   */
  void SubArea::UpdateLabel(Cube *icube, Cube *ocube, PvlGroup &results) {
    Pvl inLabel = *icube->getLabel();
    PvlObject &inCube = inLabel.FindObject("OrvaCube");

    if (p_linc != p_sinc && inCube.HasGroup("Mapping")) {
      inCube.DeleteGroup("Mapping");
      results.AddKeyword(PvlKeyword("MappingGroupDeleted", "True"));
      if (inCube.HasGroup("Instrument")) {
        inCube.DeleteGroup("Instrument");
        results.AddKeyword(PvlKeyword("InstrumentGroupDeleted", "True"));
      }
    }

    if (inCube.HasGroup("Mapping")) {
      PvlGroup &mapgroup = inCube.FindGroup("Mapping");

      if (p_sl != 1 || p_ss != 1) {
        double x, y;
        projectionCoordinates(icube->getProjection(), p_ss - 0.5, p_sl - 0.5, x, y);
        mapgroup.AddKeyword(PvlKeyword("UpperLeftCornerX", iString(x, 14)),
                            PvlContainer::Replace);
        mapgroup.AddKeyword(PvlKeyword("UpperLeftCornerY", iString(y, 14)),
                            PvlContainer::Replace);
      }

      if (p_linc == p_sinc && p_linc != 1.0) {
        PvlKeyword &resolution = mapgroup.FindKeyword("PixelResolution");
        resolution.SetValue(iString(iString(resolution[0]).ToDouble() * p_linc, 14),
                            resolution.Unit());
        if (mapgroup.HasKeyword("Scale")) {
          PvlKeyword &scale = mapgroup.FindKeyword("Scale");
          scale.SetValue(iString(iString(scale[0]).ToDouble() / p_linc, 14), scale.Unit());
        }
        else {
          // A group with the resolution alone gets the scale of the new
          // resolution, in pixels per degree at the true-scale latitude; the
          // input's projection holds the old resolution.
          double scale = icube->getProjection()->Scale() * M_PI / 180.0 / p_linc;
          mapgroup.AddKeyword(PvlKeyword("Scale", iString(scale, 14), "pixels/degree"));
        }
      }

      if (p_sl != 1 || p_ss != 1 || p_el != p_nl || p_es != p_ns) {
        const char *range[] = {"MinimumLatitude", "MaximumLatitude",
                               "MinimumLongitude", "MaximumLongitude"};
        for (const char *name : range) {
          if (mapgroup.HasKeyword(name)) mapgroup.DeleteKeyword(name);
        }
      }
    }

    const char *groups[] = {"Instrument", "Mapping"};
    for (const char *name : groups) {
      if (ocube->hasGroup(name)) ocube->deleteGroup(name);
      if (inCube.HasGroup(name)) ocube->putGroup(inCube.FindGroup(name));
    }

    AlphaCube aCube(p_ns, p_nl, ocube->getSampleCount(), ocube->getLineCount(),
                    p_ss - 0.5, p_sl - 0.5, p_es + 0.5, p_el + 0.5);
    aCube.UpdateGroup(*ocube->getLabel());
  }
}
