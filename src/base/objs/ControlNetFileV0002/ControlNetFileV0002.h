#ifndef ControlNetFileV0002_h
#define ControlNetFileV0002_h

#include <memory>

#include <QList>

#include "ControlNetFile.h"
#include "ControlNetFileV0002.pb.h"

namespace Orva {
  /**
   * Takes the header and the point messages of a binary version-2 read one
   * at a time, for a caller that builds from each message and need not keep
   * it.
   */
  class ControlNetPointReader {
    public:
      virtual ~ControlNetPointReader() = default;
      //! The header, before any point.
      virtual void header(ControlNetFileHeaderV0002 const &header) = 0;
      //! Each point message in file order, checked as a read checks it; held only during the call.
      virtual void point(ControlPointFileEntryV0002 const &point) = 0;
  };

  /**
   * A control network in the form of the binary network file of version 2:
   * the header message and the point messages in network order.
   *
   * The file is a 65536-byte label area (the PVL label, one newline, zero
   * fill), the header message at byte 65536, then the point messages back to
   * back, each exactly as long as its entry of the header's
   * pointMessageSizes.
   */
  class ControlNetFileV0002 : public ControlNetFile {
    public:
      //! The size of the label area at the head of the file.
      static constexpr long long LabelAreaBytes = 65536;

      ControlNetFileV0002();
      ~ControlNetFileV0002() override;
      ControlNetFileV0002(ControlNetFileV0002 const &) = delete;
      ControlNetFileV0002 &operator=(ControlNetFileV0002 const &) = delete;

      void Read(Pvl const &label, Filename const &file) override;
      void Read(Pvl const &label, Filename const &file, ControlNetPointReader &reader);
      void Write(Filename const &file) const override;
      Pvl ToPvl() const override;

      ControlNetFileHeaderV0002 &GetHeader() { return *p_networkHeader; }
      ControlNetFileHeaderV0002 const &GetHeader() const { return *p_networkHeader; }
      QList<ControlPointFileEntryV0002> &GetPointEntries() { return *p_controlPoints; }
      QList<ControlPointFileEntryV0002> const &GetPointEntries() const {
        return *p_controlPoints;
      }

    private:
      void read(Pvl const &label, Filename const &file, ControlNetPointReader *reader);
      Pvl label(long long headerBytes, long long pointsBytes, long long measures,
                int leftOut) const;

      //! Write() rebuilds the header's point sizes, so the messages are held apart.
      std::unique_ptr<ControlNetFileHeaderV0002> p_networkHeader;
      std::unique_ptr<QList<ControlPointFileEntryV0002>> p_controlPoints;
  };
}

#endif
