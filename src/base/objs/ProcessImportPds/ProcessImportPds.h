#ifndef ProcessImportPds_h
#define ProcessImportPds_h

#include <string>

#include "iString.h"
#include "ProcessImport.h"
#include "Pvl.h"

namespace Orva {
  class PvlTranslationManager;

  /**
   * Imports PDS products (images, qubes and spectral qubes) and cubes of the
   * older Orva 2 format, whose labels are of the same kind.
   *
   * SetPdsFile reads the label, recognises the kind of product, finds the
   * file holding the pixels and their offset from the data pointer (the
   * label file itself, a record or byte offset, a detached file tried as
   * written and then in lower case), and sets every raw-import setting from
   * the label through translation tables: small ones built in memory and the
   * tables of the data area ("translations/pdsImage.trn", "pdsQube.trn",
   * "pdsSpectralQube.trn"). StartProcess of ProcessImport then reads the
   * pixels.
   *
   * The Translate* operations add archive, band-bin and instrument groups
   * for the output cube, and TranslatePdsProjection turns the product's map
   * projection into a Mapping group. EndProcess stores the whole input label
   * as an OriginalLabel blob in every output cube unless OmitOriginalLabel
   * was called.
   */
  class ProcessImportPds : public ProcessImport {
    public:
      //! How the pixel data are encoded.
      enum EncodingType {
        NoEncoding = 0,  //!< Raw pixels.
        Jp2Encoding = 1  //!< The pixels are in a JPEG 2000 file.
      };

      //! The kind of label read.
      enum Source {
        NoSource = 0,    //!< Neither kind recognised.
        PdsSource = 1,   //!< A PDS label.
        Orva2Source = 2  //!< A label of the older Orva 2 cube format.
      };

      ProcessImportPds();
      virtual ~ProcessImportPds();

      void SetPdsFile(const std::string &pdsLabelFile, const std::string &pdsDataFile,
                      Pvl &pdsLabel);

      void TranslatePdsLabels(Pvl &lab);
      void TranslatePdsArchive(Pvl &lab);
      void TranslatePdsBandBin(Pvl &lab);
      void TranslateOrva2Labels(Pvl &lab);
      void TranslateOrva2Instrument(Pvl &lab);
      void TranslateOrva2BandBin(Pvl &lab);
      void TranslatePdsProjection(Pvl &lab);

      void OmitOriginalLabel();
      bool IsOrva2() const;

      virtual void EndProcess();

    protected:
      void ProcessPdsImageLabel(const std::string &pdsDataFile);
      void ProcessPdsQubeLabel(const std::string &pdsDataFile, const std::string &transFile);
      void ProcessPixelBitandType(PvlTranslationManager &pdsXlater);
      void ProcessSpecialPixels(PvlTranslationManager &pdsXlater, const bool isQube);
      void ProcessDataFilePointer(PvlTranslationManager &pdsXlater, const bool calcOffsetOnly);
      void ProcessDataFile(PvlTranslationManager &pdsXlater, const std::string &pdsDataFile);
      void IdentifySource(Pvl &lab);

      void ExtractPdsProjection(PvlTranslationManager &pdsXlater);
      void GetProjectionOffsetMults(double &xoff, double &yoff, double &xmult, double &ymult);

      Pvl p_pdsLabel;                  //!< The whole label of the product.
      std::string p_labelFile;         //!< The label file name as the caller gave it.
      iString p_translationDir;        //!< Data area holding the translation tables.
      EncodingType p_encodingType;     //!< Encoding of the pixel data.
      std::string p_jp2File;           //!< Expanded name of the JPEG 2000 file, when found.

      std::string p_projectionName;    //!< Projection name, as translated.
      std::string p_targetName;        //!< Target body, as translated.
      double p_equatorialRadius;       //!< Meters.
      double p_polarRadius;            //!< Meters.
      std::string p_longitudeDirection;
      int p_longitudeDomain;           //!< 360 or 180.
      std::string p_latitudeType;
      double p_minimumLatitude;        //!< Degrees; Null when absent.
      double p_maximumLatitude;        //!< Degrees; Null when absent.
      double p_minimumLongitude;       //!< Degrees; Null when absent.
      double p_maximumLongitude;       //!< Degrees; Null when absent.
      double p_pixelResolution;        //!< Meters per pixel.
      double p_scale;                  //!< Pixels per degree.
      double p_rotation;               //!< Degrees; 0 when absent.
      double p_sampleProjectionOffset; //!< Pixels, as read.
      double p_lineProjectionOffset;   //!< Pixels, as read.
      double p_upperLeftX;             //!< Meters.
      double p_upperLeftY;             //!< Meters.

      bool p_keepOriginalLabel;        //!< Store the label as a blob at EndProcess.
      Source p_source;                 //!< Kind of label read.

    private:
      ProcessImportPds(const ProcessImportPds &other);
      ProcessImportPds &operator=(const ProcessImportPds &other);

      std::string findDataFile(const std::string &name) const;
      void translateAuto(const std::string &table, Pvl &lab) const;
      void setScaling(PvlTranslationManager &pdsXlater, const std::string &base,
                      const std::string &multiplier);
  };
}

#endif
