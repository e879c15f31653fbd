#ifndef AtmosModelFactory_h
#define AtmosModelFactory_h

namespace Orva {
  class AtmosModel;
  class PhotoModel;
  class Pvl;

  /**
   * Creates an atmospheric model by name through the plug-in table
   * "AtmosModel.plugin" (the working directory's when there is one, else the
   * installed one). A model's routine has the form
   * AtmosModel *(Pvl &, PhotoModel &).
   */
  class AtmosModelFactory {
    public:
      static AtmosModel *Create(Pvl &pvl, PhotoModel &pmodel);

    private:
      AtmosModelFactory() = delete;
  };
}

#endif
