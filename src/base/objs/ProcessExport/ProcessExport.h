#ifndef ProcessExport_h
#define ProcessExport_h

#include <fstream>
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "PixelType.h"
#include "Process.h"

namespace Orva {
  class Buffer;
  class BufferManager;
  class EndianSwapper;
  class Stretch;

  /**
   * The processing loop of the export programs.
   *
   * Every pixel of every input cube is mapped through a stretch from that
   * input's range (set by hand or from the program's parameters) onto the
   * range of the output pixel type, with a chosen output for each of the five
   * special pixels. The stretched buffers are handed to a function of the
   * program in band-sequential, line-interleaved or pixel-interleaved order
   * (one input, or all inputs together), or written by the process itself as
   * raw pixels of the output type and byte order to a stream. The raw file
   * has no header; ProcessExportPds writes a PDS label in front of it or
   * beside it.
   *
   * Settings may change at any time before a start; every start rebuilds the
   * stretches from the settings of that moment.
   */
  class ProcessExport : public Process {
    public:
      //! The order in which the pixels are walked and written (a 32-bit value,
      //! so any number a caller stores can be held and refused).
      enum StorageOrder : int {
        BSQ = 0,  //!< Band sequential.
        BIL = 1,  //!< Band interleaved by line.
        BIP = 2,  //!< Band interleaved by pixel.
        JP2 = 3   //!< Line of every band in turn, for the JPEG 2000 encoder.
      };

      ProcessExport();
      virtual ~ProcessExport();

      void SetStorageOrder(StorageOrder order);
      void SetOutputType(Orva::PixelType type);
      void SetOutputRange(double minimum, double maximum);
      void SetOutputEndian(Orva::ByteOrder order);

      void SetOutputNull(double value);
      void SetOutputLis(double value);
      void SetOutputLrs(double value);
      void SetOutputHis(double value);
      void SetOutputHrs(double value);

      double OutputNull() const;
      double OutputLis() const;
      double OutputLrs() const;
      double OutputHis() const;
      double OutputHrs() const;

      void SetInputRange();
      void SetInputRange(double minimum, double maximum);
      void SetInputRange(double minimum, double middle, double maximum);
      void SetInputRange(double minimum, double maximum, int index);
      void SetInputRange(double minimum, double middle, double maximum, int index);

      void InitProcess();

      void StartProcess(void (*function)(Buffer &));
      void StartProcess(void (*function)(std::vector<Buffer *> &));
      void StartProcess(std::ofstream &stream);
      void StartProcessBSQ(void (*function)(std::vector<Buffer *> &));
      void StartProcessBIL(void (*function)(std::vector<Buffer *> &));
      void StartProcessBIP(void (*function)(std::vector<Buffer *> &));

      void orvaOut8(Buffer &buffer, std::ofstream &stream);
      void orvaOut16u(Buffer &buffer, std::ofstream &stream);
      void orvaOut16s(Buffer &buffer, std::ofstream &stream);
      void orvaOut32(Buffer &buffer, std::ofstream &stream);

      void CreateWorldFile(std::string const &worldFile);

      //! The storage order set last.
      StorageOrder GetStorageOrder() const { return p_format; }
      //! The output pixel type set last.
      Orva::PixelType OutputType() const { return p_pixelType; }
      //! The output byte order requested last.
      Orva::ByteOrder OutputEndian() const { return p_endianType; }
      //! The low end of the output range.
      double OutputMinimum() const { return p_outputMinimum; }
      //! The middle of the output range.
      double OutputMiddle() const { return p_outputMiddle; }
      //! The high end of the output range.
      double OutputMaximum() const { return p_outputMaximum; }

    protected:
      StorageOrder p_format;              //!< The storage order.
      double p_outputMinimum;             //!< Low end of the output range.
      double p_outputMiddle;              //!< (minimum + maximum) / 2.
      double p_outputMaximum;             //!< High end of the output range.
      std::vector<double> p_inputMinimum; //!< Per input cube; empty: no pairs.
      std::vector<double> p_inputMiddle;  //!< Per input cube; Null: no middle pair.
      std::vector<double> p_inputMaximum; //!< Per input cube.
      EndianSwapper *p_endianSwap;        //!< Owned; puts values in the output order.
      Orva::ByteOrder p_endianType;       //!< The output byte order.
      Orva::PixelType p_pixelType;        //!< The output pixel type.
      std::vector<Stretch *> p_str;       //!< Owned; one per input cube, built by InitProcess.

    private:
      ProcessExport(const ProcessExport &other);
      ProcessExport &operator=(const ProcessExport &other);

      //! The special-pixel outputs Null, Lis, Lrs, His, Hrs, and whether each was set.
      enum Special { SpNull = 0, SpLis, SpLrs, SpHis, SpHrs, SpCount };
      double p_special[SpCount];
      bool p_specialSet[SpCount];

      double specialOutput(Special kind) const;

      void initProcess(bool byPixel);
      void checkRange(double minimum, double middle, double maximum) const;
      void checkSameDimensions(bool bip) const;
      void walkAll(void (*function)(std::vector<Buffer *> &), bool reverse, bool bip);
      void stretch(Buffer &buffer, int input, int count) const;
      void write(std::ofstream &stream, const char *bytes, std::streamsize count) const;
  };
}

#endif
