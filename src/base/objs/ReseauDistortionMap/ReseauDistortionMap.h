#ifndef ReseauDistortionMap_h
#define ReseauDistortionMap_h

#include <string>
#include <vector>

#include "CameraDistortionMap.h"

namespace Orva {
  class Pvl;

  /**
   * The distortion map of a camera whose images carry a grid of reseau marks.
   * The master reseaus (where the marks lie in the undistorted frame) come
   * from a reseau definition file, the refined ones (where they were found in
   * this image) from the label's Reseaus group. A position maps by a weighted
   * affine fit to the five nearest reseaus.
   */
  class ReseauDistortionMap : public CameraDistortionMap {
    public:
      ReseauDistortionMap(Camera *parent, Pvl &labels, const std::string &fname);
      virtual ~ReseauDistortionMap();

      virtual bool SetFocalPlane(const double dx, const double dy);
      virtual bool SetUndistortedFocalPlane(const double ux, const double uy);

    private:
      struct Definition;
      ReseauDistortionMap(Camera *parent, Definition const &definition);
      static Definition read(Camera *parent, Pvl &labels, const std::string &fname);

      bool nearest(double line, double sample, std::vector<double> const &lines,
                   std::vector<double> const &samples, int index[5], double dist[5]) const;
      bool spread(int const index[5]) const;
      void fit(int const index[5], double const dist[5], std::vector<double> const &fromLines,
               std::vector<double> const &fromSamples, std::vector<double> const &toLines,
               std::vector<double> const &toSamples, double line, double sample,
               double &toLine, double &toSample) const;

      std::vector<double> p_refinedLines, p_refinedSamples;  //!< image pixels of this cube
      std::vector<double> p_masterLines, p_masterSamples;    //!< pixels of the undistorted frame
      double p_distortedLines, p_distortedSamples;           //!< size of the distorted image
      double p_undistortedLines, p_undistortedSamples;       //!< size of the undistorted frame
      int p_reseauCount;                                     //!< reseaus of each list
      double p_pixelPitch;                                   //!< mm per pixel
  };
}

#endif
