#ifndef NormModelFactory_h
#define NormModelFactory_h

namespace Orva {
  class AtmosModel;
  class NormModel;
  class PhotoModel;
  class Pvl;

  /**
   * Creates a normalization model by name through the plug-in table
   * "NormModel.plugin" (the working directory's when there is one, else the
   * installed one). One routine serves both forms: it has the form
   * NormModel *(Pvl &, PhotoModel &, AtmosModel *), and the atmospheric model
   * is null when none is given.
   */
  class NormModelFactory {
    public:
      static NormModel *Create(Pvl &pvl, PhotoModel &pmodel);
      static NormModel *Create(Pvl &pvl, PhotoModel &pmodel, AtmosModel &amodel);

    private:
      NormModelFactory() = delete;
      static NormModel *Create(Pvl &pvl, PhotoModel &pmodel, AtmosModel *amodel);
  };
}

#endif
