#include "ProjectionFactory.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "Camera.h"
#include "Cube.h"
#include "Displacement.h"
#include "iException.h"
#include "iString.h"
#include "ModelPlugin.h"
#include "PFPixelMapper.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  Plugin ProjectionFactory::m_projPlugin;

  Plugin const &ProjectionFactory::initPlugin() {
    static ModelPlugin::RunTable table(m_projPlugin, "Projection.plugin");
    return table.Table();
  }

  Projection *ProjectionFactory::Create(Pvl &label, bool defaultsAllowed) {
    // Both tables go into one document, the working directory's first, so its
    // groups win lookups by name. Read errors here are not wrapped.
    Plugin const &projections = initPlugin();

    try {
      PvlGroup &mapping = label.FindGroup("Mapping", Pvl::Traverse);
      std::string name = mapping.FindKeyword("ProjectionName")[0];
      void *routine = nullptr;
      try {
        routine = projections.GetPlugin(name);
      }
      catch (iException &) {
        throw iException::Message(iException::SystemError,
            "Unsupported projection, unable to find plugin for [" + name + "]",
            "ProjectionFactory.cpp", __LINE__);
      }
      typedef Projection *(*ProjectionRoutine)(Pvl &, bool);
      return ((ProjectionRoutine) routine)(label, defaultsAllowed);
    }
    catch (iException &) {
      throw iException::Message(iException::IoError,
          "Unable to initialize Projection information from group [Mapping]",
          "ProjectionFactory.cpp", __LINE__);
    }
  }

  namespace {
    //! The message with " from file [name]" when the label was read from a file.
    std::string fromFile(std::string message, Pvl const &label) {
      if (!label.FileName().empty()) message += " from file [" + label.FileName() + "]";
      return message;
    }

    iException &projectionError(std::string const &message, int line) {
      return iException::Message(iException::ProjectionError, message, "ProjectionFactory.cpp",
                                 line);
    }

    bool positiveFinite(double value) {
      return std::isfinite(value) && value > 0.0;
    }

    /**
     * The pixel resolution (meters per pixel) and scale (pixels per degree) of
     * a Mapping group, each from the other, written back into the group. A
     * group without a readable PixelResolution takes it from Scale; only the
     * entries of that failed read are dropped, and only when Scale is read.
     */
    void resolutionAndScale(PvlGroup &mapGroup, double localRadius, double &res,
                            double &scale) {
      const double twoPi = 6.283185307179586;
      if (!positiveFinite(localRadius)) {
        throw projectionError("The local radius [" + iString(localRadius) +
                              "] at the true scale latitude is not a number above zero",
                              __LINE__);
      }
      int before = iException::Count();
      try {
        res = mapGroup.FindKeyword("PixelResolution")[0].ToDouble();
        scale = (twoPi * localRadius) / (res * 360.0);
      }
      catch (iException &) {
        // The missing resolution's entries go only once Scale has replaced
        // it; a failing Scale read reports both.
        scale = mapGroup.FindKeyword("Scale")[0].ToDouble();
        iException::ClearNewerThan(before);
        res = (twoPi * localRadius) / (scale * 360.0);
      }
      if (!positiveFinite(res) || !positiveFinite(scale)) {
        throw projectionError("The pixel resolution [" + iString(res) + "] and scale [" +
                              iString(scale) + "] must be numbers above zero", __LINE__);
      }
      mapGroup.AddKeyword(PvlKeyword("PixelResolution", iString(res), "meters/pixel"),
                          PvlContainer::Replace);
      mapGroup.AddKeyword(PvlKeyword("Scale", iString(scale), "pixels/degree"),
                          PvlContainer::Replace);
    }

    //! A pixel count of a span, rounded to the nearest whole pixel.
    int pixelCount(double span, double res, char const *what) {
      double count = span / res + 0.5;
      if (!(count >= 1.0 && count < 2147483648.0)) {
        throw projectionError(std::string("The ground range gives [") + iString(count) + "] " +
                              what + ": the count must be a whole number from 1 to 2147483647",
                              __LINE__);
      }
      return static_cast<int>(count);
    }

    /**
     * Snaps the upper-left corner (minX, maxY) outward to whole pixels unless
     * it lies within 1e-6 of one, and sizes the image to the nearest pixel.
     */
    void snapAndSize(double res, double &minX, double maxX, double minY, double &maxY,
                     int &samples, int &lines) {
      double r = std::fabs(std::fmod(minX, res));
      if (r > 1.0e-6 && res - r > 1.0e-6) minX = std::floor(minX / res) * res;
      r = std::fabs(std::fmod(maxY, res));
      if (r > 1.0e-6 && res - r > 1.0e-6) maxY = std::ceil(maxY / res) * res;
      samples = pixelCount(maxX - minX, res, "samples");
      lines = pixelCount(maxY - minY, res, "lines");
    }

    //! Rewrites a keyword in place with its current first value and the given unit.
    void withUnit(PvlGroup &mapGroup, std::string const &name, std::string const &unit) {
      iString value = mapGroup.FindKeyword(name)[0];
      mapGroup.AddKeyword(PvlKeyword(name, value, unit), PvlContainer::Replace);
    }

    /**
     * The end of both cube sizings: the six keywords rewritten with their
     * units, then the pixel mapper and the corner installed in the projection.
     */
    void finishForCube(PvlGroup &mapGroup, Projection &proj, double res, double upperLeftX,
                       double upperLeftY) {
      withUnit(mapGroup, "PixelResolution", "meters/pixel");
      withUnit(mapGroup, "Scale", "pixels/degree");
      withUnit(mapGroup, "UpperLeftCornerX", "meters");
      withUnit(mapGroup, "UpperLeftCornerY", "meters");
      withUnit(mapGroup, "EquatorialRadius", "meters");
      withUnit(mapGroup, "PolarRadius", "meters");

      proj.SetWorldMapper(new PFPixelMapper(res, upperLeftX, upperLeftY));
      proj.SetUpperLeftCorner(Displacement(upperLeftX, Displacement::Meters),
                              Displacement(upperLeftY, Displacement::Meters));
    }

    //! Widens the range by the projection of a ground point; false when the projection refuses it.
    bool widen(Projection &proj, double lat, double lon, double &minX, double &maxX,
               double &minY, double &maxY) {
      if (!proj.SetUniversalGround(lat, lon)) return false;
      minX = std::min(minX, proj.XCoordinate());
      maxX = std::max(maxX, proj.XCoordinate());
      minY = std::min(minY, proj.YCoordinate());
      maxY = std::max(maxY, proj.YCoordinate());
      return true;
    }

    /**
     * The frame of both cube sizings: the local radius at the true scale
     * latitude of a first projection, the resolution and scale, then
     * size(mapGroup, res, proj, upperLeftX, upperLeftY), which makes the
     * projection and places the cube's upper left corner, and the end of the
     * sizing. Any error deletes the projection and is reported as "Unable to
     * create projection".
     */
    template <typename Size>
    Projection *createSized(Pvl &label, Size size) {
      double localRadius = 0.0;
      {
        std::unique_ptr<Projection> first(ProjectionFactory::Create(label, true));
        localRadius = first->LocalRadius(first->TrueScaleLatitude());
      }

      Projection *proj = nullptr;
      try {
        PvlGroup &mapGroup = label.FindGroup("Mapping", Pvl::Traverse);
        double res = 0.0, scale = 0.0;
        resolutionAndScale(mapGroup, localRadius, res, scale);
        double upperLeftX = 0.0, upperLeftY = 0.0;
        size(mapGroup, res, proj, upperLeftX, upperLeftY);
        finishForCube(mapGroup, *proj, res, upperLeftX, upperLeftY);
        return proj;
      }
      catch (iException &) {
        delete proj;
        throw iException::Message(iException::ProjectionError,
                                  fromFile("Unable to create projection", label),
                                  "ProjectionFactory.cpp", __LINE__);
      }
    }
  }

  Projection *ProjectionFactory::CreateFromCube(Pvl &label) {
    Projection *projection = nullptr;
    try {
      PvlGroup &mapping = label.FindGroup("Mapping", Pvl::Traverse);
      double resolution = mapping.FindKeyword("PixelResolution")[0].ToDouble();
      double upperLeftX = mapping.FindKeyword("UpperLeftCornerX")[0].ToDouble();
      double upperLeftY = mapping.FindKeyword("UpperLeftCornerY")[0].ToDouble();

      projection = Create(label, true);
      projection->SetWorldMapper(new PFPixelMapper(resolution, upperLeftX, upperLeftY));
      projection->SetUpperLeftCorner(Displacement(upperLeftX, Displacement::Meters),
                                     Displacement(upperLeftY, Displacement::Meters));
      return projection;
    }
    catch (iException &) {
      delete projection;
      throw iException::Message(iException::ProjectionError,
                                fromFile("Unable to initialize cube projection", label),
                                "ProjectionFactory.cpp", __LINE__);
    }
  }

  Projection *ProjectionFactory::CreateForCube(Pvl &label, int &samples, int &lines,
                                               bool sizeMatch) {
    return createSized(label, [&](PvlGroup &mapGroup, double res, Projection *&proj,
                                  double &upperLeftX, double &upperLeftY) {
      bool cubeLabel = label.HasObject("OrvaCube");
      bool keepSize = cubeLabel && sizeMatch;
      if (cubeLabel) {
        PvlGroup &dims = label.FindGroup("Dimensions", Pvl::Traverse);
        samples = dims.FindKeyword("Samples")[0].ToInteger();
        lines = dims.FindKeyword("Lines")[0].ToInteger();
        if (keepSize || mapGroup.HasKeyword("UpperLeftCornerX")) {
          upperLeftX = mapGroup.FindKeyword("UpperLeftCornerX")[0].ToDouble();
        }
        if (keepSize || mapGroup.HasKeyword("UpperLeftCornerY")) {
          upperLeftY = mapGroup.FindKeyword("UpperLeftCornerY")[0].ToDouble();
        }
      }

      proj = Create(label, true);

      if (!keepSize) {
        if (!proj->HasGroundRange()) {
          throw projectionError("Invalid ground range [MinimumLatitude,MaximumLatitude,"
                                "MinimumLongitude,MaximumLongitude] missing or invalid",
                                __LINE__);
        }
        double minX, maxX, minY, maxY;
        if (!proj->XYRange(minX, maxX, minY, maxY)) {
          throw projectionError("Invalid ground range [MinimumLatitude,MaximumLatitude,"
                                "MinimumLongitude,MaximumLongitude] cause invalid computation "
                                "of image size", __LINE__);
        }
        snapAndSize(res, minX, maxX, minY, maxY, samples, lines);
        upperLeftX = minX;
        upperLeftY = maxY;
        mapGroup.AddKeyword(PvlKeyword("UpperLeftCornerX", iString(upperLeftX)),
                            PvlContainer::Replace);
        mapGroup.AddKeyword(PvlKeyword("UpperLeftCornerY", iString(upperLeftY)),
                            PvlContainer::Replace);
      }
    });
  }

  /**
   * Sizes a new map-projected cube to what a camera image covers: the pixel
   * edges of the first and last lines and the outermost mapping positions of
   * every other line, for each band unless the camera is band independent,
   * and the poles when the image sees them. The label's ground range and any
   * size in it are not used.
   */
  Projection *ProjectionFactory::CreateForCube(Pvl &label, int &samples, int &lines,
                                               Camera &camera) {
    return createSized(label, [&](PvlGroup &mapGroup, double res, Projection *&proj,
                                  double &upperLeftX, double &upperLeftY) {
      proj = Create(label, true);

      double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
      auto mapsAt = [&](double sample, double line) {
        return camera.SetImage(sample, line) &&
               widen(*proj, camera.UniversalLatitude(), camera.UniversalLongitude(), minX, maxX,
                     minY, maxY);
      };

      int bands = camera.IsBandIndependent() ? 1 : camera.Bands();
      int ns = camera.Samples(), nl = camera.Lines();
      for (int band = 1; band <= bands; band++) {
        camera.SetBand(band);
        for (int l = 0; l <= nl; l++) {
          double line = l + 0.5;
          if (l == 0 || l == nl) {
            for (int s = 0; s <= ns; s++) mapsAt(s + 0.5, line);
            continue;
          }
          int s = 0;
          while (s <= ns && !mapsAt(s + 0.5, line)) s++;
          if (s <= ns) {
            for (int back = ns; back > s && !mapsAt(back + 0.5, line); back--) {
            }
          }
        }
        for (double poleLat : {90.0, -90.0}) {
          if (!camera.SetUniversalGround(poleLat, 0.0)) continue;
          if (camera.Sample() < 0.5 || camera.Sample() > ns + 0.5 ||
              camera.Line() < 0.5 || camera.Line() > nl + 0.5) {
            continue;
          }
          widen(*proj, camera.UniversalLatitude(), camera.UniversalLongitude(), minX, maxX, minY,
                maxY);
        }
      }

      if (minX > maxX || minY > maxY) {
        throw projectionError("No position of the camera image maps into the projection",
                              __LINE__);
      }
      snapAndSize(res, minX, maxX, minY, maxY, samples, lines);
      mapGroup.AddKeyword(PvlKeyword("UpperLeftCornerX", iString(minX)), PvlContainer::Replace);
      mapGroup.AddKeyword(PvlKeyword("UpperLeftCornerY", iString(maxY)), PvlContainer::Replace);
      upperLeftX = minX;
      upperLeftY = maxY;
    });
  }

  Projection *ProjectionFactory::CreateFromCube(Cube &cube) {
    return CreateFromCube(*cube.getLabel());
  }
}
