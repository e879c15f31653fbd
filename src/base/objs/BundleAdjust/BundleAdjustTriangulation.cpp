// Rough ground points from the closest approach of two look rays.

#include "BundleAdjust.h"

#include <cmath>
#include <vector>

#include "Camera.h"
#include "CameraDistortionMap.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NaifToolkit.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"

namespace Orva {
  namespace {
    bool usable(ControlMeasure const *measure) {
      return !measure->IsIgnored() && measure->Camera() != nullptr &&
             measure->Camera()->DistortionMap() != nullptr;
    }

    /**
     * The look ray of a measure in the body-fixed frame (kilometers): the
     * spacecraft position and the unit look direction of the measure's
     * pixel. False when the camera-frame direction has no length.
     */
    bool lookRay(ControlMeasure const *measure, double origin[3], double direction[3]) {
      Camera *camera = measure->Camera();
      camera->SetImage(measure->GetSample(), measure->GetLine());
      camera->InstrumentPosition(origin);
      CameraDistortionMap *map = camera->DistortionMap();
      std::vector<double> look(3);
      look[0] = map->UndistortedFocalPlaneX();
      look[1] = map->UndistortedFocalPlaneY();
      look[2] = map->ZDirection() * camera->FocalLength();
      double length2 = look[0] * look[0] + look[1] * look[1] + look[2] * look[2];
      if (!(length2 > 0.0)) return false;
      double length = std::sqrt(length2);
      for (double &v : look) v /= length;
      std::vector<double> j2000 = camera->instrumentRotation()->J2000Vector(look);
      std::vector<double> body = camera->bodyRotation()->ReferenceVector(j2000);
      for (int k = 0; k < 3; k++) direction[k] = body[k];
      return true;
    }
  }

  /**
   * Sets the network's point at the index to the closest-approach midpoint
   * of the look rays of the point's last two usable measures; every usable
   * pair is formed in turn. False, with the point unchanged, when a look
   * direction has no length, two rays are parallel or no pair exists.
   */
  bool BundleAdjust::ApproximatePoint_ClosestApproach(ControlPoint const &point, int index) {
    int n = point.GetNumMeasures();
    double estimate[3] = {0.0, 0.0, 0.0};
    bool formed = false;

    for (int a = 0; a < n - 1; a++) {
      ControlMeasure const *measureA = point.GetMeasure(a);
      if (!usable(measureA)) continue;
      double p1[3], d1[3];
      if (!lookRay(measureA, p1, d1)) return false;

      for (int b = a + 1; b < n; b++) {
        ControlMeasure const *measureB = point.GetMeasure(b);
        if (!usable(measureB)) continue;
        double p2[3], d2[3];
        if (!lookRay(measureB, p2, d2)) return false;

        double P[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
        double c[3];
        vcrss_c(d1, d2, c);
        double s = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
        if (s == 0.0) return false;

        double m1[3][3] = {{P[0], P[1], P[2]}, {d2[0], d2[1], d2[2]}, {c[0], c[1], c[2]}};
        double m2[3][3] = {{P[0], P[1], P[2]}, {d1[0], d1[1], d1[2]}, {c[0], c[1], c[2]}};
        double t1 = det_c(m1) / s;
        double t2 = det_c(m2) / s;
        for (int k = 0; k < 3; k++) {
          estimate[k] = ((p1[k] + t1 * d1[k]) + (p2[k] + t2 * d2[k])) / 2.0;
        }
        formed = true;
      }
    }

    // Fewer than two usable measures: nothing to estimate from.
    if (!formed) return false;

    double radius, longitude, latitude;
    reclat_c(estimate, &radius, &longitude, &latitude);
    SurfacePoint surfacePoint(Latitude(latitude, Angle::Radians),
                              Longitude(longitude, Angle::Radians),
                              Distance(radius, Distance::Kilometers));
    networkPoint(index)->SetAdjustedSurfacePoint(surfacePoint);
    return true;
  }

  /**
   * Walks the network's points, ignored ones passed over, estimating each
   * from its measures when asked; returns the number of points walked.
   */
  int BundleAdjust::Triangulation(bool approximate) {
    int walked = 0;
    for (int i = 0; i < p_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = networkPoint(i);
      walked++;
      if (point->IsIgnored()) continue;
      if (approximate) ApproximatePoint_ClosestApproach(*point, i);
      TriangulatePoint(*point);
    }
    return walked;
  }

  //! A hook for a rigorous triangulation of one point; it changes nothing.
  bool BundleAdjust::TriangulatePoint(ControlPoint const &) {
    return true;
  }
}
