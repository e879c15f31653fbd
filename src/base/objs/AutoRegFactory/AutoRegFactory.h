#ifndef AutoRegFactory_h
#define AutoRegFactory_h

namespace Orva {
  class AutoReg;
  class Pvl;

  /**
   * Creates a registration algorithm by the Name of the definition's group
   * "Algorithm" through the plug-in table "AutoReg.plugin": the working
   * directory's table when there is one, else the installed one. The caller
   * owns the new instance.
   */
  class AutoRegFactory {
    public:
      static AutoReg *Create(Pvl &pvl);

    private:
      AutoRegFactory() = delete;
  };
}

#endif
