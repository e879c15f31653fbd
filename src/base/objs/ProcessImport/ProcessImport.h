#ifndef ProcessImport_h
#define ProcessImport_h

#include <cstddef>
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "PixelType.h"
#include "Process.h"
#include "SpecialPixel.h"

namespace Orva {
  class Buffer;
  class Cube;
  class DidoDidributeOutput;
  class EndianSwapper;

  /**
   * Turns a raw pixel file into a cube.
   *
   * The caller describes the file (name, pixel type, dimensions, byte order,
   * organisation, the headers, trailers, prefixes and suffixes around the
   * pixels, base and multiplier for all bands or per band, and the raw value
   * ranges that become special pixels), creates the output cube and calls
   * StartProcess, which walks the file once in file order and writes each
   * line of each band into the first output cube or hands it to the
   * program's function.
   *
   * Header, trailer, prefix and suffix bytes can be kept for the caller. The
   * process owns every kept buffer and frees them when it is destroyed:
   *   - file header and file trailer: one buffer each;
   *   - band-sequential: one data header and one data trailer per band, and
   *     per band one list of prefixes and one of suffixes, a buffer per line;
   *   - interleaved by line: one prefix list and one suffix list per line and
   *     band (line by line, band by band), each holding that piece;
   *   - interleaved by pixel: the same lists, but a line of all bands is one
   *     record with one prefix and one suffix, which lie in its band-1 lists;
   *     the other bands' lists are empty.
   * The interleaved loops neither skip nor keep data headers and trailers.
   * Importers whose labels describe more of the layout (a qube's suffix
   * planes) also set bytes that follow each pixel of a pixel-interleaved
   * file and each line of an interleaved file; these are skipped.
   *
   * Every read is bounded by the file's size before any buffer is allocated
   * for it, so a description that does not fit the file ends in the read
   * failure error rather than in an allocation of the described size.
   */
  class ProcessImport : public Process {
    public:
      //! The organisation of the raw data.
      enum Interleave {
        JP2 = 1,  //!< A JPEG 2000 file.
        BSQ = 2,  //!< Band sequential.
        BIL = 3,  //!< Band interleaved by line.
        BIP = 4   //!< Band interleaved by pixel.
      };

      ProcessImport();
      virtual ~ProcessImport();

      using Process::SetOutputCube;
      Cube *SetOutputCube(const std::string &parameter);
      Cube *SetOutputCube(const std::string &fname, const DidoDidributeOutput &att);

      void StartProcess();
      void StartProcess(void (*funct)(Buffer &out));

      void SetInputFile(const std::string &file);
      void SetPixelType(const Orva::PixelType type);
      void SetDimensions(const int ns, const int nl, const int nb);
      void SetByteOrder(const Orva::ByteOrder order);
      void SetOrganization(const ProcessImport::Interleave org);

      void SetFileHeaderBytes(const int bytes);
      void SetFileTrailerBytes(const int bytes);
      void SetDataHeaderBytes(const int bytes);
      void SetDataTrailerBytes(const int bytes);
      void SetDataPrefixBytes(const int bytes);
      void SetDataSuffixBytes(const int bytes);

      void SaveFileHeader();
      void SaveFileTrailer();
      void SaveDataHeader();
      void SaveDataTrailer();
      void SaveDataPrefix();
      void SaveDataSuffix();

      char *FileHeader();
      char *FileTrailer();
      std::vector<char *> DataHeader();
      std::vector<char *> DataTrailer();
      std::vector< std::vector<char *> > DataPrefix();
      std::vector< std::vector<char *> > DataSuffix();

      void SetBase(const double base);
      void SetBase(const std::vector<double> base);
      void SetMultiplier(const double mult);
      void SetMultiplier(const std::vector<double> mult);

      void SetSpecialValues(const double null, const double lrs, const double lis,
                            const double hrs, const double his);
      void SetNull(const double null_min, const double null_max);
      void SetLRS(const double lrs_min, const double lrs_max);
      void SetLIS(const double lis_min, const double lis_max);
      void SetHRS(const double hrs_min, const double hrs_max);
      void SetHIS(const double his_min, const double his_max);

      void CheckPixelRange(std::string pixelName, double min, double max);
      double TestPixel(const double pixel);

