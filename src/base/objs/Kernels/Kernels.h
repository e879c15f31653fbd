#ifndef Kernels_h
#define Kernels_h

#include <string>
#include <vector>

#include "CollectorMap.h"
#include "DefaultCopy.h"
#include "NoopRemoval.h"
#include "SimpleCompare.h"

namespace Orva {
  class Cube;
  class Pvl;

  /**
   * The NAIF kernel files that a label's Kernels group lists, one entry per
   * file, with the file's kernel type, whether it exists, whether it is in
   * NAIF's kernel pool and whether this list may unload it.
   *
   * NAIF's kernel pool is one per process and shared by all its users, so a
   * list unloads only what it loaded itself or was told to manage (Manage()):
   * a kernel that other code had loaded before the list saw it is reported
   * loaded and unmanaged and stays loaded when the list unloads or is
   * destroyed. InitializeNaifKernelPool() is the one operation that empties
   * the whole pool.
   *
   * Kernel types are "SPK", "CK", "PCK", "FK", "IK", "IAK" (instrument
   * addendum), "LSK", "SCLK", "EK", "DEM" (an elevation model cube, never
   * handed to NAIF) and "UNKNOWN", or NAIF's own file type, upper-cased, for
   * a file that NAIF reports already loaded. A type list argument is a
   * comma-separated list of types in any case; typed operations go type by
   * type in the listed order, and an empty list means the whole list in
   * order.
   */
  class Kernels {
    public:
      //! One entry of the list.
      struct KernelFile {
        std::string pathname;   //!< the file name as written, "$" variables unexpanded
        std::string name;       //!< the file name without directory
        std::string fullpath;   //!< the expanded path, the name NAIF is given
        bool exists;            //!< the file existed when the entry was made
        std::string ktype;      //!< the kernel type
        bool loaded;            //!< the file is in NAIF's kernel pool
        bool managed;           //!< this list may unload the file
      };

      //! Entries by kernel type; the pointers hold while the list is unchanged.
      typedef CollectorMap<std::string, std::vector<KernelFile *>, SimpleCompare, NoopRemoval,
                           DefaultCopy> TypeList;

      Kernels();
      Kernels(std::string const &filename);
      Kernels(Pvl &label);
      Kernels(Cube &cube);
      Kernels(Kernels const &kernels);
      Kernels &operator=(Kernels const &kernels);
      virtual ~Kernels();

      void Init(Pvl &label);
      void Clear();
      bool Add(std::string const &kfile);
      int Discover();
      int Merge(Kernels const &other);

      int Load();
      int Load(std::string const &ktypes);
      int UnLoad();
      int UnLoad(std::string const &ktypes);
      int UpdateLoadStatus();
      int UpdateManagedStatus();
      void Manage();
      void UnManage();
      bool IsManaged() const;
      void InitializeNaifKernelPool();

      int Missing() const;
      std::vector<std::string> getMissingList() const;
      std::vector<std::string> getKernelList(std::string const &ktypes = "") const;
      std::vector<std::string> getLoadedList(std::string const &ktypes = "") const;
      std::vector<std::string> getKernelTypes() const;
      int getCameraVersion(Pvl &label) const;
      bool IsNaifType(std::string const &ktype) const;

      std::vector<KernelFile> p_kernels;  //!< the entries, in the order they were added
      int p_camVersion;                   //!< the label's CameraVersion; -1 for an empty list

    private:
      std::vector<KernelFile> findKernels(Pvl &label, std::string const &kname,
                                          bool const &manage = true);
      int addKernels(std::vector<KernelFile> const &kfiles);
      KernelFile *findByName(std::string const &kfile);
      KernelFile examine(std::string const &kfile, bool const &manage = true) const;
      std::string resolveType(std::string const &kfile) const;
      std::string resolveTypeByExt(std::string const &kfile,
                                   std::string const &iktype = "UNKNOWN") const;
      TypeList categorizeByType() const;
      std::vector<std::string> getTypes(std::string const &ktypes) const;
      std::vector<KernelFile *> entriesOfTypes(std::string const &ktypes) const;
      bool Load(KernelFile &kfile);
      bool UnLoad(KernelFile &kfile);
  };
}

#endif
