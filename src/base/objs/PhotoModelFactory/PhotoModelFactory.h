#ifndef PhotoModelFactory_h
#define PhotoModelFactory_h

namespace Orva {
  class PhotoModel;
  class Pvl;

  /**
   * Creates a photometric model by name through the plug-in table
   * "PhotoModel.plugin" (the working directory's when there is one, else the
   * installed one). A model's routine has the form PhotoModel *(Pvl &).
   */
  class PhotoModelFactory {
    public:
      static PhotoModel *Create(Pvl &pvl);

    private:
      PhotoModelFactory() = delete;
  };
}

#endif
