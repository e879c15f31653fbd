#ifndef ProcessExportPds_h
#define ProcessExportPds_h

#include <fstream>
#include <string>

#include "ProcessExport.h"

namespace Orva {
  class Pvl;
  class PvlFormatPds;

  /**
   * A raw export with a PDS3 label.
   *
   * StandardPdsLabel builds the label of an image or JPEG 2000 product in
   * memory: the root keywords of the record format (stream bytes or fixed
   * records of one output line each), the IMAGE object (sizes, band-bin
   * keywords, scaling, sample type and special-pixel values) and, for a
   * map-projected input, the IMAGE_MAP_PROJECTION object in PDS units. The
   * program may edit the label; OutputLabel then writes it in front of the
   * pixels with the size keywords and the "^IMAGE" pointer filled in and zero
   * padding up to the first pixel byte, or OutputDetatchedLabel writes it to
   * a label file of its own.
   *
   * The keywords come from translation tables and keyword-to-type maps in
   * "$base/translations" named "pdsExport*".
   */
  class ProcessExportPds : public ProcessExport {
    public:
      //! The kind of PDS product.
      enum PdsFileType : int {
        Image = 0,
        Qube = 1,
        SpectralQube = 2,
        JP2Image = 3
      };

      //! How the label counts the file.
      enum PdsRecordFormat : int {
        Stream = 0,  //!< In bytes ("RECORD_TYPE" = "UNDEFINED").
        Fixed = 1    //!< In records of one output line ("RECORD_TYPE" = "FIXED_LENGTH").
      };

      //! The unit of the map scale keyword.
      enum PdsResolutionUnit : int {
        Meters = 0,
        Kilometers = 1
      };

      ProcessExportPds();
      virtual ~ProcessExportPds();

      virtual Pvl &StandardPdsLabel(PdsFileType type);
      virtual void CreateImageLabel();
      void CreateQubeLabel();
      void CreateSpectralQubeLabel();

      void StreamImageRoot(Pvl &label);
      void FixedImageRoot(Pvl &label);
      void StreamJP2ImageRoot(Pvl &label);
      void FixedJP2ImageRoot(Pvl &label);

      void StandardImageImage(Pvl &label);
      void StandardJP2Image(Pvl &label);
      void StandardAllMapping(Pvl &pdsLabel);
      std::string ProjectionName(Pvl &lab);

      int LabelSize();
      int LineBytes();
      void OutputLabel(std::ofstream &stream);
      void OutputDetatchedLabel();

      //! How the label counts the file; stream by default.
      void SetRecordFormat(PdsRecordFormat format) { m_exportType = format; }
      //! The unit of MAP_SCALE; meters by default.
      void SetResolutionUnit(PdsResolutionUnit unit) { m_exportResolution = unit; }
      void SetDetachedLabel(std::string labelFile);

      void IncludeBands(bool include) { m_bands = include; }
      void IncludeBandName(bool include) { m_bandName = include; }
      void IncludeCenterFilterWavelength(bool include) { m_centerFilterWavelength = include; }
      void IncludeBandwidth(bool include) { m_bandwidth = include; }
      void IncludeBandStorageType(bool include) { m_bandStorageType = include; }
      void IncludeOffset(bool include) { m_offset = include; }
      void IncludeScalingFactor(bool include) { m_scalingFactor = include; }
      void IncludeSampleBits(bool include) { m_sampleBits = include; }
      void IncludeSampleBitMask(bool include) { m_sampleBitMask = include; }
      void IncludeSampleType(bool include) { m_sampleType = include; }
      void IncludeCoreNull(bool include) { m_coreNull = include; }
      void IncludeCoreLrs(bool include) { m_coreLrs = include; }
      void IncludeCoreLis(bool include) { m_coreLis = include; }
      void IncludeCoreHrs(bool include) { m_coreHrs = include; }
      void IncludeCoreHis(bool include) { m_coreHis = include; }

      //! The record format set last.
      PdsRecordFormat RecordFormat() const { return m_exportType; }
      //! The product type StandardPdsLabel recorded.
      PdsFileType FileType() const { return m_pdsFileType; }
      //! Whether the label goes to a file of its own.
      bool Detached() const { return m_detachedLabel; }

    protected:
      PvlFormatPds *m_formatter;               //!< Owned; the label's formatter.
      Pvl *m_label;                            //!< Owned; the export label.
      PdsRecordFormat m_exportType;            //!< Stream or fixed records.
      PdsResolutionUnit m_exportResolution;    //!< Unit of MAP_SCALE.

      bool m_bands;                    //!< BANDS
      bool m_bandName;                 //!< BAND_NAME
      bool m_centerFilterWavelength;   //!< CENTER_FILTER_WAVELENGTH
      bool m_bandwidth;                //!< BANDWIDTH
      bool m_bandStorageType;          //!< BAND_STORAGE_TYPE
      bool m_offset;                   //!< OFFSET
      bool m_scalingFactor;            //!< SCALING_FACTOR
      bool m_sampleBits;               //!< SAMPLE_BITS
      bool m_sampleBitMask;            //!< SAMPLE_BIT_MASK
      bool m_sampleType;               //!< SAMPLE_TYPE
      bool m_coreNull;                 //!< CORE_NULL
      bool m_coreLrs;                  //!< CORE_LOW_REPR_SATURATION
      bool m_coreLis;                  //!< CORE_LOW_INSTR_SATURATION
      bool m_coreHrs;                  //!< CORE_HIGH_REPR_SATURATION
      bool m_coreHis;                  //!< CORE_HIGH_INSTR_SATURATION

      bool m_detachedLabel;            //!< The label goes to a file of its own.
      std::string m_detachedPdsLabelFile;  //!< That file's name, as given.
      PdsFileType m_pdsFileType;       //!< The product type.

    private:
      ProcessExportPds(const ProcessExportPds &other);
      ProcessExportPds &operator=(const ProcessExportPds &other);

      Pvl &label();
      Cube &firstInput() const;
      std::string dataFileName(const std::string &extension) const;
      void jp2Root(Pvl &label);
      void dataFilePointer(Pvl &label);
      void fillImage(Pvl &label, bool jp2);
      void qubeLabel();
      int measure(Pvl &label);
      void writeLabel(std::ostream &os, Pvl &label);
  };
}

#endif
