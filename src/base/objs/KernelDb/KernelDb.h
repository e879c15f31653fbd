#ifndef KernelDb_h
#define KernelDb_h

#include <iosfwd>
#include <queue>
#include <string>
#include <vector>

#include "iTime.h"
#include "Pvl.h"

namespace Orva {
  class PvlGroup;
}

namespace kernAttach {
  //! Kernel qualities as bits of a mask; the higher value is the better.
  enum kernelTypes {
    Predicted = 1,
    Nadir = 2,
    Reconstructed = 4,
    Smithed = 8
  };

  kernelTypes kernelTypeEnum(std::string const &type);
}

/**
 * One selection of a kernel database: its quality and its kernel files in
 * the order the selection gives them. Records order by quality alone.
 */
class Kernel {
  public:
    Kernel();
    Kernel(kernAttach::kernelTypes type, std::vector<std::string> const &files);

    bool operator<(Kernel const &other) const { return kernelType < other.kernelType; }

    kernAttach::kernelTypes kernelType;
    std::vector<std::string> kernels;
};

/**
 * Chooses kernel files for a cube from kernel database files: PVL documents
 * with one object per kind of kernel, whose "Selection" groups name files
 * with the times, label conditions, camera versions and quality they fit.
 */
class KernelDb {
  public:
    KernelDb(unsigned int allowedKernelTypes);
    KernelDb(std::string const &dbName, unsigned int allowedKernelTypes);
    KernelDb(std::istream &dbStream, unsigned int allowedKernelTypes);

    void LoadSystemDb(std::string const &mission);

    std::priority_queue<Kernel> FindAll(std::string const &entry, Orva::Pvl &lab);
    Kernel FindLast(std::string const &entry, Orva::Pvl &lab);

    Kernel LeapSecond(Orva::Pvl &lab);
    Kernel TargetAttitudeShape(Orva::Pvl &lab);
    Kernel TargetPosition(Orva::Pvl &lab);
    std::priority_queue<Kernel> SpacecraftPointing(Orva::Pvl &lab);
    Kernel SpacecraftPosition(Orva::Pvl &lab);
    Kernel SpacecraftClock(Orva::Pvl &lab);
    Kernel Instrument(Orva::Pvl &lab);
    Kernel InstrumentAddendum(Orva::Pvl &lab);
    Kernel Frame(Orva::Pvl &lab);
    Kernel Dem(Orva::Pvl &lab);

    bool Matches(Orva::Pvl &lab, Orva::PvlGroup &sel, Orva::iTime timeToMatch,
                 int cameraVersion);
    std::vector<std::string> GetFile(Orva::PvlGroup &sel);

    bool Better(kernAttach::kernelTypes newType, kernAttach::kernelTypes oldType);
    bool Better(std::string newType, std::string oldType);

  private:
    void add(std::string const &file);

    std::string p_filename;
    unsigned int p_allowedKernelTypes;
    Orva::Pvl p_kernelData;
};

#endif
