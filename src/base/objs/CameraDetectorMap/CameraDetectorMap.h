#ifndef CameraDetectorMap_h
#define CameraDetectorMap_h

namespace Orva {
  class Camera;

  /**
   * Converts between a position in the full (parent) image and a position on
   * the detector, allowing for on-chip summing and an image that starts at a
   * later detector sample or line.
   *
   * With summing s and starting position p, image pixel 1 covers detector
   * pixels p to p + s - 1, so its centre lies at s * 0.5 + 0.5 + (p - 1).
   * A map made with a camera registers with it; the camera owns it.
   */
  class CameraDetectorMap {
    public:
      CameraDetectorMap(Camera *parent = 0);
      virtual ~CameraDetectorMap();

      CameraDetectorMap(CameraDetectorMap const&) = delete;
      CameraDetectorMap &operator=(CameraDetectorMap const&) = delete;

      virtual bool SetParent(const double sample, const double line);
      virtual bool SetDetector(const double sample, const double line);

      //! Detector pixels per image pixel along a line.
      virtual double SampleScaleFactor() const { return p_detectorSampleSumming; }
      //! Detector pixels per image pixel across lines.
      virtual double LineScaleFactor() const { return p_detectorLineSumming; }
      //! Seconds per line: none for a detector exposed at once.
      virtual double LineRate() const { return 0.0; }

      double ParentSample() const { return p_parentSample; }
      double ParentLine() const { return p_parentLine; }
      double DetectorSample() const { return p_detectorSample; }
      double DetectorLine() const { return p_detectorLine; }

      void SetSampleSumming(const double summing) { p_detectorSampleSumming = summing; Compute(); }
      void SetLineSumming(const double summing) { p_detectorLineSumming = summing; Compute(); }
      void SetStartingSample(const double sample) { p_startingDetectorSample = sample; Compute(); }
      void SetStartingLine(const double line) { p_startingDetectorLine = line; Compute(); }

    protected:
      void Compute();

      Camera *p_camera;                   //!< the camera the map belongs to (not owned)
      double p_parentSample;              //!< last parent sample
      double p_parentLine;                //!< last parent line
      double p_detectorLine;              //!< last detector line
      double p_detectorSample;            //!< last detector sample
      double p_detectorSampleSumming;     //!< detector samples summed into one image sample
      double p_detectorLineSumming;       //!< detector lines summed into one image line
      double p_startingDetectorSample;    //!< detector sample of the first image sample
      double p_startingDetectorLine;      //!< detector line of the first image line
      double p_ss;                        //!< sample offset from Compute()
      double p_sl;                        //!< line offset from Compute()
  };
}

#endif
