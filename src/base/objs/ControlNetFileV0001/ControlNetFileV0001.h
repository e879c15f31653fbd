#ifndef ControlNetFileV0001_h
#define ControlNetFileV0001_h

#include <memory>

#include "ControlNetFile.h"
#include "ControlNetFileV0001.pb.h"

namespace Orva {
  /**
   * The reader of binary control network files of version 1: a PVL label
   * naming the byte ranges of two messages, the network and the log data of
   * its measures. Such files are only read; ToPvl() gives the network as a
   * PVL network of version 1, which the versioner upgrades.
   */
  class ControlNetFileV0001 : public ControlNetFile {
    public:
      ControlNetFileV0001();
      ~ControlNetFileV0001() override;
      ControlNetFileV0001(ControlNetFileV0001 const &) = delete;
      ControlNetFileV0001 &operator=(ControlNetFileV0001 const &) = delete;

      void Read(Pvl const &label, Filename const &file) override;
      //! Version 1 files are never written: this does nothing.
      void Write(Filename const &) const override {}
      Pvl ToPvl() const override;

      ControlNetFileProtoV0001 &GetNetwork() { return *p_network; }
      ControlNetLogDataProtoV0001 &GetLogData() { return *p_logData; }

    private:
      std::unique_ptr<ControlNetFileProtoV0001> p_network;
      std::unique_ptr<ControlNetLogDataProtoV0001> p_logData;
  };
}

#endif