    protected:
      void ProcessBsq(void (*funct)(Buffer &out));
      void ProcessBil(void (*funct)(Buffer &out));
      void ProcessBip(void (*funct)(Buffer &out));
      void ProcessJp2(void (*funct)(Buffer &out));

      std::string p_inputFile;           //!< Name of the raw file, as set.
      Orva::PixelType p_pixelType;       //!< Pixel type of the raw values.
      int p_samples;                     //!< Samples per line.
      int p_lines;                       //!< Lines per band.
      int p_bands;                       //!< Bands.
      Orva::ByteOrder p_byteOrder;       //!< Byte order of the raw values.
      int p_fileHeaderBytes;             //!< Bytes before any data.
      int p_fileTrailerBytes;            //!< Bytes after all data; set by a run that keeps them.
      int p_dataHeaderBytes;             //!< Bytes before each data block.
      int p_dataTrailerBytes;            //!< Bytes after each data block.
      int p_dataPrefixBytes;             //!< Bytes before each record of pixels.
      int p_dataSuffixBytes;             //!< Bytes after each record of pixels.
      bool p_saveFileHeader;             //!< Keep the file header.
      bool p_saveDataHeader;             //!< Keep every data header.
      bool p_saveDataTrailer;            //!< Keep every data trailer.
      bool p_saveDataPrefix;             //!< Keep every data prefix.
      bool p_saveDataSuffix;             //!< Keep every data suffix.
      bool p_saveFileTrailer;            //!< Keep the file trailer.
      char *p_fileHeader;                //!< Owned; the kept file header.
      std::vector<char *> p_dataHeader;  //!< Owned; the kept data headers.
      std::vector<char *> p_dataTrailer; //!< Owned; the kept data trailers.
      std::vector< std::vector<char *> > p_dataPrefix;  //!< Owned; the kept prefixes.
      std::vector< std::vector<char *> > p_dataSuffix;  //!< Owned; the kept suffixes.
      char *p_fileTrailer;               //!< Owned; the kept file trailer.
      Interleave p_organization;         //!< Organisation of the raw data.
      std::vector<double> p_base;        //!< One base for all bands, or one per band.
      std::vector<double> p_multiplier;  //!< One multiplier for all bands, or one per band.
      double p_nullMin;                  //!< Raw range that becomes Null.
      double p_nullMax;
      double p_hrsMin;                   //!< Raw range that becomes Hrs.
      double p_hrsMax;
      double p_hisMin;                   //!< Raw range that becomes His.
      double p_hisMax;
      double p_lrsMin;                   //!< Raw range that becomes Lrs.
      double p_lrsMax;
      double p_lisMin;                   //!< Raw range that becomes Lis.
      double p_lisMax;
      //! Pixel-interleaved files: bytes after the bands of each pixel, skipped.
      int p_pixelSuffixBytes;
      //! Interleaved files: bytes after all the bands of each line, skipped.
      int p_lineTrailerBytes;
      //! The label keywords that the base and the multiplier came from, for messages; empty
      //! when they were set otherwise (SetBase and SetMultiplier clear them).
      std::string p_baseKeyword;
      std::string p_multiplierKeyword;

    private:
      ProcessImport(const ProcessImport &other);
      ProcessImport &operator=(const ProcessImport &other);

      class Run;
      friend class Run;

      //! A copy of the special-pixel ranges whose test the loops inline.
      struct SpecialRanges {
        double nullMin, nullMax, hrsMin, hrsMax, lrsMin, lrsMax, hisMin, hisMax, lisMin, lisMax;

        //! The special pixel of the first range (Null, HRS, LRS, HIS, LIS) holding v, else v.
        double test(double v) const {
          if (v >= nullMin && v <= nullMax) return Null;
          if (v >= hrsMin && v <= hrsMax) return Hrs;
          if (v >= lrsMin && v <= lrsMax) return Lrs;
          if (v >= hisMin && v <= hisMax) return His;
          if (v >= lisMin && v <= lisMax) return Lis;
          return v;
        }
      };
      SpecialRanges specialRanges() const;

      void checkRunSettings(void (*funct)(Buffer &out)) const;
      void checkScaling() const;
      void checkScalingValues() const;
      std::string scalingText(double base, double mult) const;
      double baseOf(int band) const;
      double multiplierOf(int band) const;
      void convert(const char *raw, int count, size_t step, int band,
                   EndianSwapper &swapper, Buffer &out);
  };
}

#endif
